#include "game/enemy/zako_shots.h"

#include <memory>

#include "game/bullet/common_shots.h"
#include "game/framework/globals.h"

namespace {

ShotArgs toShotArgs(const ZakoShot& shot)
{
    ShotArgs args;
    args.x = shot.x;
    args.y = shot.y;
    args.speed = shot.speed;
    args.accel = shot.accel;
    args.speedLimit = shot.speedLimit;
    args.angle = shot.angle;
    args.kind = shot.kind;
    args.colour = shot.colour;
    args.scaleX = shot.scaleX;
    args.scaleY = shot.scaleY;
    args.spin = shot.spin;
    args.appearFrames = shot.appearFrames;
    args.drawStyle = shot.drawStyle;
    args.blend = shot.blend;
    args.erasable = shot.erasable;
    args.seVolume = shot.seVolume;
    return args;
}

void addBullet(std::shared_ptr<BulletBase> bullet, int layer)
{
    if (g_bulletManager)
        g_bulletManager->add(std::move(bullet), layer);
}

} // namespace

void fireNormalShot(const ZakoShot& shot, int layer)
{
    addBullet(std::make_shared<CommonShot_Normal>(toShotArgs(shot)), layer);
}

void fireAccelShot(const ZakoShot& shot, int layer)
{
    addBullet(std::make_shared<CommonShot_AccelSpeed>(toShotArgs(shot)), layer);
}

void fireXHomingShot(const ZakoShot& shot, double xStep, int layer)
{
    addBullet(std::make_shared<Shot_x_homing>(toShotArgs(shot), Shot_x_homing::Params{xStep}), layer);
}

void fireDeleteShot(const ZakoShot& shot, int lifeFrames, int layer)
{
    addBullet(std::make_shared<Shot_delete>(toShotArgs(shot), Shot_delete::Params{lifeFrames}), layer);
}

// The lasers come with the laser code; until it is linked in, these
// volleys make nothing.
void fireShootLaser(const ZakoShootLaser&) {}
void fireSetLaser(const ZakoSetLaser&) {}
void fireFlickLaser(const ZakoFlickLaser&) {}
