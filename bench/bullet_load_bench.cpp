// One frame of the shooting scene (the main loop's update and draw of the
// whole scene, present included) with a given number of live bullets or of
// live effects, on the null graphics backend without the frame log: what the
// game's side of a heavy frame costs. The counter per_bullet (per_effect)
// is the frame's time divided by the bullets (effects) alive in it.
//
// Times on the null backend are CPU times of the game thread, steadier than
// wall time on a busy machine.
//
// The gl variants render the same frames through OpenGL (SDL's offscreen
// driver with Mesa); they skip themselves where no context can be made.
#include <benchmark/benchmark.h>

#include <array>
#include <climits>
#include <memory>
#include <string>

#include <platform/frame_log.h>

#include "game/bullet/common_shots.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/effect_manager.h"
#include "game/framework/fade_effects.h"
#include "game/framework/globals.h"
#include "game/framework/save_data.h"
#include "game/framework/scene_manager.h"
#include "game/stage/stage1.h"
#include "game/stg/stg_factories.h"
#include "game/stg/stg_scene.h"
#include "tests/support/headless_game.h"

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

// Standing smoke puffs that outlive the benchmark, on the layer of the
// bullet sparkles.
void addEffects(int count)
{
    for (int i = 0; i < count; ++i)
        g_effectManager->add(std::make_shared<EF_smoke>(20.0 + (i * 37) % 410, 20.0 + (i * 53) % 280, 0.0,
                                 (i % 360) * 0.017453293, INT_MAX, 0.9f, 0.8f, 0.7f),
            2);
}

void shootingFrame(benchmark::State& state, const char* video, bool effects)
{
    const int count = static_cast<int>(state.range(0));
    testing_support::HeadlessOptions options;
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
    if (effects)
        addEffects(count);
    else
        addBullets(count);
    game.step();

    for (auto _ : state)
        game.step();

    const char* what = effects ? "per_effect" : "per_bullet";
    state.counters[effects ? "effects" : "bullets"] = count;
    if (count > 0)
        state.counters[what] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
    stgFactories() = defaultStgFactories();
}

void frameWithBullets(benchmark::State& state)
{
    shootingFrame(state, "null", false);
}

void frameWithEffects(benchmark::State& state)
{
    shootingFrame(state, "null", true);
}

void glFrameWithBullets(benchmark::State& state)
{
    shootingFrame(state, "gl", false);
}

} // namespace

BENCHMARK(frameWithBullets)->Arg(0)->Arg(100)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(frameWithEffects)->Arg(0)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);
// Mesa renders on threads of its own: wall time is what tells here.
BENCHMARK(glFrameWithBullets)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();
