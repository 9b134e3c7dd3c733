/*
 * Moves bullets that curl first and then settle to a minimum speed. Both update() methods move the
 * bullet with last frame's values, then adjust speed and angle, and call finish() last.
 */
#include "game/boss/tarrow/tarrow_shots.h"

namespace {

// One turn step; false once the limit is reached (the turn then ends).
bool turnStep(double& angle, double& turned, double turnRate, double turnLimit)
{
    // The limit is tested before the step, so the turn can overshoot: rate 7 with limit 20 stops
    // at 21. Rate and limit need the same sign, and a rate of 0 never ends the turn.
    if (turnRate > 0.0) {
        if (turned < turnLimit) {
            turned += turnRate;
            angle += turnRate;
            return true;
        }
        return false;
    }
    if (turnRate < 0.0) {
        if (turned > turnLimit) {
            turned += turnRate;
            angle += turnRate;
            return true;
        }
        return false;
    }
    return true;
}

} // namespace

Shot_tarrow1::Shot_tarrow1(const ShotArgs& args, Params params)
    : Shot(args)
    , accel(params.accel)
    , minSpeed(params.minSpeed)
    , turnRate(params.turnRate)
    , turnLimit(params.turnLimit)
{
}

void Shot_tarrow1::update()
{
    move();
    if (turning) {
        speed += accel;
    } else if (speed > minSpeed) {
        speed += accel;
        if (speed < minSpeed)
            speed = minSpeed;
    }
    if (turning && !turnStep(angle, turned, turnRate, turnLimit)) {
        // Takes effect from the next frame; this frame's gain has already been added.
        accel = -0.1;
        turning = false;
    }
    finish();
}

Shot_tarrow2::Shot_tarrow2(const ShotArgs& args, Params params)
    : Shot(args)
    , accel(params.accel)
    , turnRate(params.turnRate)
    , turnLimit(params.turnLimit)
    , minSpeed(params.minSpeed)
    , slowDown(params.slowDown)
{
}

void Shot_tarrow2::update()
{
    move();
    if (turning) {
        speed += accel;
    } else if (speed > minSpeed) {
        // slowDown is added, so it must be negative to brake.
        speed += slowDown;
        if (speed < minSpeed)
            speed = minSpeed;
    }
    if (turning && !turnStep(angle, turned, turnRate, turnLimit))
        turning = false;
    finish();
}
