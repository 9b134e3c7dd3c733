// A large bullet of the umbrella mid-boss: it glides to a stop, waits, then
// speeds away ringing a bell and firing rosettes of ice bullets, its own
// colour and its rosettes' cycling through the rainbow.
#pragma once

#include "game/bullet/shot.h"

class Shot_rainbow_gun : public Shot {
public:
    explicit Shot_rainbow_gun(const ShotArgs& args);
    void update() override;

    bool firing = false;
    int volleyCount = 0;
    int fireFrame = 0;
    int colourIndex = 0;
};
