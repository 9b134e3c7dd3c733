// A boss gathering and releasing power: the charge ring that shrinks onto
// the boss, the invisible emitter of the chips drawn in to it, those chips,
// and the chips thrown out when a boss breaks.
#pragma once

#include "game/enemy/enemy_base.h"
#include "game/framework/effect.h"

// A fast-turning ring that shrinks onto its owner in 30 frames.
class EF_power_charge : public Effect {
public:
    EF_power_charge(EnemyBase* owner, float r, float g, float b);
    void update() override;
    void draw() override;

    EnemyLink<EnemyBase> owner;
    double scale = 2.0;
    double alpha = 0.0;
    float colour[3] = {0.0f, 0.0f, 0.0f};
    // Where the owner stood when last seen: the ring is drawn there.
    double lastX = 0.0;
    double lastY = 0.0;
};

// Makes one EF_power_particle a frame (layer 4, queued) for duration frames
// while its owner lives; draws nothing.
class EF_power_creator : public Effect {
public:
    // The chips gather on (meetX, meetY); at (0, 0) they gather on the owner.
    EF_power_creator(EnemyBase* owner, float r, float g, float b, bool water, int duration, double meetX = 0.0,
        double meetY = 0.0);
    void update() override;
    void draw() override {}

    EnemyLink<EnemyBase> owner;
    float colour[3] = {0.0f, 0.0f, 0.0f};
    bool water = false;
    int duration = 0;
    double meetX = 0.0;
    double meetY = 0.0;
};

// A chip that starts 200 units from its owner and is drawn in within 22
// frames; it stays where it is once the owner has ended.
class EF_power_particle : public Effect {
public:
    EF_power_particle(EnemyBase* owner, float r, float g, float b, bool water, double meetX = 0.0, double meetY = 0.0);
    void update() override;
    void draw() override;

    double x = 0.0;
    double y = 0.0;
    EnemyLink<EnemyBase> owner;
    double scale = 1.0;
    double alpha = 0.0;
    float colour[3] = {0.0f, 0.0f, 0.0f};
    bool water = false;
    double radius = 200.0;
    double direction = 0.0;
    float spinX = 0.0f;
    float spinY = 0.0f;
    float spinZ = 0.0f;
    double meetX = 0.0;
    double meetY = 0.0;
    // A meeting point other than (0, 0) holds still; else the owner is it.
    bool fixedMeeting = false;
};

// A chip thrown out from (x, y) in a random direction, slowing and fading
// over 90 frames.
class EF_release_particle : public Effect {
public:
    EF_release_particle(double x, double y, float r, float g, float b, bool water);
    void update() override;
    void draw() override;

    double x = 0.0;
    double y = 0.0;
    double scale = 0.0;
    double alpha = 1.0;
    float colour[3] = {0.0f, 0.0f, 0.0f};
    bool water = false;
    double speed = 0.0;
    double direction = 0.0;
    float spinX = 0.0f;
    float spinY = 0.0f;
    float spinZ = 0.0f;
    double deceleration = 0.0;
    double shrink = 0.0;
};
