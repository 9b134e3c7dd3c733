// The bullets of the umbrella boss's phases: the bullet that curls back to
// the field centre and bursts into one child, the spiral bullet that reads
// its phase's turn rate, and the rain that sways toward the player's column.
#pragma once

#include <string>

#include "game/bullet/phase_field.h"
#include "game/bullet/shot.h"

// Flies off, steers toward the field centre, stops there and, once frame
// passes burstFrame, is replaced by a CommonShot_Normal or a Shot_tarrow4
// flying along the angle it was made with.
class Shot_tarrow3 : public Shot {
public:
    struct Params {
        int burstFrame = 0;
        double childSpeed = 0.0;
        std::string childColour = "WHITE";
        bool makesTarrow4 = false;
        // Handed on to a Shot_tarrow4 child; may stay empty.
        PhaseField<double> spiralTurn{};
    };
    Shot_tarrow3(const ShotArgs& args, Params params);
    void update() override;

    bool arrived = false;
    int burstFrame;
    double initialAngle;
    double childSpeed;
    std::string childColour;
    bool makesTarrow4;
    PhaseField<double> owner;
};

// Spirals out from the field centre by its phase's turn rate (read every
// update; 0 once the phase is gone), then flies straight, slowing to a
// quarter of its speed, once 224 from the centre.
class Shot_tarrow4 : public Shot {
public:
    struct Params {
        PhaseField<double> spiralTurn;
    };
    Shot_tarrow4(const ShotArgs& args, Params params);
    void update() override;

    PhaseField<double> owner;
    double minSpeed;
    double radius = 0.0;
    double leftCircle = 0.0;
};

// Falls straight down and, while its phase sways, swings once toward a band
// around the phase's sway column, swinging back when the sway ends.
class Shot_tarrow_rain : public Shot {
public:
    struct Params {
        PhaseField<bool> swaying;
        PhaseField<double> swayColumn;
    };
    Shot_tarrow_rain(const ShotArgs& args, Params params);
    void update() override;

    PhaseField<bool> ownerSwaying;
    PhaseField<double> ownerSwayColumn;
    int swayFrames = 0;
    double swayAmplitude = 0.0;
    double swayCentreX = 0.0;
    int swayPhase = 0;
};
