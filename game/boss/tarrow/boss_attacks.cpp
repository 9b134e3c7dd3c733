// The stage-1 boss's two plain attacks: the double-curling rings, and the
// rings that gather in the field centre and burst out again.
#include <cmath>
#include <memory>

#include "game/boss/boss_helpers.h"
#include "game/boss/tarrow/tarrow.h"
#include "game/boss/tarrow/tarrow_shots.h"
#include "game/bullet/umbrella_shots.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/framework/random.h"
#include "game/stg/stg_services.h"

namespace {

// Both phases run as frame scripts: update() compares the frame counter with fixed numbers, fires
// rings of pooled shots and sets the counter back to begin another cycle. turnSide flips at each
// restart, so the rings of one cycle curl or step the opposite way to those of the cycle before.
// Whatever the difficulty, update() ends in auraAndTail(). When a phase breaks, onBreak() runs
// dropAndClear() and then hands over to a spell phase. Angles are held in degrees and multiplied
// by DEGREE for cos and sin.
constexpr double DEGREE = 0.017453293;


// The break of both attacks: bomb pieces, the rain ring, bullets cancelled.
void dropAndClear(Boss& phase)
{
    playStgSE("BOSS_BREAK_MID");
    const int startAngle = getRandomInt(0, 360);
    // The piece drop returns the count that the rain ring is built with, so it has to run first.
    const int ring = tarrow::dropBombPieces(phase.x, phase.y);
    tarrow::dropRainRing(phase.x, phase.y, ring, startAngle);
    if (g_bulletManager)
        g_bulletManager->cancelAll();
    phase.dead = true;
}

} // namespace

// --- Attack 1: rings curling twice around the boss ---

Tarrow_attack1::Tarrow_attack1(double x, double y, int circleCounter, int bobCounter)
    : Tarrow(x, y, bobCounter)
{
    startPhase(1000, 30, 0, false, 0.0f, 0.0f, 1.0f, circleCounter);
    addStgEffect(std::make_shared<EF_spell_star>(this, 1, false, true), 4);
    addStgEffect(std::make_shared<EF_life_gauge>(this, 2, true), 4);
    // Starting at 1 makes the first cycle use a turn of 3.0 and an s of -1.0 in update().
    turnSide = 1;
}

