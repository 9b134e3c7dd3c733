/*
 * Both shots move first and accelerate afterwards, so a drop made at speed 0 gains speed before
 * its second move; the hit test comes before the end check, so a drop can still hit on its last
 * frame.
 */
#include "game/boss/lisket/lisket_shots.h"

CommonShot_AccelSpeed_disOnlyY::CommonShot_AccelSpeed_disOnlyY(const ShotArgs& args)
    : Shot(args)
    , accel(args.accel)
    , speedLimit(args.speedLimit)
{
}

void CommonShot_AccelSpeed_disOnlyY::update()
{
    move();
    accelerate(speed, accel, speedLimit);
    ++frame;
    hitTest();
    if (y >= BOTTOM)
        dead = true;
}

CommonShot_AccelSpeed_distime::CommonShot_AccelSpeed_distime(const ShotArgs& args, Params params)
    : Shot(args)
    , accel(args.accel)
    , speedLimit(args.speedLimit)
    , lifeFrames(params.lifeFrames)
{
}

void CommonShot_AccelSpeed_distime::update()
{
    move();
    accelerate(speed, accel, speedLimit);
    ++frame;
    hitTest();
    if (frame >= lifeFrames)
        dead = true;
}
