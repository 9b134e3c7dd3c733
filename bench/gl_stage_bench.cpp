// What a frame of stage 1 costs on the OpenGL backend: the real program,
// headless, from the title's menus into stage 1 on "NORMAL", the player
// kept out of harm and not shooting, as in the real program's run of
// bench/real_program_cpu.sh. After the opening frames, each pass of the
// main loop (update, draw, present, and reading the back buffer back, so
// that the rasterizing is inside the time) is timed by the wall clock and by
// the CPU time of the whole process: the driver's rasterizer threads do
// most of the work of this stage (its 3D background), and their time is what
// the real program pays for.
//
//   SDL_VIDEODRIVER=offscreen build-rel/bench/orvale_bench --benchmark_filter=stage1Frame
//
// Printed: the median wall and process CPU time of a frame, and a digest of
// the pixels of every timed frame's back buffer: two builds, or two driver
// settings, that show the same pixels print the same digest. Needs an
// OpenGL 4.5 context (SDL's offscreen driver with Mesa when there is no
// display) and is skipped without one. ORVALE_BENCH_STAGE_FRAMES sets the
// frames timed (default 600).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <kestrix/direct3d11_wrapper.h>

#include <platform/d3d11.h>
#include <platform/frame_log.h>

#include "bench/bench_support.h"
#include "game/framework/globals.h"
#include "game/menu/title_scene.h"
#include "tests/support/game_steps.h"
#include "tests/support/headless_game.h"
#include "tests/support/whole_game_play.h"
#include "tests/tools/generated_game_data.h"

namespace {

// Play frames before the timing starts: the stage's title and the first
// bridges have come by then.
constexpr int OPENING_FRAMES = 300;

int timedFrames()
{
    const char* value = std::getenv("ORVALE_BENCH_STAGE_FRAMES");
    const int frames = value ? std::atoi(value) : 0;
    return frames > 0 ? frames : 600;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// FNV-1a over the pixels, chained from frame to frame.
std::uint64_t digestPixels(std::uint64_t hash, const std::vector<std::uint8_t>& pixels)
{
    for (const std::uint8_t byte : pixels) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

void stage1Frame(benchmark::State& state)
{
    bench_support::preferOffscreenVideo("gl");
    setenv("ORVALE_NO_DIALOGS", "1", 0);
    const auto& data = testing_support::GeneratedGameData::get();
    if (!data.ready()) {
        state.SkipWithError(("no game data: " + data.error()).c_str());
        return;
    }
    const int frames = timedFrames();
    for (auto _ : state) {
        testing_support::HeadlessOptions options;
        options.gameArchive = data.archive();
        options.video = "gl";
        testing_support::HeadlessGame game(options);
        std::string why;
        if (!game.start()) {
            state.SkipWithError("no OpenGL context here");
            return;
        }
        if (!testing_support::stepUntil(
                game, [&] { return testing_support::titleOnPage(game, TitleScene::MAIN_MENU_PAGE); }, 600) ||
            !testing_support::startGameAs(game, "FERRIN", "NORMAL", why)) {
            state.SkipWithError(("no game: " + why).c_str());
            return;
        }
        platform::frameLog().setEnabled(false);
        ID3D11Resource* backBuffer = nullptr;
        if (g_graphics && g_graphics->renderTargetViews["DEFAULT"])
            g_graphics->renderTargetViews["DEFAULT"]->GetResource(&backBuffer);
        if (!backBuffer) {
            state.SkipWithError("no back buffer");
            return;
        }
        testing_support::PlayRules rules;
        testing_support::WholeGamePlay play(game, rules, 1u);
        std::vector<std::uint8_t> pixels;
        std::vector<double> wall;
        std::vector<double> cpu;
        std::uint64_t digest = 14695981039346656037ull;
        while (play.inPlay() && play.stage() == 0 && play.frames() < OPENING_FRAMES + frames) {
            const bool timed = play.frames() >= OPENING_FRAMES;
            const auto start = std::chrono::steady_clock::now();
            const double startCpu = bench_support::processCpuSeconds();
            if (!play.step())
                break;
            UINT width = 0;
            UINT height = 0;
            platform::readTexturePixels(backBuffer, pixels, width, height);
            if (!timed)
                continue;
            cpu.push_back((bench_support::processCpuSeconds() - startCpu) * 1000.0);
            wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            digest = digestPixels(digest, pixels);
        }
        backBuffer->Release();
        if (static_cast<int>(wall.size()) < frames) {
            state.SkipWithError(("stage 1 ended after " + std::to_string(wall.size()) + " timed frames").c_str());
            return;
        }
        std::printf("\nstage 1 on gl, play frames %d to %d: median %.2f ms wall, %.2f ms of process CPU; "
                    "pixel digest %016llx\n",
            OPENING_FRAMES, OPENING_FRAMES + frames, median(wall), median(cpu),
            static_cast<unsigned long long>(digest));
        std::fflush(stdout);
        state.counters["wall_ms"] = median(wall);
        state.counters["cpu_ms"] = median(cpu);
    }
}

} // namespace

BENCHMARK(stage1Frame)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
