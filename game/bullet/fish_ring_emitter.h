// The emitter of the fish mid-boss's spell: a big bullet circling the field
// centre on the ring radius its phase animates, firing mirrored streams of
// scales, blue while the player is inside the ring and red outside.
#pragma once

#include "game/bullet/shot.h"
#include "game/enemy/enemy_base.h"

// speed of the arguments is the angle advanced per frame (degrees), angle
// its place on the ring; x and y are ignored (the first update places it).
// The phase passes itself and its ring radius: {.owner = this,
// .ringRadius = &ringRadius}. Once the phase is gone or dead the emitter
// keeps circling at the last radius.
class Shot_nerel : public Shot {
public:
    struct Params {
        const EnemyBase* owner = nullptr;
        const double* ringRadius = nullptr;
    };
    Shot_nerel(const ShotArgs& args, Params params);
    void update() override;

    double orbitRadius = 0.0;
    EnemyLink<const EnemyBase> owner;
    const double* ringRadius;
    int innerCount = 0;
    int outerCount = 0;
    double innerAimA = 0.0;
    double outerAimA = 0.0;
    double innerAimB = 0.0;
    double outerAimB = 0.0;
};
