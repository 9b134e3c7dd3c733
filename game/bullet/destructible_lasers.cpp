/*
 * Moves two kinds of enemy laser up or down the field in answer to shots and wave emitters. After
 * 60 frames, each update takes shot damage, steps upward when durability has run out, steps
 * downward when a wave has been swallowed, and last handles the return to rest. These stages share
 * y, the phase's level value and three timers, and their order matters: a push that ends too low
 * sets retreating, and the return starts in that same update. The helpers at the top read global
 * player, shot, audio and bullet objects and cope with a null one.
 */
#include "game/bullet/destructible_lasers.h"

#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "game/bullet/common_shots.h"
#include "game/bullet/wave_bullets.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/framework/random.h"
#include "game/player/player.h"
#include "game/player/player_shot.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

constexpr double DEGREE = 0.017453293;
constexpr double LANE_WIDTH = 76.8;

// A missing player counts as state 2, which blocks hits and pushes and sends a barrier back to
// rest. A result of 0 also proves that g_player is set; the beam code relies on that when it reads
// g_player->x.
int playerState()
{
    return g_player ? g_player->state : 2;
}

void addScore10()
{
    if (g_stgScene)
        g_stgScene->addScore(10);
}

// Call this after the damage is taken off: the sound changes once a fifth or less is left, so with
// a maximum of 60 it switches at 12.
void damageSound(int durability, int maxDurability)
{
    if (!g_audio)
        return;
    const bool chance = 0.2f * static_cast<float>(maxDurability) >= static_cast<float>(durability);
    g_audio->playSE_Overwrite(chance ? "DAMAGE_CHANCE" : "DAMAGE_NORMAL", 1.0f, false);
}

void playOverwrite(const char* name)
{
    if (g_audio)
        g_audio->playSE_Overwrite(name, 1.0f, false);
}

// Bullets made here go to layer 0, with one scale for both axes. Angles are in degrees and y grows
// downward, so 90 fires toward the bottom of the field.
void addBullet(double x, double y, double speed, double angle, const char* colour, double scale, int appearFrames,
    double spin = 0.0, const char* kind = "UROKO", bool erasable = true)
{
    if (!g_bulletManager)
        return;
    const ShotArgs shot{.x = x,
        .y = y,
        .speed = speed,
        .angle = angle,
        .kind = kind,
        .colour = colour,
        .scaleX = scale,
        .scaleY = scale,
        .spin = spin,
        .appearFrames = appearFrames,
        .erasable = erasable};
    g_bulletManager->add(makePooled<CommonShot_Normal>(shot), 0);
}

// Takes every wave emitter of layers 0 to 2 that passes the test: the wave
// ends there. Reports whether one was taken. The test, a few compares of
// the bullet's place, goes first: it turns most of a full field's bullets
// away before their type is compared, by name.
template <class Test>
bool swallowWaves(Test passes)
{
    bool taken = false;
    if (!g_bulletManager)
        return false;
    for (int n = 0; n < 3; ++n) {
        for (const auto& bullet : *g_bulletManager->layer(n)) {
            // typeid compares the exact type, so an object of a class derived from
            // Shot_wave_parent2 is passed over. The null test must stay ahead of both
            // dereferences.
            if (!bullet || !passes(*bullet) || typeid(*bullet) != typeid(Shot_wave_parent2))
                continue;
            if (g_audio)
                g_audio->playSE("WAVE_SHORT", 2.0f, false);
            bullet->erase(false);
            bullet->dead = true;
            taken = true;
        }
    }
    return taken;
}

// Node index bounds of the open window: a to b applies while openSide is 0, c to d while it is 1.
struct Window {
    int a = 0;
    int b = 0;
    int c = 0;
    int d = 0;
};

Window windowOf(const std::string& difficulty)
{
    if (difficulty == "EASY")
        return {0, 40, 60, 100};
    if (difficulty == "NORMAL")
        return {10, 40, 60, 90};
    if (difficulty == "HARD")
        return {0, 30, 70, 100};
    if (difficulty == "LUNATIC")
        return {0, 20, 80, 100};
    if (difficulty == "ABYSS")
        return {0, 10, 90, 100};
    // An unlisted difficulty gives four zeros, an empty range on either side: no node turns red
    // and no shot finds the window.
    return {};
}

