/*
 * Runs three kinds of bullet that change state by frame count or by the player's distance. Each
 * update moves the bullet, checks for its turning point, then counts the frame and tests for a
 * hit. Two of them make successors through the bullet manager and mark themselves dead: the scale
 * bursts into children of its own class, and the school bullet passes its place and speed to the
 * next generation. Where a position is needed and there is no player, a substitute point is used,
 * so the updates still run.
 */
#include "game/bullet/heart_scale_school_bullets.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "game/bullet/bullet_feedback.h"
#include "game/bullet/common_shots.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/framework/random.h"
#include "game/player/player.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

constexpr double DEGREE = 0.017453293;

// Red wins the tint when both marks are set; Shot_scale::update() still carries out both effects.
ShotTint scaleTint(bool redMark, bool burstMark)
{
    if (redMark)
        return {1.0f, 0.0f, 0.0f, 0.5f};
    if (burstMark)
        return {1.0f, 0.0f, 1.0f, 0.5f};
    return {};
}

void playSE(const char* name)
{
    if (g_audio)
        g_audio->playSE(name, 1.0f, false);
}

} // namespace

Shot_heart::Shot_heart(const ShotArgs& args, Params params)
    : Shot([&] {
        ShotArgs a = args;
        a.speed = 4.0;
        return a;
    }())
    , delay(params.delay)
    , slideRight(params.slideRight)
{
}

void Shot_heart::update()
{
    if (!released) {
        if (delay <= frame && frame < delay + 30) {
            // From 4.0, losing 0.13 a frame, the 30 steps add up to about 63 pixels and leave a
            // speed of 0.1.
            x += std::cos((slideRight ? 0.0 : 180.0) * DEGREE) * speed;
            speed -= static_cast<double>(0.13f);
        }
        if (frame == delay + 330) {
            const Difficulty difficulty = playDifficulty();
            bool release = false;
            // About two hearts in three are let go on Hard, and all of them on Lunatic and Abyss;
            // for any other value release stays false and the heart is cancelled.
            if (difficulty == Difficulty::Hard)
                release = getRandomInt(0, 360) < 240;
            else if (difficulty == Difficulty::Lunatic || difficulty == Difficulty::Abyss)
                release = true;
            if (release) {
                released = true;
                angle = getRandomInt(0, 360);
                // The heart starts again from rest: at 0.015 a frame it takes 167 updates to reach
                // 2.5, where the afterimages begin, and 534 to reach 8.
                speed = 0.0;
            } else {
                erase(false);
                dead = true;
            }
        }
    } else {
        move();
        if (speed < maxSpeed)
            speed = std::min(speed + 0.015, maxSpeed);
        if (speed >= 2.5 && frame % 2 == 0) {
            leaveAfterimage();
        }
        // -29 and 509 are 16 - 45 and 464 + 45, the same margin as at the sides. A heart still
        // sliding or waiting is not checked.
        if (x <= STG_LEFT - 45.0 || x >= STG_RIGHT + 45.0 || y <= -29.0 || y >= 509.0)
            dead = true;
    }
    frame += 1;
    hitTest();
}

Shot_scale::Shot_scale(const ShotArgs& args, Params params)
    : Shot(args, scaleTint(params.redMark, params.burstMark))
    , owner(params.owner)
    , redMark(params.redMark)
    , growth(params.growth)
    , burstMark(params.burstMark)
{
}

