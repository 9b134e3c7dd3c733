// Ferrin's ordinary shots: the needle that flies straight up and ends at its
// first hit, and the focused beam that stands above the player while the
// shot key is held and strikes every enemy it touches.
#pragma once

#include "game/player/player_shot.h"

class FerrinNeedle : public PlayerShot {
public:
    FerrinNeedle(double x, double y);
    void update() override;
    void draw() override;
    const BarrierStrike* barrierStrike() const override;
    void hitEnemies();

    int damage = 3;
    double hitRadius = 8.0;
};

// x and y of the base hold the beam's offset from the player.
class FerrinLaser : public PlayerShot {
public:
    FerrinLaser(double offsetX, double offsetY);
    void update() override;
    void draw() override;
    const BarrierStrike* barrierStrike() const override;
    void hitEnemies();

    bool ending = false;
    int endFrames = 0;
    // Width factor 0..1.
    double width = 0.0;
    // Screen position of the beam's foot.
    double beamX = 0.0;
    double beamY = 0.0;
    // Scroll step 0..11 of the flowing segments.
    int flowFrame = 0;
    int damage = 1;
};
