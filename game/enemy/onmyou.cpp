/*
 * Runs three kinds of yin-yang orb: one stays in place and fires aimed rings, one backs away from
 * the player, and one crosses the field and returns to its start. They begin with scale and alpha
 * at zero and fade in over their first frames, intangible while they do. Bullet timing comes from
 * tables indexed by difficulty, read by each shoot before advanceFrame moves the frame on.
 * glowScale is refreshed at the end of each update so the glow follows the fading size.
 */
#include "game/enemy/onmyou.h"

#include <cmath>

#include "game/enemy/kedama.h"
#include "game/enemy/zako_death_effects.h"
#include "game/enemy/zako_shots.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/sprite_drawing.h"
#include "game/stg/items.h"

namespace {

// The side of the orb's square sprites: its core and both rings.
constexpr double ONMYOU_SIZE = 50.0;

// Fading in or out by step, intangible meanwhile.
void fade(double& scale, double& alpha, double step)
{
    // Both values start at zero and take the same steps, so they stay equal. Nothing is clamped
    // here; the callers' frame windows set how far the fade goes.
    scale += step;
    alpha += step;
}

template <class T>
void dropScattered(double x, double y)
{
    // The vertical offset is drawn first; 0 to 48 less 24 gives -24 to 24.
    const int dy = getRandomInt(0, 48) - 24;
    const int dx = getRandomInt(0, 48) - 24;
    dropItem<T>(x + dx, y + dy);
}

// The aimed rings of the first orbs: count bullets on the frames after
// `after` up to `through` that are a multiple of period; no period, no ring.
struct RingShot {
    int after;
    int through;
    int period;
    int count;
    double speed;
    int appear;
};
// One row per difficulty index. Row 1 fires once, on frame 90; row 2 on frames 50, 100, 150 and
// 200; row 3 five times from frame 40 to 200; row 4 eight times from frame 30 to 240.
constexpr RingShot RING_SHOTS[] = {
    {0, 0, 0, 0, 0.0, 0},
    {89, 90, 1, 4, 1.5, 10},
    {15, 233, 50, 4, 1.75, 10},
    {15, 233, 40, 4, 2.0, 5},
    {8, 240, 30, 6, 2.25, 5},
};

// The fleeing orbs' stray bullets: one a period, at phase. Slow on the
// easy rows, of a drawn speed on the others.
struct StrayShot {
    int period;
    int phase;
    float volume;
    bool drawnSpeed;
};
// Each period must be above zero, because shoot takes the remainder without testing for it. Row 0
// first fires on frame 89, while the others start on frame 0; as the periods shorten to 15 and 8,
// the volume drops too.
constexpr StrayShot STRAY_SHOTS[] = {
    {90, 89, 1.0f, false},
    {90, 0, 1.0f, false},
    {30, 0, 1.0f, true},
    {15, 0, 0.5f, true},
    {8, 0, 0.25f, true},
};

// The crossing orbs' talismans, the first count of the fixed directions;
// no period, no volley.
struct CrossShot {
    int period;
    int phase;
    int count;
    double speed;
};
// count must not exceed the six entries of the directions array in shoot. Between frames 90 and
// 269, row 1 gives 6 volleys, rows 2 and 3 give 12, and row 4 gives 18.
constexpr CrossShot CROSS_SHOTS[] = {
    {0, 0, 0, 0.0},
    {30, 15, 1, 1.5},
    {15, 10, 2, 2.0},
    {15, 10, 6, 2.0},
    {10, 5, 6, 2.5},
};

} // namespace

// The three pointers refer to strings held by key strips, not by the orb. colourName has to be
// initialised before them, since their lookups read the member.
Onmyou::Onmyou(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour)
    : ZakoBase(x, y, hp, glowColour, 8.0, 20.0, 2.0 * 1.0)
    , colourName(std::move(colourName))
    , rotation(getRandomInt(0, 360))
    , core_(&keyStrip(this->colourName, "_ONMYOU_CORE_VB").prefix())
    , smallRing_(&keyStrip(this->colourName, "_ONMYOU_RING_SMALL_VB").prefix())
    , bigRing_(&keyStrip(this->colourName, "_ONMYOU_RING_BIG_VB").prefix())
{
}

