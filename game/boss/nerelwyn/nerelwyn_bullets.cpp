// The fish boss's pattern bullets that live with the other bullet classes.
#include "game/boss/nerelwyn/nerelwyn_bullets.h"

#include <memory>

#include "game/bullet/fish_bullets.h"
#include "game/bullet/fish_ring_emitter.h"
#include "game/bullet/heart_scale_school_bullets.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"

namespace {

void addToLayer0(std::shared_ptr<BulletBase> bullet)
{
    // Without a bullet manager the new bullet is simply released.
    if (g_bulletManager)
        g_bulletManager->add(std::move(bullet), 0);
}

} // namespace

void addSoulBullet(const EnemyBase* phase, const double* ringRadius, double angle, float turnSpeed,
    const char* colour)
{
    // The speed argument carries the turning speed, and no position is given because the ring
    // radius sets it. ringRadius is an address inside the phase, not a copy, so it may be read
    // only while that phase exists; owner is passed along with it.
    addToLayer0(makePooled<Shot_nerel>(ShotArgs{.speed = turnSpeed,
                                                 .angle = angle,
                                                 .kind = "SHINREI",
                                                 .colour = colour,
                                                 .spin = 150.0,
                                                 .appearFrames = 60,
                                                 .blend = 1,
                                                 .erasable = false},
        Shot_nerel::Params{.owner = phase, .ringRadius = ringRadius}));
}

void addFishLeader()
{
    addToLayer0(makePooled<Shot_fish_parent>(ShotArgs{.x = 224.0, .y = 240.0, .kind = "", .colour = "", .erasable = false}));
}

void addFishCarrier(double headingOffset, double angle, double turnStep, double radiusStep)
{
    // The starting angle travels in the common arguments, while the heading offset, turn and
    // outward step go into the carrier's own parameters as childAngle, angularSpeed and
    // radialSpeed.
    addToLayer0(makePooled<Shot_fish_parent2>(ShotArgs{.x = 224.0, .y = 240.0, .angle = angle, .kind = "", .colour = "", .erasable = false},
        Shot_fish_parent2::Params{.childAngle = headingOffset, .angularSpeed = turnStep, .radialSpeed = radiusStep}));
}

void addHeartBullet(double x, double y, int startFrame, bool slideRight, const char* colour)
{
    // Both sides of the heart get the same speed and angle; slideRight alone tells them apart. The
    // delay counts from the bullet's own creation, so a caller that wants scales made in different
    // frames to start together must shorten it for the later ones.
    addToLayer0(makePooled<Shot_heart>(ShotArgs{.x = x,
                                                 .y = y,
                                                 .speed = 4.0,
                                                 .angle = 90.0,
                                                 .kind = "UROKO",
                                                 .colour = colour,
                                                 .scaleX = 1.1f,
                                                 .scaleY = 1.1f,
                                                 .appearFrames = 10,
                                                 .erasable = false},
        Shot_heart::Params{.delay = startFrame, .slideRight = slideRight}));
}
