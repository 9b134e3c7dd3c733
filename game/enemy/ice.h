// Ice crystals of the second stage: they fall in streams and, shot down high
// enough on the harder difficulties, burst into a ring of ice bullets.
#pragma once

#include <cstdint>

#include "game/enemy/zako_base.h"

class Ice : public ZakoBase {
public:
    Ice(double x, double y, std::int32_t hp, std::int32_t glowColour);

    void drawOwn() override;
    double ownReach() const override;
    // The crystal keeps the sprite it was given.
    void animate() override {}
    void breakWithoutDrops() override;

    // Fixed rotation of the sprite, degrees.
    double rotation;

protected:
    void spawnDeathEffects() override;
};

class Ice2_1 : public Ice {
public:
    Ice2_1(double x, double y, std::int32_t hp, std::int32_t glowColour);
    void update() override;
    void onBreak() override;

    // Direction of the fall, radians.
    double travelAngle = 0.0;
};
