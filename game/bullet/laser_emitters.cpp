/*
 * Two bullets that can end by adding a laser to the bullet manager, and the tower laser that one
 * of them makes. Each bullet places its laser at its own current position, then erases itself
 * without an item and is marked dead in the same update. Position or shape is settled first in an
 * update, and the hit test follows.
 */
#include "game/bullet/laser_emitters.h"

#include <cmath>
#include <memory>

#include "game/framework/bullet_manager.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"

namespace {

constexpr double DEGREE = 0.017453293;

void playSE(const char* name, float volume)
{
    if (g_audio)
        g_audio->playSE_Overwrite(name, volume, false);
}

} // namespace

Laser_tower::Laser_tower(const LaserArgs& args)
    : SetLaser(args)
    , shrinkStep(args.scaleX / 30.0)
{
    widthScale = scaleX;
}

void Laser_tower::update()
{
    scaleY += static_cast<double>(0.3f);
    widthScale -= shrinkStep;
    // At scaleX 1.5 the step is 0.05, so the width passes 0.75 about halfway through the 30
    // frames; from then on the quads stay as last built.
    if (widthScale < 0.75)
        active = false;
    if (active)
        rebuildGeometry();
    hitTest();
    frame += 1;
    if (frame == 30)
        dead = true;
}

Shot_laserset::Shot_laserset(const ShotArgs& args)
    : Shot(args)
{
}

void Shot_laserset::update()
{
    if (!stopped) {
        const double a = angle * DEGREE;
        x += std::cos(a) * speed;
        y += std::sin(a) * speed;
        if (x <= 32.0 || x >= 416.0 || y <= 16.0 || y >= 464.0) {
            stopped = true;
            // The count restarts so that the wait runs from the stop; after a longer flight the
            // test for exactly 30 would never match.
            frame = 0;
            playSE("SMALL_NOISE", 1.0f);
        }
    } else if (frame == 30) {
        playSE("SET_LASER", 1.0f);
        if (g_bulletManager) {
            g_bulletManager->addLaser(makePooled<Laser_tower>(LaserArgs{.x = x,
                .y = y,
                .angle = angle + 180.0,
                .kind = "SET",
                .colour = "YELLOW",
                .scaleX = 1.5,
                .scaleY = 0.0,
                .hitWidth = 0.5,
                .grazeWidth = 2.25}));
        }
        erase(false);
        dead = true;
    }
    frame += 1;
    hitTest();
}

Shot_lightning::Shot_lightning(const ShotArgs& args, Params params)
    : Shot(args)
    , phase(params.spiralTurn)
    , turnFactor(params.turnFactor)
{
    if (params.faint) {
        maxAlpha = 0.25;
        active = false;
        noHit = true;
        blend = 0;
    }
}

void Shot_lightning::update()
{
    // 50176 is 224 squared. The test sees the position of the update before; the polar step below
    // starts at radius 0 and replaces the position given at construction.
    if ((240.0 - y) * (240.0 - y) + (224.0 - x) * (224.0 - x) > 50176.0) {
        if (g_bulletManager) {
            g_bulletManager->addLaser(makePooled<ShootLaser_Normal>(LaserArgs{.x = x,
                .y = y,
                .speed = 10.0,
                .angle = angle,
                .kind = "SHOOT",
                .colour = "YELLOW",
                .hitWidth = 0.5,
                .grazeWidth = 2.25}));
        }
        erase(false);
        dead = true;
    } else {
        const double a = angle * DEGREE;
        x = 224.0 + std::cos(a) * radius;
        y = 240.0 + std::sin(a) * radius;
        radius += speed;
        // Once the phase is gone the turn is 0 and the bullet runs straight outwards.
        angle -= phase.valueOr(0.0) * turnFactor;
    }
    frame += 1;
    hitTest();
    if (x <= -13.0 || x >= 461.0 || y <= -29.0 || y >= 509.0)
        dead = true;
}
