// The stage-1 mid-boss: the entrance and fans of laser emitters, then the
// curling rings (EASY, NORMAL) or the rain spell card, then the escape.
#include <cmath>
#include <memory>

#include "game/boss/boss_helpers.h"
#include "game/boss/tarrow/tarrow.h"
#include "game/boss/tarrow/tarrow_shots.h"
#include "game/bullet/laser_emitters.h"
#include "game/bullet/umbrella_shots.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/framework/random.h"
#include "game/framework/save_data.h"
#include "game/player/player.h"
#include "game/stage/stage.h"
#include "game/stg/items.h"
#include "game/stg/stg_services.h"

namespace {

// A chain of phases, each handing over to the next in its onBreak(): TarrowM_attack1 leads to
// TarrowM_attack2 or TarrowM_spell1 depending on the difficulty, and both of those lead to
// TarrowM_escape. Both also mark the mid-boss as defeated on the stage before the escape starts.
// Within a phase, update() is driven by the frame counter, which most of the cycles set back to
// repeat their pattern. The escape drops nothing and hands over to no one.
constexpr double DEGREE = 0.017453293;

// getDifficultyIndex() is compared with these values and indexes the fan table, so they must stay
// in this order from 0.
enum Difficulty { EASY, NORMAL, HARD, LUNATIC, ABYSS };

void markMidBossDefeated()
{
    if (g_stage)
        g_stage->midBossDefeated = true;
}

// One bomb, or two in the rain; returns the ring count (20 or 40).
int dropBombs(double x, double y)
{
    const bool rain = tarrow::inRainArea(x);
    if (g_items) {
        // The two bombs lie 40 apart, on either side of the boss, so that they do not cover each
        // other.
        if (rain) {
            g_items->push_back(std::make_shared<ItemBomb>(x - 20.0, y));
            g_items->push_back(std::make_shared<ItemBomb>(x + 20.0, y));
        } else {
            g_items->push_back(std::make_shared<ItemBomb>(x, y));
        }
    }
    // The count depends on the rain alone and is returned even when there is no item list to drop
    // into.
    return rain ? 40 : 20;
}

} // namespace

// --- First attack: fans of laser emitters ---

TarrowM_attack1::TarrowM_attack1(double x, double y, int circleCounter, int bobCounter)
    : Tarrow(x, y, bobCounter)
{
    startPhase(700, 30, 0, false, 0.0f, 0.0f, 1.0f, circleCounter);
    const int level = getDifficultyIndex();
    // EASY and NORMAL pass 3, the number TarrowM_attack2 passes for its own gauge; the levels that
    // go on to the spell card pass 2.
    addStgEffect(std::make_shared<EF_life_gauge>(this, level == EASY || level == NORMAL ? 3 : 2, true), 4);
}

void TarrowM_attack1::update()
{
    if (entering) {
        if (frame == 0)
            facingRight = true;
        // The counter starts again from 0 when the entrance ends, so the frame numbers of the
        // attack below count from that moment.
        if (frame == 120) {
            landing = false;
            facingRight = false;
            entering = false;
            frame = 0;
        }
        if (frame < 120) {
            // The landing flag goes up landingLead frames before the entrance ends and is cleared
            // at 120.
            if (frame == 120 - landingLead)
                landing = true;
            moveTowardEased(x, y, frame, 240, 224.0, 146.0);
        }
    } else {
        damageImmune = false;
        const int level = getDifficultyIndex();
        struct Fan {
            int count;
            double base;
            double step;
            int restart;
        };
        // A fan reaches base degrees to either side of the aim: 4 steps of 45 make 180, 12 of 22.5
        // and 24 of 11.25 make 270. The counts are odd, so the middle emitter points straight at
        // the player.
        const Fan fans[] = {{5, 90.0, 45.0, 240}, {5, 90.0, 45.0, 150}, {13, 135.0, 22.5, 100},
            {25, 135.0, 11.25, 0}, {25, 135.0, 11.25, 0}};
        if (level >= 0) {
            const Fan& fan = fans[level];
            const bool everyFifty = level >= LUNATIC;
            // LUNATIC and ABYSS fire at 50, 100, 150 and so on; the lower bound of 30 only keeps
            // frame 0 out. The other levels fire at 30 and depend on the restart below to fire
            // again.
            const bool volley = everyFifty ? frame >= 30 && frame % 50 == 0 : frame == 30;
            if (volley) {
                openAttackPose();
                playStgSE("SHOT");
                const double aim = getAngleToPlayer(x, y);
                for (int i = 0; i < fan.count; ++i) {
                    const double a = aim - fan.base + i * fan.step;
                    tarrow::addShot(makePooled<Shot_laserset>(ShotArgs{.x = x + std::cos(a * DEGREE) * 35.0,
                        .y = y + std::sin(a * DEGREE) * 35.0,
                        .speed = 2.0,
                        .angle = a,
                        .kind = level == ABYSS ? "OODAMA" : "TYUU",
                        .colour = "YELLOW",
                        .spin = 150.0,
                        .appearFrames = 10,
                        .blend = level == ABYSS ? 1 : 0}));
                }
            }
            if (!everyFifty) {
                // 78 comes before the shortest restart, 100 on HARD, so the pose closes in each
                // cycle. LUNATIC and ABYSS skip this block and their counter runs on, which leaves
                // their restart entries of 0 unread.
                if (frame == 78)
                    closeAttackPose();
                // 29 puts the next frame on 30, where the fan is aimed anew and fired.
                if (frame == fan.restart)
                    frame = 29;
            }
        }
    }
    auraAndTail();
}