// How the barriers take a shot while `character` plays; null when they let
// it pass.
const BarrierStrike* strikeOf(const PlayerShot* shot, const std::string& character)
{
    const BarrierStrike* strike = shot ? shot->barrierStrike() : nullptr;
    return strike && character == strike->character ? strike : nullptr;
}

// Returns a copy, so the shots stay alive and the loop stays valid even if the global list changes
// while hits are handled.
std::vector<std::shared_ptr<PlayerShot>> shotsNow()
{
    return g_playerShots ? *g_playerShots : std::vector<std::shared_ptr<PlayerShot>>{};
}

} // namespace

// ---- the lane bar ----

SetLaser_line::SetLaser_line(Params params, const LaserArgs& args)
    : SetLaser([&] {
        LaserArgs a = args;
        a.grazeWidth = 2.25;
        return a;
    }())
    , owner(params.levels)
    , lane(params.lane)
{
    // The geometry is rebuilt after this assignment so that it sees the new width scale.
    widthScale = scaleX;
    SetLaser::rebuildGeometry();
}

// Null when the phase is gone or the lane is outside 0 to 4, so callers must test the result
// before they read or move the level.
double* SetLaser_line::laneLevel() const
{
    double* levels = owner.get();
    if (!levels || lane < 0 || lane > 4)
        return nullptr;
    return levels + lane;
}

void SetLaser_line::update()
{
    // Until frame 60 the bar only runs its hit test and counts frames; it can be neither damaged
    // nor moved.
    if (frame >= 60) {
        // Left edge of this bar's lane: lane 2 starts at STG_LEFT + 153.6.
        const double left = STG_LEFT + static_cast<double>(static_cast<float>(LANE_WIDTH) * static_cast<float>(lane));
        double* level = laneLevel();
        // Damage and break steps need a level above zero. The push and retreat further down also
        // run without a level and then move only the bar.
        if (level && *level > 0.0) {
            if (playerState() == 0) {
                const std::string& character = currentPlayerName();
                for (const auto& shot : shotsNow()) {
                    const BarrierStrike* strike = strikeOf(shot.get(), character);
                    if (!strike || strike->barDamage == 0)
                        continue;
                    if (!strike->beam) {
                        // A shot counts once it is level with the bar or above it, so a fast one
                        // can't skip past between two frames. The 15 pixel margins leave the
                        // middle 46.8 of the lane's 76.8.
                        if (shot->y <= y && left + 15.0 < shot->x && shot->x < left + LANE_WIDTH - 15.0) {
                            durability -= strike->barDamage;
                            damageSound(durability, maxDurability);
                            strike->spark(x, y, angle);
                            addScore10();
                            shot->dead = true;
                        }
                    } else {
                        // A beam's x is an offset from the player, so it is made a field position
                        // first.
                        const double fx = g_player->x + shot->x;
                        // Beams aren't used up by a hit, so the frame test limits each to one hit
                        // in three frames, and only from its own third frame on.
                        if (shot->frame >= 3 && frame % 3 == 0 && left + 15.0 < fx && fx < left + LANE_WIDTH - 15.0) {
                            durability -= strike->barDamage;
                            damageSound(durability, maxDurability);
                            addScore10();
                            strike->spark(fx, y, angle);
                        }
                    }
                }
            }
            // A break lasts 16 updates with one step in each, since the update that resets the
            // timer to -1 still moves the bar: 16 * 2.56 lifts it 40.96 and takes 0.1056 off the
            // level.
            if (durability < 1) {
                if (breakTimer == 0) {
                    playOverwrite("BOSS_BREAK_MID");
                } else if (breakTimer == 15) {
                    // Refilling at the end of the break, not at its start, discards damage taken
                    // while the bar was rising.
                    durability = maxDurability;
                    breakTimer = -1;
                }
                if (breakTimer < 15) {
                    y -= 2.56;
                    *level -= 0.0066;
                }
                breakTimer += 1;
                rebuildGeometry();
            }
        }
        const int state = playerState();
        if (state != 2 && !retreating) {
            if (state == 0) {
                // Only waves below the bar and inside its lane are taken. One that arrives during
                // a running push is swallowed too, but doesn't lengthen that push.
                const bool taken = swallowWaves(
                    [&](const BulletBase& wave) { return wave.y > y && left < wave.x && wave.x < left + LANE_WIDTH; });
                if (taken)
                    pushed = true;
            }
            // Timed like a break, 16 steps in all: 16 * 1.28 lowers the bar 20.48 and adds 0.0528
            // to the level.
            if (pushed) {
                if (pushTimer == 0) {
                    playOverwrite("BOSS_BREAK_MID");
                } else if (pushTimer == 15) {
                    pushed = false;
                    pushTimer = -1;
                    // Fires before the last step, so the bullets start 1.28 above the height where
                    // the push ends.
                    fireBurst();
                }
                if (pushTimer < 15) {
                    y += 1.28;
                    if (level)
                        *level += 0.0033;
                }
                pushTimer += 1;
                rebuildGeometry();
            }
        }
        // Back to the rest height after a miss or the wall burst; a bar that
        // breaks have lifted stays where it is.
        if (state == 2 || retreating) {
            // The timer stops at 60 and is cleared only once the state has left 2 and retreating
            // is off, so a long state 2 gives one return, not several. Clearing pushed drops an
            // unfinished push without its burst.
            if (retreatTimer < 60) {
                pushed = false;
                pushTimer = 0;
                breakTimer = 0;
                if (retreatTimer == 0) {
                    // Measured once, on the first update, so that 60 equal steps end at y 301 and
                    // level 0.75. From y 406.4 the distance is 105.4, about 1.76 per update.
                    retreatDistance = y - 288.0 - 13.0;
                    retreatLevelDistance = level ? *level - 0.75 : 0.0;
                }
                if (retreatDistance > 0.0) {
                    y -= retreatDistance / 60.0;
                    if (level)
                        *level -= retreatLevelDistance / 60.0;
                    rebuildGeometry();
                }
                retreatTimer += 1;
                if (retreatTimer == 60)
                    retreating = false;
            }
        } else {
            retreatTimer = 0;
        }
    }
    hitTest();
    frame += 1;
}

