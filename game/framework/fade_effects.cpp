/*
 * Implements short timed effects on a common pattern: update advances the frame count and sets
 * dead once the length is reached, while draw picks targets and states, places a quad, fills a
 * constant buffer where the shader needs one, and draws by key. Effects that choose a blend state
 * put it back to "NOTHING" afterwards, since the colour fill draws with whatever state is in
 * force. The music fade follows the same timing but acts on g_audio and draws nothing.
 */
#include "game/framework/fade_effects.h"

#include <cmath>
#include <utility>

#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"

namespace {

// Single-precision step of the smoke's fade.
constexpr double SMOKE_FADE_STEP = static_cast<double>(0.1f);
constexpr double DEGREES_TO_RADIANS = 0.017453293;

// The shooting field, centre (192, 224).
void placeField(double x = STG_CENTER_X - 32.0, double y = STG_CENTER_Y - 16.0)
{
    // With the default centre the quad covers 192 ± 192 by 224 ± 224, that is 0 to 384 across and
    // 0 to 448 down.
    placeSprite2D(x, y, 384.0, 448.0, 1.0, 1.0, 0.0);
}

// The colour's own alpha stays 1 because the callers pass the changing opacity as a separate
// argument.
D3DXVECTOR4 opaque(const D3DXVECTOR3& colour)
{
    return D3DXVECTOR4(colour.x, colour.y, colour.z, 1.0f);
}

} // namespace

// ---------------------------------------------------------------------------

EF_fadeIO::EF_fadeIO(int duration, int mode, int delay)
    : EF_fadeIO(duration, mode, delay, D3DXVECTOR3(0.0f, 0.0f, 0.0f))
{
}

// The other constructors end here. Mode 1 starts clear and builds up; every other mode starts
// fully covered and clears.
EF_fadeIO::EF_fadeIO(int duration, int mode, int delay, D3DXVECTOR3 colour)
    : delay(delay)
    , duration(duration)
    , alpha(mode == 1 ? 0.0 : 1.0)
    , mode(mode)
    , colour(colour)
{
}

EF_fadeIO::EF_fadeIO(int duration, int mode, int delay, float red, float green, float blue)
    : EF_fadeIO(duration, mode, delay, D3DXVECTOR3(red, green, blue))
{
}

// Waiting does not advance frame, so the whole life is delay plus duration: a delay of 30 and a
// duration of 60 set dead on the 90th update. A delay of zero or less starts the fade at once.
void EF_fadeIO::update()
{
    // The cover holds its start opacity while it waits.
    if (delay > waited) {
        ++waited;
        return;
    }
    // A duration of 20 gives steps of 0.05, so the opacity arrives at its end value, up to
    // rounding, on the same update that sets dead.
    const double step = 1.0 / duration;
    alpha += mode == 1 ? step : -step;
    if (++frame >= duration)
        dead = true;
}

void EF_fadeIO::draw()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->setBlendState("ALPHA");
    placeWholeScreen2D();
    g_graphics->prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", opaque(colour), alpha);
    drawSprite(1, "2D", "SIMPLE_COLOR_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA", "2D_ALL_VB", "COVER");
    g_graphics->setBlendState("NOTHING");
}

// ---------------------------------------------------------------------------

EF_fill_color::EF_fill_color(D3DXVECTOR3 colour, float alpha, int duration)
    : EF_fill_color(colour, alpha, duration, false)
{
}

// The opacity given here stays constant: the fill holds for its duration and then vanishes without
// a fade.
EF_fill_color::EF_fill_color(D3DXVECTOR3 colour, float alpha, int duration, bool fullScreen)
    : colour(colour)
    , duration(duration)
    , alpha(alpha)
    , fullScreen(fullScreen)
{
}

EF_fill_color::EF_fill_color(float red, float green, float blue, float alpha, int duration, bool fullScreen)
    : EF_fill_color(D3DXVECTOR3(red, green, blue), alpha, duration, fullScreen)
{
}

void EF_fill_color::update()
{
    if (++frame >= duration)
        dead = true;
}

void EF_fill_color::draw()
{
    // Drawn with the blend state in force: the fill shader decides the mix.
    g_graphics->setViews("DEFAULT");
    g_graphics->setDepthStencilState("NOTHING");
    if (fullScreen)
        placeWholeScreen2D();
    else
        placeField();
    // Here the opacity travels in the fourth component of the colour, not as a separate argument
    // as in the screen fade.
    g_graphics->prepareCBPixelColor("CB_PIXEL_COLOR", D3DXVECTOR4(colour.x, colour.y, colour.z, alpha));
    // The "SECOND" picture is the texture being read, so only the default target is bound above;
    // Direct3D does not allow a resource to be read and written in the same draw.
    drawSprite(1, "2D", "FILL_COLOR", "CB_VERTEX_2D", "CB_PIXEL_COLOR", fullScreen ? "2D_ALL_VB" : "2D_STG_VB",
        "SECOND");
}

// ---------------------------------------------------------------------------

EF_shake::EF_shake(float amplitudeX, float amplitudeY, int angleStep, int duration)
    : x(STG_CENTER_X - 32.0)
    , y(STG_CENTER_Y - 16.0)
    , amplitudeX(amplitudeX)
    , amplitudeY(amplitudeY)
    , angleStep(angleStep)
    , duration(duration)
{
}

// The phase uses frame before it is advanced, so the first update leaves the field at rest. With
// an angle step of 90 and an amplitude of 8, x runs 192, 200, 192, 184 and repeats.
void EF_shake::update()
{
    // Both axes swing with one phase.
    const double s = std::sin(static_cast<double>(angleStep) * frame * DEGREES_TO_RADIANS);
    // The position is worked out afresh from the rest centre each time, so rounding never builds
    // up into a drift.
    x = STG_CENTER_X - 32.0 + amplitudeX * s;
    y = STG_CENTER_Y - 16.0 + amplitudeY * s;
    if (++frame >= duration)
        dead = true;
}

