// The boss portrait shown for 160 frames when a spell card starts, one
// class per boss with its own motion (layer 8).
#pragma once

#include "game/framework/effect.h"

// Pops up in place, then swells while fading.
class EF_cutin_tarrow : public Effect {
public:
    EF_cutin_tarrow() = default;
    void update() override;
    void draw() override;

    double alpha = 1.0;
    double scale = 0.0;
};

// Stays in place, drawn through its own pixel shader.
class EF_cutin_lisket : public Effect {
public:
    EF_cutin_lisket() = default;
    void update() override;
    void draw() override;

    double alpha = 0.0;
    double strength = 0.1f;
};

// Sweeps in from the right and out to the left along curves.
class EF_cutin_vossa : public Effect {
public:
    EF_cutin_vossa() = default;
    void update() override;
    void draw() override;

    double x = 0.0;
    double y = 0.0;
    double alpha = 0.0;
};

// Rises from below and sinks out again.
class EF_cutin_nerel : public Effect {
public:
    EF_cutin_nerel() = default;
    void update() override;
    void draw() override;

    double y = 0.0;
    double alpha = 0.0;
};