void Onmyou::drawOwn()
{
    static const std::string texture = "ONMYOU";
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.setViews(KEY_DEF_SEC);
    graphics.setDepthStencilState(KEY_NOTHING);
    graphics.setBlendState(KEY_ALPHA);
    graphics.prepareCBPixelAlpha(KEY_CB_PIXEL_ALPHA, alpha);
    placeSprite2D(x - scale, y, ONMYOU_SIZE, ONMYOU_SIZE, scale, scale, 0.0);
    drawSprite(1, alphaSpritePass(), *core_, texture);
    // At scale 1 the rings measure 42.5 pixels, against 50 for the core.
    const double ringScale = static_cast<double>(0.85f) * scale;
    // 7.5 degrees a frame is one turn in 48 frames. The small ring adds it and the big ring
    // subtracts it, so they spin against each other.
    const double turn = static_cast<double>(static_cast<float>(frame) * 7.5f);
    placeSprite2D(x, y, ONMYOU_SIZE, ONMYOU_SIZE, ringScale, ringScale, rotation + turn);
    drawSprite(1, alphaSpritePass(), *smallRing_, texture);
    // Only the big ring is drawn with additive blending, so the state is switched after the core
    // and small ring, then reset at the end.
    graphics.setBlendState(KEY_ADD);
    placeSprite2D(x, y, ONMYOU_SIZE, ONMYOU_SIZE, ringScale, ringScale, rotation - turn);
    drawSprite(1, alphaSpritePass(), *bigRing_, texture);
    graphics.setBlendState(KEY_NOTHING);
}

double Onmyou::ownReach() const
{
    // The core sits a scale's width left of the place; the rings, smaller,
    // turn about the place itself.
    return bodyReach(ONMYOU_SIZE) + spriteReach({1.0, 0.0}, scale);
}

void Onmyou::breakWithoutDrops()
{
    breakQuietly();
}

void Onmyou::spawnDeathEffects()
{
    spawnStandardDeathBurst(x, y, colourName);
}

// Called from the constructors, before the first update, because the fades add to whatever is
// there. They raise scale and alpha again but leave bodyRadius alone.
void Onmyou::startUnseen()
{
    bodyRadius = 0.0;
    alpha = 0.0;
    scale = 0.0;
}

Onmyou2_1::Onmyou2_1(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour)
    : Onmyou(x, y, hp, std::move(colourName), glowColour)
{
    playZakoSE("BELL");
    startUnseen();
}

void Onmyou2_1::update()
{
    shoot();
    advanceFrame();
    // Cleared on each update and set again inside the fade windows, so the orb can be hit only
    // between them.
    intangible = false;
    if (frame < 8) {
        fade(scale, alpha, 0.125);
        intangible = true;
    } else if (frame > 240) {
        fade(scale, alpha, -0.125);
        intangible = true;
    }
    if (frame == 248)
        dead = true;
    glowScale = 2.0 * scale;
}

void Onmyou2_1::shoot()
{
    const int difficulty = getDifficultyIndex();
    // A negative index has no table row, so it must be turned away before the lookup.
    if (difficulty < 0)
        return;
    const RingShot& ring = RING_SHOTS[difficulty];
    if (ring.period == 0 || !(frame > ring.after && frame <= ring.through && frame % ring.period == 0))
        return;
    playZakoSE("SHOT");
    const double aim = getAngleToPlayer(x, y);
    // Four bullets stand 90 degrees apart and six 60, with the first aimed at the player.
    const float step = 360.0f / static_cast<float>(ring.count);
    ZakoShot shot;
    shot.x = x;
    shot.y = y;
    shot.speed = ring.speed;
    shot.kind = "FUDA";
    shot.colour = "BLUE";
    shot.appearFrames = ring.appear;
    for (int i = 0; i < ring.count; ++i) {
        shot.angle = aim + static_cast<double>(static_cast<float>(i) * step);
        fireNormalShot(shot, 0);
    }
}

