// Base of every enemy projectile: the bullets of every shape and the
// lasers. Bullets live in the layers of the bullet manager and end by
// setting their dead flag.
#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "game/framework/sprite_drawing.h"

// The registry keys of a bullet's sprite sheet, made from its kind and
// colour: the texture sheetPrefix + kind, the quad stripPrefix + kind +
// "_VB_" + colour, and its numbered cells. They are made again only when
// the kind or the colour has changed since, so that a draw builds no text;
// what the keys found in the registries is kept beside them.
class BulletKeys {
public:
    BulletKeys(const char* sheetPrefix, const char* stripPrefix)
        : sheetPrefix_(sheetPrefix)
        , stripPrefix_(stripPrefix)
    {
    }

    // Brings the keys up to date with kind and colour.
    void refresh(const std::string& kind, const std::string& colour)
    {
        if (made_ && Kestrix::sameName(kind, kind_) && Kestrix::sameName(colour, colour_))
            return;
        made_ = true;
        kind_ = kind;
        colour_ = colour;
        texture_ = sheetPrefix_ + kind;
        strip_ = stripPrefix_ + kind + "_VB_" + colour;
        textureFound_ = RememberedTexture{};
        stripFound_ = RememberedQuad{};
        sizeFound_ = {};
        cells_ = nullptr;
    }

    const std::string& texture() const { return texture_; }
    const std::string& strip() const { return strip_; }
    // What the texture and the strip found.
    RememberedTexture& textureFound() { return textureFound_; }
    RememberedQuad& stripFound() { return stripFound_; }
    // The width and height of the kind's sprite. The table is read without
    // adding to it, which would make every bullet look its kind up afresh;
    // only a kind that is not there enters it, with size 0.
    std::pair<double, double> spriteSize();
    // The strip followed by n in decimal, with what that key found: taken
    // from the strip's keys shared by every bullet of the same kind and
    // colour, so that a bullet makes no key of its own and a key is looked
    // up once for all of them. A negative n's key is made afresh and valid
    // until the next such call, and its found is kept by nobody.
    KeyStrip::Cell cellOf(int n)
    {
        if (!cells_)
            cells_ = &keyStrip(strip_);
        return cells_->cell(n);
    }
    const std::string& cell(int n) { return *cellOf(n).key; }
    // What cell n (n >= 0, asked for by cell first) found.
    RememberedQuad& cellFound(int n) { return *cellOf(n).found; }

private:
    const char* sheetPrefix_;
    const char* stripPrefix_;
    bool made_ = false;
    std::string kind_;
    std::string colour_;
    std::string texture_;
    std::string strip_;
    RememberedTexture textureFound_;
    RememberedQuad stripFound_;
    Kestrix::RememberedName<std::pair<double, double>> sizeFound_;
    // The shared strip of strip_, once a cell has been asked for.
    KeyStrip* cells_ = nullptr;
};

class BulletBase {
public:
    // The angle keeps only its whole degrees, taken modulo 360 with the sign
    // of the given angle: 370.7 becomes 10, -45.5 becomes -45.
    BulletBase(double x, double y, double speed, double angle, std::string kind, std::string colour,
        double scaleX, double scaleY, bool erasable, float seVolume)
        : x(x)
        , y(y)
        , speed(speed)
        , angle(normalizeAngle(angle))
        , scaleX(scaleX)
        , scaleY(scaleY)
        , erasable(erasable)
        , seVolume(seVolume)
        , kind(std::move(kind))
        , colour(std::move(colour))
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
    std::string kind;
    std::string colour;
};