void Tarrow_attack1::update()
{
    const Difficulty level = playDifficulty();
    if (level != Difficulty::Unknown) {
        struct Row {
            float charge[3];
            const char* colour;
            double accel;
            double slowDown;
            int lastVolley;
            int restart;
        };
        // One row per difficulty, picked by indexOf(level); Unknown has no row and is turned away
        // above. The casts keep the float rounding: 0.02f widened to double is about
        // 0.01999999955, not 0.02.
        static const Row rows[] = {
            {{0.5f, 0.5f, 1.0f}, "LBLUE", static_cast<double>(0.02f), static_cast<double>(-0.1f), 320, 530},
            {{0.5f, 0.25f, 1.0f}, "BLUE", static_cast<double>(0.035f), static_cast<double>(-0.25f), 320, 530},
            {{0.25f, 0.25f, 1.0f}, "DBLUE", static_cast<double>(0.035f), static_cast<double>(-0.175f), 320, 380},
            {{0.25f, 0.0f, 1.0f}, "PURPLE", static_cast<double>(0.035f), static_cast<double>(-0.175f), 320, 380},
            {{0.0f, 0.0f, 1.0f}, "RED", static_cast<double>(0.035f), static_cast<double>(-0.175f), 200, 209},
        };
        const Row& row = rows[indexOf(level)];
        if (frame == 0) {
            playStgSE("SHORTPOWER");
            addStgEffect(std::make_shared<EF_power_charge>(this, 0.0f, 0.0f, 1.0f), 11);
            addStgEffect(std::make_shared<EF_power_creator>(this, row.charge[0], row.charge[1], row.charge[2], true, 30),
                11);
        }
        if (frame == 90) {
            // Aimed once per cycle. The volleys that follow all build on this angle, even if the
            // player moves meanwhile.
            aimAngle = getAngleToPlayer(x, y);
            openAttackPose();
        }
        // Volleys fall on frames 90, 100 and so on: 24 of them where lastVolley is 320, 12 on
        // Abyss where it is 200.
        if (frame >= 90 && frame <= row.lastVolley && frame % 10 == 0) {
            playStgSE("SHOT");
            const double s = turnSide == 0 ? 1.0 : -1.0;
            const double turn = turnSide == 0 ? -3.0 : 3.0;
            const double minSpeed = level == Difficulty::Easy ? 1.5 : 2.0;
            // from: the direction of the start point 20 from the boss.
            auto shot = [&](double angle, double from, double turnRate) {
                // The start point and the heading are separate, so several shots can leave one
                // point in different directions. turnLimit carries the sign of turnRate: 3.0 gives
                // 720 and -3.0 gives -720, two full turns either way.
                tarrow::addShot(makePooled<Shot_tarrow2>(
                    ShotArgs{.x = x + std::cos(from * DEGREE) * 20.0,
                        .y = y + std::sin(from * DEGREE) * 20.0,
                        .speed = 0.0,
                        .angle = angle,
                        .kind = "WAKU",
                        .colour = row.colour,
                        .spin = 150.0,
                        .appearFrames = 5},
                    Shot_tarrow2::Params{.accel = row.accel,
                        .minSpeed = minSpeed,
                        .slowDown = row.slowDown,
                        .turnRate = turnRate,
                        .turnLimit = 240.0 * turnRate}));
            };
            if (level <= Difficulty::Hard) {
                // On Easy the two offsets mirror each other: -27.5 plus the 45 degree spacing is
                // 17.5. The other levels here simply switch between 12 and -12.
                const double offset = level == Difficulty::Easy ? (turnSide == 0 ? 27.5 : 17.5) : 12.0 * s;
                for (int i = 0; i < 8; ++i) {
                    const double a = aimAngle + offset + 45.0 * i;
                    shot(a, a, turn);
                }
            } else {
                const int directions = level == Difficulty::Lunatic ? 8 : 16;
                const double spacing = level == Difficulty::Lunatic ? 45.0 : 22.5;
                const double half = spacing / 2.0;
                for (int i = 0; i < directions; ++i) {
                    // Four shots leave the same point, the one in direction a: two curl one way,
                    // two the other. With aimAngle 90, s -1 and spacing 45, the first point lies
                    // at 78 degrees and its headings are 78, 100.5, 102 and 124.5. A volley is 32
                    // shots on Lunatic and 64 on Abyss.
                    const double a = aimAngle + 12.0 * s + spacing * i;
                    const double b = aimAngle - 12.0 * s + spacing * i;
                    shot(a, a, turn);
                    shot(a + half, a, turn);
                    shot(b, a, -turn);
                    shot(b + half, a, -turn);
                }
            }
        }
        // This test must stay above the restart: on Abyss 209 is also the restart frame, and a
        // counter already set back to 89 would never match.
        if (frame == 209)
            damageImmune = false;
        // Abyss restarts at 209 and so does not reach this frame.
        if (frame == 354 && level != Difficulty::Abyss)
            closeAttackPose();
        if (frame == row.restart) {
            // One short of 90, so that the next frame takes a new aim and fires the first volley
            // of the cycle.
            frame = 89;
            turnSide ^= 1;
        }
    }
    auraAndTail();
}

void Tarrow_attack1::onBreak()
{
    dropAndClear(*this);
    handOver<Tarrow_spell1>(*this);
}

// --- Attack 2: rings that gather in the centre and burst out ---

Tarrow_attack2::Tarrow_attack2(double x, double y, int circleCounter, int bobCounter)
    : Tarrow(x, y, bobCounter)
{
    startPhase(900, 30, 0, true, 0.0f, 0.0f, 1.0f, circleCounter);
    addStgEffect(std::make_shared<EF_spell_star>(this, 1, true, false), 4);
    addStgEffect(std::make_shared<EF_life_gauge>(this, 2, true), 4);
}

