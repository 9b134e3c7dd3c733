// Fur balls of the second stage: a spinning ball that swings through the
// field centre and out again, firing aimed bullets.
#pragma once

#include <cstdint>
#include <string>

#include "game/enemy/zako_base.h"

class Kedama : public ZakoBase {
public:
    Kedama(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour);

    void drawOwn() override;
    double ownReach() const override;
    void animate() override {}
    void breakWithoutDrops() override;

    // "RED", "BLUE" or "GREEN".
    std::string colourName;
    // Start angle of the sprite, degrees.
    double rotation;

protected:
    void spawnDeathEffects() override;

private:
    const std::string* sprite_; // colourName + "_KEDAMA_VB"
};

class Kedama2_1 : public Kedama {
public:
    Kedama2_1(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour, bool exitLeft);
    void update() override;
    void onBreak() override;

    bool exitLeft;
    double startX;
    double startY;

private:
    void move();
    void shoot();
};

// The fur ball's drop, which the swooping yin-yang orb shares: a ring of 6
// (12 inside the rain area) score items for glow 0, rain items otherwise.
void dropKedamaRing(double x, double y, std::int32_t glowColour, bool inRain);
