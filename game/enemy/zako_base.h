// Base of the seven small-enemy ("zako") families: the glow drawn under
// every zako, its opacity, and the steps every zako update and break share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/enemy/enemy_base.h"
#include "game/stg/play_difficulty.h"

class KeyStrip;

// The cells of a zako that turns: prefix + "LEFT_VB_", "RIGHT_VB_" and
// "NORMAL_VB_" followed by the cell number, found once when the zako is made.
class TurningStrips {
public:
    explicit TurningStrips(std::string_view prefix);
    const std::string& key(bool movingLeft, bool movingRight, int cell) const;

private:
    KeyStrip* left_;
    KeyStrip* right_;
    KeyStrip* normal_;
};

// How far a quad reaches from the centre it is placed by, in the game's
// 640 x 480 units, across and down.
struct QuadReach {
    double across = 0.0;
    double down = 0.0;
};

// How far the glow's quad reaches: its size is its texture's, and it is
// placed by the centre of a 32 x 32 quad.
QuadReach glowQuadReach();

// How far a quad placed by placeSprite2D at the given scale reaches from
// its place, turned any way, in pixels of the target.
double spriteReach(const QuadReach& quad, double scale);

class ZakoBase : public EnemyBase {
public:
    ZakoBase(double x, double y, std::int32_t hp, std::int32_t glowColour, double bodyRadius, double shotRadius,
        double glowScale);

    // The glow, then the family's own sprites over it.
    void draw() final;
    // The additive glow under the zako, turning 150 degrees per frame.
    void drawGlow();
    // The family's own sprites, drawn over the glow.
    virtual void drawOwn() = 0;
    // The zako's own square sprite at its position, scale and opacity.
    void drawBody(double size, double angle, const std::string& vertexBuffer, const std::string& texture);

    // How far from the zako's place, in pixels of the target, the glow
    // reaches, turned any way, given how far its quad reaches from its
    // centre in the game's units (glowQuadReach).
    double glowReach(const QuadReach& quad) const;
    // How far the family's own sprites reach, in the same pixels.
    virtual double ownReach() const = 0;
    // How far the sprite drawBody draws at the given size reaches.
    double bodyReach(double size) const;
    // How far the other zako's place is from this one's, in the same pixels.
    double pixelsTo(const ZakoBase& other) const;

    double glowScale;
    // 0 yellow, 1 blue, 2 green, 3 magenta; the drops branch on it too.
    std::int32_t glowColour;
    // Opacity of the zako's own sprite (the glow ignores it).
    double alpha = 1.0;

protected:
    // The family's burst of death effects.
    virtual void spawnDeathEffects() = 0;

    // Every onBreak starts with this: false when the zako has broken
    // already (shot down in the frame a clear-out broke it), so its drops
    // and effects come once.
    bool beginBreak();
    // Sound, death burst, rain time and the dead flag: how every break ends.
    void finishBreak();
    // The break without drops: sound, death burst and rain time only.
    void breakQuietly();

    // The shared end of every update: the animation step on its period,
    // the frame count, body contact, and the break once hp has run out.
    void advanceFrame();

private:
    bool broken_ = false;
};

// Degrees to radians, with the game's own factor.
inline constexpr double DEG_TO_RAD = 0.017453293;

// Whether (x, y) lies outside the area where a zako counts as on the field.
bool outsideZakoField(double x, double y);

// Appends an item of type T at (x, y) to the item list.
template <class T>
void dropItem(double x, double y);

// Plays a sound effect at the given volume.
void playZakoSE(const std::string& name, float volume = 1.0f);

// The left/right walking animation of fairies and sunflowers: two turning
// cells on a new side, then cells 1..4 of that strip; straight flight
// cycles the five cells of the normal strip.
void stepTurningAnimation(std::int32_t& animFrame, bool movingLeft, bool movingRight, std::int32_t& leftSteps,
    std::int32_t& rightSteps);

// The step between n items of a ring, in single precision as the drops
// compute it.
inline double ringStep(int n)
{
    return static_cast<double>(360.0f / static_cast<float>(n));
}

// A point of a quadratic Bezier curve.
inline double bezier2(double p0, double p1, double p2, double t)
{
    return (1.0 - t) * (1.0 - t) * p0 + 2.0 * (1.0 - t) * t * p1 + t * t * p2;
}