void Tarrow_attack2::update()
{
    const Difficulty level = playDifficulty();
    if (level != Difficulty::Unknown && frame >= 120) {
        const bool fast = level >= Difficulty::Lunatic;
        if (frame == 120) {
            // The restart below returns to 120, so each cycle draws new base angles.
            mainAngle = getRandomInt(0, 360);
            if (fast)
                fastAngle = getRandomInt(0, 360);
            openAttackPose();
        }
        // Last frame of the green rings per difficulty. With a ring every 10 frames from 120 on,
        // that makes 3, 6, 9, 15 and 22 rings.
        const int lastMain[] = {140, 170, 200, 260, 330};
        auto ring = [&](double angle0, double spacing, int count, const char* colour, const char* childColour,
                        double childSpeed, int burstFrame) {
            // Count times spacing is 360 in each call, 8 by 45 or 16 by 22.5, so the ring closes
            // without a gap or an overlap.
            for (int i = 0; i < count; ++i) {
                const double a = angle0 + spacing * i;
                tarrow::addShot(makePooled<Shot_tarrow3>(
                                    ShotArgs{.x = x + std::cos(a * DEGREE) * 25.0,
                                        .y = y + std::sin(a * DEGREE) * 25.0,
                                        .speed = 4.0,
                                        .angle = a,
                                        .kind = "WAKU",
                                        .colour = colour,
                                        .spin = 150.0,
                                        .appearFrames = 15},
                                    Shot_tarrow3::Params{.burstFrame = burstFrame,
                                        .childSpeed = childSpeed,
                                        .childColour = childColour,
                                        .makesTarrow4 = false}),
                    1);
            }
        };
        if (frame <= lastMain[indexOf(level)] && frame % 10 == 0) {
            if (!fast)
                openAttackPose();
            playStgSE("SHOT");
            int burst = 240;
            // The later a ring is fired, the larger its burstFrame: 240, 245, 250 for the three
            // rings on Easy, 240, 241, 242 and so on for Lunatic. Abyss keeps 240 throughout.
            if (level <= Difficulty::Hard)
                burst = 240 + 5 * mainVolleys;
            else if (level == Difficulty::Lunatic)
                burst = 240 + mainVolleys;
            if (level <= Difficulty::Normal)
                ring(mainAngle, 45.0, 8, "GREEN", "WHITE", 1.5, burst);
            else
                ring(mainAngle, 22.5, 16, "GREEN", "WHITE", 1.5, burst);
            const double step = level <= Difficulty::Normal ? 27.5 : 7.0;
            mainAngle += turnSide == 0 ? -step : step;
            ++mainVolleys;
        }
        const int lastFast = level == Difficulty::Lunatic ? 268 : 330;
        if (fast && frame <= lastFast && frame % 5 == 0) {
            // Fires in groups with pauses between. On Lunatic frames 120, 125 and 130 fire and
            // 135, 140 and 145 do not. On Abyss the 24-frame period is no multiple of 5, so groups
            // vary: 120 to 130 fire, 135 and 140 pause, 145 to 155 fire.
            const bool volley = level == Difficulty::Lunatic ? frame % 30 < 15 : frame % 24 < 12;
            double advance = 1.75;
            if (volley) {
                playStgSE("SHOT");
                const int life = level == Difficulty::Lunatic ? 240 + fastVolleys : 240;
                ring(fastAngle, 22.5, 16, "YELLOW", "ORANGE", 0.75, life);
                ++fastVolleys;
            } else if (level == Difficulty::Abyss) {
                // A pause on Abyss turns the angle twice as far as a volley does, which widens the
                // gap between groups.
                advance = 3.5;
            }
            // The sign is opposite to that of mainAngle, so the yellow rings step against the
            // green ones.
            fastAngle += turnSide == 0 ? advance : -advance;
        }
        // The pose closes 10 frames after the last green ring. The -1 entries never match, since
        // frame is at least 120 here; those levels close it in the movement block below.
        const int poseEnd[] = {150, 180, 210, -1, -1};
        if (frame == poseEnd[indexOf(level)])
            closeAttackPose();
        if (frame == 331) {
            // The volley counts go back to 0 with the frame, or the burst frames would keep
            // growing from cycle to cycle.
            frame = 119;
            turnSide ^= 1;
            mainVolleys = 0;
            fastVolleys = 0;
            damageImmune = false;
        }
        // The move is called on each of 60 frames, 270 to 329, the same number that is passed as
        // its last argument. Abyss is still firing then, so its rings start from the moving boss.
        if (frame >= 270 && frame <= 329) {
            if (fast) {
                closeAttackPose();
                moveRandomTowardPlayer(45.0, 106.0, 60);
            } else {
                moveRandom(45.0, 106.0, 60);
            }
        }
    }
    auraAndTail();
}

void Tarrow_attack2::onBreak()
{
    dropAndClear(*this);
    handOver<Tarrow_spell2>(*this);
}
