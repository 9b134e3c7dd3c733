// Vossa's appearance, its escape and its two attacks.
#include <memory>
#include <string>

#include "game/boss/boss_helpers.h"
#include "game/boss/vossa/vossa.h"
#include "game/boss/vossa/vossa_common.h"
#include "game/boss/vossa/vossa_links.h"
#include "game/framework/game_math.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

using namespace vossa_detail;

namespace {

// Holds the phase still: one point on the screen, no timer running out.
void holdQuietPhase(Boss& phase)
{
    // One hp is enough to stay clear of the break at hp 0 while the phase is intangible.
    phase.hp = 1;
    phase.maxHp = 1;
    // quietTail restores this time on each update. Vossa_escape ends in attackTail and does not,
    // but it is gone after frame 180.
    phase.totalTime = 99.0;
    phase.timeLeft = 99.0;
    phase.secondsShown = 99;
    phase.intangible = true;
}

} // namespace

// ---- Appearance during the fish boss's opening talk ----

Vossa_begintalk::Vossa_begintalk(double x, double y)
    : Vossa(x, y, 0)
{
    leaveCounter = 0;
    holdQuietPhase(*this);
    addEffect(std::make_shared<EF_enemy_marker>(this), 3);
}

// Flies in while the talk runs and flies out once it is over. A missing scene counts as a finished
// talk.
void Vossa_begintalk::update()
{
    if (g_stgScene && g_stgScene->talkActive) {
        // Restarting at cell 0 lets the flight cells begin from their first picture.
        if (frame == 1) {
            facingRight = true;
            animFrame = 0;
        }
        if (frame == 120) {
            facingRight = false;
            landing = false;
            animFrame = 0;
        }
        if (frame < 120) {
            if (frame == 120 - landingLead)
                landing = true;
            // k grows by 0.75 a frame: at frame 60 it is 45, a step of sin(9 degrees) or about 16
            // percent of the way left.
            easeToward(176.0, 106.0, frame * 90.0 / 120.0);
        }
    } else {
        // The exit has its own counter because frame has been running since the appearance and may
        // have any value when the talk ends.
        const int g = leaveCounter;
        if (g == 1) {
            facingRight = true;
            animFrame = 0;
        }
        if (g == 120) {
            facingRight = false;
            landing = false;
            animFrame = 0;
        }
        // The target lies above the screen, so the boss is removed at count 120 without a landing
        // animation.
        if (g < 120)
            easeToward(224.0, -112.0, g * 90.0 / 120.0);
        else
            dead = true;
        ++leaveCounter;
    }
    quietTail();
}

void Vossa_begintalk::onBreak()
{
    dead = true;
}

// ---- Leaving after the first spell card ----

Vossa_escape::Vossa_escape(double x, double y, int circleCounter, int bobCounter)
    : Vossa(x, y, bobCounter)
{
    holdQuietPhase(*this);
    addEffect(std::make_shared<EF_distortion>(this), 6);
    addEffect(std::make_shared<EF_boss_back_aura>(this, false, 0.5f, 0.5f, 0.5f), 8);
    addEffect(std::make_shared<EF_magic_circle>(this, true, circleCounter), 8);
    addEffect(std::make_shared<EF_enemy_marker>(this), 3);
}

void Vossa_escape::update()
{
    // Waits 60 frames, then climbs for 120. k grows by only 0.375 a frame, half the rate of the
    // appearance, so the departure starts more gently.
    if (frame >= 60 && frame < 180)
        easeToward(224.0, -164.0, (frame - 60) * 90.0 / 240.0);
    if (frame >= 180)
        dead = true;
    attackTail();
}

void Vossa_escape::onBreak()
{
    dead = true;
}

// ---- First attack: pairs of falling wave emitters ----

namespace {

// One difficulty's settings: the colour of the charge effect, the frames between shots, and the
// sound and speed of the emitters.
struct Attack1Row {
    float r, g, b;
    int period;
    const char* sound;
    double speed;
};

// Indexed by difficulty. Period times speed stays close to 240 (160 * 1.5, 96 * 2.5, 90 * 2.75 =
// 247.5), so faster waves also come more often.
constexpr Attack1Row ATTACK1_ROWS[5] = {
    {0.5f, 0.5f, 1.0f, 160, "WAVE_LONG", 1.5},
    {0.5f, 0.25f, 1.0f, 160, "WAVE_LONG", 1.5},
    {0.25f, 0.25f, 1.0f, 96, "WAVE_LONG", 2.5},
    {0.25f, 0.0f, 1.0f, 90, "WAVE_SHORT", 2.75},
    {0.0f, 0.0f, 1.0f, 90, "WAVE_SHORT", 2.75},
};

// Four lanes 96 apart, the same figure passed to fireWaveEmitter, placed evenly around x = 224: 48
// to either side for the centre pair, 144 for the outer pair.
constexpr double CENTRE_LEFT = 176.0;
constexpr double CENTRE_RIGHT = 272.0;
constexpr double OUTER_RIGHT = 368.0;
constexpr double OUTER_LEFT = 80.0;

} // namespace

Vossa_attack1::Vossa_attack1(double x, double y, int circleCounter, int bobCounter)
    : Vossa(x, y, bobCounter)
{
    startPhase(1000, 45, 3, false, 0.5f, 0.5f, 0.5f, circleCounter);
    addEffect(std::make_shared<EF_spell_star>(this, 3, true, true), 4);
    addEffect(std::make_shared<EF_life_gauge>(this, 2, true), 4);
}

