// Crows of the second and third stages: fast divers that steer toward the
// player's column while the player is below them.
#pragma once

#include <cstdint>

#include "game/enemy/zako_base.h"

class Karasu : public ZakoBase {
public:
    Karasu(double x, double y, std::int32_t hp, std::int32_t glowColour);

    void drawOwn() override;
    double ownReach() const override;
    // Six wing steps: cells 0, 1, 2, 3, 2, 1.
    void animate() override;
    void breakWithoutDrops() override;

    bool movingLeft = false;
    bool movingRight = false;
    std::int32_t leftSteps = 0;
    std::int32_t rightSteps = 0;

protected:
    void spawnDeathEffects() override;
    // Turns half a degree per frame toward the player's column while the
    // player is below, then flies speed pixels along the heading.
    void steer(double& heading, double speed);
    // One score item, or two 40 pixels apart inside the rain area.
    void dropScore();
};

// Dives at 4 pixels per frame; from HARD up fires while well inside.
class Karasu2_1 : public Karasu {
public:
    Karasu2_1(double x, double y, std::int32_t hp, std::int32_t glowColour, bool faceLeft);
    void update() override;
    void onBreak() override;

    double heading = 90.0;

private:
    void shoot();
};

// Dives at 2.5 pixels per frame; shot down, releases a line of coins.
class Karasu3_1 : public Karasu {
public:
    Karasu3_1(double x, double y, std::int32_t hp, std::int32_t glowColour, bool faceLeft);
    void update() override;
    void onBreak() override;

    double heading = 90.0;
};