// Ten bullets 7.68 apart cover the lane from its left edge: lane 1 gets x 108.8 to 177.92.
// Difficulties other than EASY and NORMAL add a faster second row on the same spots.
void SetLaser_line::fireBurst()
{
    const std::string difficulty = getDifficulty();
    const bool doubled = difficulty != "EASY" && difficulty != "NORMAL";
    for (int i = 0; i < 10; ++i) {
        const double bx = static_cast<double>(
            32.0f + static_cast<float>(LANE_WIDTH) * static_cast<float>(lane) + 7.68f * static_cast<float>(i));
        addBullet(bx, y, 1.0, 90.0, "BLUE", 1.1, 5);
        if (doubled)
            addBullet(bx, y, 1.15, 90.0, "WHITE", 1.1, 5);
    }
    // A bar that starts at y 304 and is never broken reaches this on its fifth push: the fourth
    // burst fires at 384.64, the fifth at 405.12. The wall's 49 bullets span x 32 to 416.
    if (y >= 400.0) {
        for (int i = 0; i < 49; ++i)
            addBullet(32.0 + 8.0 * i, 392.0, 0.5, 90.0, "YELLOW", 1.0, 0, 150.0, "WAKU", false);
        retreating = true;
    }
}

// ---- the node line ----

SetLaser_Node_line::SetLaser_Node_line(Params params, const NodeLaserArgs& args)
    : SetLaser_Node([&] {
        NodeLaserArgs a = args;
        a.grazeWidth = 2.25;
        return a;
    }())
    , owner(params.level)
{
    // A virtual call made while the base constructor runs can't reach this override, so the nodes
    // are laid out here, once the base is complete.
    SetLaser_Node_line::layoutNodes();
}

void SetLaser_Node_line::layoutNodes()
{
    // Also keeps the division by the node count away from zero.
    if (nodes.empty())
        return;
    // With 100 nodes the step is 2.56, and the factor 1.55 puts them 3.968 apart along the laser's
    // angle.
    const double step = static_cast<double>(256.0f / static_cast<float>(nodes.size()));
    const double a = angle * DEGREE;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        Node& node = *nodes[i];
        node.x = x + std::cos(a) * step * 1.55 * static_cast<double>(i);
        node.y = y + std::sin(a) * step * 1.55 * static_cast<double>(i);
        node.angle = angle;
        node.alpha = 1.0;
        node.widthScale = 1.0;
        node.lengthScale = 1.55;
        node.canHit = true;
        node.colour = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
    }
    rebuildGeometry();
}

// Durability may fall below zero here; update() notices that after all shots are handled and
// starts the break.
void SetLaser_Node_line::takeDamage(int amount)
{
    durability -= amount;
    damageSound(durability, maxDurability);
    addScore10();
}