void TarrowM_attack1::onBreak()
{
    playStgSE("BOSS_BREAK_MID");
    const int startAngle = getRandomInt(0, 360);
    const int ring = tarrow::dropBombPieces(x, y);
    tarrow::dropRainRing(x, y, ring, startAngle);
    if (g_bulletManager)
        g_bulletManager->cancelAll();
    dead = true;
    const int level = getDifficultyIndex();
    // An unknown difficulty also takes the spell card branch.
    if (level == EASY || level == NORMAL)
        handOver<TarrowM_attack2>(*this);
    else
        handOver<TarrowM_spell1>(*this);
}

// --- Second attack (EASY, NORMAL): curling rings ---

TarrowM_attack2::TarrowM_attack2(double x, double y, int circleCounter, int bobCounter)
    : Tarrow(x, y, bobCounter)
{
    startPhase(1100, 30, 0, true, 0.0f, 0.0f, 1.0f, circleCounter);
    addStgEffect(std::make_shared<EF_life_gauge>(this, 3, false), 4);
}

void TarrowM_attack2::update()
{
    const int level = getDifficultyIndex();
    if (frame >= 120) {
        damageImmune = false;
        if (level == EASY || level == NORMAL) {
            if (frame == 120) {
                // One aim serves the whole cycle of 12 rings, fired from 120 to 230.
                aimAngle = getAngleToPlayer(x, y);
                openAttackPose();
            }
            if (frame <= 230 && frame % 10 == 0) {
                playStgSE("SHOT");
                const bool easy = level == EASY;
                // The sides mirror each other: on EASY 17.5 is -27.5 plus the spacing of 45, and
                // on NORMAL the sign changes.
                const double offset = easy ? (turnSide == 0 ? 27.5 : 17.5) : (turnSide == 0 ? 12.0 : -12.0);
                const double turnRate = turnSide == 0 ? -1.5 : 1.5;
                for (int i = 0; i < 8; ++i) {
                    const double a = aimAngle + offset + 45.0 * i;
                    // The turn limit is 240 times 1.5, or 360 degrees: one full turn, with the
                    // sign of turnRate.
                    tarrow::addShot(makePooled<Shot_tarrow1>(
                        ShotArgs{.x = x + std::cos(a * DEGREE) * 20.0,
                            .y = y + std::sin(a * DEGREE) * 20.0,
                            .speed = 0.0,
                            .angle = a,
                            .kind = "WAKU",
                            .colour = easy ? "LBLUE" : "BLUE",
                            .spin = 150.0,
                            .appearFrames = 5},
                        Shot_tarrow1::Params{.accel = static_cast<double>(easy ? 0.01f : 0.0175f),
                            .minSpeed = easy ? 1.5 : 2.0,
                            .turnRate = turnRate,
                            .turnLimit = 240.0 * turnRate}));
                }
            }
            if (frame == 264)
                closeAttackPose();
            if (frame == (level == EASY ? 440 : 380)) {
                // Back to one before 120, for a new aim and the opposite curl. A cycle lasts 321
                // frames on EASY and 261 on NORMAL.
                frame = 119;
                turnSide ^= 1;
            }
        }
    }
    auraAndTail();
}

void TarrowM_attack2::onBreak()
{
    playStgSE("BOSS_BREAK_FINAL");
    const int startAngle = getRandomInt(0, 360);
    const int ring = dropBombs(x, y);
    tarrow::dropRainRing(x, y, ring, startAngle);
    if (g_bulletManager)
        g_bulletManager->cancelAll();
    dead = true;
    tarrow::defeatBurst(x, y);
    markMidBossDefeated();
    handOver<TarrowM_escape>(*this);
}

