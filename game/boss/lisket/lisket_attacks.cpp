// Lisket's two attacks: drops raining from above toward the player, and
// walls of drops sweeping across the field from a circling source.
#include <cmath>
#include <memory>

#include "game/boss/boss_helpers.h"
#include "game/boss/lisket/lisket.h"
#include "game/boss/lisket/lisket_shots.h"
#include "game/boss/power_particles.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/framework/random.h"
#include "game/stg/stg_services.h"

namespace {

constexpr double DEGREE = 0.017453293;

// Drops start at rest and gain accel each frame up to 8. At 0.098 that takes about 82 frames, at
// 0.0735 about 109.
ShotArgs waterDrop(double x, double y, double accel, double angle)
{
    return ShotArgs{.x = x,
        .y = y,
        .speed = 0.0,
        .accel = accel,
        .speedLimit = 8.0,
        .angle = angle,
        .kind = "WATER",
        .colour = "DBLUE",
        .erasable = true,
        .seVolume = 1.0f};
}

// Without a bullet manager the bullet is simply discarded.
void addBullet(std::shared_ptr<BulletBase> bullet, int layer)
{
    if (g_bulletManager)
        g_bulletManager->add(std::move(bullet), layer);
}

} // namespace

// --- First attack -------------------------------------------------------------

Lisket_attack1::Lisket_attack1(double x, double y, int circleCounter, int bobCounter)
    : Lisket(x, y, bobCounter)
{
    startAttack(Attack::First, circleCounter);
}

void Lisket_attack1::update()
{
    static constexpr int PERIODS[] = {15, 10, 7, 7, 6};
    static constexpr Dash LUNATIC_DASH{151, 212, 211, 301, 361, 60, 362, 91};
    static constexpr Dash ABYSS_DASH{151, 182, 181, 256, 282, 30, 283, 76};

    // A negative index skips the whole pattern, since it would read outside the tables; the aura
    // and the common update still run.
    const int level = getDifficultyIndex();
    if (level >= 0) {
        if (frame == 60) {
            // The charge starts 90 frames before the first possible shot at frame 150.
            shortCharge(level);
        } else if (frame >= 150) {
            damageImmune = false;
            // The test runs on the absolute frame: periods 15, 10 and 6 fire on frame 150 itself,
            // period 7 first on 154.
            if (frame % PERIODS[level] == 0)
                fire();
            // The lowest difficulty has no case and stands still. swayCounter advances only inside
            // sway() and dash(), so it counts from 0 at frame 150.
            switch (level) {
            case 1: sway(96.0); break;
            case 2: sway(160.0); break;
            case 3: dash(LUNATIC_DASH); break;
            case 4: dash(ABYSS_DASH); break;
            default: break;
            }
        }
    }
    spawnAura(0.0f, 0.0f, 1.0f, 0.5f, 0.5f, 1.0f);
    updateCommon();
}

// One drop per range, all at the same angle. 90 is straight down, so a player angle of 20 is
// raised to 45 and one of 170 lowered to 135.
void Lisket_attack1::fire()
{
    playStgSE("SHOT");
    // Always downward: the lower quarter circle toward the player.
    const double a = std::fmin(std::fmax(getAngleToPlayer(x, y), 45.0), 135.0);
    // The outer ranges lie beside the field because slanted drops drift sideways: at 45 degrees a
    // drop falling from y 8 to 472 also moves 464 across, so one from x -224 ends near 240. This
    // relies on a shot type that ignores x when it decides to die.
    const int ranges[3][2] = {{-224, 32}, {32, 416}, {416, 672}};
    for (const auto& range : ranges) {
        const double dropX = getRandomInt(range[0], range[1]);
        addBullet(makePooled<CommonShot_AccelSpeed_disOnlyY>(waterDrop(dropX, 8.0, 0.098f, a)), 0);
    }
}

// A sine around the centre with one degree per frame. The turning points are at 90 on the right
// and 270 on the left, so the facing flips there.
void Lisket_attack1::sway(double amplitude)
{
    const int c = swayCounter;
    x = STG_CENTER_X + amplitude * std::sin(c * DEGREE);
    if (c == 0 || c == 270) {
        facingLeft = false;
        facingRight = true;
        animPeriod = 7;
        animFrame = 0;
    } else if (c == 90) {
        facingLeft = true;
        facingRight = false;
        animFrame = 0;
    }
    // The first 90 counts lead from the centre to the right edge of the sway. Going from 450 back
    // to 90 keeps the sine at 1, so she does not jump.
    if (++swayCounter == 450)
        swayCounter = 90;
}