void Onmyou2_1::onBreak()
{
    if (!beginBreak())
        return;
    const bool inRain = isInRainArea();
    switch (glowColour) {
    case 0:
    case 1: {
        // A grid of three columns, four rows inside the rain area, two outside.
        const int rows = inRain ? 4 : 2;
        // Centres the rows on y: four rows lie at -24, -8, 8 and 24, two at -8 and 8.
        const double top = inRain ? y - 24.0 : y - 8.0;
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < 3; ++i) {
                const double ix = x - 24.0 + 16.0 * i;
                const double iy = top + 16.0 * j;
                if (glowColour == 0)
                    dropItem<ItemScore>(ix, iy);
                else
                    dropItem<ItemRain>(ix, iy);
            }
        }
        break;
    }
    case 2:
        if (inRain) {
            dropItem<ItemBombPiece>(x + 20.0, y - 20.0);
            dropItem<ItemBombPiece>(x - 20.0, y + 20.0);
        } else {
            dropItem<ItemBombPiece>(x, y);
        }
        break;
    case 3:
        if (inRain) {
            dropItem<ItemLifePiece>(x - 20.0, y - 20.0);
            dropItem<ItemLifePiece>(x + 20.0, y + 20.0);
        } else {
            dropItem<ItemLifePiece>(x, y);
        }
        break;
    default:
        break;
    }
    finishBreak();
}

Onmyou2_2::Onmyou2_2(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour)
    : Onmyou(x, y, hp, std::move(colourName), glowColour)
{
    playZakoSE("SMALL_NOISE");
    startUnseen();
}

void Onmyou2_2::update()
{
    // The direction is worked out afresh each update, so the orb keeps backing off at half a pixel
    // a frame as the player moves.
    const double away = (getAngleToPlayer(x, y) + 180.0) * DEG_TO_RAD;
    x += 0.5 * std::cos(away);
    y += 0.5 * std::sin(away);
    shoot();
    advanceFrame();
    intangible = false;
    if (frame < 8) {
        fade(scale, alpha, 0.125);
        intangible = true;
    }
    // This orb has no time limit here: it lasts until it leaves these bounds or is broken.
    if (x < STG_LEFT - 16.0 || x > STG_RIGHT + 16.0 || y < 0.0 || y > 480.0)
        dead = true;
    glowScale = 2.0 * scale;
}

void Onmyou2_2::shoot()
{
    const int difficulty = getDifficultyIndex();
    if (difficulty < 0)
        return;
    const StrayShot& stray = STRAY_SHOTS[difficulty];
    if (frame % stray.period != stray.phase)
        return;
    playZakoSE("SHOT", stray.volume);
    ZakoShot shot;
    shot.x = x;
    shot.y = y;
    shot.kind = "HANTEN";
    shot.colour = "LBLUE";
    shot.appearFrames = 5;
    shot.angle = getRandomInt(0, 360);
    // A drawn speed lies between 0.5 and 1.0: a draw of 25 gives 0.75. Rows without it skip the
    // draw and use 0.5.
    shot.speed = stray.drawnSpeed ? (getRandomInt(0, 50) + 50) * static_cast<double>(0.01f) : 0.5;
    fireNormalShot(shot, 0);
}

