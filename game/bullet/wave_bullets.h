// The wave boss's waves: an invisible parent flies straight and every sixth
// frame drops ten pairs of swelling and shrinking scale bullets across a
// band around it (added at once to layer 0, moving from the next frame).
// Parents are made with an empty kind and colour, so nothing is drawn for
// them; they never hit or graze.
#pragma once

#include "game/bullet/shot.h"

// Swells for 30 frames, shrinks over shrinkFrames and dies at frame
// shrinkFrames + 30; hits only while its scale is above 0.55.
class Shot_wave_child : public Shot {
public:
    struct Params {
        int shrinkFrames = 1;
    };
    Shot_wave_child(const ShotArgs& args, Params params);
    void update() override;

    int shrinkFrames;
    double shrinkStep;
};

// Band across the x axis; children live 120 frames; from "NORMAL" up it
// also throws scales backwards. Emits nothing under an unknown difficulty.
class Shot_wave_parent : public Shot {
public:
    struct Params {
        double bandWidth = 0.0;
    };
    Shot_wave_parent(const ShotArgs& args, Params params);
    void update() override;

    double bandWidth;
};

// Band across the x axis; children live 60 frames and are not erasable.
// The barrier lasers look for bullets of exactly this class.
class Shot_wave_parent2 : public Shot {
public:
    struct Params {
        double bandWidth = 0.0;
    };
    Shot_wave_parent2(const ShotArgs& args, Params params);
    void update() override;

    double bandWidth;
};

// Band across its direction of travel; children live 120 frames; from
// "NORMAL" up it also throws scales backwards.
class Shot_wave_parent3 : public Shot {
public:
    struct Params {
        double bandWidth = 0.0;
    };
    Shot_wave_parent3(const ShotArgs& args, Params params);
    void update() override;

    double bandWidth;
};
