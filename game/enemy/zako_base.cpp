/*
 * Carries the part of a small enemy's life that does not depend on its family: drawing, measuring
 * reach, the shared end of an update and the break. advanceFrame drives it, counting the frame and
 * calling onBreak once hp has run out; finishBreak then brings in the family's own death effects
 * through a virtual call. The reach functions and pixelsTo all end in pixelsApart, so their
 * results can be compared directly. Items, sound and rain time are skipped when their global is
 * null, but the drawing functions need g_graphics to be set.
 */
#include "game/enemy/zako_base.h"

#include <algorithm>
#include <cmath>

#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"
#include "game/stg/items.h"
#include "game/stg/stg_scene.h"

TurningStrips::TurningStrips(std::string_view prefix)
    : left_(&keyStrip(prefix, "LEFT_VB_"))
    , right_(&keyStrip(prefix, "RIGHT_VB_"))
    , normal_(&keyStrip(prefix, "NORMAL_VB_"))
{
}

const std::string& TurningStrips::key(bool movingLeft, bool movingRight, int cell) const
{
    // Left wins if both flags are set, the same order stepTurningAnimation tests them in, so strip
    // and cell agree.
    KeyStrip& strip = movingLeft ? *left_ : movingRight ? *right_ : *normal_;
    return strip[cell];
}

ZakoBase::ZakoBase(double x, double y, std::int32_t hp, std::int32_t glowColour, double bodyRadius,
    double shotRadius, double glowScale)
    : glowScale(glowScale)
    , glowColour(glowColour)
{
    this->x = x;
    this->y = y;
    this->hp = hp;
    this->maxHp = hp;
    this->bodyRadius = bodyRadius;
    this->shotRadius = shotRadius;
}

namespace {

// The glow's picture and quad, the quad as large as the picture, and the
// size it is placed by: its centre is half that from its corner.
const std::string GLOW_TEXTURE = "SHINE_BALL";
const std::string GLOW_QUAD = "32X32_VB";
constexpr double GLOW_PLACED_SIZE = 32.0;

// The length, in pixels of the target, of a step across and down in the
// game's units.
double pixelsApart(double across, double down)
{
    // Each axis is scaled before the length is taken, as the two scales may differ: at 2 and 1, a
    // step of 3 across and 4 down is hypot(6, 4), about 7.2 pixels.
    const double scaleX = g_graphics ? g_graphics->screenScaleX : 1.0;
    const double scaleY = g_graphics ? g_graphics->screenScaleY : 1.0;
    return std::hypot(across * scaleX, down * scaleY);
}

} // namespace

QuadReach glowQuadReach()
{
    unsigned width = 0;
    unsigned height = 0;
    // Without its texture the glow's quad was never made: nothing is drawn.
    if (!g_graphics || !g_graphics->textureSize(GLOW_TEXTURE, &width, &height))
        return {};
    const double centre = 0.5 * GLOW_PLACED_SIZE;
    // The placing point lies 16 units from the corner, so the far side reaches width - 16 and the
    // longer side counts: 64 wide gives 48, 20 wide keeps 16. Casting before subtracting keeps a
    // width under 16 from wrapping as unsigned.
    return {std::max(centre, static_cast<double>(width) - centre), std::max(centre, static_cast<double>(height) - centre)};
}

double spriteReach(const QuadReach& quad, double scale)
{
    // A negative scale mirrors a sprite without shortening its reach, hence abs.
    return std::abs(scale) * pixelsApart(quad.across, quad.down);
}

void ZakoBase::draw()
{
    drawGlow();
    drawOwn();
}

double ZakoBase::glowReach(const QuadReach& quad) const
{
    return spriteReach(quad, glowScale);
}

double ZakoBase::bodyReach(double size) const
{
    return spriteReach({0.5 * size, 0.5 * size}, scale);
}

double ZakoBase::pixelsTo(const ZakoBase& other) const
{
    return pixelsApart(other.x - x, other.y - y);
}

void ZakoBase::drawBody(double size, double angle, const std::string& vertexBuffer, const std::string& texture)
{
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.setViews(KEY_DEF_SEC);
    graphics.setDepthStencilState(KEY_NOTHING);
    placeSprite2D(x, y, size, size, scale, scale, angle);
    graphics.prepareCBPixelAlpha(KEY_CB_PIXEL_ALPHA, alpha);
    graphics.setBlendState(KEY_ALPHA);
    drawSprite(1, alphaSpritePass(), vertexBuffer, texture);
    graphics.setBlendState(KEY_NOTHING);
}

