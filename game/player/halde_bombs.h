// Halde's two bombs. Unfocused: eight bits spiral out of the field centre
// and back, joined by bars into two turning quadrilaterals, then four blasts
// strike every enemy; all the while every erasable bullet is cancelled and
// every item called in. Focused: a magic circle rises from the player and
// swallows the bullets and lasers near it, paying out rain items.
#pragma once

#include <string>

#include "game/framework/difficulty.h"
#include "game/framework/effect.h"

// One of the eight bits of the unfocused bomb, held by the player.
class Halde_bomb_bit {
public:
    Halde_bomb_bit(double angle, double angleStep, double maxRadius, bool leader, std::string colour);

    void update();
    void draw() const;

    double x;
    double y;
    // Degrees around the field centre.
    double angle;
    double angleStep;
    int frame = 0;
    double radius = 0.0;
    double maxRadius;
    // Bit 0: fires the blasts, cancels the bullets and calls the items.
    bool leader;
    std::string colour;

private:
    void blast() const;
};

// A bar of light between two bomb bits; only drawn.
class HaldeBombBar {
public:
    HaldeBombBar(const Halde_bomb_bit* from, const Halde_bomb_bit* to);

    void update();
    void draw() const;

    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
    double lengthScale = 1.0;
    const Halde_bomb_bit* from;
    const Halde_bomb_bit* to;
};

// A blast flash of the unfocused bomb: a random cell of the explosion sheet
// that swells and fades.
class EF_explode : public Effect {
public:
    EF_explode(int lifetime, double maxScale, double x, double y);
    void update() override;
    void draw() override;

    double x;
    double y;
    double rotation;
    int lifetime;
    double maxScale;
    double scale = 0.0;
    int cell;
    double alpha = 1.0;
    double alphaStep;
};

// The focused bomb's magic circle.
class EF_magic_extractor : public Effect {
public:
    EF_magic_extractor(double x, double y);
    void update() override;
    void draw() override;

    double x;
    double y;
    double riseSpeed = 0.0;
    double size = 0.0;
    double pulse = 0.0;
    // Bullets taken and not yet paid out as rain items.
    int absorbed = 0;
    int itemCost;

private:
    void absorbBullets();
    void absorbLasers();
    void payOut();
};

// Bullets the magic circle takes per rain item on a difficulty; at least 1.
int extractorItemCost(Difficulty difficulty);