// The counter waits, dashes to 130 right of the centre, waits, dashes to 130 left of it and wraps.
// With the LUNATIC_DASH values the right dash covers counts 151 to 211 and the left one 301 to
// 361; count 362 becomes 91, leaving 60 counts before the next right dash.
void Lisket_attack1::dash(const Dash& d)
{
    const int c = swayCounter;
    if (c == d.rightOn) {
        facingRight = true;
        animPeriod = 7;
        animFrame = 0;
    } else if (c == d.rightOff) {
        // Comes one count after rightEnd, so the facing holds through the last step of the move.
        facingRight = false;
        animPeriod = 12;
        animFrame = 0;
    } else if (c == d.leftOn) {
        facingLeft = true;
        animPeriod = 7;
        animFrame = 0;
    }
    // The landing flag stays set once the first move has set it.
    if (c >= d.rightOn && c <= d.rightEnd) {
        // Set landingLead counts before arrival so that animate() has time to bring the cells back
        // to 0.
        if (c == d.rightEnd - landingLead)
            landing = true;
        moveTowardEased(&x, &y, c - d.rightOn, d.duration, STG_CENTER_X + 130.0, y);
    } else if (c >= d.leftOn && c <= d.leftEnd) {
        if (c == d.leftEnd - landingLead)
            landing = true;
        moveTowardEased(&x, &y, c - d.leftOn, d.duration, STG_CENTER_X - 130.0, y);
    }
    // The left dash ends here, so the wrap also returns her to the standing strip.
    if (++swayCounter == d.wrapAt) {
        facingLeft = false;
        animPeriod = 12;
        animFrame = 0;
        swayCounter = d.restartAt;
    }
}

void Lisket_attack1::onBreak()
{
    attackBreak();
    handOver<Lisket_spell1>(*this);
}

// --- Second attack ------------------------------------------------------------

Lisket_attack2::Lisket_attack2(double x, double y, int circleCounter, int bobCounter)
    : Lisket(x, y, bobCounter)
{
    startAttack(Attack::Second, circleCounter);
}

void Lisket_attack2::update()
{
    static constexpr double START_ANGLES[] = {112.5, 135.0, 180.0, 90.0, 90.0};
    static constexpr int PERIODS[] = {10, 8, 7, 6, 5};
    static constexpr double TURNS[] = {0.25, 0.5, 1.0, 2.0, 2.0};

    // The lower four difficulties repeat a cycle of charge at 60, fire from 150 to 329, move from
    // 330 to 389 and restart at 390.
    const int level = getDifficultyIndex();
    if (level >= 0 && level <= 3) {
        if (frame == 60) {
            shortCharge(level);
            sweepAngle = START_ANGLES[level];
        } else if (frame >= 150 && frame < 330) {
            damageImmune = false;
            if (frame % PERIODS[level] == 0)
                volley();
            // The sweep turns over 180 firing frames. The first three levels swing evenly about
            // straight down, for example 112.5 to 67.5 at 0.25 a frame; level 3 makes a full turn.
            sweepAngle -= TURNS[level];
        } else if (frame == 390) {
            frame = 0;
        }
        if (frame >= 330 && frame <= 389)
            moveRandomTowardPlayer(30.0, 150.0, 60);
    } else if (level == 4) {
        // No cycle: the sweep turns on without end while she moves.
        if (frame == 60) {
            shortCharge(level);
            sweepAngle = START_ANGLES[level];
        } else if (frame >= 150) {
            damageImmune = false;
            if (frame % PERIODS[level] == 0)
                volley();
            sweepAngle -= TURNS[level];
        }
        // The move takes the last 60 frames of every 390, while the volleys go on.
        if (frame >= 0 && frame % 390 >= 330)
            moveRandomTowardPlayer(30.0, 150.0, 60);
    }
    spawnAura(0.0f, 0.0f, 1.0f, 0.5f, 0.5f, 1.0f);
    updateCommon();
}

// The source lies 300 pixels from the field's centre, opposite to the sweep direction, and the
// drops start along a line at right angles to it. At a sweepAngle of 90 that is a horizontal line
// above the centre, with everything falling straight down.
void Lisket_attack2::volley()
{
    playStgSE("SHOT");
    const double back = (sweepAngle + 180.0) * DEGREE;
    const double side = (sweepAngle + 180.0 + 90.0) * DEGREE;
    const double sx = STG_CENTER_X + 300.0 * std::cos(back);
    const double sy = STG_CENTER_Y + 300.0 * std::sin(back);
    const double ux = std::cos(side);
    const double uy = std::sin(side);
    // One random spot in each of three bands keeps the wall spread over its 768-pixel width
    // instead of bunching.
    const int ranges[3][2] = {{-384, -192}, {-192, 192}, {192, 384}};
    for (const auto& range : ranges) {
        const double r = getRandomInt(range[0], range[1]);
        // A fixed life suits drops that start outside the field on any side. In 120 frames one
        // covers about 520 pixels, enough to cross the centre and go some 220 beyond.
        addBullet(makePooled<CommonShot_AccelSpeed_distime>(
                      waterDrop(sx + r * ux, sy + r * uy, 0.0735f, sweepAngle), CommonShot_AccelSpeed_distime::Params{120}),
            0);
    }
}

void Lisket_attack2::onBreak()
{
    attackBreak();
    handOver<Lisket_spell2>(*this);
}