void Shot_scale::update()
{
    move();
    // With no player, a point 1000 away on both axes keeps the distance test below from passing,
    // so the scale just flies on.
    const double px = g_player ? g_player->x : x + 1000.0;
    const double py = g_player ? g_player->y : y + 1000.0;
    const double near = hitRadius + 64.0;
    if (near * near > (x - px) * (x - px) + (y - py) * (y - py)) {
        // Growth comes before the test for zero, so a child born at scale 0 with growth 0.015 does
        // not vanish at once. At -0.01 a scale of 1 lasts about 100 frames near the player, which
        // need not be in a row.
        scaleY += growth;
        scaleX += growth;
        if (scaleX <= 0.0) {
            if (redMark) {
                playSE("BOSS_BREAK_MID");
                // The link yields null once the phase is gone; the sound and the effect still
                // play, but no hit points are taken.
                if (EnemyBase* phase = owner.get())
                    phase->hp -= 100;
                addStgEffect(makeBulletDelete(x, y, "RED"), 8);
            }
            if (burstMark) {
                playSE("BELL");
                const double a = getAngleTo(x, y, px, py);
                // Hard gets five children 6 degrees apart at speed 0.75, every other difficulty
                // ten, 4.5 degrees apart at 0.625.
                const bool hard = playDifficulty() == Difficulty::Hard;
                const int count = hard ? 5 : 10;
                for (int k = 0; k < count; ++k) {
                    const ShotArgs child{.x = x,
                        .y = y,
                        .speed = hard ? 0.75 : 0.625,
                        .angle = hard ? a - 15.0 + 6.0 * k : a - 22.5 + 4.5 * k,
                        .kind = "SHINREI",
                        .colour = "PURPLE",
                        .scaleX = 0.0,
                        .scaleY = 0.0,
                        .spin = 150.0,
                        .appearFrames = 10,
                        .blend = 1};
                    // The children carry neither mark and their growth is positive, so they do not
                    // burst in turn.
                    if (g_bulletManager)
                        g_bulletManager->add(makePooled<Shot_scale>(child,
                                                 Shot_scale::Params{.owner = owner.get(),
                                                     .growth = static_cast<double>(0.015f)}),
                            1);
                }
                addStgEffect(makeBulletDelete(x, y, "PURPLE"), 8);
            } else {
                addStgEffect(makeBulletDelete(x, y, "WHITE"), 8);
            }
            dead = true;
        }
    }
    frame += 1;
    // Below half size a scale cannot hit. A child growing by 0.015 needs 34 frames near the player
    // to get there.
    if (scaleX >= 0.5)
        hitTest();
    if (y > 928.0)
        dead = true;
}

Shot_school::Shot_school(const ShotArgs& args, Params params)
    : Shot(args)
    , generation(params.generation)
    , targetX(params.targetX)
    , targetY(params.targetY)
{
}

// The glide never uses speed; it is only carried along until the plain bullet at the end flies
// with it. Four generations of 180 frames come before that.
void Shot_school::update()
{
    if (frame < 180)
        moveTowardEased(x, y, frame, 720, targetX, targetY);
    if (frame == 180) {
        if (g_audio)
            g_audio->playSE_Overwrite("BELL", 1.0f, false);
        const double px = g_player ? g_player->x : STG_CENTER_X;
        const double py = g_player ? g_player->y : STG_CENTER_Y;
        // Only place, speed, kind and colour are handed on. Scale, spin and the other arguments
        // fall back to their defaults.
        auto handOver = [&](double tx, double ty, double heading) {
            const ShotArgs next{.x = x,
                .y = y,
                .speed = speed,
                .angle = heading,
                .kind = kind(),
                .colour = colour(),
                .appearFrames = 10};
            if (g_bulletManager)
                g_bulletManager->add(makePooled<Shot_school>(next,
                                         Shot_school::Params{.targetX = tx, .targetY = ty, .generation = generation + 1}),
                    0);
        };
        switch (generation) {
        case 0: {
            // A random point within about 64 pixels of the player on each axis, or of the field
            // centre when there is no player.
            const double tx = px - 64.0 + getRandomInt(0, 128);
            const double ty = py - 64.0 + getRandomInt(0, 128);
            handOver(tx, ty, getAngleTo(x, y, tx, ty));
            break;
        }
        case 1:
        case 2: {
            // A point beyond the player, along the line to it.
            const double heading = getAngleTo(x, y, px, py);
            const double a = heading * DEGREE;
            handOver(x + 1.25 * std::fabs(x - px) * std::cos(a), y + 1.25 * std::fabs(y - py) * std::sin(a), heading);
            break;
        }
        case 3: {
            // The chain ends here with a random heading that does not depend on the player.
            const ShotArgs plain{.x = x,
                .y = y,
                .speed = speed,
                .angle = static_cast<double>(getRandomInt(0, 360)),
                .kind = kind(),
                .colour = "RED",
                .appearFrames = 10};
            if (g_bulletManager)
                g_bulletManager->add(makePooled<CommonShot_Normal>(plain), 0);
            break;
        }
        default:
            break;
        }
        dead = true;
    }
    frame += 1;
    hitTest();
}
