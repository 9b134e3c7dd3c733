// Lisket's water over the screen: drops running down the picture, the pool
// that floods the play field and the sway of the picture seen through it.
// Each follows the boss phase that made it and ends with it.
#pragma once

#include "game/enemy/enemy_base.h"
#include "game/framework/effect.h"

// Drops splashed onto a height field every 450 frames, simulated every third
// frame in "SAVED"/"SAVED2"; the picture drawn so far is refracted by it.
class EF_drop_screen : public Effect {
public:
    explicit EF_drop_screen(const EnemyBase* owner);
    void update() override;
    void draw() override;

    EnemyLink<const EnemyBase> owner;
};

// The pool rising from below the field.
class EF_aquarium : public Effect {
public:
    explicit EF_aquarium(const EnemyBase* owner);
    void update() override;
    void draw() override;

    EnemyLink<const EnemyBase> owner;
};

// The pool already risen, fading in over 330 frames.
class EF_aquarium2 : public Effect {
public:
    explicit EF_aquarium2(const EnemyBase* owner);
    void update() override;
    void draw() override;

    EnemyLink<const EnemyBase> owner;
};

// The whole picture swaying as through water: gentle and constant, or
// growing over 180 frames and faster when ramped.
class EF_aquarium_wave : public Effect {
public:
    EF_aquarium_wave(const EnemyBase* owner, bool ramped);
    void update() override;
    void draw() override;

    EnemyLink<const EnemyBase> owner;
    bool ramped = false;
    int rampFrames = 0;
};

// True while the phase still exists and is not dead.
bool ownerAlive(const EnemyLink<const EnemyBase>& owner);

// The ring left where a water balloon of the final card bursts: it distorts
// the picture around its centre and pushes outward the bouncing bullets it
// reaches, each once (a newer ring, with a higher id, may push it again).
class EF_aquarium_circle : public Effect {
public:
    EF_aquarium_circle(double x, double y, const EnemyBase* owner, int id, float growth);
    void update() override;
    void draw() override;

    EnemyLink<const EnemyBase> owner;
    int id = 0;
    double radius = 0.0;
    double growth = 0.0;
    double x = 0.0;
    double y = 0.0;
    double intensity = 1.0;

private:
    void pushBullets();
};
