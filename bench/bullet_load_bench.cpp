// One frame of the shooting scene (the main loop's update and draw of the
// whole scene, present included) with a given number of live bullets or of
// live effects, on the null graphics backend without the frame log: what the
// game's side of a heavy frame costs. The counter per_bullet (per_effect)
// is the frame's time divided by the bullets (effects) alive in it. On gl,
// added_per_bullet is what each bullet adds: the median frame less the
// empty scene's median frame (empty_frame, timed in the same run), divided
// by the bullets; cpu_frame and cpu_added_per_bullet count the CPU time of
// all the process's threads instead, steadier on a busy machine. The game
// runs on the generated data set, so that its sprites draw the pictures a
// player sees.
//
// Times on the null backend are CPU times of the game thread, steadier than
// wall time on a busy machine.
//
// The gl variants render frames through OpenGL (SDL's offscreen driver with
// Mesa); they skip themselves where no context can be made. The game fires
// its bullets in volleys: a ring or a spread of one kind, colour and blend,
// added one after another to one layer, so that they are drawn in a row.
// glFrameWithBullets lays its bullets out so; glFrameWithMixedBullets keeps
// the mix of the null runs, where no two bullets in a row are alike, the
// worst case for the backend's merging of like draws. glFrameWithLasers
// stands shot lasers in the field instead (the laser layer of the heaviest
// spell cards): each draws its beam and its head cap with two different
// pixel shaders, so no two draws in a row of that layer are alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <platform/frame_log.h>

#include "bench/bench_support.h"
#include "game/bullet/common_shots.h"
#include "game/bullet/laser.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/effect_manager.h"
#include "game/framework/fade_effects.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/framework/save_data.h"
#include "game/framework/scene_manager.h"
#include "game/stage/stage1.h"
#include "game/stg/stg_factories.h"
#include "game/stg/stg_scene.h"
#include "tests/support/headless_game.h"
#include "tests/tools/generated_game_data.h"

