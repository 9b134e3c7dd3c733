/*
 * A moving bullet leaves a trail of standing bullets, some of which later open fire. Shot_rainbow
 * drops one on every second frame, and each emitterEvery-th drop is a Shot_rainbow2 instead of a
 * plain bullet. The dropper hands each emitter the time left until a common start, so the trail
 * begins firing together. From then on an emitter fires by its own count, in a pattern chosen by
 * difficulty.
 */
#include "game/bullet/rainbow_bullets.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "game/bullet/common_shots.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/player/player.h"
#include "game/stg/stg_scene.h"

namespace {

constexpr double DEGREE = 0.017453293;

bool outsideArea(double x, double y)
{
    return x <= STG_LEFT - 45.0 || x >= STG_RIGHT + 45.0 || y <= -29.0 || y >= 509.0;
}

// The base constructor gets this changed copy, so an emitter starts without motion whatever its
// arguments carry.
ShotArgs standing(const ShotArgs& args)
{
    ShotArgs a = args;
    a.speed = 0.0;
    a.angle = 0.0;
    return a;
}

} // namespace

// Periods below 1 are raised to 1, since a remainder by 0 is undefined; an emitterEvery of 1 makes
// each drop an emitter.
Shot_rainbow::Shot_rainbow(const ShotArgs& args, Params params)
    : Shot(args)
    , startFrame(params.startFrame)
    , firePeriod(std::max(1, params.firePeriod))
    , emitterEvery(std::max(1, params.emitterEvery))
{
}

void Shot_rainbow::update()
{
    if (frame % 2 == 0) {
        const ShotArgs left{.x = x,
            .y = y,
            .kind = "TYUU",
            .colour = colour(),
            .scaleX = scaleX,
            .scaleY = scaleY,
            .spin = spin,
            .erasable = false};
        if (g_bulletManager) {
            if (dropCount % emitterEvery == 0) {
                ShotArgs emitter = left;
                emitter.seVolume = 0.5f;
                // With startFrame 120, the drops made at frames 0 and 40 get delays of 120 and 80.
                // A drop made after startFrame gets a negative delay and does not wait.
                g_bulletManager->addLater(makePooled<Shot_rainbow2>(emitter,
                                              Shot_rainbow2::Params{.delay = startFrame - frame, .firePeriod = firePeriod}),
                    0);
            } else {
                g_bulletManager->addLater(makePooled<CommonShot_Normal>(left), 0);
            }
        }
        dropCount += 1;
    }
    move();
    frame += 1;
    angle += static_cast<double>(0.51f);
    hitTest();
    if (outsideArea(x, y))
        dead = true;
}

Shot_rainbow2::Shot_rainbow2(const ShotArgs& args, Params params)
    : Shot(standing(args))
    , delay(params.delay)
    , firePeriod(std::max(1, params.firePeriod))
{
}

void Shot_rainbow2::update()
{
    if (frame >= delay) {
        // fireCount stands still during the delay, so the rhythm of the volleys is measured from
        // its end and not from the emitter's creation.
        if (fireCount % firePeriod == 0) {
            if (g_audio)
                g_audio->playSE_Overwrite("BELL", seVolume, false);
            const double a = getAngleToPlayer(x, y);
            const Difficulty difficulty = playDifficulty();
            auto fire = [&](const char* kind, double angle, float accel, double limit, int drawStyle) {
                if (!g_bulletManager)
                    return;
                const ShotArgs shot{.x = x,
                    .y = y,
                    .speed = 0.0,
                    .accel = static_cast<double>(accel),
                    .speedLimit = limit,
                    .angle = angle,
                    .kind = kind,
                    .colour = colour(),
                    .appearFrames = 15,
                    .drawStyle = drawStyle};
                g_bulletManager->addLater(makePooled<CommonShot_AccelSpeed>(shot), 2);
            };
            // Offsets are from the aim at the player: Normal and Lunatic spread 45 degrees to
            // either side, Abyss 20. The aimed shot's accel rises from 0.03 through 0.075 to 0.15.
            if (difficulty == Difficulty::Easy) {
                fire("ICE", a, 0.03f, 1.0, 0);
            } else if (difficulty == Difficulty::Normal) {
                for (double d : {0.0, -45.0, 45.0})
                    fire("ICE", a + d, 0.03f, 1.0, 0);
            } else if (difficulty == Difficulty::Hard) {
                fire("YA", a, 0.075f, 10.0, 2);
                // Without a player the second shot goes straight up or down from the emitter, to
                // the same height.
                const double px = g_player ? g_player->x : x;
                fire("YA", getAngleTo(x, y, px, STG_CENTER_Y - 60.0), 0.03f, 2.0, 2);
            } else if (difficulty == Difficulty::Lunatic) {
                for (double d : {0.0, -45.0, 45.0})
                    fire("ICE", a + d, 0.075f, 10.0, 0);
            } else if (difficulty == Difficulty::Abyss) {
                for (double d : {0.0, -20.0, 20.0})
                    fire("ICE", a + d, 0.15f, 10.0, 0);
            }
        }
        fireCount += 1;
    }
    frame += 1;
    hitTest();
}
