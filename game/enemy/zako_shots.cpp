/*
 * Translates the zako's descriptions of bullets and lasers into the arguments the bullet classes
 * take, builds the object and hands it to the bullet manager. placedArgs copies what they all
 * share, the other helpers add what is particular to bullets or lasers, and each fire function
 * chooses the class and its Params. Bullets are built before the manager is tested and lasers
 * after, but without a manager neither is fired.
 */
#include "game/enemy/zako_shots.h"

#include <memory>

#include "game/bullet/common_shots.h"
#include "game/bullet/laser.h"
#include "game/bullet/node_laser.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"

namespace {

// Every zako bullet and laser names its placement and look alike; a laser
// gives its width and length scales where a bullet gives its two scales.
template <class Args>
Args placedArgs(const ZakoPlacement& shot, double scaleX, double scaleY)
{
    // Anything not assigned here or by the calling helper keeps the value Args starts with, so a
    // new field in ZakoPlacement has no effect until it is copied here.
    Args args;
    args.x = shot.x;
    args.y = shot.y;
    args.speed = shot.speed;
    args.angle = shot.angle;
    args.kind = shot.kind;
    args.colour = shot.colour;
    args.scaleX = scaleX;
    args.scaleY = scaleY;
    args.erasable = shot.erasable;
    args.seVolume = shot.seVolume;
    return args;
}

ShotArgs toShotArgs(const ZakoShot& shot)
{
    ShotArgs args = placedArgs<ShotArgs>(shot, shot.scaleX, shot.scaleY);
    args.accel = shot.accel;
    args.speedLimit = shot.speedLimit;
    args.spin = shot.spin;
    args.appearFrames = shot.appearFrames;
    args.drawStyle = shot.drawStyle;
    args.blend = shot.blend;
    return args;
}

// The widths of a laser's hit and graze areas are its own.
template <class Args>
Args placedLaserArgs(const ZakoLaserLook& laser)
{
    return placedArgs<Args>(laser, laser.widthScale, laser.lengthScale);
}

// The moving and the standing laser.
template <class Laser>
LaserArgs toLaserArgs(const Laser& laser)
{
    // A template because the two laser structs declare their width factors separately, with no
    // common base holding them. ZakoFlickLaser has no such pair and fills its arguments itself.
    LaserArgs args = placedLaserArgs<LaserArgs>(laser);
    args.hitWidth = laser.hitWidthFactor;
    args.grazeWidth = laser.grazeWidthFactor;
    return args;
}

void addBullet(std::shared_ptr<BulletBase> bullet, int layer)
{
    // Ownership moves to the manager; without one the bullet is released on return.
    if (g_bulletManager)
        g_bulletManager->add(std::move(bullet), layer);
}

} // namespace

void fireNormalShot(const ZakoShot& shot, int layer)
{
    addBullet(makePooled<CommonShot_Normal>(toShotArgs(shot)), layer);
}

void fireAccelShot(const ZakoShot& shot, int layer)
{
    addBullet(makePooled<CommonShot_AccelSpeed>(toShotArgs(shot)), layer);
}

void fireXHomingShot(const ZakoShot& shot, double xStep, int layer)
{
    addBullet(makePooled<Shot_x_homing>(toShotArgs(shot), Shot_x_homing::Params{xStep}), layer);
}

void fireDeleteShot(const ZakoShot& shot, int lifeFrames, int layer)
{
    addBullet(makePooled<Shot_delete>(toShotArgs(shot), Shot_delete::Params{lifeFrames}), layer);
}

void fireShootLaser(const ZakoShootLaser& laser)
{
    if (g_bulletManager)
        g_bulletManager->addLaser(makePooled<ShootLaser_Normal>(toLaserArgs(laser)));
}

void fireSetLaser(const ZakoSetLaser& laser)
{
    SetLaser_Normal::Params params;
    // The frame counts pass through unchanged, so a closeFrames left at its default arrives as -1.
    params.waitFrames = laser.delayFrames;
    params.growFrames = laser.openFrames;
    params.holdFrames = laser.holdFrames;
    params.shrinkFrames = laser.closeFrames;
    if (g_bulletManager)
        g_bulletManager->addLaser(makePooled<SetLaser_Normal>(toLaserArgs(laser), params));
}

void fireFlickLaser(const ZakoFlickLaser& laser)
{
    NodeLaserArgs args = placedLaserArgs<NodeLaserArgs>(laser);
    args.nodeCount = laser.nodeCount;
    // A flick laser has a single width factor, and it goes into hitWidth.
    args.hitWidth = laser.quadWidthFactor;
    SetLaser_Node_flick::Params params;
    // True means anticlockwise.
    params.turnBack = laser.turnAnticlockwise;
    params.waitFrames = laser.delayFrames;
    params.growFrames = laser.growFrames;
    params.holdFrames = laser.holdFrames;
    params.shrinkFrames = laser.fadeFrames;
    if (g_bulletManager)
        g_bulletManager->addNodeLaser(makePooled<SetLaser_Node_flick>(args, params));
}
