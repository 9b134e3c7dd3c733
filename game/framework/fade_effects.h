// The small effects every part of the game uses to dress a moment: screen
// fades, colour fills, the field shake, smoke puffs, afterimages of moving
// sprites and the music fade-out. None of them owns a graphics resource;
// they draw by key and keep no pointer to their creator.
#pragma once

#include <cstdint>
#include <string>

#include <platform/d3dx.h>

#include "game/framework/effect.h"

// Covers the whole screen with a colour ("COVER" tinted) and fades it in or
// out after an optional wait.
class EF_fadeIO : public Effect {
public:
    // mode 1 fades out (the cover becomes opaque); any other value fades in.
    EF_fadeIO(int duration, int mode, int delay);
    EF_fadeIO(int duration, int mode, int delay, D3DXVECTOR3 colour);
    EF_fadeIO(int duration, int mode, int delay, float red, float green, float blue);
    void update() override;
    void draw() override;

    std::int32_t delay;
    std::int32_t waited = 0;
    std::int32_t duration;
    double alpha;
    std::int32_t mode;
    D3DXVECTOR3 colour;
};

// A colour pass through the fill shader over the shooting field or the
// whole screen, for a fixed time.
class EF_fill_color : public Effect {
public:
    EF_fill_color(D3DXVECTOR3 colour, float alpha, int duration);
    EF_fill_color(D3DXVECTOR3 colour, float alpha, int duration, bool fullScreen);
    // The colour given as its three components.
    EF_fill_color(float red, float green, float blue, float alpha, int duration, bool fullScreen = false);
    void update() override;
    void draw() override;

    D3DXVECTOR3 colour;
    std::int32_t duration;
    float alpha;
    bool fullScreen;
};

// Shakes the picture of the shooting field to and fro along a diagonal.
class EF_shake : public Effect {
public:
    EF_shake(float amplitudeX, float amplitudeY, int angleStep, int duration);
    void update() override;
    void draw() override;

    // The field's rest centre until the first update moves it, so a shake
    // drawn before its first update shows the field in place.
    double x;
    double y;
    double amplitudeX;
    double amplitudeY;
    std::int32_t angleStep;
    std::int32_t duration;
};

// One drifting puff of smoke that fades over its last ten frames.
class EF_smoke : public Effect {
public:
    EF_smoke(double x, double y, double speed, double direction, int lifetime);
    EF_smoke(double x, double y, double speed, double direction, int lifetime, float red, float green, float blue);
    void update() override;
    void draw() override;

    double x;
    double y;
    double alpha = 1.0;
    double speed;
    // Radians.
    double direction;
    std::int32_t lifetime;
    D3DXVECTOR3 colour;
};

// A copy of a sprite left behind by a moving object, fading linearly over
// its lifetime.
class EF_afterimage : public Effect {
public:
    EF_afterimage(double x, double y, double width, double height, double angle, int lifetime, double scale,
        std::string vertexBuffer, std::string texture);
    void update() override;
    void draw() override;

    double x;
    double y;
    double width;
    double height;
    // Degrees.
    double angle;
    std::int32_t lifetime;
    double scale;
    double alpha = 1.0;
    double alphaStep;
    std::string vertexBuffer;
    std::string texture;
};

// Lowers a piece of music from the master music volume to silence, then
// stops it.
class EF_bgm_fadeout : public Effect {
public:
    EF_bgm_fadeout(std::string key, int frames);
    void update() override;
    void draw() override;

    std::int32_t frames;
    float volume;
    float volumeStep;
    std::string key;
};
