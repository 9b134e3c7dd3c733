// The rainbow spell's bullets: a bullet that curves across the field leaving
// still bullets of its colour behind, and the standing emitters among them
// that fire volleys at the player from a common start frame.
#pragma once

#include "game/bullet/shot.h"

// Flies along its angle, turning 0.51 degree per frame; every second frame
// it leaves a still "TYUU" bullet (queued for layer 0), every emitterEvery-th
// of them a Shot_rainbow2 whose first volley falls on this bullet's own
// startFrame. emitterEvery and firePeriod below 1 are taken as 1.
class Shot_rainbow : public Shot {
public:
    struct Params {
        int startFrame = 0;
        int firePeriod = 1;
        int emitterEvery = 1;
    };
    Shot_rainbow(const ShotArgs& args, Params params);
    void update() override;

    int startFrame;
    int firePeriod;
    int emitterEvery;
    int dropCount = 0;
};

// Stands still (speed and angle of the arguments are ignored); from frame
// delay on it rings "BELL" every firePeriod frames and queues an
// accelerating volley at the player on layer 2.
class Shot_rainbow2 : public Shot {
public:
    struct Params {
        int delay = 0;
        int firePeriod = 1;
    };
    Shot_rainbow2(const ShotArgs& args, Params params);
    void update() override;

    int delay;
    int fireCount = 0;
    int firePeriod;
};
