// Lisket's falling water drops: both speed up toward a limit; one kind lives
// until it nears the bottom of the screen, the other a fixed time.
#pragma once

#include "game/bullet/shot.h"

// Dies only once it reaches y 472, wherever its x is.
class CommonShot_AccelSpeed_disOnlyY : public Shot {
public:
    static constexpr double BOTTOM = 472.0;

    explicit CommonShot_AccelSpeed_disOnlyY(const ShotArgs& args);
    void update() override;

    double accel;
    double speedLimit;
};

// Dies once its own frame counter reaches lifeFrames; no position bound.
class CommonShot_AccelSpeed_distime : public Shot {
public:
    struct Params {
        int lifeFrames = 0;
    };
    CommonShot_AccelSpeed_distime(const ShotArgs& args, Params params);
    void update() override;

    double accel;
    double speedLimit;
    int lifeFrames;
};
