// Pomelin's bombs. Focused: a speech balloon beside the player holds three
// blasts, each fired by a press of the bomb key, that clear the erasable
// bullets, make the player invincible and shrink the small enemies until
// they break, among bursts of music notes. Unfocused: a rock thrown to the
// field centre that explodes into smoke and fragments, striking every enemy
// and clearing the erasable bullets.
#pragma once

#include "game/framework/effect.h"

class PlayerPomelin;

class EF_pomelin_fukidashi : public Effect {
public:
    explicit EF_pomelin_fukidashi(PlayerPomelin* owner);
    void update() override;
    void draw() override;

    // The player that raised the balloon; it outlives the balloon.
    PlayerPomelin* owner;
    double x = 0.0;
    double y = 0.0;
    // Blasts left.
    int charges = 3;
    // 60 when a blast fires, then counting down to 0.
    int timer = 0;

private:
    void updateBlast();
    void markEnemies();
    void shrinkEnemies();
};

// A music note that drifts away, bobbing, and fades.
class EF_pomelin_merody : public Effect {
public:
    EF_pomelin_merody(double x, double y);
    void update() override;
    void draw() override;

    double x;
    double y;
    double baseY;
    double alpha = 1.0;
    // Radians.
    double angle;
    double speed;
    // Row of the melody sheet (its colour) and cell in the row.
    int colour;
    int cell;
};

class EF_pomelin_rock : public Effect {
public:
    EF_pomelin_rock(double x, double y);
    void update() override;
    void draw() override;

    double x;
    double y;
    double scale = 0.125;
    int image;
    double vx;
    double vy;
    int flightFrames = 30;

private:
    void explode();
};

// A fragment of the exploded rock, thrown up and falling.
class EF_rock_child : public Effect {
public:
    EF_rock_child(double x, double y);
    void update() override;
    void draw() override;

    double x;
    double y;
    double alpha = 1.0;
    int image;
    int life = 30;
    double vx;
    double vy = -8.0;
    double gravity;
    // Degrees, and degrees per frame.
    double angle;
    double spin;
};
