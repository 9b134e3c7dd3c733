// What the common bullet feedback costs the game's side of a frame on the
// null graphics backend, without the frame log:
//  - one frame (updates, sprite passes of effect layer 2, present) with N
//    live effects, the cancel sparkles and graze sparks the field is full of
//    in a long pattern, kept topped up as they expire;
//  - a bulk cancel of 3,000 bullets: the frame of the cancel (a sparkle and
//    an item per bullet) and the twenty frames after it, which carry every
//    sparkle through its life and the items towards the top of the field.
// A frame has 16.7 ms; both should stay a small share of it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/null_graphics.h"
#include "game/bullet/bullet_feedback.h"
#include "game/bullet/common_shots.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/effect_manager.h"
#include "game/framework/globals.h"
#include "game/stg/item_base.h"
#include "game/stg/stg_assets.h"
#include "game/stg/stg_scene.h"

namespace {

constexpr int FEEDBACK_LAYER = 2;
constexpr int CANCELLED_BULLETS = 3000;
constexpr int FRAMES_AFTER_CANCEL = 20;

void createQuad(const std::string& name, float size)
{
    using Kestrix::POSITION_TEXTURE_VERTEX;
    POSITION_TEXTURE_VERTEX quad[4];
    const float corners[4][4] = {{0, 0, 0, 0}, {0, size, 0, 1}, {size, 0, 1, 0}, {size, size, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        quad[i].position = D3DXVECTOR3(corners[i][0], corners[i][1], 0.0f);
        quad[i].texcoord = D3DXVECTOR2(corners[i][2], corners[i][3]);
    }
    g_graphics->createVertexBuffer<POSITION_TEXTURE_VERTEX>(quad, 4, name);
}

// The keys the feedback, the cancel items and the bullets draw with; the
// shaders and textures may stay absent on this backend.
void createFeedbackResources()
{
    for (std::string_view colour : BULLET_COLOURS) {
        for (int n = 0; n <= 3; ++n)
            createQuad("GRAZE_FIRE_VB_" + std::string(colour) + std::to_string(n), 16.0f);
        for (int n = 0; n <= 7; ++n)
            createQuad("BULLET_DELETE_VB_" + std::string(colour) + std::to_string(n), 32.0f);
    }
    createQuad("16X16_VB", 16.0f);
    registerBulletKinds();
    registerBulletVertexBuffers();
    g_graphics->createConstantBuffer<Kestrix::CB_VERTEX_2D>("CB_VERTEX_2D");
    g_graphics->createConstantBuffer<Kestrix::CB_PIXEL_ALPHA>("CB_PIXEL_ALPHA");
    g_graphics->createConstantBuffer<Kestrix::CB_PIXEL_COLOR_ALPHA>("CB_PIXEL_COLOR_ALPHA");
}

// The process-wide objects a field of bullets needs, around the body.
template <class Body>
void onNullField(benchmark::State& state, Body body)
{
    bench_support::onNullGraphics(state, [&] {
        g_effectManager = std::make_unique<EffectManager>();
        g_bulletManager = std::make_unique<BulletManager>();
        g_items = std::make_unique<std::vector<std::shared_ptr<ItemBase>>>();
        g_items->reserve(5000);
        // As the shooting scene does when the game starts.
        reserveCancelFeedback(LARGEST_BULK_CANCEL);
        createFeedbackResources();
        body();
        g_items.reset();
        g_bulletManager.reset();
        g_effectManager.reset();
    });
}

// The scene's update and draw passes over what the bench fills: items,
// bullets, effects, then the draws in the scene's order.
void runFieldFrame()
{
    updateObjectList(*g_items);
    g_bulletManager->update();
    g_effectManager->update();
    g_effectManager->drawLayer(FEEDBACK_LAYER);
    for (const auto& item : *g_items)
        item->draw();
    g_bulletManager->draw();
    g_graphics->presentBackBuffer();
}

// Tops layer 2 up to `live` effects: four cancel sparkles to one graze spark,
// spread over the field and the ten colours.
void topUpFeedback(std::size_t live, int& serial)
{
    auto& layer = g_effectManager->layers[FEEDBACK_LAYER];
    while (layer.size() < live) {
        const std::string colour(BULLET_COLOURS[static_cast<std::size_t>(serial) % 10]);
        const double x = 32.0 + (serial * 37) % 384;
        const double y = 16.0 + (serial * 53) % 448;
        if (serial % 5 == 4)
            g_effectManager->add(makeGrazeFire(x, y, colour), FEEDBACK_LAYER);
        else
            g_effectManager->add(makeBulletDelete(x, y, colour), FEEDBACK_LAYER);
        ++serial;
    }
}

void frameWithLiveEffects(benchmark::State& state)
{
    const auto live = static_cast<std::size_t>(state.range(0));
    onNullField(state, [&] {
        int serial = 0;
        topUpFeedback(live, serial);
        for (auto _ : state) {
            topUpFeedback(live, serial);
            runFieldFrame();
        }
        // Seconds per live effect and frame.
        if (live > 0)
            state.counters["per_effect"] = benchmark::Counter(static_cast<double>(state.iterations() * live),
                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    });
}

// 3,000 still bullets of the common kinds and colours over the field.
void fillField()
{
    static const char* const kinds[] = {"KOME", "TSUBU", "UROKO", "OODAMA"};
    for (int i = 0; i < CANCELLED_BULLETS; ++i) {
        ShotArgs args;
        args.x = 40.0 + (i * 7) % 370;
        args.y = 20.0 + (i * 13) % 440;
        args.kind = kinds[i % 4];
        args.colour = std::string(BULLET_COLOURS[static_cast<std::size_t>(i) % 10]);
        g_bulletManager->add(std::make_shared<CommonShot_Normal>(args), i % 3);
    }
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The frame of the cancel: every bullet leaves its sparkle and item, then
// the scene's passes run once.
void bulkCancelFrame(benchmark::State& state)
{
    onNullField(state, [&] {
        for (auto _ : state) {
            g_effectManager->clear();
            g_items->clear();
            fillField();
            runFieldFrame();
            const auto start = Clock::now();
            g_bulletManager->cancelAll();
            runFieldFrame();
            state.SetIterationTime(secondsSince(start));
            g_bulletManager->clearLayers();
        }
        state.SetLabel(std::to_string(CANCELLED_BULLETS) + " bullets");
    });
}

// One of the twenty frames after the cancel, averaged: the sparkles play
// out and the items fly.
void afterBulkCancelFrame(benchmark::State& state)
{
    onNullField(state, [&] {
        std::size_t peakEffects = 0;
        for (auto _ : state) {
            g_effectManager->clear();
            g_items->clear();
            fillField();
            g_bulletManager->cancelAll();
            runFieldFrame();
            peakEffects = g_effectManager->layers[FEEDBACK_LAYER].size();
            const auto start = Clock::now();
            for (int f = 0; f < FRAMES_AFTER_CANCEL; ++f)
                runFieldFrame();
            state.SetIterationTime(secondsSince(start) / FRAMES_AFTER_CANCEL);
        }
        state.SetLabel(std::to_string(peakEffects) + " sparkles after the cancel");
    });
}

} // namespace

BENCHMARK(frameWithLiveEffects)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(6000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(bulkCancelFrame)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(afterBulkCancelFrame)->Unit(benchmark::kMicrosecond)->UseManualTime();
