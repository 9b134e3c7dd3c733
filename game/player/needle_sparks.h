// The short streaks that mark where a needle struck: upright for the first
// character's needles (and the destructible lasers), turned along the
// needle for the third character's. Both live 8 frames on effect layer 5.
#pragma once

#include "game/framework/effect.h"

class EF_ferrin_needle_hit : public Effect {
public:
    EF_ferrin_needle_hit(double x, double y);
    void update() override;
    void draw() override;

    double x;
    double y;
};

class EF_pomelin_needle_hit : public Effect {
public:
    // angle in degrees.
    EF_pomelin_needle_hit(double x, double y, double angle);
    void update() override;
    void draw() override;

    double x;
    double y;
    double angle;
};
