// What makes a boss phase look like a boss on the field: the heat haze, the
// coloured glow and the magic circle under it, the flames and smoke puffs
// around it, its name plate and the marker under its x at the bottom edge.
// Each follows the phase that made it through a link that notices when the
// phase has ended; the flames and puffs then finish in place.
#pragma once

#include "game/boss/boss.h"
#include "game/framework/effect.h"

// Ripples everything drawn so far around the boss (layer 6).
class EF_distortion : public Effect {
public:
    explicit EF_distortion(Boss* owner);
    void update() override;
    void draw() override;

    EnemyLink<Boss> owner;
    double centreX = 0.0;
    double centreY = 0.0;
};

// A large glow behind the boss, with a smaller copy subtracted (layer 8).
class EF_boss_back_aura : public Effect {
public:
    EF_boss_back_aura(Boss* owner, bool continued, float r, float g, float b);
    void update() override;
    void draw() override;

    EnemyLink<Boss> owner;
    double alpha = 0.0;
    double subAlpha = 0.0;
    bool continued = false;
    float colour[3] = {0.0f, 0.0f, 0.0f};
};

// A flame tongue rising from the boss for 30 frames (layer 8).
class EF_boss_rise_aura : public Effect {
public:
    EF_boss_rise_aura(Boss* owner, float r, float g, float b);
    void update() override;
    void draw() override;

    EnemyLink<Boss> owner;
    double alpha = 0.625;
    float colour[3] = {0.0f, 0.0f, 0.0f};
    double scaleY = 0.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double x = 0.0;
    double y = 0.0;
};

// A turning smoke puff that shrinks into the boss over 50 frames (layer 8).
class EF_boss_smoke_aura : public Effect {
public:
    EF_boss_smoke_aura(Boss* owner, float r, float g, float b);
    void update() override;
    void draw() override;

    EnemyLink<Boss> owner;
    double alpha = 0.0;
    float colour[3] = {0.0f, 0.0f, 0.0f};
    double angle = 0.0;
    double scale = 0.0;
    double scaleStep = 0.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double x = 0.0;
    double y = 0.0;
};

// The magic circle under the boss, turning and tilting in 3D (layer 8). Its
// clock carries over from phase to phase through Boss::circleCounter.
class EF_magic_circle : public Effect {
public:
    EF_magic_circle(Boss* owner, bool continued, int counter);
    void update() override;
    void draw() override;

    EnemyLink<Boss> owner;
    bool continued = false;
    double scale = 0.0;
    double tiltX = 0.0;
    double tiltY = 0.0;
    double spin = 0.0;
    int counter = 0;
};

// The boss's name plate at the top left of the field (layer 4).
class EF_boss_name : public Effect {
public:
    EF_boss_name(Boss* owner, int bossIndex, bool continued);
    void update() override;
    void draw() override;

    EnemyLink<Boss> owner;
    int bossIndex = 0;
    double alpha = 0.0;
    bool continued = false;
};

// The marker at the bottom edge under the boss's x (layer 3); blinks once
// the boss is down to a fifth of its hit points.
class EF_enemy_marker : public Effect {
public:
    explicit EF_enemy_marker(Boss* owner);
    void update() override;
    void draw() override;

    EnemyLink<Boss> owner;
    double markerX = 0.0;
};
