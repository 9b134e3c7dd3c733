// The garden spell's bullets: two emitters on a looping path, one firing
// rosettes of ice bullets with a fading mark, one planting flowers whose
// five petals wait as a bud until rain drops open them.
#pragma once

#include <memory>

#include "game/bullet/shot.h"

// Fires rosettes of accelerating "ICE" bullets and leaves a Shot_small mark
// (both queued for layer 0). speed is the turn rate of its small ellipse in
// degrees per frame, not a distance. Ends when frame reaches lifetime.
class Shot_make_flower : public Shot {
public:
    struct Params {
        int lifetime = 0;
    };
    Shot_make_flower(const ShotArgs& args, Params params);
    void update() override;

    int lifetime;
};

// Plants a Shot_flower_parent (queued for layer 1) every few frames, the
// flowers alternately unfolding one way and the other.
class Shot_make_flower2 : public Shot {
public:
    struct Params {
        int lifetime = 0;
    };
    Shot_make_flower2(const ShotArgs& args, Params params);
    void update() override;

    int lifetime;
    int turnToggle = 0;
};

// A still mark that shrinks to nothing over lifetime frames.
class Shot_small : public Shot {
public:
    struct Params {
        int lifetime = 1;
    };
    Shot_small(const ShotArgs& args, Params params);
    void update() override;

    int lifetime;
    double shrinkStep;
};

// A flower centre: grows in from scale 0, puts out five petals in its first
// update and goes with its last petal; on the hard difficulties it takes on
// its tint and falls. Must be made with std::make_shared (the petals keep a
// weak link to it).
class Shot_flower_parent : public Shot, public std::enable_shared_from_this<Shot_flower_parent> {
public:
    struct Params {
        bool turnFlag = true;
    };
    Shot_flower_parent(const ShotArgs& args, Params params);
    void update() override;

    // One petal fewer; the flower ends (with its sparkle) with the last one.
    void losePetal();

    double targetScale;
    int livePetals = 5;
    double growStep;
    bool turnFlag;
    int chargeCounter = 0;
    bool falling = false;
};

// A petal: unfolds around its centre, then waits as a bud until a rain drop
// of layer 2 comes within 16 (it swallows the drop and flies off along its
// angle by accel up to speedLimit of the arguments) or its bud time passes
// 600 frames.
class Shot_flower_child : public Shot {
public:
    struct Params {
        std::weak_ptr<Shot_flower_parent> parent;
        bool turnFlag = true;
    };
    Shot_flower_child(const ShotArgs& args, Params params);
    ~Shot_flower_child() override;
    void update() override;

    double targetScale;
    double growStep;
    double accel;
    double speedLimit;
    std::weak_ptr<Shot_flower_parent> parent;
    bool turnFlag;
    double turnSpeed = 4.0;
    double turnDecel;
    bool released = false;
    int budTimer = 0;
};

// A rain drop: velocity (vx, vy) runs by (ax, ay) toward (limitX, limitY);
// drawn pointing along its motion. Its maker puts it on layer 2, where the
// petals look for it.
class Shot_flower_rain : public Shot {
public:
    struct Params {
        double vx = 0.0;
        double vy = 0.0;
        double ax = 0.0;
        double ay = 0.0;
        double limitX = 0.0;
        double limitY = 0.0;
    };
    Shot_flower_rain(const ShotArgs& args, Params params);
    void update() override;

    double vx;
    double vy;
    double ax;
    double ay;
    double limitX;
    double limitY;
};