void ZakoBase::drawGlow()
{
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.setViews(KEY_DEF_SEC);
    graphics.setDepthStencilState(KEY_NOTHING);
    graphics.setBlendState(KEY_ADD);
    // The angle is never wrapped: frame 3 gives 450 degrees, the same turn as 90.
    const double angle = static_cast<double>(static_cast<float>(frame) * 150.0f);
    placeSprite2D(x, y, GLOW_PLACED_SIZE, GLOW_PLACED_SIZE, glowScale, glowScale, angle);
    D3DXVECTOR4 colour;
    switch (glowColour) {
    case 0:
        colour = D3DXVECTOR4(1.0f, 1.0f, 0.0f, 1.0f);
        break;
    case 1:
        colour = D3DXVECTOR4(0.0f, 0.0f, 1.0f, 1.0f);
        break;
    case 2:
        colour = D3DXVECTOR4(0.0f, 1.0f, 0.0f, 1.0f);
        break;
    case 3:
        colour = D3DXVECTOR4(1.0f, 0.0f, 1.0f, 1.0f);
        break;
    default:
        // Any other index glows white.
        colour = D3DXVECTOR4(1.0f, 1.0f, 1.0f, 1.0f);
        break;
    }
    graphics.prepareCBPixelColor(KEY_CB_PIXEL_COLOR, colour);
    drawSprite(1, colourSpritePass(), GLOW_QUAD, GLOW_TEXTURE);
    graphics.setBlendState(KEY_NOTHING);
}

bool ZakoBase::beginBreak()
{
    if (broken_)
        return false;
    broken_ = true;
    return true;
}

void ZakoBase::breakQuietly()
{
    // Neither broken_ nor dead changes here, so a caller using this alone decides itself when the
    // zako goes.
    playZakoSE("BREAK_ZAKO");
    spawnDeathEffects();
    if (g_stgScene)
        g_stgScene->rainTime += 0.25;
}

void ZakoBase::finishBreak()
{
    breakQuietly();
    dead = true;
}

void ZakoBase::advanceFrame()
{
    // The period is tested first because a remainder by 0 is undefined. A period of 6 animates on
    // frames 5, 11 and 17.
    if (animPeriod > 0 && frame % animPeriod == animPeriod - 1)
        animate();
    ++frame;
    hitTestPlayer();
    if (hp <= 0)
        onBreak();
}

bool outsideZakoField(double x, double y)
{
    return x <= STG_LEFT - 45.0 || x >= STG_RIGHT + 45.0 || y <= -29.0 || y >= 509.0;
}

template <class T>
void dropItem(double x, double y)
{
    if (g_items)
        g_items->push_back(std::make_shared<T>(x, y));
}

// The template's body is visible only in this source file, so an item type dropped from elsewhere
// links only if it is instantiated here.
template void dropItem<ItemScore>(double, double);
template void dropItem<ItemRain>(double, double);
template void dropItem<ItemBombPiece>(double, double);
template void dropItem<ItemLifePiece>(double, double);

void playZakoSE(const std::string& name, float volume)
{
    if (g_audio)
        g_audio->playSE_Overwrite(name, volume, false);
}

void stepTurningAnimation(std::int32_t& animFrame, bool movingLeft, bool movingRight, std::int32_t& leftSteps,
    std::int32_t& rightSteps)
{
    if (movingLeft) {
        // The first two steps on a side show cell 0, then the remainder gives 1, 2, 3, 4, 1.
        // Clearing the other side's count makes a later turn start at cell 0 again.
        animFrame = leftSteps < 2 ? 0 : (animFrame % 4) + 1;
        ++leftSteps;
        rightSteps = 0;
    } else if (movingRight) {
        animFrame = rightSteps < 2 ? 0 : (animFrame % 4) + 1;
        ++rightSteps;
        leftSteps = 0;
    } else {
        // Straight flight leaves both counts alone, so returning to the same side does not restart
        // them.
        animFrame = (animFrame + 1) % 5;
    }
}
