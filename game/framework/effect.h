// Base of every visual effect: fades, sparks, auras, banners, menu
// decorations, stage scenery. Effects live in the layers of the effect
// manager and end by setting their dead flag.
#pragma once

#include <cstdint>

class Effect {
public:
    Effect() = default;
    virtual ~Effect() = default;
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // One frame of logic; usually advances frame and sets dead at the end.
    virtual void update() = 0;
    // Draws with the current graphics state; adds nothing to the layers.
    virtual void draw() = 0;

    bool dead = false;
    std::int32_t frame = 0;
    // Sort key for the few layers that a caller sorts.
    double depth = 0.0;
};