void SetLaser_Node_line::update()
{
    const EnemyBase* phase = owner.phase();
    double* level = owner.get();
    // Leaves before the hit test and the frame count. Past this point level is known to be
    // non-null, so it is moved without further tests.
    if (!phase || phase->dead || !level)
        return;
    const Window w = windowOf(getDifficulty());
    if (frame >= 60) {
        // The open window pulses red; the rest of the line shows plain.
        const auto pulse = static_cast<float>(
            0.5 + 0.5 * std::sin(static_cast<double>(static_cast<float>(frame) * 6.0f) * DEGREE));
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const int n = static_cast<int>(i);
            // The two sides treat their bounds differently: NORMAL opens nodes 10 to 39 on side 0
            // and 61 to 90 on side 1, 30 each.
            const bool open = openSide == 0 ? (w.a <= n && n < w.b) : (w.c < n && n <= w.d);
            // The pulse turns 6 degrees per frame, a cycle of 60 frames: alpha is 0.5 at frame 60
            // and 1.0 at frame 75.
            nodes[i]->colour = open ? D3DXVECTOR4(1.0f, 0.0f, 0.0f, pulse) : D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
        }

        if (playerState() == 0 && !nodes.empty()) {
            // Pixels per window index for the hit test, 3.84 with 100 nodes. On NORMAL with x 32,
            // side 0 accepts shots strictly between 70.4 and 185.6.
            const double k = 1.5 * 256.0 / static_cast<double>(nodes.size());
            const auto inWindow = [&](double sx) {
                return openSide == 0 ? (x + w.a * k < sx && sx < x + w.b * k) : (x + w.c * k < sx && sx < x + w.d * k);
            };
            const std::string& character = currentPlayerName();
            for (const auto& shot : shotsNow()) {
                const BarrierStrike* strike = strikeOf(shot.get(), character);
                if (!strike)
                    continue;
                if (strike->beam) {
                    const double fx = g_player->x + shot->x;
                    // Unlike the bar, the line takes beam damage on every fourth frame.
                    if (shot->frame >= 3 && frame % 4 == 0 && inWindow(fx)) {
                        takeDamage(strike->lineDamage);
                        strike->spark(fx, y, angle);
                    }
                } else if (shot->y <= y) {
                    if (inWindow(shot->x)) {
                        takeDamage(strike->lineDamage);
                        strike->spark(shot->x, y, angle);
                    }
                    // Applies outside the window too: such a shot is stopped without doing damage,
                    // which is how the line shields what lies above it.
                    shot->dead = true;
                }
            }
        }

        if (durability <= 0) {
            if (breakTimer == 0) {
                playOverwrite("BOSS_BREAK_MID");
            } else if (breakTimer == 15) {
                breakTimer = -1;
                openSide = 1 - openSide;
                durability = maxDurability;
            }
            if (breakTimer < 15) {
                y -= 3.0;
                // Nodes store their own positions, so each change of y has to be repeated on them
                // before the geometry is rebuilt.
                for (const auto& node : nodes)
                    node->y -= 3.0;
                *level -= 0.0066;
            }
            breakTimer += 1;
            rebuildGeometry();
        }

        const int state = playerState();
        if (state != 2 && !retreating) {
            // No x test here: the line spans the field, so a wave anywhere below it counts. The
            // push adds up to 16 pixels and 0.0352 of level.
            if (state == 0 && swallowWaves([&](const BulletBase& wave) { return wave.y > y; }))
                pushed = true;
            if (pushed) {
                if (pushTimer == 0) {
                    playOverwrite("BOSS_BREAK_MID");
                } else if (pushTimer == 15) {
                    pushed = false;
                    pushTimer = -1;
                    firePushBurst();
                    // Tested before the push's last step. From y 352 without breaks, the fifth
                    // push gives 431 and passes, while the sixth gives 447 and starts the retreat.
                    if (y > 432.0)
                        retreating = true;
                }
                if (pushTimer < 15) {
                    y += 1.0;
                    for (const auto& node : nodes)
                        node->y += 1.0;
                    *level += 0.0022;
                }
                pushTimer += 1;
                rebuildGeometry();
            }
        }
        if (state == 2 || retreating) {
            if (retreatTimer < 60) {
                pushed = false;
                pushTimer = 0;
                breakTimer = 0;
                if (retreatTimer == 0) {
                    // The line's rest height is y 349: a retreat from 448 covers 99, or 1.65 per
                    // update.
                    retreatDistance = y - 336.0 - 13.0;
                    retreatLevelDistance = *level - 0.75;
                }
                if (retreatDistance > 0.0) {
                    y -= retreatDistance / 60.0;
                    for (const auto& node : nodes)
                        node->y -= retreatDistance / 60.0;
                    *level -= retreatLevelDistance / 60.0;
                    rebuildGeometry();
                }
                retreatTimer += 1;
                if (retreatTimer == 60)
                    retreating = false;
            }
        } else {
            retreatTimer = 0;
        }

        if (frame >= 270)
            firePeriodicBurst();
    }
    hitTest();
    frame += 1;
}

