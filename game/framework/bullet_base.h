// Base of every enemy projectile: the bullets of every shape and the
// lasers. Bullets live in the layers of the bullet manager and end by
// setting their dead flag.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "game/framework/bullet_style.h"

class BulletBase {
public:
    // The angle keeps only its whole degrees, taken modulo 360 with the sign
    // of the given angle: 370.7 becomes 10, -45.5 becomes -45.
    BulletBase(double x, double y, double speed, double angle, std::string_view kind, std::string_view colour,
        double scaleX, double scaleY, bool erasable, float seVolume)
        : x(x)
        , y(y)
        , speed(speed)
        , angle(normalizeAngle(angle))
        , scaleX(scaleX)
        , scaleY(scaleY)
        , erasable(erasable)
        , seVolume(seVolume)
        , style_(&BulletStyle::of(kind, colour))
    {
    }
    virtual ~BulletBase() = default;
    BulletBase(const BulletBase&) = delete;
    BulletBase& operator=(const BulletBase&) = delete;

    // Moves the bullet, advances frame, tests the player and sets dead when
    // the bullet leaves its area.
    virtual void update() = 0;
    virtual void draw() = 0;
    virtual void hitTest() = 0;
    virtual void graze() = 0;
    // The visual feedback of a cancel and, with dropItem, the cancel item.
    // The caller sets dead afterwards.
    virtual void erase(bool dropItem) = 0;

    static double normalizeAngle(double angle)
    {
        if (!std::isfinite(angle))
            return 0.0;
        return std::fmod(std::trunc(angle), 360.0);
    }

    bool dead = false;
    double x;
    double y;
    double speed;
    double angle;
    int frame = 0;
    double scaleX;
    double scaleY;
    // Hit and graze tests run only while set.
    bool active = true;
    double alpha = 0.0;
    double maxAlpha = 1.0;
    // Ended by the cancel of erasable bullets (bombs, a miss).
    bool erasable;
    // Volume of the bullet's own sound effects.
    float seVolume;
    bool noHit = false;

    // The kind and colour, and the record of the keys they name. They change
    // only through the setters, which find the record again.
    const std::string& kind() const { return style_->kind(); }
    const std::string& colour() const { return style_->colour(); }
    BulletStyle& style() { return *style_; }
    void setKind(std::string_view kind) { style_ = &BulletStyle::of(kind, style_->colour()); }
    void setColour(std::string_view colour) { style_ = &BulletStyle::of(style_->kind(), colour); }

private:
    BulletStyle* style_;
};
