// The pictures of the rain special and of rain items: the drops, the rain
// area drawn through a shader over the field, and the rain title beside
// the gauge with its trail of copies.
#pragma once

#include <cstdint>

#include "game/framework/effect.h"

// One rain drop. A drop without a target falls until it passes `bottom`; a
// drop to the rain gauge or the point pool adds to it when it lands on the
// gauge's fill or the pool's water.
class EF_drop : public Effect {
public:
    EF_drop(double x, double y, double speed, double angle, double scale, double bottom);
    EF_drop(double x, double y, double speed, double angle, double scale, double bottom, bool toRainGauge,
        bool toPointPool);
    void update() override;
    void draw() override;

    double x = 0.0;
    double y = 0.0;
    // Degrees; 90 is straight down.
    double angle = 90.0;
    double speed = 0.0;
    double scale = 1.0;
    double bottom = 0.0;
    bool toRainGauge = false;
    bool toPointPool = false;
};

// The column of the screen in which the rain falls: opens over 8 frames
// when the rain starts and closes over 8 once it is over.
class EF_rain_area : public Effect {
public:
    EF_rain_area(double centerX, double fullWidth);
    void update() override;
    void draw() override;

    double centerX = 0.0;
    double width = 0.0;
    double fullWidth = 0.0;
    bool closing = false;
    float phase = 0.0f;
};

// The rain title over the gauge while it rains: shrinks in leaving a trail,
// pulses every 5 frames, and wipes away when the rain is over.
class EF_rain_string : public Effect {
public:
    EF_rain_string(double x, double y);
    void update() override;
    void draw() override;

    double x = 0.0;
    double y = 0.0;
    double scale = 1.0;
    bool closing = false;
    std::int32_t closeCount = 0;
};

// A fading copy of the rain title; a pulse copy grows as it fades.
class EF_rain_string_afterimage : public Effect {
public:
    EF_rain_string_afterimage(double x, double y, double scale);
    EF_rain_string_afterimage(double x, double y, double scale, float growth);
    void update() override;
    void draw() override;

    double x = 0.0;
    double y = 0.0;
    double scale = 1.0;
    double alpha = 1.0;
    double growth = 0.0;
};
