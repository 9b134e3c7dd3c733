// The wave boss's barrier lasers: the player wears them down with shots,
// the boss's waves (Shot_wave_parent2) push them down toward the player,
// and they move their phase's level value in step with their own height.
// Both live until a bullet cancel erases them.
#pragma once

#include "game/bullet/laser.h"
#include "game/bullet/node_laser.h"
#include "game/enemy/enemy_base.h"

// A level value of a boss phase that a barrier reads and moves; it does
// nothing once the phase is gone.
class PhaseLevel {
public:
    PhaseLevel() = default;
    PhaseLevel(EnemyBase* phase, double* field)
        : phase_(phase)
        , field_(field)
    {
    }
    // The field while its phase exists, else null.
    double* get() const { return phase_ ? field_ : nullptr; }
    const EnemyBase* phase() const { return phase_.get(); }

private:
    EnemyLink<EnemyBase> phase_;
    double* field_ = nullptr;
};

// A short horizontal bar across one of the five lanes (76.8 wide from x 32);
// only the first character's needles and laser beams wear it down. The
// final spell passes itself and its five lane values (first of five):
//   SetLaser_line({.levels = {this, columnRatio}, .lane = k},
//                 {.x = 32 + 38.4 + 76.8 * k, .y = 304, .kind = "SET",
//                  .colour = "DBLUE", .scaleY = 0.3, .hitWidth = 0.5,
//                  .erasable = false})
// and adds it with addLaser. The grazeWidth of the arguments is ignored.
class SetLaser_line : public SetLaser {
public:
    struct Params {
        PhaseLevel levels;
        int lane = 0;
    };
    SetLaser_line(Params params, const LaserArgs& args);
    void update() override;
    // The scales of a completed push, and the wall when pushed too low.
    void fireBurst();

    int durability = 60;
    int maxDurability = 60;
    int breakTimer = 0;
    bool pushed = false;
    int pushTimer = 0;
    int retreatTimer = 0;
    double retreatDistance = 0.0;
    double retreatLevelDistance = 0.0;
    PhaseLevel owner;
    int lane;
    bool retreating = false;

private:
    double* laneLevel() const;
};

// One node laser across the whole field with an open window (pulsing red)
// at one end; it shields everything above it, and only shots that strike
// the window wear it down. The first spell passes itself and its level:
//   SetLaser_Node_line({.level = {this, &lineRatio}},
//                      {.x = 32, .y = 352, .kind = "SET", .colour = "WHITE",
//                       .scaleY = 1.5, .nodeCount = 100, .erasable = false})
// and adds it with addNodeLaser. The grazeWidth of the arguments is ignored.
// Once the phase is gone or dead the laser stands still and does nothing.
class SetLaser_Node_line : public SetLaser_Node {
public:
    struct Params {
        PhaseLevel level;
    };
    SetLaser_Node_line(Params params, const NodeLaserArgs& args);
    void update() override;
    void layoutNodes() override;
    void takeDamage(int amount);
    void firePushBurst();
    void firePeriodicBurst();

    int openSide = 0;
    int durability = 60;
    int maxDurability = 60;
    int breakTimer = 0;
    bool pushed = false;
    bool retreating = false;
    int pushTimer = 0;
    int retreatTimer = 0;
    double retreatDistance = 0.0;
    double retreatLevelDistance = 0.0;
    PhaseLevel owner;
};
