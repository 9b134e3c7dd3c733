// The aquarium boss's water: balloons that burst into light, rings of water
// bullets, rain for the flowers and a widening water circle; the swinging
// ring bullets; and the bullets that bounce inside the field like fish in a
// tank and are pushed away by the water circles.
#pragma once

#include <functional>
#include <memory>

#include "game/bullet/shot.h"
#include "game/enemy/enemy_base.h"

class Effect;

// Flies, slows by a negative accel down to speedLimit (both in the
// arguments), and at burstFrame bursts into 400 sparks and a ring of 24
// "KOU" bullets (48 on "NORMAL").
class Shot_water_balloon : public Shot {
public:
    struct Params {
        int burstFrame = 0;
    };
    Shot_water_balloon(const ShotArgs& args, Params params);
    void update() override;

    int burstFrame;
    double accel;
    double speedLimit;
};

// Glides toward the target and at frame travelFrames bursts into rain drops
// (Shot_flower_rain, queued for layer 2). Speed and angle are ignored.
class Shot_water_balloon2 : public Shot {
public:
    struct Params {
        double targetX = 0.0;
        double targetY = 0.0;
        int travelFrames = 0;
    };
    Shot_water_balloon2(const ShotArgs& args, Params params);
    void update() override;

    double targetX;
    double targetY;
    int travelFrames;
};

// As Shot_water_balloon, but its burst also sends out the phase's water
// circle (effect layer 2), rings of Shot_water_ring by difficulty and, on
// "ABYSS", five set lasers fanned from the player.
// The phase passes itself and the maker of its circle, e.g.
//   {.burstFrame = 120, .generation = n, .owner = this,
//    .makeCircle = [](double x, double y, const EnemyBase* owner, int gen) {
//        return std::make_shared<EF_aquarium_circle>(x, y, owner, gen, 1.1f); }}
// makeCircle gets the owner while it exists, else null (the circle then
// ends at once, as for a dead owner); it is called with growth 1.1 in mind.
class Shot_water_balloon3 : public Shot {
public:
    using CircleMaker = std::function<std::shared_ptr<Effect>(double x, double y, const EnemyBase* owner, int generation)>;
    struct Params {
        int burstFrame = 0;
        int generation = 0;
        const EnemyBase* owner = nullptr;
        CircleMaker makeCircle;
    };
    Shot_water_balloon3(const ShotArgs& args, Params params);
    void update() override;

    int burstFrame;
    double accel;
    double speedLimit;
    int generation;
    EnemyLink<const EnemyBase> owner;
    CircleMaker makeCircle;
};

// Swings about the point where it was made on a widening loop: speed is the
// turn rate of its angle (degrees per frame), freqX and freqY the rates at
// which the two half-axes open and close. Lives 601 updates.
class Shot_water_ring : public Shot {
public:
    struct Params {
        double freqX = 0.0;
        double freqY = 0.0;
    };
    Shot_water_ring(const ShotArgs& args, Params params);
    void update() override;

    double centreX;
    double centreY;
    double radiusX = 0.0;
    double radiusY = 0.0;
    double radius = 0.0;
    double freqX;
    double freqY;
};

// Bounces off the walls of the field and eases back to its cruising speed.
// Keep it in bullet layer 0: the water circles look for it there and write
// angle, cruiseSpeed and lastGeneration (a circle turns a bullet only while
// lastGeneration is below the circle's generation).
class Shot_aquarium : public Shot {
public:
    explicit Shot_aquarium(const ShotArgs& args);
    void update() override;

    double cruiseSpeed;
    int lastGeneration = 0;
};
