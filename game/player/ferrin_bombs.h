// Ferrin's two bombs. Focused: a barrier around the player that keeps it
// invincible and absorbs bullets and small enemies until its durability is
// spent. Unfocused: eight orbs that fly out, wait, then spiral outwards
// throwing cards, while the first one keeps cancelling bullets.
#pragma once

#include "game/framework/effect.h"
#include "game/player/player_shot.h"

class FerrinBarrier : public PlayerShot {
public:
    // (x, y): the bomb point; the barrier itself stands on the player.
    FerrinBarrier(double x, double y);
    void update() override;
    void draw() override;
    void blockBullets();
    void breakBarrier();

    int age = 0;
    double scaleX = 0.0;
    double scaleY = 0.0;
    int durability;
    int maxDurability;
    double radius = 64.0;
};

class Ferrin_bomb_onmyo {
public:
    // angle in radians from the bomb point; the leader cancels bullets and
    // calls the items in every frame.
    Ferrin_bomb_onmyo(double x, double y, double angle, bool leader);
    void update();
    void draw();

    double x;
    double y;
    double originX;
    double originY;
    double radialSpeed = 3.5;
    double radialAccel = static_cast<double>(-0.0675f);
    double angle;
    int frame = 0;
    bool leader;
    bool stopped = false;
    double radius = 0.0;
};

class FerrinCard : public PlayerShot {
public:
    // angle in radians.
    FerrinCard(double x, double y, float speed, double angle);
    void update() override;
    void draw() override;
    void hitEnemies();

    int damage = 1;
    double hitRadius = 8.0;
    double speed;
    double angle;
};

// The spark of a card's hit: stretches upwards while it rises.
class EF_ferrin_card_hit : public Effect {
public:
    EF_ferrin_card_hit(double x, double y);
    void update() override;
    void draw() override;

    double x;
    double y;
};

// Bullets are cancelled with their cancel item, and every item flies to the
// player and pays in full.
void cancelBulletsAndCallItems();