void Onmyou2_2::onBreak()
{
    if (!beginBreak())
        return;
    const bool inRain = isInRainArea();
    if (glowColour == 3) {
        if (inRain) {
            dropItem<ItemLifePiece>(x + 20.0, y - 20.0);
            dropItem<ItemLifePiece>(x - 20.0, y + 20.0);
        } else {
            dropItem<ItemLifePiece>(x, y);
        }
    } else if (glowColour == 2) {
        if (inRain) {
            dropItem<ItemBombPiece>(x - 20.0, y - 20.0);
            dropItem<ItemBombPiece>(x + 20.0, y + 20.0);
        } else {
            dropItem<ItemBombPiece>(x, y);
        }
    } else {
        // Each pair is one score and one rain item, so 24 items fall in the rain area and 12
        // outside.
        const int pairs = inRain ? 12 : 6;
        for (int i = 0; i < pairs; ++i) {
            dropScattered<ItemScore>(x, y);
            dropScattered<ItemRain>(x, y);
        }
    }
    finishBreak();
}

Onmyou2_3::Onmyou2_3(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour,
    bool leftToRight)
    : Onmyou(x, y, hp, std::move(colourName), glowColour)
    , startX(x)
    , startY(y)
    , leftToRight(leftToRight)
{
    startUnseen();
}

void Onmyou2_3::update()
{
    move();
    shoot();
    advanceFrame();
    if (frame == 300)
        dead = true;
    glowScale = 2.0 * scale;
}

// Three curves of 90, 120 and 90 frames, each starting where the one before ends, at y 166. The
// last leads back to the starting point.
void Onmyou2_3::move()
{
    intangible = false;
    const double nearX = leftToRight ? STG_LEFT + 32.0 : STG_RIGHT - 32.0;
    const double farX = leftToRight ? STG_RIGHT - 32.0 : STG_LEFT + 32.0;
    const double bendX = leftToRight ? STG_LEFT + 64.0 : STG_RIGHT - 64.0;
    const double returnBendX = leftToRight ? STG_RIGHT - 64.0 : STG_LEFT + 64.0;
    // Ninety steps bring scale and alpha to 0.99, and the ninety steps of the way back take them
    // down to about zero.
    const double fadeStep = static_cast<double>(0.011f);
    if (frame < 90) {
        const double t = frame / 90.0;
        x = bezier2(startX, bendX, nearX, t);
        y = bezier2(startY, STG_CENTER_Y - 60.0, 166.0, t);
        fade(scale, alpha, fadeStep);
        intangible = true;
    } else if (frame < 210) {
        const double t = (frame - 90) / 120.0;
        x = bezier2(nearX, STG_CENTER_X, farX, t);
        y = bezier2(166.0, 196.0, 166.0, t);
    } else {
        const double t = (frame - 210) / 90.0;
        x = bezier2(farX, returnBendX, startX, t);
        y = bezier2(166.0, 180.0, startY, t);
        fade(scale, alpha, -fadeStep);
        intangible = true;
    }
}

void Onmyou2_3::shoot()
{
    // Firing covers the crossing and the first 60 frames of the return, when the orb is already
    // fading and intangible.
    if (frame < 90 || frame >= 270)
        return;
    // The order matters, since a volley takes entries from the front: one bullet goes straight
    // down, two go down and up, and six add the diagonals.
    static const double directions[] = {90.0, 270.0, 45.0, 135.0, 225.0, 315.0};
    const int difficulty = getDifficultyIndex();
    if (difficulty < 0)
        return;
    const CrossShot& volley = CROSS_SHOTS[difficulty];
    if (volley.period == 0 || frame % volley.period != volley.phase)
        return;
    playZakoSE("SHOT");
    ZakoShot shot;
    shot.x = x;
    shot.y = y;
    shot.speed = volley.speed;
    shot.kind = "FUDA";
    shot.colour = "RED";
    shot.appearFrames = 5;
    for (int i = 0; i < volley.count; ++i) {
        shot.angle = directions[i];
        fireNormalShot(shot, 0);
    }
}

void Onmyou2_3::onBreak()
{
    if (!beginBreak())
        return;
    dropKedamaRing(x, y, glowColour, isInRainArea());
    finishBreak();
}