void EF_shake::draw()
{
    // The field picture, displaced, into the third target ...
    g_graphics->setViews("THIRD");
    g_graphics->setDepthStencilState("NOTHING");
    // The detour through the third target is needed because the field picture comes from "SECOND",
    // which cannot be source and target of one draw.
    placeField(x, y);
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "2D_STG_VB", "SECOND");
    // ... which then covers the default and second targets.
    g_graphics->setViews("DEF_SEC");
    placeWholeScreen2D();
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "2D_ALL_VB", "THIRD");
    // The displaced field leaves a strip of the third target uncovered. Clearing to opaque black
    // keeps the previous frame's picture from showing through there on the next draw.
    g_graphics->clearViews("THIRD", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
}

// ---------------------------------------------------------------------------

EF_smoke::EF_smoke(double x, double y, double speed, double direction, int lifetime)
    : EF_smoke(x, y, speed, direction, lifetime, 1.0f, 1.0f, 1.0f)
{
}

EF_smoke::EF_smoke(double x, double y, double speed, double direction, int lifetime, float red, float green,
    float blue)
    : x(x)
    , y(y)
    , speed(speed)
    , direction(direction)
    , lifetime(lifetime)
    , colour(red, green, blue)
{
}

void EF_smoke::update()
{
    x += std::cos(direction) * speed;
    y += std::sin(direction) * speed;
    ++frame;
    // The test follows the increment: with a lifetime of 60 the fade begins at frame 50 and alpha
    // is about zero at frame 59, one update before dead is set. A lifetime under ten fades from
    // the first update and ends before alpha reaches zero.
    if (frame >= lifetime - 10)
        alpha -= SMOKE_FADE_STEP;
    if (frame >= lifetime)
        dead = true;
}

// A bomb puts hundreds of puffs on the field at once: every puff draws with
// the same names, spelled and looked up once.
void EF_smoke::draw()
{
    // These statics are shared by every puff and built at the first draw. The remembered quad and
    // texture belong to exactly these two names, so a different sprite needs its own pair.
    static const std::string SMOKE_QUAD = "SMOKE_VB";
    static const std::string SMOKE_TEXTURE = "SMOKE";
    static RememberedQuad quad;
    static RememberedTexture texture;
    g_graphics->setViews(KEY_DEF_SEC);
    g_graphics->setDepthStencilState(KEY_NOTHING);
    g_graphics->setBlendState(KEY_ALPHA);
    // The rotation is the direction's number taken as degrees, which only
    // turns the puff by some amount.
    placeSprite2D(x, y, 64.0, 64.0, 1.5, 1.5, direction);
    g_graphics->prepareCBPixelColorAlpha(KEY_CB_PIXEL_COLOR_ALPHA, opaque(colour), alpha);
    drawSprite(1, colourAlphaSpritePass(), SMOKE_QUAD, quad, SMOKE_TEXTURE, texture);
    g_graphics->setBlendState(KEY_NOTHING);
}

// ---------------------------------------------------------------------------

EF_afterimage::EF_afterimage(double x, double y, double width, double height, double angle, int lifetime,
    double scale, std::string vertexBuffer, std::string texture)
    : x(x)
    , y(y)
    , width(width)
    , height(height)
    , angle(angle)
    , lifetime(lifetime)
    , scale(scale)
    , alphaStep(1.0 / lifetime)
    , vertexBuffer(std::move(vertexBuffer))
    , texture(std::move(texture))
{
}

// The step was fixed at construction as one over the lifetime: 20 frames lose 0.05 each, and alpha
// is about zero when dead is set.
void EF_afterimage::update()
{
    alpha -= alphaStep;
    if (++frame >= lifetime)
        dead = true;
}

void EF_afterimage::draw()
{
    g_graphics->setViews(KEY_DEF_SEC);
    g_graphics->setDepthStencilState(KEY_NOTHING);
    g_graphics->setBlendState(KEY_ADD);
    placeSprite2D(x, y, width, height, scale, scale, angle);
    g_graphics->prepareCBPixelAlpha(KEY_CB_PIXEL_ALPHA, alpha);
    // The buffer and texture names differ from one afterimage to the next, so they are passed by
    // name without the shared statics the smoke uses.
    drawSprite(1, alphaSpritePass(), vertexBuffer, texture);
    g_graphics->setBlendState(KEY_NOTHING);
}

// ---------------------------------------------------------------------------

EF_bgm_fadeout::EF_bgm_fadeout(std::string key, int frames)
    : frames(frames)
    , volume(g_audio->getMasterVolumeBGM())
    // A length below one frame (outside what callers pass) silences at once.
    , volumeStep(frames > 0 ? volume / static_cast<float>(frames) : volume)
    , key(std::move(key))
{
}

void EF_bgm_fadeout::update()
{
    // The step comes from the master volume read at construction: 0.8 over 40 frames lowers it by
    // 0.02 each time. Only this key's volume is set; the master volume is left alone.
    volume -= volumeStep;
    g_audio->setVolumeBGM(key, volume);
    if (++frame >= frames) {
        dead = true;
        // Stopping comes after the last volume change, so the music is already at about zero when
        // it is cut.
        g_audio->stopBGM(key);
    }
}

// The base class declares draw as pure virtual, so an empty body is required even though there is
// nothing to show.
void EF_bgm_fadeout::draw()
{
}
