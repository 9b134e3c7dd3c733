// The effects that carry the player from one screen to the next (the
// falling stencil wipe, the start-game picture, the water ripple and the
// loading caption) and the inversion burst of a boss's defeat or the
// player's miss.
#pragma once

#include <cstdint>
#include <string>

#include "game/framework/effect.h"

// One falling piece of a wipe: it marks the stencil where it passes and
// shows nothing itself.
class EF_change_scene_stencil : public Effect {
public:
    EF_change_scene_stencil();
    void update() override;
    void draw() override;

    double x;
    double y = -96.0;
};

// The picture of the start-game transition: drawn through its own wipe,
// which also marks the stencil, then wherever the stencil is marked.
class EF_change_scene_back : public Effect {
public:
    EF_change_scene_back() = default;
    void update() override;
    void draw() override;

    // 0..45: how far the picture's own wipe has gone.
    std::int32_t wipe = 0;
};

// A rippling copy of the second render target, optionally only inside the
// stencil marks. Its pixel shader lives while any ripple lives.
class EF_water_ripple : public Effect {
public:
    explicit EF_water_ripple(int lifetime, bool masked = false);
    ~EF_water_ripple() override;
    void update() override;
    void draw() override;

    std::int32_t lifetime;
    bool masked;
};

// The pulsing "now loading" caption in the lower right of the screen,
// optionally only inside the stencil marks. Its picture and quad live while
// any caption lives.
class EF_load_string : public Effect {
public:
    EF_load_string(int lifetime, bool masked);
    ~EF_load_string() override;
    void update() override;
    void draw() override;

    double alpha = 1.0;
    std::int32_t lifetime;
    bool masked;
};

// One circle, growing from a point, in which the shooting field is drawn
// through the inverting shader: it reads one target and writes the other.
class EF_invbreak : public Effect {
public:
    EF_invbreak(double x, double y, int lifetime, double radiusStep, std::string views, std::string texture);
    void update() override;
    void draw() override;

    double x;
    double y;
    std::int32_t lifetime;
    double radius = 0.0;
    double radiusStep;
    std::string views;
    std::string texture;
};

// Invisible spawner of a burst of six inversion circles at one point.
class EF_inverse_parent : public Effect {
public:
    EF_inverse_parent(double x, double y);
    void update() override;
    void draw() override;

    double x;
    double y;
};
