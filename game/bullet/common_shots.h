// The plain moving bullets that make up most of the enemy fire.
#pragma once

#include "game/bullet/shot.h"

// Straight at constant speed.
class CommonShot_Normal : public Shot {
public:
    explicit CommonShot_Normal(const ShotArgs& args);
    void update() override;
};

// Straight while the speed runs by accel toward speedLimit.
class CommonShot_AccelSpeed : public Shot {
public:
    explicit CommonShot_AccelSpeed(const ShotArgs& args);
    void update() override;

    double accel;
    double speedLimit;
};

// Slides sideways by xStep per frame to the column where the player stood
// when it was fired, then flies on like an accelerating bullet.
class Shot_x_homing : public Shot {
public:
    struct Params {
        double xStep = 0.0;
    };
    Shot_x_homing(const ShotArgs& args, Params params);
    void update() override;

    double accel;
    double speedLimit;
    double targetX;
    bool reachedX = false;
    double xStep;
};

// Stands still and bursts when frame reaches splitFrame; on the first stage
// on the two hardest difficulties it sprays decelerating bullets.
// The speed and angle of the arguments are ignored.
class Shot_delete : public Shot {
public:
    struct Params {
        int splitFrame = 0;
    };
    Shot_delete(const ShotArgs& args, Params params);
    void update() override;

    int splitFrame;
};

// Decelerates to a stop and bursts when frame reaches splitFrame.
class Shot_delete_lunatic : public Shot {
public:
    struct Params {
        int splitFrame = 0;
    };
    Shot_delete_lunatic(const ShotArgs& args, Params params);
    void update() override;

    int splitFrame;
    double accel;
    double speedLimit;
};
