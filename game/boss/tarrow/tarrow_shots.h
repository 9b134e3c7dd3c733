// The ring bullets of the umbrella boss that curl around it before flying
// off: Shot_tarrow1 (stage-1 mid-boss) and Shot_tarrow2 (stage-1 boss).
#pragma once

#include "game/bullet/shot.h"

// Turns by turnRate per frame until turnLimit is reached, gaining accel the
// while; then slows by 0.1 per frame to minSpeed.
class Shot_tarrow1 : public Shot {
public:
    struct Params {
        double accel = 0.0;
        double minSpeed = 0.0;
        double turnRate = 0.0;
        double turnLimit = 0.0;
    };
    Shot_tarrow1(const ShotArgs& args, Params params);
    void update() override;

    double accel;
    double minSpeed;
    double turnRate;
    double turned = 0.0;
    double turnLimit;
    bool turning = true;
};

// As Shot_tarrow1, but its slow-down after the turn is its own.
class Shot_tarrow2 : public Shot {
public:
    struct Params {
        double accel = 0.0;
        double minSpeed = 0.0;
        double slowDown = 0.0;
        double turnRate = 0.0;
        double turnLimit = 0.0;
    };
    Shot_tarrow2(const ShotArgs& args, Params params);
    void update() override;

    double accel;
    double turnRate;
    double turned = 0.0;
    double turnLimit;
    double minSpeed;
    double slowDown;
    bool turning = true;
};
