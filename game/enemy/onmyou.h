// Yin-yang orbs of the second stage: a core with two counter-turning rings.
#pragma once

#include <cstdint>
#include <string>

#include "game/enemy/zako_base.h"

class Onmyou : public ZakoBase {
public:
    Onmyou(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour);

    void drawOwn() override;
    double ownReach() const override;
    void animate() override {}
    void breakWithoutDrops() override;

    // "RED", "BLUE" or "GREEN".
    std::string colourName;
    // Start angle of the rings, degrees.
    double rotation;

protected:
    void spawnDeathEffects() override;
    // Every variant starts invisible and without a body radius.
    void startUnseen();

private:
    // colourName + "_ONMYOU_CORE_VB", "_ONMYOU_RING_SMALL_VB", "_ONMYOU_RING_BIG_VB"
    const std::string* core_;
    const std::string* smallRing_;
    const std::string* bigRing_;
};

// Appears in place with a bell, fires crosses aimed at the player, fades.
class Onmyou2_1 : public Onmyou {
public:
    Onmyou2_1(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour);
    void update() override;
    void onBreak() override;

private:
    void shoot();
};

// Drifts away from the player spraying bullets in random directions.
class Onmyou2_2 : public Onmyou {
public:
    Onmyou2_2(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour);
    void update() override;
    void onBreak() override;

private:
    void shoot();
};

// Swoops to one side, crosses the field firing fixed directions, returns.
class Onmyou2_3 : public Onmyou {
public:
    Onmyou2_3(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour,
        bool leftToRight);
    void update() override;
    void onBreak() override;

    double startX;
    double startY;
    bool leftToRight;

private:
    void move();
    void shoot();
};
