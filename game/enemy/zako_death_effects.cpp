/*
 * Turns the break of an enemy into short-lived effects and moves, fades and draws each until it
 * marks itself dead. The two burst functions at the end settle colours and strips first, then
 * create sprites, lights and turning quads and hand them to the effect manager. Random numbers are
 * drawn only while a burst is being made; after that an effect runs on its own fields. Without an
 * effect manager the effects are still built, using up their random numbers, and then released.
 */
#include "game/enemy/zako_death_effects.h"

#include <cmath>
#include <memory>

#include "game/enemy/zako_base.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/framework/random.h"
#include "game/framework/sprite_drawing.h"

namespace {

constexpr int DEATH_LAYER = 5;

void addDeathEffect(std::shared_ptr<Effect> effect)
{
    if (g_effectManager)
        g_effectManager->add(std::move(effect), DEATH_LAYER);
}

float channel(int low, int high)
{
    return static_cast<float>(getRandomInt(low, high)) * 0.1f;
}

KeyStrip& burstStrip(const std::string& word)
{
    return keyStrip("ENEMY_DELETE_VB_", word);
}

void spawnBurstSprite(double x, double y, int reach, const std::string& word, KeyStrip& cells)
{
    // dy is drawn before dx, and the constructor draws the angle last. Separate statements fix
    // that order, since C++ leaves the evaluation order of function arguments open and another
    // order would change the burst a given random sequence yields.
    const int dy = getRandomInt(-reach, reach);
    const int dx = getRandomInt(-reach, reach);
    addDeathEffect(makePooled<EF_enemy_delete>(x + dx, y + dy, word, cells));
}

void spawnLight(double x, double y, const std::array<float, 3>& colour)
{
    // Opacity, scale, angle and speed are drawn in this order. A draw of 200 gives scale 2, and a
    // draw of 80 gives speed 8, which carries a light 160 units in its 20 frames.
    const float colourAlpha = static_cast<float>(getRandomInt(5, 10)) * 0.1f;
    const float scale = static_cast<float>(getRandomInt(10, 200)) * 0.01f;
    const float angle = static_cast<float>(getRandomInt(0, 360));
    const float speed = static_cast<float>(getRandomInt(20, 80)) * 0.1f;
    addDeathEffect(makePooled<EF_break_light>(x, y, speed, angle, scale, colour, colourAlpha, 20));
}

void spawnTurningBurst(double x, double y, const std::string& word)
{
    // The angles are handed over in reverse: the first one drawn becomes rotation[2].
    const int a1 = getRandomInt(0, 360);
    const int a2 = getRandomInt(0, 360);
    const int a3 = getRandomInt(0, 360);
    addDeathEffect(makePooled<EF_zako_break>(x, y, word,
        std::array<float, 3>{static_cast<float>(a3), static_cast<float>(a2), static_cast<float>(a1)}));
}

} // namespace

// The parameter is already moved from when the strip is looked up, so the lookup reads the member.
// colourName must therefore stay declared before cells_, as members are initialised in declaration
// order.
EF_enemy_delete::EF_enemy_delete(double x, double y, std::string colourName)
    : x(x)
    , y(y)
    , angle(getRandomInt(0, 360))
    , colourName(std::move(colourName))
    , cells_(&burstStrip(this->colourName))
{
}

EF_enemy_delete::EF_enemy_delete(double x, double y, const std::string& colourName, KeyStrip& cells)
    : x(x)
    , y(y)
    , angle(getRandomInt(0, 360))
    , colourName(colourName)
    , cells_(&cells)
{
}

void EF_enemy_delete::update()
{
    ++frame;
    // Each cell lasts three frames: frame 3 starts cell 1 and frame 23 still shows cell 7, the
    // last of the eight. Frame 24 would give cell 8, past the strip, so the effect ends in that
    // same update.
    cell = frame / 3;
    if (frame == 24)
        dead = true;
}

void EF_enemy_delete::draw()
{
    static const std::string texture = "ENEMY_DELETE";
    static RememberedTexture textureFound;
    setFieldViews();
    shape_.place(x, y, 32.0, 32.0, 1.0, 1.0, angle);
    setFieldBlend(FieldBlend::Add);
    const std::string& quad = (*cells_)[cell];
    drawSprite(1, simpleSpritePass(), quad, cells_->found(cell), texture, textureFound);
    setFieldBlend(FieldBlend::Nothing);
}

EF_break_light::EF_break_light(double x, double y, float speed, float angle, float scale,
    std::array<float, 3> colour, float colourAlpha, std::int32_t lifeFrames)
    : x(x)
    , y(y)
    , angle(angle)
    , speed(speed)
    , scale(scale)
    , colourAlpha(colourAlpha)
    , lifeFrames(lifeFrames)
    , colour(colour)
{
}

void EF_break_light::update()
{
    x += std::cos(angle * DEG_TO_RAD) * speed;
    y += std::sin(angle * DEG_TO_RAD) * speed;
    // The count is tested before it goes up: with lifeFrames 20, frames 11 to 19 take off nine
    // steps of 0.1 and leave alpha near 0.1. A life under 10 frames fades from its first update.
    if (frame > lifeFrames - 10)
        alpha -= 0.1f;
    ++frame;
    // A light made already past its life ends at once instead of never.
    if (frame >= lifeFrames)
        dead = true;
}

