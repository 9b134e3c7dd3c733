// Ghosts of the first stage: one hovers and fades, one crosses the field on
// a tall wave leaving a trail of standing bullets.
#pragma once

#include <cstdint>
#include <string>

#include "game/enemy/zako_base.h"

class Ghost : public ZakoBase {
public:
    Ghost(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour);

    void drawOwn() override;
    double ownReach() const override;
    // Eight cells, whatever the facing.
    void animate() override;
    void breakWithoutDrops() override;

    std::string colourName;
    bool movingLeft = false;
    bool movingRight = false;

protected:
    void spawnDeathEffects() override;

private:
    TurningStrips strips_;
};

// Shrinks into shape at its spot, wobbles, and fades out after 300 frames;
// opens with a burst on ABYSS, fires one aimed bullet when shot down.
class Ghost1_1 : public Ghost {
public:
    Ghost1_1(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour);
    void update() override;
    void onBreak() override;

    double startX;
    double startY;
    double phase;

private:
    void shoot();
};

// Crosses sideways on a sine for 208 frames dropping standing bullets.
class Ghost1_2 : public Ghost {
public:
    Ghost1_2(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour, bool movesLeft,
        double phase);
    void update() override;
    void onBreak() override;

    double baseY;
    double phase;

private:
    void shoot();
};
