/*
 * Drives simple enemy bullets one update at a time: motion or waiting, sometimes a burst, then the
 * finish inherited from Shot, which runs even after dead is set. Bursting bullets can chain:
 * Shot_delete releases Shot_delete_lunatic, which in turn releases CommonShot_AccelSpeed. Children
 * go to the bullet manager and start where their parent burst.
 */
#include "game/bullet/common_shots.h"

#include <memory>

#include "game/framework/bullet_manager.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/framework/random.h"
#include "game/player/player.h"
#include "game/stg/stg_scene.h"

namespace {

void playBurstSound(float volume)
{
    if (g_audio)
        g_audio->playSE_Overwrite("KATA", volume, false);
}

} // namespace

CommonShot_Normal::CommonShot_Normal(const ShotArgs& args)
    : Shot(args)
{
}

void CommonShot_Normal::update()
{
    move();
    finish();
}

CommonShot_AccelSpeed::CommonShot_AccelSpeed(const ShotArgs& args)
    : Shot(args)
    , accel(args.accel)
    , speedLimit(args.speedLimit)
{
}

void CommonShot_AccelSpeed::update()
{
    move();
    // Comes after the move, so the first step is taken at the speed the bullet was fired with.
    accelerate(speed, accel, speedLimit);
    finish();
}

// The target column is read once, here, and does not follow the player; without a player it is
// STG_CENTER_X.
Shot_x_homing::Shot_x_homing(const ShotArgs& args, Params params)
    : Shot(args)
    , accel(args.accel)
    , speedLimit(args.speedLimit)
    , targetX(g_player ? g_player->x : STG_CENTER_X)
    , xStep(params.xStep)
{
}

void Shot_x_homing::update()
{
    if (!reachedX) {
        if (x < targetX) {
            // The last step may overshoot and is not pulled back: from 100 toward 105 by 2 gives
            // 102, 104, 106, and the flight goes on from 106.
            x += xStep;
            if (x >= targetX)
                reachedX = true;
        } else if (x > targetX) {
            x -= xStep;
            if (x <= targetX)
                reachedX = true;
        } else {
            reachedX = true;
        }
    } else {
        move();
        accelerate(speed, accel, speedLimit);
    }
    finish();
}

namespace {

ShotArgs standing(ShotArgs args)
{
    args.speed = 0.0;
    args.angle = 0.0;
    return args;
}

} // namespace

Shot_delete::Shot_delete(const ShotArgs& args, Params params)
    : Shot(standing(args))
    , splitFrame(params.splitFrame)
{
}

void Shot_delete::update()
{
    if (frame == splitFrame) {
        playBurstSound(seVolume);
        // Drops no cancel item; erase leaves setting dead to its caller.
        erase(false);
        dead = true;
        if (g_stgScene && g_stgScene->stageIndex == 0 && g_bulletManager) {
            const int count = byDifficulty(playDifficulty(), 0, 0, 0, 4, 2, 0);
            for (int i = 0; i < count; ++i) {
                // A child loses 0.2 of its speed 4.0 per update, so it stops after about 20,
                // before the earliest split at 30.
                const int childSplit = getRandomInt(30, 60);
                const int childAngle = getRandomInt(0, 360);
                auto child = makePooled<Shot_delete_lunatic>(
                    ShotArgs{.x = x,
                        .y = y,
                        .speed = 4.0,
                        .accel = -0.2,
                        .speedLimit = 0.0,
                        .angle = static_cast<double>(childAngle),
                        .kind = "TSUBU",
                        .colour = "WHITE",
                        .seVolume = 0.25f},
                    Shot_delete_lunatic::Params{.splitFrame = childSplit});
                g_bulletManager->addLater(child, 0);
            }
        }
    }
    finish();
}

Shot_delete_lunatic::Shot_delete_lunatic(const ShotArgs& args, Params params)
    : Shot(args)
    , splitFrame(params.splitFrame)
    , accel(args.accel)
    , speedLimit(args.speedLimit)
{
}

void Shot_delete_lunatic::update()
{
    move();
    accelerate(speed, accel, speedLimit);
    if (frame == splitFrame) {
        playBurstSound(seVolume);
        erase(false);
        dead = true;
        if (playDifficulty() == Difficulty::Abyss && g_bulletManager) {
            // Aimed once, from the burst position after this update's move.
            auto child = makePooled<CommonShot_AccelSpeed>(ShotArgs{.x = x,
                .y = y,
                .angle = getAngleToPlayer(x, y),
                .kind = "SYOU",
                .colour = "PURPLE",
                .spin = 150.0,
                .seVolume = 0.25f});
            g_bulletManager->addLater(child, 0);
        }
    }
    finish();
}
