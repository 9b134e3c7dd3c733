// Ordinary bullets: the shared construction values, the Shot base with its
// player hit test, graze, cancel and four draw styles.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "game/framework/bullet_base.h"

// Construction values shared by every bullet kind. Fill them by name, e.g.
//   CommonShot_Normal({.x = 100, .y = 50, .speed = 3, .angle = 90,
//                      .kind = "KOME", .colour = "RED"});
// accel and speedLimit are read only by the accelerating kinds.
// seVolume is the volume of the bullet's own sound effects, never an opacity.
struct ShotArgs {
    double x = 0.0;
    double y = 0.0;
    double speed = 0.0;
    double accel = 0.0;
    double speedLimit = 0.0;
    double angle = 0.0;
    std::string kind;
    std::string colour;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double spin = 0.0;
    int appearFrames = 0;
    int drawStyle = 0;
    int blend = 0;
    bool erasable = true;
    float seVolume = 1.0f;
};

// Tint of a bullet sprite; an a of exactly 0 means untinted.
struct ShotTint {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

class Shot : public BulletBase {
public:
    static constexpr double DELETE_LEFT = -13.0;
    static constexpr double DELETE_RIGHT = 461.0;
    static constexpr double DELETE_TOP = -29.0;
    static constexpr double DELETE_BOTTOM = 509.0;

    Shot(const ShotArgs& args, ShotTint tint = {});

    // Final: the update of every kind reaches the hit and graze tests
    // through finish() by a direct call.
    void draw() final;
    void hitTest() final;
    void graze() final;
    void erase(bool dropItem) final;

    double spin;
    int appearFrames;
    double hitRadius;
    bool grazeable = true;
    int drawStyle;
    int blend;
    int animCounter = 0;
    double deleteLeft = DELETE_LEFT;
    double deleteRight = DELETE_RIGHT;
    double deleteTop = DELETE_TOP;
    double deleteBottom = DELETE_BOTTOM;
    float tintR;
    float tintG;
    float tintB;
    float tintA;

protected:
    // x += cos(angle) * speed, y += sin(angle) * speed. Most bullets fly
    // straight: the cosine and sine of the last angle are kept and used
    // again while the angle stays the same to the bit.
    void move()
    {
        if (!stepKept_ || std::bit_cast<std::uint64_t>(angle) != std::bit_cast<std::uint64_t>(stepAngle_))
            keepStep();
        x += stepCos_ * speed;
        y += stepSin_ * speed;
    }
    // Runs speed toward speedLimit by accel without passing it.
    static void accelerate(double& speed, double accel, double speedLimit)
    {
        if (accel > 0.0 && speed < speedLimit)
            speed = std::fmin(speed + accel, speedLimit);
        else if (accel < 0.0 && speed > speedLimit)
            speed = std::fmax(speed + accel, speedLimit);
    }
    // frame += 1, hit test, dead once outside -13 < x < 461, -29 < y < 509.
    void finish()
    {
        frame += 1;
        hitTest();
        if (x <= DELETE_LEFT || x >= DELETE_RIGHT || y <= DELETE_TOP || y >= DELETE_BOTTOM)
            dead = true;
    }
    // Leaves a fading copy of the sprite where the bullet is, on effect
    // layer 8, for ten frames.
    void leaveAfterimage();

private:
    void drawStyled(FieldBlend blendState);
    // The cosine and sine of the angle, kept for move().
    void keepStep();

    SpriteShape2D shape_;
    bool stepKept_ = false;
    double stepAngle_ = 0.0;
    double stepCos_ = 0.0;
    double stepSin_ = 0.0;
};
