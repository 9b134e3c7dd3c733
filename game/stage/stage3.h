// The third stage: the fields that its bosses, its background and the
// shooting scene share.
#pragma once

#include "game/stage/stage.h"

class Stage3 : public Stage {
public:
    explicit Stage3(STGScene* owner)
        : Stage(owner)
    {
    }

    int groundPhase = 0;
    int mistClearFrames = 0;
    bool mistClearing = false;
    double groundScrollStep = 0.0;
    double cameraHeight = -1.2;
    // Set once the boss conversation has started the boss music ("NEREL",
    // "VOSSA").
    bool bossTalkStarted = false;
    bool fogRising = true;
    int fogLevel = 90;
};
