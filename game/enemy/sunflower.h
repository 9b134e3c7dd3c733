// Sunflowers: the large flower-shaped zako of all three stages. The family
// holds the bigger radii, the sprite name and the shared draw; each stage
// has its own variants.
#pragma once

#include <cstdint>
#include <string>

#include "game/enemy/zako_base.h"

class Sunflower : public ZakoBase {
public:
    Sunflower(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour);

    void drawOwn() override;
    double ownReach() const override;
    void animate() override;
    void breakWithoutDrops() override;

    // The sprite name "SUNFLOWER": texture key and vertex-buffer prefix.
    std::string colourName;
    bool movingLeft = false;
    bool movingRight = false;
    std::int32_t leftSteps = 0;
    std::int32_t rightSteps = 0;

protected:
    void spawnDeathEffects() override;
    void faceLeft();
    void faceRight();
    void faceFront();
    // The drop of the drifting flowers: one piece (two inside the rain
    // area) and a ring of 15 (30) rain items of radius 40; draws its start
    // angle first.
    template <class Piece>
    void dropPieceAndRainRing();
    // Every erasable bullet on screen is cancelled, leaving its item.
    static void cancelErasableBullets();

private:
    TurningStrips strips_;
};

// Eases down, parks and opens one volley of set lasers through itself.
class Sunflower1_1 : public Sunflower {
public:
    Sunflower1_1(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour);
    void update() override;
    void onBreak() override;

    bool parked = false;
    bool laserPending = true;

private:
    void shoot();
};

// Drifts across the field ringing bells of falling bullets.
class Sunflower1_2 : public Sunflower {
public:
    Sunflower1_2(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour,
        bool faceRight, bool rising);
    void update() override;
    void onBreak() override;

    bool rising;

private:
    void shoot();
};

// Slides in from a side, fires rotating stars of moving lasers, slides out.
class Sunflower2_1 : public Sunflower {
public:
    Sunflower2_1(double y, std::int32_t hp, std::string colourName, std::int32_t glowColour, bool fromRight);
    void update() override;
    void onBreak() override;

    bool firing = false;
    bool fromRight;
    double baseAngle = 0.0;

private:
    void move();
    void shoot();
};

// Grows in from the centre column, lays flower-shaped rings, shrinks away.
class Sunflower2_2 : public Sunflower {
public:
    Sunflower2_2(double y, std::int32_t hp, std::string colourName, std::int32_t glowColour, bool fromRight);
    void update() override;
    void onBreak() override;

    bool firing = false;
    bool fromRight;
    double baseAngle = 0.0;
    std::int32_t pinkRing = 0;
    std::int32_t fireFrames = 0;
    std::int32_t ringCount = 0;
    double baseY;

private:
    void move();
    void shoot();
};

// Swoops in, parks near the top firing waves of shrinking fans at where the
// player stood when it came, and swoops out over the far side.
class Sunflower3_1 : public Sunflower {
public:
    Sunflower3_1(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour, bool fromLeft,
        bool turnAnticlockwise);
    void update() override;
    void onBreak() override;

    double startX;
    double startY;
    bool fromLeft;
    double baseAngle;
    std::int32_t cycleFrame = 0;
    std::int32_t fanCount;
    bool turnAnticlockwise;
    double speedStep = 0.0;
    std::int32_t innerCount = 1;

private:
    void move();
    void shoot();
};

// Sinks slowly; opens a star of turning node lasers in its first frame.
class Sunflower3_2 : public Sunflower {
public:
    Sunflower3_2(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour,
        bool turnAnticlockwise);
    void update() override;
    void onBreak() override;

    bool laserPending = true;
    bool turnAnticlockwise;

private:
    void shoot();
};

// Sweeps across on two curves, marking its place and dropping short lasers.
class Sunflower3_3 : public Sunflower {
public:
    Sunflower3_3(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour, bool toRight);
    void update() override;
    void onBreak() override;

    double startX;
    double startY;
    bool toRight;

private:
    void move();
    void shoot();
};