// --- Spell card (HARD and above): the rain called together ---

TarrowM_spell1::TarrowM_spell1(double x, double y, int circleCounter, int bobCounter)
    : Tarrow(x, y, bobCounter)
{
    openSpellCard(tarrowCard(TarrowCard::MidRain), circleCounter);
}

void TarrowM_spell1::update()
{
    const int level = getDifficultyIndex();
    if (!spellActive) {
        stepSpellDeclaration();
    } else if (level >= HARD) {
        const int period = level == HARD ? 8 : level == LUNATIC ? 5 : 4;
        if (frame % period == 0) {
            playStgSE("WATER");
            const char* colour = level == HARD ? "LBLUE" : level == LUNATIC ? "BLUE" : "DBLUE";
            for (int k = 0; k < 2; ++k) {
                // Two drops each time, at random x from 24 on and starting above the field's zero
                // line. They are given the addresses of converging and convergeX, not plain
                // values.
                const int r = getRandomInt(0, 400);
                tarrow::addShot(makePooled<Shot_tarrow_rain>(
                    ShotArgs{.x = 24.0 + r, .y = -150.0, .speed = 2.0, .angle = 90.0, .kind = "WATER", .colour = colour},
                    Shot_tarrow_rain::Params{{this, &converging}, {this, &convergeX}}));
            }
        }
        if (frame == 150) {
            damageImmune = false;
        } else if (frame == 300) {
            const float charge[3][3] = {{0.25f, 0.25f, 1.0f}, {0.25f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}};
            // The table has rows only for HARD to ABYSS, hence the subtraction; the branch
            // condition keeps it from going negative.
            const float* c = charge[level - HARD];
            playStgSE("SHORTPOWER");
            addStgEffect(std::make_shared<EF_power_charge>(this, 0.0f, 0.0f, 1.0f), 11);
            addStgEffect(std::make_shared<EF_power_creator>(this, c[0], c[1], c[2], true, 30), 11);
        } else if (frame == 390) {
            playStgSE("BIG_NOISE");
            converging = true;
            // Without a player the former meeting point is kept.
            convergeX = g_player ? g_player->x : convergeX;
        } else if (frame == 510) {
            converging = false;
        } else if (frame == 556) {
            frame = 0;
        }
        // Only on ABYSS does the meeting point follow the player, by 0.425 a frame or 42.5 in 100
        // frames, so a faster player outruns it. Once closer than one step it swings to and fro
        // around the player.
        if (level == ABYSS && frame > 390 && g_player) {
            if (g_player->x > convergeX)
                convergeX += 0.425;
            else if (g_player->x < convergeX)
                convergeX -= 0.425;
        }
        // 45 frames, 511 to 555, matching the last argument. At 556 the counter has already been
        // set to 0 above.
        if (frame > 510 && frame <= 555)
            moveRandomTowardPlayer(90.0, 150.0, 45);
    }
    auraAndSpellTail();
}

void TarrowM_spell1::onBreak()
{
    const int startAngle = getRandomInt(0, 360);
    const int ring = dropBombs(x, y);
    tarrow::dropRainRing(x, y, ring, startAngle);
    playStgSE("BOSS_BREAK_FINAL");
    endSpellCard();
    tarrow::defeatBurst(x, y);
    markMidBossDefeated();
    handOver<TarrowM_escape>(*this);
}

// --- Escape: off the top left ---

TarrowM_escape::TarrowM_escape(double x, double y, int circleCounter, int bobCounter)
    : Tarrow(x, y, bobCounter)
{
    // This phase fills in its own values instead of calling startPhase() or openSpellCard().
    maxHp = 1;
    hp = 1;
    totalTime = 99.0;
    timeLeft = 99.0;
    secondsShown = 99;
    if (g_bulletManager)
        g_bulletManager->cancelAll();
    addStgEffect(std::make_shared<EF_distortion>(this), 6);
    addStgEffect(std::make_shared<EF_boss_back_aura>(this, false, 0.0f, 0.0f, 1.0f), 8);
    addStgEffect(std::make_shared<EF_magic_circle>(this, true, circleCounter), 8);
    intangible = true;
}

void TarrowM_escape::update()
{
    // The boss waits 120 frames, then takes 300 to reach a point 300 beyond the left edge. The
    // phase ends on the frame after the last step.
    if (frame >= 120 && frame <= 419) {
        facingLeft = true;
        moveTowardEased(x, y, frame - 120, 300, STG_LEFT - 300.0, 16.0);
    }
    if (frame == 420)
        dead = true;
    auraAndTail();
}

void TarrowM_escape::onBreak()
{
    dead = true;
}
