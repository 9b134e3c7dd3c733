// A fingerprint of what the whole game draws: the headless program from the
// title into stage 1 on "ABYSS" without a shot (as the whole-game benchmark
// plays it, so boss phases time out and cancel their bullets in bulk), with
// the frame log on, for a fixed number of frames. Each frame's draws (their
// summaries, the bytes of every bound constant and vertex buffer, blend
// factors and viewports) and binds are hashed; the run ends with one hash of
// them all. Two builds that draw the same print the same lines, and so do
// two runs of one build: what the game times by the wall clock (the seed of
// a new game, from which the stage's first scenery is drawn; the real
// seconds shown when a spell card ends) follows the headless game's frame
// clock, as its frame-rate governor does.
//
//   ORVALE_DRAW_DIGEST=frames.txt build-rel/bench/orvale_bench --benchmark_filter=wholeGameDrawDigest
//
// writes one line per frame to frames.txt, so that two runs can be compared
// with diff and the first frame that differs found; ORVALE_DRAW_DUMP=N
// prints frame N's draws in full (their summaries and buffer bytes);
// ORVALE_DRAW_DIGEST_FRAMES=N plays N frames instead of the usual 6000, and
// 0 plays the whole game to its end (several minutes); ORVALE_BENCH_PAUSES=N
// pauses the game every N frames for a while (whole_game_play.h), so that
// two builds can be compared on paused frames and on the play after them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <platform/frame_log.h>

#include "bench/bench_support.h"
#include "game/menu/title_scene.h"
#include "tests/support/draw_digest.h"
#include "tests/support/game_steps.h"
#include "tests/support/headless_game.h"
#include "tests/support/whole_game_play.h"
#include "tests/tools/generated_game_data.h"

namespace {

constexpr int FRAMES = 6000;

void dumpBuffers(const char* what, const std::vector<platform::LoggedBuffer>& buffers)
{
    for (const platform::LoggedBuffer& buffer : buffers) {
        std::printf("  %s %s:", what, buffer.name.c_str());
        for (std::uint8_t byte : buffer.bytes)
            std::printf(" %02x", byte);
        std::printf("\n");
    }
}

void dumpDraw(const platform::DrawRecord& draw)
{
    std::printf("%s\n", draw.summary().c_str());
    dumpBuffers("vb", draw.vertexBuffers);
    dumpBuffers("vs.cb", draw.vs.constantBuffers);
    dumpBuffers("gs.cb", draw.gs.constantBuffers);
    dumpBuffers("ps.cb", draw.ps.constantBuffers);
}

void wholeGameDrawDigest(benchmark::State& state)
{
    setenv("ORVALE_NO_DIALOGS", "1", 0);
    const auto& data = testing_support::GeneratedGameData::get();
    if (!data.ready()) {
        state.SkipWithError(("no game data: " + data.error()).c_str());
        return;
    }
    const char* path = std::getenv("ORVALE_DRAW_DIGEST");
    const char* dump = std::getenv("ORVALE_DRAW_DUMP");
    const int dumpFrame = dump ? std::atoi(dump) : -1;
    const char* frameCount = std::getenv("ORVALE_DRAW_DIGEST_FRAMES");
    const int frames = frameCount ? std::atoi(frameCount) : FRAMES;
    for (auto _ : state) {
        testing_support::HeadlessOptions options;
        options.gameArchive = data.archive();
        options.video = "null";
        testing_support::HeadlessGame game(options);
        std::string why;
        if (!game.start() ||
            !testing_support::stepUntil(
                game, [&] { return testing_support::titleOnPage(game, TitleScene::MAIN_MENU_PAGE); }, 600) ||
            !testing_support::startGameAs(game, "FERRIN", "ABYSS", why)) {
            state.SkipWithError(("no game: " + why).c_str());
            return;
        }
        platform::frameLog().setEnabled(true);
        platform::frameLog().setRetainedFrames(2);
        std::FILE* out = path ? std::fopen(path, "w") : nullptr;
        testing_support::PlayRules rules;
        rules.pauseEvery = bench_support::pauseEveryFromEnvironment();
        testing_support::WholeGamePlay play(game, rules, 1u);
        testing_support::Digest all;
        std::size_t draws = 0;
        while (play.inPlay() && (frames <= 0 || play.frames() < frames) && play.step()) {
            const platform::FrameLog& log = platform::frameLog();
            if (play.frames() == dumpFrame) {
                for (const platform::DrawRecord* draw : log.lastFrameDraws())
                    dumpDraw(*draw);
            }
            std::size_t count = 0;
            const std::uint64_t digest = testing_support::lastFrameDigest(log, &count);
            draws += count;
            all.addValue(digest);
            if (out)
                std::fprintf(out, "frame %d stage %d draws %zu bullets %zu effects %zu digest %016llx\n",
                    play.frames(), play.stage() + 1, count, testing_support::liveBullets(),
                    testing_support::liveEffects(), static_cast<unsigned long long>(digest));
        }
        if (out)
            std::fclose(out);
        std::printf("\ndraw digest of %d frames, %zu draws: %016llx\n", play.frames(), draws,
            static_cast<unsigned long long>(all.value()));
        state.counters["frames"] = play.frames();
        state.counters["draws"] = static_cast<double>(draws);
    }
}

} // namespace

BENCHMARK(wholeGameDrawDigest)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
