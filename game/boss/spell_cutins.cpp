/*
 * Animates four portraits, each on its own frame counter. update() works from the old value of
 * frame, sets position, scale or opacity for it, then counts up and marks the effect dead on the
 * 160th call. draw() fills the constant buffer and leaves the quad and its blending to portrait().
 * A fade is 30 steps of 0.033, which comes to 0.99.
 */
#include "game/boss/spell_cutins.h"

#include <cmath>

#include "game/boss/boss_draw.h"

using namespace boss_draw;

namespace {

constexpr int LIFETIME = 160;

double bezier(double t, double p0, double p1, double p2)
{
    // A quadratic Bezier curve: t = 0 gives p0 and t = 1 gives p2, while p1 only pulls the path
    // towards itself.
    return (1.0 - t) * (1.0 - t) * p0 + 2.0 * (1.0 - t) * t * p1 + t * t * p2;
}

void portrait(double x, double y, double scale, const char* pixelShader, const char* pixelBuffer,
    const char* texture)
{
    beginPass();
    blend("ALPHA");
    quad(x, y, 512.0, 512.0, scale, scale, 0.0, pixelShader, pixelBuffer, "STAND_VB", texture);
    blend("NOTHING");
}

} // namespace

void EF_cutin_tarrow::update()
{
    const int f = frame;
    if (f < 30) {
        alpha = 1.0;
        scale = 0.75 * std::sin(3.0 * f * DEGREE);
    } else if (f >= 130) {
        scale = 0.75 + 0.75 * std::sin(3.0 * (f - 130) * DEGREE);
        alpha -= 0.033f;
    }
    if (++frame >= LIFETIME)
        dead = true;
}

void EF_cutin_tarrow::draw()
{
    // Qualified because the member alpha hides the function.
    boss_draw::alpha(alpha);
    portrait(STG_CENTER_X, STG_CENTER_Y, scale, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "TARROW_CUTIN");
}

void EF_cutin_lisket::update()
{
    const int f = frame;
    if (f < 30) {
        alpha += 0.033f;
        strength -= 0.0033f;
    } else if (f < 130) {
        // Thirty steps of 0.0033 leave 0.001 of the initial 0.1; this clears it.
        strength = 0.0;
    } else {
        alpha -= 0.033f;
        strength += 0.0033f;
    }
    if (++frame >= LIFETIME)
        dead = true;
}

void EF_cutin_lisket::draw()
{
    g_graphics->prepareCBPixelLifeGauge("CB_PIXEL_LIFE_GAUGE", alpha, strength, frame, D3DXVECTOR3(0.5f, 0.5f, 1.0f));
    portrait(STG_CENTER_X, STG_CENTER_Y, 0.75, "LISKET_CUTIN", "CB_PIXEL_LIFE_GAUGE", "LISKET_CUTIN");
}

void EF_cutin_vossa::update()
{
    const int f = frame;
    if (f < 30)
        alpha += 0.033f;
    else if (f >= 130)
        alpha -= 0.033f;
    if (f < 60) {
        const double t = f / 60.0;
        x = bezier(t, STG_RIGHT + 384.0, STG_CENTER_X - 192.0, STG_CENTER_X);
        y = bezier(t, STG_CENTER_Y, STG_CENTER_Y - 288.0, STG_CENTER_Y);
    } else if (f >= 100) {
        // The way out starts at frame 100 but the fade at 130, so the first half of the curve
        // keeps its opacity. Frames 60 to 99 leave x and y alone.
        const double t = (f - 100) / 60.0;
        x = bezier(t, STG_CENTER_X, STG_CENTER_X + 192.0, STG_LEFT - 384.0);
        y = bezier(t, STG_CENTER_Y, STG_CENTER_Y + 288.0, STG_CENTER_Y);
    }
    if (++frame >= LIFETIME)
        dead = true;
}

void EF_cutin_vossa::draw()
{
    boss_draw::alpha(alpha);
    portrait(x, y, 0.75, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "VOSSA_CUTIN");
}

void EF_cutin_nerel::update()
{
    const int f = frame;
    if (f < 30)
        alpha += 0.033f;
    else if (f >= 130)
        alpha -= 0.033f;
    // y grows downward and the control point -44 lies above the centre, so the way out also climbs
    // before it drops to 976.
    if (f < 60)
        y = bezier(f / 60.0, 720.0, -44.0, STG_CENTER_Y);
    else if (f >= 100)
        y = bezier((f - 100) / 60.0, STG_CENTER_Y, -44.0, 976.0);
    if (++frame >= LIFETIME)
        dead = true;
}

void EF_cutin_nerel::draw()
{
    boss_draw::alpha(alpha);
    portrait(STG_CENTER_X, y, 0.75, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "NEREL_CUTIN");
}
