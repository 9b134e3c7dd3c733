// Pomelin's needles: the small one picks an enemy when it is fired and
// steers at it; the big one, fired in pairs while focused, flies straight
// up. Both live in g_playerShots.
#pragma once

#include "game/enemy/enemy_base.h"
#include "game/player/player_shot.h"

class PomelinNeedle : public PlayerShot {
public:
    PomelinNeedle(double x, double y);
    void update() override;
    void draw() override;
    const BarrierStrike* barrierStrike() const override;
    void hitEnemies();

    int damage = 2;
    double hitRadius = 4.0;
    double speed = 16.0;
    // Radians; 4.71238911 points straight up.
    double angle = 0.0;
    // Chosen once, at construction; empty when no enemy qualified.
    EnemyLink<EnemyBase> target;
    bool targetLost = false;
};

class PomelinNeedleBig : public PlayerShot {
public:
    PomelinNeedleBig(double x, double y);
    void update() override;
    void draw() override;
    const BarrierStrike* barrierStrike() const override;
    void hitEnemies();

    int damage = 3;
    double hitRadius = 8.0;
};
