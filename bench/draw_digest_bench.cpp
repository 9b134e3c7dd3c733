// A fingerprint of what the whole game draws: the headless program from the
// title into stage 1 on "ABYSS" without a shot (as the whole-game benchmark
// plays it, so boss phases time out and cancel their bullets in bulk), with
// the frame log on, for a fixed number of frames. Each frame's draws (their
// summaries, the bytes of every bound constant and vertex buffer, blend
// factors and viewports) and binds are hashed; the run ends with one hash of
// them all. Two builds that draw the same print the same lines.
//
//   ORVALE_DRAW_DIGEST=frames.txt build-release/bench/orvale_bench --benchmark_filter=wholeGameDrawDigest
//
// writes one line per frame to frames.txt, so that two runs can be compared
// with diff and the first frame that differs found; ORVALE_DRAW_DUMP=N
// prints frame N's draws in full (their summaries and buffer bytes).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <platform/frame_log.h>

#include "game/menu/title_scene.h"
#include "tests/support/game_steps.h"
#include "tests/support/headless_game.h"
#include "tests/support/whole_game_play.h"
#include "tests/tools/generated_game_data.h"

namespace {

constexpr int FRAMES = 6000;

// 64-bit FNV-1a, fed field by field.
class Digest {
public:
    void add(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash_ ^= bytes[i];
            hash_ *= 1099511628211ull;
        }
    }
    void add(std::string_view text)
    {
        add(text.data(), text.size());
        add("|", 1);
    }
    template <class T>
    void addValue(const T& value)
    {
        add(&value, sizeof value);
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

void addBuffers(Digest& digest, const std::vector<platform::LoggedBuffer>& buffers)
{
    for (const platform::LoggedBuffer& buffer : buffers) {
        digest.add(buffer.name);
        digest.add(buffer.bytes.data(), buffer.bytes.size());
    }
}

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

void addDraw(Digest& digest, const platform::DrawRecord& draw)
{
    digest.add(draw.summary());
    addBuffers(digest, draw.vertexBuffers);
    for (const platform::LoggedStage* stage : {&draw.vs, &draw.gs, &draw.ps})
        addBuffers(digest, stage->constantBuffers);
    for (float factor : draw.blendFactor)
        digest.addValue(factor);
    digest.addValue(draw.blendFactorGiven);
    for (const D3D11_VIEWPORT& viewport : draw.viewports)
        digest.addValue(viewport);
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
        testing_support::WholeGamePlay play(game, rules, 1u);
        Digest all;
        std::size_t draws = 0;
        while (play.inPlay() && play.frames() < FRAMES && play.step()) {
            const platform::FrameLog& log = platform::frameLog();
            const std::uint64_t frame = log.frame() > 0 ? log.frame() - 1 : 0;
            Digest digest;
            std::size_t count = 0;
            for (const platform::DrawRecord& draw : log.draws())
                if (draw.frame == frame) {
                    if (play.frames() == dumpFrame)
                        dumpDraw(draw);
                    addDraw(digest, draw);
                    ++count;
                }
            for (const platform::BindRecord& bind : log.binds())
                if (bind.frame == frame) {
                    digest.add(bind.call);
                    digest.addValue(bind.slot);
                    digest.add(bind.object.name);
                    digest.addValue(static_cast<bool>(bind.object));
                }
            draws += count;
            all.addValue(digest.value());
            if (out)
                std::fprintf(out, "frame %d stage %d draws %zu bullets %zu effects %zu digest %016llx\n",
                    play.frames(), play.stage() + 1, count, testing_support::liveBullets(),
                    testing_support::liveEffects(), static_cast<unsigned long long>(digest.value()));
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