void Vossa_attack1::update()
{
    if (!attackEntrance(entering)) {
        const int level = getDifficultyIndex();
        // A negative index has no row in the table; the phase then runs only its tail.
        if (level >= 0) {
            const Attack1Row& row = ATTACK1_ROWS[level];
            if (frame == 60) {
                playSEOverwrite("SHORTPOWER");
                addEffect(std::make_shared<EF_power_charge>(this, 1.0f, 1.0f, 1.0f), 11);
                addEffect(std::make_shared<EF_power_creator>(this, row.r, row.g, row.b, true, 30), 11);
            }
            // The first shot falls on the first multiple of the period above 120: frame 160 on the
            // lowest row, 192 for period 96, 180 for period 90.
            if (frame > 120 && frame % row.period == 0) {
                playSE(row.sound, 2.0f);
                double first = 0.0;
                double second = 0.0;
                // The lower three difficulties just alternate between the centre pair and the
                // outer pair.
                if (level <= 2) {
                    first = side == 0 ? CENTRE_LEFT : OUTER_RIGHT;
                    second = side == 0 ? CENTRE_RIGHT : OUTER_LEFT;
                    side = 1 - side;
                } else {
                    // The upper two go through centre pair, outer pair, then the two left lanes
                    // and the two right lanes. side flips after four shots and swaps those last
                    // two, so the sequence repeats after eight.
                    switch (pattern) {
                    case 0:
                        first = CENTRE_LEFT;
                        second = CENTRE_RIGHT;
                        break;
                    case 1:
                        first = OUTER_RIGHT;
                        second = OUTER_LEFT;
                        break;
                    case 2:
                        first = side == 0 ? CENTRE_LEFT : CENTRE_RIGHT;
                        second = side == 0 ? OUTER_LEFT : OUTER_RIGHT;
                        break;
                    default:
                        first = side == 0 ? CENTRE_RIGHT : CENTRE_LEFT;
                        second = side == 0 ? OUTER_RIGHT : OUTER_LEFT;
                        break;
                    }
                    if (++pattern == 4) {
                        pattern = 0;
                        side = 1 - side;
                    }
                }
                fireWaveEmitter(first, -16.0, row.speed, 96.0);
                fireWaveEmitter(second, -16.0, row.speed, 96.0);
            }
            // One random move every 390 frames; the boss can be hurt from
            // its first move on.
            const int m = frame % 390;
            // Sixty consecutive frames, matching the 60 passed to the move. The first window opens
            // at frame 329, the next at 719.
            if (m >= 329 && m <= 388) {
                damageImmune = false;
                moveRandomTowardPlayer(60.0, 150.0, 60);
            }
        }
    }
    // Runs during the entrance too; without it frame would never reach 90 and the entrance would
    // not end.
    attackTail();
}

void Vossa_attack1::onBreak()
{
    attackBreak();
    handOver<Vossa_spell1>(*this);
}

// ---- Second attack: wave emitters aimed at the player ----

namespace {

struct Attack2Row {
    int period;
    double width;
};

constexpr Attack2Row ATTACK2_ROWS[5] = {{135, 192.0}, {135, 192.0}, {135, 240.0}, {120, 264.0}, {120, 264.0}};

} // namespace

Vossa_attack2::Vossa_attack2(double x, double y, int circleCounter, int bobCounter)
    : Vossa(x, y, bobCounter)
{
    startPhase(800, 45, 3, false, 0.5f, 0.5f, 0.5f, circleCounter);
    addEffect(std::make_shared<EF_spell_star>(this, 1, true, true), 4);
    addEffect(std::make_shared<EF_life_gauge>(this, 2, true), 4);
}

void Vossa_attack2::update()
{
    if (!attackEntrance(entering)) {
        const int level = getDifficultyIndex();
        if (level >= 0) {
            const Attack2Row& row = ATTACK2_ROWS[level];
            // Period 135 fires at 135, 270, 405, 540 and 675, period 120 at each multiple from 120
            // to 720. The lower bound keeps out frame 0, which is a multiple of every period.
            if (frame >= 90 && frame % row.period == 0) {
                // draw() prefers the flight sheets over the attack pose, so the facing flags must
                // be cleared for the pose to show.
                facingLeft = false;
                facingRight = false;
                landing = false;
                attackPose = true;
                animFrame = 0;
                // Damage counts from the first shot on.
                damageImmune = false;
                playSE("WAVE_SHORT", 2.0f);
                const double a = getAngleToPlayer(x, y);
                fireWaveEmitter3(x, y, 2.0, a, row.width);
                // The top difficulty adds two emitters at right angles to the aimed one: with a =
                // 90 they go out at 0 and 180.
                if (level == 4) {
                    fireWaveEmitter3(x, y, 2.0, a - 90.0, row.width);
                    fireWaveEmitter3(x, y, 2.0, a + 90.0, row.width);
                }
            }
            // Drops an attack pose still in progress so that the move starts from the idle cells.
            if (frame == 660) {
                animFrame = 0;
                attackPose = false;
            }
            if (frame >= 660 && frame < 720)
                moveRandomTowardPlayer(60.0, 150.0, 60);
            // Loops the pattern without replaying the entrance. This follows the firing test, so a
            // shot due on frame 720 still goes out; the next comes at 120 or 135, 90 or 105 frames
            // after the reset.
            if (frame == 720)
                frame = 30;
        }
    }
    attackTail();
}

void Vossa_attack2::onBreak()
{
    attackBreak();
    // The final spell card is the one made for the player character.
    const std::string& name = currentPlayerName();
    if (name == "FERRIN")
        handOver<Vossa_spell2>(*this);
    else if (name == "HALDE")
        handOver<Vossa_spell3>(*this);
    else if (name == "POMELIN")
        handOver<Vossa_spell4>(*this);
}
