// Scoring by the point pool, the graze bonus and the rain special.
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/player/player.h"
#include "game/stg/stg_effect_points.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

constexpr int RAIN_KEY = 6;
// Both the least gauge that startRain() accepts and the amount it takes, so the gauge cannot go
// below 0 there.
constexpr int RAIN_COST = 100;

} // namespace

void STGScene::addGrazeScore()
{
    // A quarter of a percent of the pool, cut to a whole number only after the multiplier: a pool
    // of 10100 gives 25.25, doubled 50.5, and pays 50.
    double bonus = static_cast<double>(static_cast<float>(pointPool) * 0.0025f);
    if (raining && g_player) {
        const double half = rainWidth / 2.0;
        const double px = g_player->x;
        if (rainCenterX - half <= px && px <= rainCenterX + half)
            bonus *= playerName() == "POMELIN" ? 4.0 : 2.0;
    }
    addScore(static_cast<int>(bonus));
}

void STGScene::startRain()
{
    if (talkActive || raining || rainGauge < RAIN_COST)
        return;
    if (!g_input || g_input->checkInput(RAIN_KEY) != 1)
        return;
    playStgSE("BIG_NOISE");
    rainGauge -= RAIN_COST;
    // Must be true before the effects added below first update, as the area and the title close
    // for good once they find it false.
    raining = true;
    rainTime = 5.0;
    // The area stays where it was called; it does not follow the player.
    rainCenterX = g_player ? g_player->x : 224.0;
    rainWidth = playerName() == "HALDE" ? 175.0 : 125.0;
    addStgEffect(makeRainArea(rainCenterX, rainWidth), 8);
    addStgEffect(makeRainString(15.0, 390.0), 3);
}

void STGScene::spawnRainDrops()
{
    // The phase is drawn anew after each batch, so the gaps vary: after a batch at frame 11, phase
    // 3 gives the next at 13 and phase 1 at 16.
    if (!raining || frame % 5 != dropPhase)
        return;
    int half = static_cast<int>(rainWidth * 0.5);
    if (half < 0)
        half = 0;
    for (int i = 0; i < dropCount; ++i) {
        const double x = rainCenterX + getRandomInt(-half, half);
        addStgEffect(makeDrop(x, 12.0, static_cast<double>(9.8f), 90.0, static_cast<double>(0.5f), 468.0, false, false),
            8);
    }
    dropPhase = getRandomInt(1, 3);
    dropCount = getRandomInt(1, 2);
}

void STGScene::onRainItem()
{
    // The gain comes only when the drop lands, but its target is fixed here: a drop sent to the
    // gauge still feeds it if rain starts meanwhile.
    if (!raining && rainGauge != rainGaugeMax) {
        const double x = 15.0 + getRandomInt(-8, 8);
        addStgEffect(makeDrop(x, 309.0, static_cast<double>(8.0f), 90.0, static_cast<double>(0.5f), 0.0, true, false), 3);
    } else {
        const double x = 528.0 + getRandomInt(-50, 50);
        addStgEffect(makeDrop(x, 300.0, static_cast<double>(8.0f), 90.0, static_cast<double>(0.5f), 0.0, false, true), 3);
    }
}

void STGScene::feedRainGauge()
{
    rainGauge += 1;
    if (rainGauge > rainGaugeMax)
        rainGauge = rainGaugeMax;
}

void STGScene::feedPointPool()
{
    // Added first and capped after, so a pool 10 short of its maximum gains just 10.
    pointPool += playerName() == "POMELIN" ? 40 : 20;
    if (pointPool > pointPoolMax)
        pointPool = pointPoolMax;
}