// Count and spacing are paired so that their product stays at about 384, for example 20 * 19.2 or
// 30 * 12.8; change them together. Angles stay within 5 degrees of straight down, speeds between 1
// and 2.
void SetLaser_Node_line::firePushBurst()
{
    const std::string difficulty = getDifficulty();
    int count = 0;
    double spacing = 0.0;
    if (difficulty == "EASY") {
        count = 20;
        spacing = 19.2;
    } else if (difficulty == "NORMAL" || difficulty == "HARD") {
        count = 25;
        spacing = 15.36;
    } else if (difficulty == "LUNATIC") {
        count = 30;
        spacing = 12.8;
    } else if (difficulty == "ABYSS") {
        count = 35;
        spacing = 10.97;
    }
    for (int i = 0; i < count; ++i) {
        const double a = 90.0 + getRandomInt(-5, 5);
        const double s = (100 + getRandomInt(0, 100)) * 0.01;
        addBullet(32.0 + spacing * i, y, s, a, "BLUE", 1.1, 5);
    }
}

// EASY and unlisted difficulties keep both periods at 0 and fire nothing; the tests for a period
// above 0 also prevent a remainder by zero.
void SetLaser_Node_line::firePeriodicBurst()
{
    const std::string difficulty = getDifficulty();
    int whitePeriod = 0;
    int whiteCount = 0;
    double whiteStep = 0.0;
    double whiteSpeed = 0.0;
    int redPeriod = 0;
    int redBase = 90;
    int redSpread = 0;
    int b = 0;
    int c = 0;
    int d = 0;
    if (difficulty == "NORMAL") {
        whitePeriod = 90;
        whiteCount = 6;
        whiteStep = 76.8;
        whiteSpeed = 0.5;
    } else if (difficulty == "HARD") {
        whitePeriod = 80;
        whiteCount = 8;
        whiteStep = 54.85;
        whiteSpeed = 0.75;
        redPeriod = 20;
        // b, c and d repeat the window bounds that windowOf gives for this difficulty, so that red
        // bullets leave from the open window. Change both places together.
        b = 30;
        c = 70;
        d = 100;
    } else if (difficulty == "LUNATIC") {
        whitePeriod = 70;
        whiteCount = 11;
        whiteStep = 38.4;
        whiteSpeed = 0.75;
        redPeriod = 20;
        redBase = 85;
        redSpread = 10;
        b = 20;
        c = 80;
        d = 100;
    } else if (difficulty == "ABYSS") {
        whitePeriod = 60;
        whiteCount = 13;
        whiteStep = 32.0;
        whiteSpeed = 1.0;
        redPeriod = 15;
        redBase = 80;
        redSpread = 20;
        b = 10;
        c = 90;
        d = 100;
    }
    // The row reaches both ends of the field: on LUNATIC, 11 bullets 38.4 apart run from x 32 to
    // 416.
    if (whitePeriod > 0 && frame % whitePeriod == 0) {
        for (int i = 0; i < whiteCount; ++i)
            addBullet(32.0 + whiteStep * i, y, whiteSpeed, 90.0, "WHITE", 1.1, 10);
    }
    if (redPeriod > 0 && frame % redPeriod == 0 && !nodes.empty()) {
        const double spacing = 1.55 * 256.0 / static_cast<double>(nodes.size());
        for (int k = 0; k < 2; ++k) {
            const int n = openSide == 0 ? getRandomInt(0, b) : getRandomInt(c, d);
            // Base and spread are centred on straight down: LUNATIC gives 85 to 95 degrees, ABYSS
            // 80 to 100.
            const double a = redSpread > 0 ? redBase + getRandomInt(0, redSpread) : redBase;
            addBullet(32.0 + n * spacing, y, 1.5, a, "RED", 1.1, 5);
        }
    }
}
