// The cost of every frame of a whole game: the real program, headless, from
// the title's menus into stage 1 on "ABYSS" and on to the end of stage 3,
// without a single shot, so that every boss phase runs to its time-out (the
// player is kept out of harm from outside, and the shot key is tapped only
// to turn the conversation pages). Each pass of the main loop (update, draw and
// present) is timed; on the OpenGL backend the pass ends by reading the
// back buffer back, so that the rasterizing is inside the time.
//
//   SDL_VIDEODRIVER=offscreen build-rel/bench/orvale_bench --benchmark_filter=wholeGame
//   build-rel/bench/orvale_bench --benchmark_filter=wholeGame/null
//
// Printed: for every stage section (the road between bosses, and each boss
// phase by its class) its frames, median and worst frame cost and the most
// bullets and effects alive in it; then the whole game's median, 99th
// percentile and the share of frames over the budget (2 ms on the null
// backend, which draws nothing and shows what the game's own work costs;
// 16.7 ms, one frame at 60 Hz, on OpenGL). The gl run needs an OpenGL 4.5
// context (SDL's offscreen driver with Mesa when there is no display) and
// is skipped without one. Build with -DCMAKE_BUILD_TYPE=Release or
// RelWithDebInfo. With ORVALE_BENCH_SLOW_FRAMES=1 every frame over the
// budget is listed too, with its frame number, section, cost, the CPU time
// the game's own thread spent in it (much less than the cost: the thread
// was kept waiting, by the disk or by other programs on a busy machine),
// the bullets and effects alive after it and, on OpenGL, what the driver
// was handed in it: pipelines built at a draw rather than ahead, programs
// linked and kilobytes of texture pixels uploaded. ORVALE_BENCH_FRAMES=N
// measures only the first N frames of play. On OpenGL,
// ORVALE_PIXEL_DIGEST=file writes a digest of the back buffer's pixels
// after every 500th pass to the file, one line each: two builds that show
// the same write the same lines, so that diff finds the first pass whose
// picture differs. Each line is written out as it is made, so that a run
// that dies leaves its last pass in the file. ORVALE_BENCH_PAUSES=N pauses
// the game every N passes for a while (whole_game_play.h); every paused
// pass then has its line too.
// ORVALE_BENCH_BOMBS=N presses the bomb key every N passes of open play.
// ORVALE_BENCH_STAGE=N starts play at stage N (2 or 3), the stages before
// it ended as soon as they begin: to check one stage's pictures alone.
//
// The passes run back to back, as fast as they go, except while work that
// the game handed to other threads is under way (the next stage's pictures
// decoding ahead, its models read and its shaders compiled ahead, music being opened ahead, a
// save file being written): then each pass is followed by a sleep to the end
// of its 1/60 s, as the game's frame pacing does, so that such work gets the
// wall time it has in play. Only time outside the passes is slept; what the
// game thread itself does is all timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <kestrix/direct3d11_wrapper.h>
#include <kestrix/obj_model.h>
#include <kestrix/shader_prefetch.h>
#include <kestrix/xaudio2_wrapper.h>

#include <platform/d3d11.h>
#include <platform/frame_log.h>

#include "bench/bench_support.h"
#include "game/framework/globals.h"
#include "game/framework/save_data.h"
#include "game/menu/title_scene.h"
#include "game/stg/stg_scene.h"
#include "platform/src/gl_backend.h"
#include "tests/support/draw_digest.h"
#include "tests/support/game_steps.h"
#include "tests/support/headless_game.h"
#include "tests/support/whole_game_play.h"
#include "tests/tools/generated_game_data.h"