namespace {

// Stage 1 with its backgrounds but without its script: no enemy comes, so
// the bullets of the frame are exactly the ones the benchmark made.
class QuietStage : public Stage1 {
public:
    using Stage1::Stage1;
    void updateScript() override {}
};

constexpr std::array<const char*, 6> KINDS = {"TSUBU", "SYOU", "KOME", "UROKO", "YA", "FUDA"};
constexpr std::array<const char*, 10> COLOURS = {
    "RED", "ORANGE", "YELLOW", "GREEN", "LBLUE", "BLUE", "DBLUE", "PURPLE", "PINK", "WHITE"};

// Standing bullets spread over the upper field, away from the player, so
// that none of them leaves, hits or grazes; every fifth one is animated.
void addBullets(int count)
{
    for (int i = 0; i < count; ++i) {
        ShotArgs args;
        args.x = 20.0 + (i * 37) % 410;
        args.y = 20.0 + (i * 53) % 280;
        args.angle = (i * 7) % 360;
        args.kind = i % 5 == 4 ? "KOU" : KINDS[static_cast<std::size_t>(i) % KINDS.size()];
        args.colour = COLOURS[static_cast<std::size_t>(i / 3) % COLOURS.size()];
        args.drawStyle = i % 5 == 4 ? 1 : 0;
        args.blend = i % 2;
        g_bulletManager->add(std::make_shared<CommonShot_Normal>(args), i % 3);
    }
}

// The same field as volleys of VOLLEY bullets: each volley one kind, colour
// and blend, on one layer; every fifth volley animated.
constexpr int VOLLEY = 24;

void addVolleys(int count)
{
    for (int i = 0; i < count; ++i) {
        const int volley = i / VOLLEY;
        ShotArgs args;
        args.x = 20.0 + (i * 37) % 410;
        args.y = 20.0 + (i * 53) % 280;
        args.angle = (i * 7) % 360;
        args.kind = volley % 5 == 4 ? "KOU" : KINDS[static_cast<std::size_t>(volley) % KINDS.size()];
        args.colour = COLOURS[static_cast<std::size_t>(volley) % COLOURS.size()];
        args.drawStyle = volley % 5 == 4 ? 1 : 0;
        args.blend = volley % 2;
        g_bulletManager->add(std::make_shared<CommonShot_Normal>(args), volley % 3);
    }
}

// Standing smoke puffs that outlive the benchmark, on the layer of the
// bullet sparkles.
void addEffects(int count)
{
    for (int i = 0; i < count; ++i)
        g_effectManager->add(std::make_shared<EF_smoke>(20.0 + (i * 37) % 410, 20.0 + (i * 53) % 280, 0.0,
                                 (i % 360) * 0.017453293, INT_MAX, 0.9f, 0.8f, 0.7f),
            2);
}

// Standing shot lasers in the upper field, lying across it, that neither
// hit nor graze: one in four still coming out of its origin (beam, shine
// and head cap), the others fully out (beam and head cap).
void addLasers(int count)
{
    for (int i = 0; i < count; ++i) {
        auto laser = makePooled<ShootLaser_Normal>(LaserArgs{.x = 40.0 + (i * 37) % 370,
            .y = 30.0 + (i * 53) % 200,
            .angle = static_cast<double>((i * 7) % 30 - 15 + (i % 2) * 180),
            .kind = "SHOOT",
            .colour = COLOURS[static_cast<std::size_t>(i / 8) % COLOURS.size()]});
        laser->extension = i % 4 == 0 ? 0.5 : 1.0;
        laser->active = false;
        g_bulletManager->addLaser(std::move(laser));
    }
}

enum class Load { Bullets, Volleys, Effects, Lasers };

// The wall and all-thread CPU time of single frames.
struct FrameTimes {
    std::vector<double> wall, cpu;
    void step(testing_support::HeadlessGame& game)
    {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = bench_support::processCpuSeconds();
        game.step();
        cpu.push_back(bench_support::processCpuSeconds() - cpuStart);
        wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
};

double median(std::vector<double> times)
{
    if (times.empty())
        return 0.0;
    const auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
    std::nth_element(times.begin(), middle, times.end());
    return *middle;
}

void shootingFrame(benchmark::State& state, const char* video, Load load)
{
    const int count = static_cast<int>(state.range(0));
    const auto& data = testing_support::GeneratedGameData::get();
    if (!data.ready()) {
        state.SkipWithError(("no game data: " + data.error()).c_str());
        return;
    }
    testing_support::HeadlessOptions options;
    options.gameArchive = data.archive();
    options.video = video;
    testing_support::HeadlessGame game(options);
    if (!game.start()) {
        state.SkipWithError("the game does not start on this backend here");
        return;
    }
    auto settings = std::make_shared<ReplayData>();
    settings->playerName = "FERRIN";
    settings->difficultyName = "NORMAL";
    game.sceneManager().playSettings = settings;
    stgFactories().stage = [](int, STGScene* owner) -> std::unique_ptr<Stage> {
        return std::make_unique<QuietStage>(owner);
    };
    game.sceneManager().changeScene(1);
    game.stepFrames(5);
    platform::frameLog().setEnabled(false);
    if (!g_stgScene || !g_bulletManager || !g_effectManager) {
        state.SkipWithError("no shooting scene");
        stgFactories() = defaultStgFactories();
        return;
    }
    // On gl the empty scene is timed too, in this run: what each bullet
    // adds to the frame shows apart from the frame's own cost. Medians of
    // single frames keep out the frames another process on the machine
    // held up.
    const bool gl = std::string_view(video) == "gl";
    FrameTimes empty;
    if (gl && count > 0) {
        const auto start = std::chrono::steady_clock::now();
        while (empty.wall.size() < 20 || std::chrono::steady_clock::now() - start < std::chrono::milliseconds(500))
            empty.step(game);
    }
    const bool effects = load == Load::Effects;
    if (effects)
        addEffects(count);
    else if (load == Load::Volleys)
        addVolleys(count);
    else if (load == Load::Lasers)
        addLasers(count);
    else
        addBullets(count);
    game.step();

    FrameTimes loaded;
    for (auto _ : state) {
        if (gl)
            loaded.step(game);
        else
            game.step();
    }

    const char* what = effects ? "per_effect" : "per_bullet";
    state.counters[effects ? "effects" : "bullets"] = count;
    if (count > 0)
        state.counters[what] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
    // Medians in seconds (printed with a prefix: 5.2m, 2.7u); the cpu_ ones
    // count the CPU time of all threads, the driver's included.
    if (gl) {
        state.counters["cpu_frame"] = median(loaded.cpu);
        if (count > 0) {
            state.counters["empty_frame"] = median(empty.wall);
            state.counters["added_per_bullet"] = (median(loaded.wall) - median(empty.wall)) / count;
            state.counters["cpu_added_per_bullet"] = (median(loaded.cpu) - median(empty.cpu)) / count;
        }
    }
    stgFactories() = defaultStgFactories();
}

void frameWithBullets(benchmark::State& state)
{
    shootingFrame(state, "null", Load::Bullets);
}

void frameWithEffects(benchmark::State& state)
{
    shootingFrame(state, "null", Load::Effects);
}

void glFrameWithBullets(benchmark::State& state)
{
    shootingFrame(state, "gl", Load::Volleys);
}

void glFrameWithMixedBullets(benchmark::State& state)
{
    shootingFrame(state, "gl", Load::Bullets);
}

void glFrameWithLasers(benchmark::State& state)
{
    shootingFrame(state, "gl", Load::Lasers);
}

} // namespace

BENCHMARK(frameWithBullets)->Arg(0)->Arg(100)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(frameWithEffects)->Arg(0)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);
// Mesa renders on threads of its own: wall time is what tells here.
BENCHMARK(glFrameWithBullets)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(glFrameWithMixedBullets)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(glFrameWithLasers)->Arg(300)->Unit(benchmark::kMicrosecond)->UseRealTime();