void EF_break_light::draw()
{
    static const std::string quad = "BREAK_LIGHT_VB";
    static const std::string texture = "BREAK_LIGHT";
    static RememberedQuad quadFound;
    static RememberedTexture textureFound;
    setFieldViews();
    shape_.place(x, y, 8.0, 8.0, scale, scale, angle);
    // Two opacities are passed on: colourAlpha is fixed at creation, while alpha carries the fade.
    fillPixelColorAlpha(D3DXVECTOR4(colour[0], colour[1], colour[2], colourAlpha), alpha);
    setFieldBlend(FieldBlend::Add);
    drawSprite(1, colourAlphaSpritePass(), quad, quadFound, texture, textureFound);
    setFieldBlend(FieldBlend::Nothing);
}

// The quad has no cell number, so the strip's prefix alone is its key. As above, the lookup needs
// colourName initialised before sprite_.
EF_zako_break::EF_zako_break(double x, double y, std::string colourName, std::array<float, 3> rotation)
    : x(x)
    , y(y)
    , colourName(std::move(colourName))
    , rotation(rotation)
    , sprite_(&keyStrip("ZAKO_BREAK_VB_", this->colourName).prefix())
{
}

void EF_zako_break::update()
{
    ++frame;
    if (frame == 15)
        dead = true;
}

void EF_zako_break::draw()
{
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    // The scale grows from 0.045 on frame 1 to 0.63 on frame 14.
    const double s = static_cast<double>(static_cast<float>(frame) * 0.045f);
    graphics.setViews(KEY_DEF_SEC);
    graphics.setDepthStencilState(KEY_NOTHING);
    graphics.setBlendState(KEY_ADD);
    // The screen position mapped onto the plane the camera looks at.
    const double u = 2.0 * (x - 7.5) / 640.0 - 1.0;
    // v grows upwards while y grows downwards: y = -10 gives 1, y = 230 gives 0 and y = 470 gives
    // -1.
    const double v = 1.0 - 2.0 * (y + 10.0) / 480.0;
    // At a screen scale of 1 the power is 1 and px is 2.5 * u; at 2 it is 2.5 * 0.25 * 2 = 1.25
    // times u.
    const double px = 2.5 * std::pow(0.25, g_screenScaleX - 1.0) * u * g_screenScaleX;
    const double py = 2.5 * std::pow(0.1875, g_screenScaleY - 1.0) * v * g_screenScaleY;
    D3DXMATRIX world;
    D3DXMATRIX view;
    D3DXMATRIX projection;
    graphics.createWorldMatrix3D(&world, px, py, 0.0, s, s, 1.0, rotation[0], rotation[1], rotation[2]);
    graphics.createViewMatrix(&view, D3DXVECTOR3(0.0f, 0.0f, -2.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f),
        D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    Kestrix::Direct3D11Wrapper::createProjectionMatrix(
        &projection, static_cast<double>(1.5707963705062866), g_aspectRatio, static_cast<double>(0.1f), 100.0);
    static const SpritePass pass("3D", "SIMPLE_ALPHA", "CB_VERTEX_3D", "CB_PIXEL_ALPHA");
    static const std::string texture = "ZAKO_BREAK";
    graphics.prepareCBVertex3D(pass.vertexConstantBuffer, &world, &view, &projection);
    // Opacity falls from 0.934 on frame 1 to 0.076 on frame 14. It is tied to the 15-frame life:
    // from frame 16 it would be negative.
    graphics.prepareCBPixelAlpha(KEY_CB_PIXEL_ALPHA, 1.0 - frame * 0.066);
    drawSprite(1, pass, *sprite_, texture);
    graphics.setBlendState(KEY_NOTHING);
}

std::array<float, 3> drawDeathLightColour(const std::string& word)
{
    const bool red = word == "RED" || word == "YELLOW";
    const bool green = word == "GREEN" || word == "YELLOW";
    const bool blue = !red && !green;
    // Every word costs exactly three draws, so the choice of colour does not shift the random
    // numbers that follow. The result is still ordered red, green, blue.
    const float b = blue ? channel(7, 10) : channel(0, 3);
    const float g = green ? channel(7, 10) : channel(0, 3);
    const float r = red ? channel(7, 10) : channel(0, 3);
    return {r, g, b};
}

void spawnStandardDeathBurst(double x, double y, const std::string& word)
{
    // One colour is drawn for the whole burst; its 16 lights differ only in opacity, scale, angle
    // and speed.
    const std::array<float, 3> colour = drawDeathLightColour(word);
    KeyStrip& strip = burstStrip(word);
    for (int i = 0; i < 8; ++i)
        spawnBurstSprite(x, y, 32, word, strip);
    for (int i = 0; i < 16; ++i)
        spawnLight(x, y, colour);
    spawnTurningBurst(x, y, word);
}

void spawnSunflowerDeathBurst(double x, double y)
{
    static const std::string words[] = {"RED", "BLUE", "GREEN"};
    std::array<std::array<float, 3>, 3> colours;
    std::array<KeyStrip*, 3> strips;
    // All three colours are settled before the first sprite, so each colour's 24 lights match.
    // Drawing them inside the loops below would also shift the random sequence.
    for (std::size_t c = 0; c < 3; ++c) {
        colours[c] = drawDeathLightColour(words[c]);
        strips[c] = &burstStrip(words[c]);
    }
    for (int i = 0; i < 12; ++i) {
        for (std::size_t c = 0; c < 3; ++c)
            spawnBurstSprite(x, y, 64, words[c], *strips[c]);
    }
    for (int i = 0; i < 24; ++i) {
        for (const auto& colour : colours)
            spawnLight(x, y, colour);
    }
    for (const std::string& word : words)
        spawnTurningBurst(x, y, word);
}