namespace {

// Frames of play before giving up: a game with every boss phase timed out
// is much longer than one played.
constexpr int FRAME_LIMIT = 250000;

// A frame over the budget.
struct SlowFrame {
    int frame = 0;
    std::string section;
    double cost = 0.0;
    double cpu = 0.0;
    std::size_t bullets = 0;
    std::size_t effects = 0;
    // What the driver was handed in the frame.
    std::uint64_t pipelinesBuilt = 0;
    std::uint64_t links = 0;
    std::uint64_t uploadBytes = 0;
};

// The driver's counters, to tell what a slow frame handed it.
struct DriverWork {
    std::uint64_t pipelinesBuilt = platform::d3d11::gl::pipelinesBuiltAtDraws();
    std::uint64_t links = platform::d3d11::gl::programLinkCount();
    std::uint64_t uploadBytes = platform::d3d11::gl::textureBytesUploaded();
};

// Passes between two digests of the back buffer.
constexpr int PIXEL_DIGEST_PASSES = 500;

// One frame of the game's pacing.
constexpr std::chrono::nanoseconds FRAME_PERIOD{16666667};

// True while work the game started on other threads is not done.
bool backgroundWorkPending()
{
    return saveWritesPending() || (g_graphics && !g_graphics->prefetchedTexturesReady()) ||
        !Kestrix::prefetchedOBJModelsReady() || !Kestrix::prefetchedShadersReady() ||
        (g_audio && !g_audio->preparedBGMReady());
}

// ORVALE_BENCH_FRAMES: the frames of play measured when only the game's
// start is wanted (the stall of a stage's first draws, say); 0 or unset:
// the whole game.
int framesAsked()
{
    const char* value = std::getenv("ORVALE_BENCH_FRAMES");
    const int frames = value ? std::atoi(value) : 0;
    return frames > 0 ? std::min(frames, FRAME_LIMIT) : 0;
}

bool listSlowFrames()
{
    const char* value = std::getenv("ORVALE_BENCH_SLOW_FRAMES");
    return value && *value && std::string(value) != "0";
}

void printSlowFrames(const std::vector<SlowFrame>& slow, double budget)
{
    std::printf("frames over %.1f ms: %zu\n", budget, slow.size());
    std::printf("%8s %-34s %8s %8s %8s %8s %9s %6s %9s\n", "frame", "section", "ms", "cpu ms", "bullets", "effects",
        "pipelines", "links", "upload KB");
    for (const SlowFrame& frame : slow) {
        std::printf("%8d %-34s %8.3f %8.3f %8zu %8zu %9llu %6llu %9llu\n", frame.frame, frame.section.c_str(), frame.cost,
            frame.cpu, frame.bullets, frame.effects, static_cast<unsigned long long>(frame.pipelinesBuilt),
            static_cast<unsigned long long>(frame.links), static_cast<unsigned long long>(frame.uploadBytes / 1024));
    }
    std::printf("\n");
    std::fflush(stdout);
}

struct Section {
    std::string name;
    std::vector<double> costs;
    std::size_t mostBullets = 0;
    std::size_t mostEffects = 0;
};

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

void printTable(const char* backend, const std::vector<Section>& sections, const std::vector<double>& all,
    double budget)
{
    std::printf("\nwhole game on ABYSS without shots, %s backend: frame cost in ms\n", backend);
    std::printf("%-34s %7s %8s %8s %8s %8s\n", "section", "frames", "median", "worst", "bullets", "effects");
    for (const Section& section : sections) {
        std::printf("%-34s %7zu %8.3f %8.3f %8zu %8zu\n", section.name.c_str(), section.costs.size(),
            percentile(section.costs, 0.5), *std::max_element(section.costs.begin(), section.costs.end()),
            section.mostBullets, section.mostEffects);
    }
    const auto over = std::count_if(all.begin(), all.end(), [budget](double cost) { return cost > budget; });
    std::printf("whole game: %zu frames, median %.3f ms, 99th percentile %.3f ms, worst %.3f ms, "
                "%.2f%% of frames over %.1f ms\n\n",
        all.size(), percentile(all, 0.5), percentile(all, 0.99), *std::max_element(all.begin(), all.end()),
        100.0 * static_cast<double>(over) / static_cast<double>(all.size()), budget);
    std::fflush(stdout);
}

void wholeGame(benchmark::State& state, const char* backend, double budget)
{
    const std::string video = backend;
    bench_support::preferOffscreenVideo(video);
    setenv("ORVALE_NO_DIALOGS", "1", 0);
    const auto& data = testing_support::GeneratedGameData::get();
    if (!data.ready()) {
        state.SkipWithError(("no game data: " + data.error()).c_str());
        return;
    }
    for (auto _ : state) {
        testing_support::HeadlessOptions options;
        options.gameArchive = data.archive();
        options.video = video;
        testing_support::HeadlessGame game(options);
        std::string why;
        if (!game.start()) {
            state.SkipWithError(video == "gl" ? "no OpenGL context here" : "the game did not start");
            return;
        }
        if (!testing_support::stepUntil(
                game, [&] { return testing_support::titleOnPage(game, TitleScene::MAIN_MENU_PAGE); }, 600) ||
            !testing_support::startGameAs(game, "FERRIN", "ABYSS", why)) {
            state.SkipWithError(("no game: " + why).c_str());
            return;
        }
        // The recorded frame log is for tests; the game does not keep it.
        platform::frameLog().setEnabled(false);
        ID3D11Resource* backBuffer = nullptr;
        if (video == "gl" && g_graphics && g_graphics->renderTargetViews["DEFAULT"])
            g_graphics->renderTargetViews["DEFAULT"]->GetResource(&backBuffer);
        std::vector<std::uint8_t> pixels;
        const char* digestPath = std::getenv("ORVALE_PIXEL_DIGEST");
        std::FILE* digests = backBuffer && digestPath ? std::fopen(digestPath, "w") : nullptr;
        if (digests)
            std::setvbuf(digests, nullptr, _IOLBF, BUFSIZ);

        testing_support::PlayRules rules;
        rules.pauseEvery = bench_support::pauseEveryFromEnvironment();
        rules.bombEvery = bench_support::countFromEnvironment("ORVALE_BENCH_BOMBS");
        testing_support::skipToStage(game, bench_support::countFromEnvironment("ORVALE_BENCH_STAGE"));
        testing_support::WholeGamePlay play(game, rules, 1u);
        std::vector<Section> sections;
        std::vector<double> all;
        all.reserve(FRAME_LIMIT);
        const bool listSlow = listSlowFrames();
        std::vector<SlowFrame> slow;
        const int asked = framesAsked();
        const int limit = asked > 0 ? asked : FRAME_LIMIT;
        while (play.inPlay() && play.frames() < limit) {
            const auto start = std::chrono::steady_clock::now();
            const double startCpu = listSlow ? bench_support::threadCpuMs() : 0.0;
            const DriverWork before;
            const bool stepped = play.step();
            if (backBuffer) {
                UINT width = 0;
                UINT height = 0;
                platform::readTexturePixels(backBuffer, pixels, width, height);
                benchmark::DoNotOptimize(pixels.data());
            }
            const bool paused = g_stgScene && g_stgScene->paused;
            if (digests && (play.frames() % PIXEL_DIGEST_PASSES == 0 || paused)) {
                testing_support::Digest digest;
                digest.add(pixels.data(), pixels.size());
                std::fprintf(digests, "frame %d %s%s pixels %016llx\n", play.frames(), play.section().c_str(),
                    paused ? " paused" : "", static_cast<unsigned long long>(digest.value()));
            }
            const double cost = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (!stepped || !play.inPlay())
                break;
            if (backgroundWorkPending())
                std::this_thread::sleep_until(start + FRAME_PERIOD);
            const std::string name = play.section();
            if (sections.empty() || sections.back().name != name)
                sections.push_back({name, {}, 0, 0});
            Section& section = sections.back();
            section.costs.push_back(cost);
            section.mostBullets = std::max(section.mostBullets, testing_support::liveBullets());
            section.mostEffects = std::max(section.mostEffects, testing_support::liveEffects());
            all.push_back(cost);
            if (listSlow && cost > budget) {
                const DriverWork after;
                slow.push_back({play.frames(), name, cost, bench_support::threadCpuMs() - startCpu, testing_support::liveBullets(),
                    testing_support::liveEffects(), after.pipelinesBuilt - before.pipelinesBuilt, after.links - before.links,
                    after.uploadBytes - before.uploadBytes});
            }
        }
        if (backBuffer)
            backBuffer->Release();
        if (digests)
            std::fclose(digests);
        if (all.empty() || (asked == 0 && (play.stage() != 2 || play.inPlay()))) {
            const std::string stuck = "the game did not reach the end of stage 3: " + std::to_string(play.frames()) +
                " frames, stage " + std::to_string(play.stage() + 1) + ", " + play.leadingPhase();
            state.SkipWithError(stuck.c_str());
            return;
        }
        printTable(backend, sections, all, budget);
        if (listSlow)
            printSlowFrames(slow, budget);
        const auto over = std::count_if(all.begin(), all.end(), [budget](double cost) { return cost > budget; });
        state.counters["frames"] = static_cast<double>(all.size());
        state.counters["median_ms"] = percentile(all, 0.5);
        state.counters["p99_ms"] = percentile(all, 0.99);
        state.counters["over_budget_%"] = 100.0 * static_cast<double>(over) / static_cast<double>(all.size());
    }
}

} // namespace

BENCHMARK_CAPTURE(wholeGame, null, "null", 2.0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(wholeGame, gl, "gl", 16.7)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
