// Halde's two shots: the homing shot of the unfocused options, which
// accelerates from rest and steers at one chosen enemy until it dies, and
// the spinning star of the focused options, which flies straight at the
// enemy they circle. Both live in g_playerShots.
#pragma once

#include "game/enemy/enemy_base.h"
#include "game/framework/effect.h"
#include "game/player/player_shot.h"

class HaldeStar : public PlayerShot {
public:
    HaldeStar(double x, double y, float speed, double angle);
    void update() override;
    void draw() override;
    const BarrierStrike* barrierStrike() const override;
    void hitEnemies();

    int damage = 1;
    double hitRadius = 8.0;
    double speed;
    // Radians; fixed for the shot's life.
    double angle;
};

class HaldeHoming : public PlayerShot {
public:
    HaldeHoming(double x, double y);
    void update() override;
    void draw() override;
    const BarrierStrike* barrierStrike() const override;
    void hitEnemies();

    int damage = 2;
    double hitRadius = 8.0;
    double speed = 0.0;
    // Radians.
    double angle = 0.0;
    // Chosen once, at construction; empty when no enemy qualified.
    EnemyLink<EnemyBase> target;
    // Once set the heading no longer changes.
    bool targetLost = false;
};

// The spinning yellow star spark of a homing shot's hit.
class EF_halde_shot_hit : public Effect {
public:
    EF_halde_shot_hit(double x, double y);
    void update() override;
    void draw() override;

    double x;
    double y;
    // A whole number of 0..360: radians for the motion, degrees for the draw.
    double angle;
    double speed = 4.0;
    // 0 turns +9 degrees per frame, 1 turns -9.
    int spinDirection;
};

// The two light flecks of a star's hit (red, then blue), on effect layer 5.
void addHaldeStarHitLights(double x, double y);
