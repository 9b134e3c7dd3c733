// Bullets of the last stage: the heart that slides, waits and is released
// or cancelled; the scale that shrinks while the player stays near and,
// when it vanishes, wounds its boss or bursts; and the school bullet that
// glides from target to target over four generations.
#pragma once

#include "game/bullet/shot.h"
#include "game/enemy/enemy_base.h"

// Slides sideways from frame delay for 30 frames (the speed of the
// arguments is ignored: always 4.0), waits, and at delay + 330 is released
// (hard difficulties) or cancelled; released, it accelerates to 8.0 leaving
// afterimages on effect layer 8.
class Shot_heart : public Shot {
public:
    struct Params {
        int delay = 0;
        bool slideRight = false;
    };
    Shot_heart(const ShotArgs& args, Params params);
    void update() override;

    int delay;
    bool slideRight;
    bool released = false;
    double maxSpeed = 8.0;
};

// Grows by growth (usually negative) while the player is within hitRadius +
// 64. Reaching scale 0 it vanishes: with redMark its owner loses 100 hit
// points, with burstMark it fires growing purple children (layer 1).
// The phase passes itself: {.owner = this, .growth = -0.01, .redMark = true}.
class Shot_scale : public Shot {
public:
    struct Params {
        EnemyBase* owner = nullptr;
        double growth = 0.0;
        bool redMark = false;
        bool burstMark = false;
    };
    Shot_scale(const ShotArgs& args, Params params);
    void update() override;

    EnemyLink<EnemyBase> owner;
    bool redMark;
    double growth;
    bool burstMark;
};

// Glides to its target for 180 frames, then hands over (layer 0) to the
// next generation aimed at or past the player; the fourth generation
// becomes a plain red bullet at the speed of the arguments.
class Shot_school : public Shot {
public:
    struct Params {
        double targetX = 0.0;
        double targetY = 0.0;
        int generation = 0;
    };
    Shot_school(const ShotArgs& args, Params params);
    void update() override;

    int generation;
    double targetX;
    double targetY;
};
