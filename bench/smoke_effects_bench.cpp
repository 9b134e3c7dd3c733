// The third character's bomb makes 500 smoke puffs at once: one frame of
// their updates and sprite passes (effect layer 4) on the null graphics
// backend, without the frame log, is what the game's side of that frame
// costs. It should stay a small share of the 16.7 ms of a frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "bench/null_graphics.h"
#include "game/framework/effect_manager.h"
#include "game/framework/fade_effects.h"
#include "game/framework/globals.h"

namespace {

constexpr int PUFFS = 500;
constexpr int SMOKE_LAYER = 4;

// The keys a puff draws with; the shaders may stay absent on this backend.
void createSmokeResources()
{
    using Kestrix::POSITION_TEXTURE_VERTEX;
    POSITION_TEXTURE_VERTEX quad[4];
    const float corners[4][4] = {{0, 0, 0, 0}, {0, 64, 0, 1}, {64, 0, 1, 0}, {64, 64, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        quad[i].position = D3DXVECTOR3(corners[i][0], corners[i][1], 0.0f);
        quad[i].texcoord = D3DXVECTOR2(corners[i][2], corners[i][3]);
    }
    g_graphics->createVertexBuffer<POSITION_TEXTURE_VERTEX>(quad, 4, "SMOKE_VB");
    g_graphics->createConstantBuffer<Kestrix::CB_VERTEX_2D>("CB_VERTEX_2D");
    g_graphics->createConstantBuffer<Kestrix::CB_PIXEL_COLOR_ALPHA>("CB_PIXEL_COLOR_ALPHA");
}

void addBombSmoke()
{
    for (int i = 0; i < PUFFS; ++i) {
        const double angle = (i % 360) * 0.017453293;
        const double distance = i % 295;
        g_effectManager->add(std::make_shared<EF_smoke>(224.0 + std::cos(angle) * distance,
                                 240.0 + std::sin(angle) * distance, 1.5 + (i % 35) * 0.1, angle, 40, 0.9f, 0.8f,
                                 0.7f),
            SMOKE_LAYER);
    }
}

void frameOf500SmokePuffs(benchmark::State& state)
{
    bench_support::onNullGraphics(state, [&] {
        g_effectManager = std::make_unique<EffectManager>();
        createSmokeResources();
        for (auto _ : state) {
            // A fresh bomb whenever the last one has cleared.
            if (g_effectManager->layers[SMOKE_LAYER].empty())
                addBombSmoke();
            g_effectManager->update();
            g_effectManager->drawLayer(SMOKE_LAYER);
            g_graphics->presentBackBuffer();
        }
        state.SetLabel(std::to_string(PUFFS) + " puffs per bomb, 40 frames each");
        g_effectManager.reset();
    });
}

} // namespace

BENCHMARK(frameOf500SmokePuffs)->Unit(benchmark::kMicrosecond)->UseRealTime();
