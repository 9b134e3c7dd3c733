// Projectiles that turn into lasers: the edge bullet of the umbrella
// mid-boss that fires a tower back along its path, the tower itself, and
// the spiralling bullet that fires a moving laser once it is far enough out.
#pragma once

#include "game/bullet/laser.h"
#include "game/bullet/phase_field.h"
#include "game/bullet/shot.h"

// A set laser at full width that shoots out both ways from its centre while
// it thins, and ends after 30 frames.
class Laser_tower : public SetLaser {
public:
    explicit Laser_tower(const LaserArgs& args);
    void update() override;

    double shrinkStep;
};

// Flies to the edge of the playfield, stops with a noise and 30 frames later
// fires a Laser_tower back along its path.
class Shot_laserset : public Shot {
public:
    explicit Shot_laserset(const ShotArgs& args);
    void update() override;

    bool stopped = false;
};

// Spirals out from the field centre by its phase's turn rate and fires a
// moving laser along its direction once it is 224 from the centre.
class Shot_lightning : public Shot {
public:
    struct Params {
        // The turn rate of the phase that made it; 0 once the phase is gone.
        PhaseField<double> spiralTurn;
        double turnFactor = 0.0;
        // A harmless, faint decoy (it still fires a real laser).
        bool faint = false;
    };
    Shot_lightning(const ShotArgs& args, Params params);
    void update() override;

    PhaseField<double> phase;
    double radius = 0.0;
    double turnFactor;
};
