/*
 * Runs the moving pictures of the rain: update() advances an effect and sets dead when it has
 * finished, and draw() paints its present state. A targeted drop also changes the game's state,
 * since landing calls feedRainGauge() or feedPointPool() on the scene. The area and the title
 * instead poll the scene's raining flag and close for good once it is false. The title adds its
 * own fading copies to g_effectManager as it runs.
 */
#include "game/stg/rain_effects.h"

#include <cmath>
#include <memory>

#include "game/framework/globals.h"
#include "game/stg/hud_quad.h"
#include "game/stg/stg_scene.h"

namespace {

constexpr double DEGREE = 0.017453293;

bool stillRaining()
{
    // Without a scene it counts as not raining, so the effects close instead of staying.
    return g_stgScene && g_stgScene->raining;
}

void drawScreenPlacement(const std::string& pixelShader, const std::string& pixelConstants, const std::string& texture)
{
    drawQuad2D(SCREEN_CENTER_X, 240.0, 640.0, 480.0, 1.0, 1.0, 0.0, pixelShader, pixelConstants, "2D_ALL_VB", texture);
}

} // namespace

EF_drop::EF_drop(double x, double y, double speed, double angle, double scale, double bottom)
    : EF_drop(x, y, speed, angle, scale, bottom, false, false)
{
}

EF_drop::EF_drop(double x, double y, double speed, double angle, double scale, double bottom, bool toRainGauge,
    bool toPointPool)
    : x(x)
    , y(y)
    , angle(angle)
    , speed(speed)
    , scale(scale)
    , bottom(bottom)
    , toRainGauge(toRainGauge)
    , toPointPool(toPointPool)
{
}

void EF_drop::update()
{
    x += std::cos(angle * DEGREE) * speed;
    y += std::sin(angle * DEGREE) * speed;
    STGScene* scene = g_stgScene;
    // The gauge wins if both targets are set. At a gauge of 100 the fill's top is y 409.4, so a
    // drop from y 309 at speed 8 lands on its 13th update, at y 413. With no scene a targeted drop
    // falls through to the bottom test.
    if (toRainGauge && scene) {
        // Lands on the top of the gauge's fill, 0.506 pixels per unit above y 460.
        if (y > static_cast<double>(460.0f - static_cast<float>(scene->rainGauge) * 0.506f)) {
            scene->feedRainGauge();
            dead = true;
        }
    } else if (toPointPool && scene) {
        // A pool of 50000 puts the surface at y 310, so a drop from y 300 at speed 8 lands on its
        // second update.
        if (y > static_cast<double>(370.0f - static_cast<float>(scene->pointPool) * 0.0012f)) {
            scene->feedPointPool();
            dead = true;
        }
    } else if (y > bottom) {
        dead = true;
    }
}

void EF_drop::draw()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->setBlendState("ALPHA");
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", static_cast<double>(0.8f));
    drawQuad2D(x, y, 8.0, 8.0, scale, scale, angle - 90.0, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "BREAK_LIGHT_VB", "DROP");
    g_graphics->setBlendState("NOTHING");
}

EF_rain_area::EF_rain_area(double centerX, double fullWidth)
    : centerX(centerX)
    , fullWidth(fullWidth)
{
}

void EF_rain_area::update()
{
    if (frame < 8)
        width += fullWidth * 0.125;
    phase += 0.002f;
    if (phase > 0.25f)
        phase = 0.0f;
    ++frame;
    if (!stillRaining())
        closing = true;
    // A full width of 125 loses 15.625 per update, is 0 after eight and negative on the ninth,
    // which ends the area. If the rain stops during the opening, growth and shrinkage cancel out
    // until frame 8.
    if (closing) {
        width -= fullWidth * 0.125;
        // An area without width would never close; it ends with the rain.
        if (width < 0.0 || !(fullWidth > 0.0))
            dead = true;
    }
}

void EF_rain_area::draw()
{
    // The field picture through the rain shader into the third target, then
    // that target over the screen.
    g_graphics->setViews("THIRD");
    g_graphics->setDepthStencilState("NOTHING");
    // Half the width and the centre as fractions of the 640-pixel screen: a width of 125 gives
    // about 0.098, a centre of 224 gives 0.35.
    g_graphics->prepareCBPixelColor("CB_PIXEL_COLOR",
        D3DXVECTOR4(static_cast<float>(width / 1280.0), static_cast<float>(centerX / 640.0), 0.0f, phase));
    drawScreenPlacement("RAIN_AREA", "CB_PIXEL_COLOR", "SECOND");
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    drawScreenPlacement("SIMPLE", "", "THIRD");
}

EF_rain_string::EF_rain_string(double x, double y)
    : x(x)
    , y(y)
{
}

void EF_rain_string::update()
{
    if (frame < 15) {
        // The copy is made before the shrink, so it takes the size the title had until now.
        // Fifteen steps of 0.0166 bring the scale from 1 to about 0.751, where the pulses start.
        if (frame % 2 == 0)
            g_effectManager->addLater(std::make_shared<EF_rain_string_afterimage>(x, y, scale), 3);
        scale -= static_cast<double>(0.0166f);
    } else if (!closing && frame % 5 == 0) {
        g_effectManager->addLater(std::make_shared<EF_rain_string_afterimage>(x, y, scale, 0.0375f), 3);
    }
    ++frame;
    if (!stillRaining())
        closing = true;
    // The count is already 1 after the first closing update, so draw() passes 0.9 first and 0.1
    // less each time.
    if (closing && ++closeCount >= 10)
        dead = true;
}

void EF_rain_string::draw()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->setBlendState("ALPHA");
    if (!closing) {
        drawQuad2D(x, y, 38.0, 106.0, scale, scale, 0.0, "SIMPLE", "", "RAIN_GAUGE_STRING_VB", "RAIN_GAUGE_STRING");
    } else {
        g_graphics->prepareCBPixelAlpha(
            "CB_PIXEL_ALPHA", static_cast<double>(1.0f - static_cast<float>(closeCount) * 0.1f));
        drawQuad2D(x, y, 38.0, 106.0, scale, scale, 0.0, "DL_BOTTOM", "CB_PIXEL_ALPHA", "RAIN_GAUGE_STRING_VB",
            "RAIN_GAUGE_STRING");
    }
    g_graphics->setBlendState("NOTHING");
}

EF_rain_string_afterimage::EF_rain_string_afterimage(double x, double y, double scale)
    : EF_rain_string_afterimage(x, y, scale, 0.0f)
{
}

EF_rain_string_afterimage::EF_rain_string_afterimage(double x, double y, double scale, float growth)
    : x(x)
    , y(y)
    , scale(scale)
    , growth(static_cast<double>(growth))
{
}

void EF_rain_string_afterimage::update()
{
    alpha -= static_cast<double>(0.1f);
    ++frame;
    scale += growth;
    // Ten steps of 0.1 bring alpha to about 0 just as the copy ends; a pulse copy has by then
    // grown by 0.375.
    if (frame >= 10)
        dead = true;
}

void EF_rain_string_afterimage::draw()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->setBlendState("ADD");
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    drawQuad2D(x, y, 38.0, 106.0, scale, scale, 0.0, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "RAIN_GAUGE_STRING_VB",
        "RAIN_GAUGE_STRING");
    g_graphics->setBlendState("NOTHING");
}
