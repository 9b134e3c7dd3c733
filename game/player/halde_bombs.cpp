/*
 * Runs both bombs: a formation of orbiting bits with bars between them, and a circle that converts
 * bullets into items. The bits share no state with one another; each computes its own place from
 * its frame counter, and the one flagged as leader also acts on the bullets, items and enemies.
 * Bars read the positions of their two bits, so the bits must be updated first and must outlive
 * them. The circle works in stages within one update: two scans add to a running count, payOut
 * turns that count into items, and only then does the circle move.
 */
#include "game/player/halde_bombs.h"

#include <cmath>
#include <memory>

#include "game/bullet/laser.h"
#include "game/bullet/shot.h"
#include "game/framework/bullet_base.h"
#include "game/framework/fade_effects.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/sprite_drawing.h"
#include "game/player/halde.h"
#include "game/player/halde_shared.h"
#include "game/stg/items.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

constexpr double kDegToRad = 0.017453293;

// The hit radius of an ordinary bullet, which the magic circle adds to its
// own reach; false for a bullet that has none.
bool bulletHitRadius(const BulletBase& bullet, double& radius)
{
    const auto* shot = dynamic_cast<const Shot*>(&bullet);
    // A bullet of another type has no radius to read, so absorbBullets leaves it alone and
    // uncounted.
    if (!shot)
        return false;
    radius = shot->hitRadius;
    return true;
}

// The area of a straight laser that hits the player; false for a laser
// that has none.
bool laserHitQuad(const BulletBase& bullet, float (&quad)[4][2])
{
    const auto* laser = dynamic_cast<const Laser*>(&bullet);
    if (!laser)
        return false;
    for (int corner = 0; corner < 4; ++corner) {
        quad[corner][0] = laser->hitQuad[corner][0];
        quad[corner][1] = laser->hitQuad[corner][1];
    }
    return true;
}

// Testing dead here also keeps the count right: a bullet swallowed earlier but still in its list
// is not taken again on a later frame.
bool canBeSwallowed(const BulletBase& bullet)
{
    return !bullet.dead && bullet.erasable && bullet.active;
}

void swallow(BulletBase& bullet)
{
    bullet.erase(true);
    // Set directly after erase, because canBeSwallowed relies on this flag to pass over the bullet
    // in the next scan.
    bullet.dead = true;
    if (g_audio)
        g_audio->playSE_Overwrite("KATA", 0.5f, false);
}

} // namespace

int extractorItemCost(Difficulty difficulty)
{
    // No entry may be zero or negative: payOut subtracts this cost until the count no longer
    // exceeds it, and would never finish.
    return byDifficulty(difficulty, 1, 1, 2, 4, 8, 1);
}

// ---------------------------------------------------------------------------

Halde_bomb_bit::Halde_bomb_bit(double angle, double angleStep, double maxRadius, bool leader, std::string colour)
    : x(STG_CENTER_X)
    , y(STG_CENTER_Y)
    , angle(angle)
    , angleStep(angleStep)
    , maxRadius(maxRadius)
    , leader(leader)
    , colour(std::move(colour))
{
}

void Halde_bomb_bit::update()
{
    const int f = frame;
    // The spiral lasts 180 frames because the radius follows half a sine wave: zero at frame 0,
    // maxRadius at frame 90 and nearly zero again at frame 179.
    if (f < 180) {
        const double a = angle * kDegToRad;
        x = std::cos(a) * radius + STG_CENTER_X;
        y = std::sin(a) * radius + STG_CENTER_Y;
        // Computed after the position, so a bit is placed with the radius of the frame before and
        // starts exactly on the field centre.
        radius = std::sin(f * kDegToRad) * maxRadius;
        // A positive step lowers the angle, which turns the bit counterclockwise on screen because
        // y grows downwards.
        angle -= angleStep;
        if (f % 2 == 0) {
            addStgEffect(std::make_shared<EF_afterimage>(
                             x, y, 16.0, 16.0, 0.0, 30, 2.0, "HALDE_OPTION_VB", "HALDE_OPTION_" + colour),
                8);
        }
    } else if (leader && f % 30 == 0) {
        blast();
    }

    ++frame;
    // Any bit that gets here sets the flag, not just the leader; setting it again changes nothing.
    // The equality test makes each bit report once.
    if (frame == 300) {
        if (auto* halde = dynamic_cast<PlayerHalde*>(g_player.get()))
            halde->bombEnded = true;
    }

    // This runs on every update of the leader, during the spiral as well as the blasts, so bullets
    // and items that appear midway are caught too.
    if (leader) {
        if (g_bulletManager)
            g_bulletManager->cancelFlagged(true);
        callItemsIn();
    }
}

// One of the four strikes at the field centre: flashes, then every enemy.
void Halde_bomb_bit::blast() const
{
    playStgSE("BIG_EXPLODE");
    // All eight flashes share one spot and differ only in their random rotation and cell; additive
    // blending piles them into one bright burst.
    for (int i = 0; i < 8; ++i)
        addStgEffect(std::make_shared<EF_explode>(60, 12.0, STG_CENTER_X, STG_CENTER_Y), 5);
    damageEveryEnemy(150);
}

void Halde_bomb_bit::draw() const
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    placeSprite2D(x, y, 16.0, 16.0, 2.0, 2.0, 0.0);
    g_graphics->setBlendState("ALPHA");
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "HALDE_OPTION_VB", "HALDE_OPTION_" + colour);
    g_graphics->setBlendState("NOTHING");
}

// The bar keeps plain pointers and owns neither bit, so both must stay alive as long as it is
// updated.
HaldeBombBar::HaldeBombBar(const Halde_bomb_bit* from, const Halde_bomb_bit* to)
    : from(from)
    , to(to)
{
}

void HaldeBombBar::update()
{
    // Takes the bits' present positions; run before their update, the bar would trail them by a
    // frame.
    placeHaldeBar(from->x, from->y, to->x, to->y, x, y, angle, lengthScale);
}

void HaldeBombBar::draw() const
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    placeSprite2D(x, y, 85.0, 1.0, lengthScale, 2.0, angle);
    g_graphics->setBlendState("ALPHA");
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "HALDE_OPTION_BAR_VB", "HALDE_OPTION_BAR");
    g_graphics->setBlendState("NOTHING");
}

// ---------------------------------------------------------------------------

EF_explode::EF_explode(int lifetime, double maxScale, double x, double y)
    : x(x)
    , y(y)
    , lifetime(lifetime)
    , maxScale(maxScale)
    // A lifetime below one frame (never passed) fades at once.
    , alphaStep(lifetime > 0 ? 1.0 / lifetime : 1.0)
{
    rotation = getRandomInt(0, 360);
    // Selects one of the buffers EXPLODE_VB_0 to EXPLODE_VB_3 in draw, so the range must match the
    // buffers that exist.
    cell = getRandomInt(0, 3);
}

void EF_explode::update()
{
    if (maxScale > scale) {
        // The growth itself grows with the frame. With maxScale 12 the step is 2.4 times the
        // frame, giving scales 0, 2.4, 7.2 and then 14.4, which is cut to 12 on the fourth update.
        scale = frame * (maxScale / 5.0) + scale;
        if (scale > maxScale)
            scale = maxScale;
    }
    // With a lifetime of 60 each update takes 1/60, so the flash is fully faded on the same update
    // that marks it dead.
    alpha -= alphaStep;
    ++frame;
    if (frame >= lifetime)
        dead = true;
}

void EF_explode::draw()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    placeSprite2D(x, y, 64.0, 64.0, scale, scale, rotation);
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    g_graphics->setBlendState("ADD");
    drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "EXPLODE_VB_" + std::to_string(cell),
        "EXPLODE");
    g_graphics->setBlendState("NOTHING");
}

// ---------------------------------------------------------------------------

EF_magic_extractor::EF_magic_extractor(double x, double y)
    : x(x)
    , y(y)
    , itemCost(extractorItemCost(playDifficulty()))
{
}

void EF_magic_extractor::absorbBullets()
{
    // Layers 0 to 2 are searched for round bullets here; layer 3 is left to absorbLasers, which
    // needs a different hit test.
    for (int n = 0; n < 3; ++n) {
        BulletManager::BulletList* list = g_bulletManager->layer(n);
        // Cancelling may add cancel effects but never bullets; walk by index
        // all the same, up to the size the walk began with.
        const std::size_t count = list->size();
        for (std::size_t i = 0; i < count && i < list->size(); ++i) {
            // Holding a shared pointer of its own keeps the bullet alive through swallow, even if
            // its list entry changes.
            const std::shared_ptr<BulletBase> bullet = (*list)[i];
            double radius = 0.0;
            if (!bullet || !canBeSwallowed(*bullet) || !bulletHitRadius(*bullet, radius))
                continue;
            const double reach = radius + 64.0;
            const double dx = x - bullet->x;
            const double dy = y - bullet->y;
            // Compares squares to avoid a root. A bullet of radius 4 has a reach of 68, squared
            // 4624: at offsets 60 and 30 the distance squared is 4500 and it is taken, while at 60
            // and 32 it is exactly 4624 and is not.
            if (reach * reach > dx * dx + dy * dy) {
                swallow(*bullet);
                ++absorbed;
            }
        }
    }
}

void EF_magic_extractor::absorbLasers()
{
    BulletManager::BulletList* list = g_bulletManager->layer(3);
    const std::size_t count = list->size();
    for (std::size_t i = 0; i < count && i < list->size(); ++i) {
        const std::shared_ptr<BulletBase> laser = (*list)[i];
        float quad[4][2] = {};
        if (!laser || !canBeSwallowed(*laser) || !laserHitQuad(*laser, quad))
            continue;
        // The circle's 64-pixel radius is tested against the laser's four corners, so a long laser
        // is caught by touching any part of that area, however far off its origin lies.
        if (hitTestCircleQuad(quad, nullptr, x, y, 64.0)) {
            swallow(*laser);
            // One laser counts as much as five bullets.
            absorbed += 5;
        }
    }
}

void EF_magic_extractor::payOut()
{
    // The count must exceed the cost, so an exact match waits for the next bullet. With a cost of
    // 4 and 9 absorbed, two items appear and 1 is carried over to later frames.
    while (absorbed > itemCost) {
        // Scatters the item up to 64 pixels either way on each axis around the circle's centre.
        const int dy = getRandomInt(0, 128) - 64;
        const int dx = getRandomInt(0, 128) - 64;
        if (g_items)
            g_items->push_back(std::make_shared<ItemRain>(x + dx, y + dy));
        absorbed -= itemCost;
    }
}

void EF_magic_extractor::update()
{
    // Bullets are tested against the position last drawn, before the circle rises. The reach stays
    // 64 throughout and does not follow size, which affects only the drawing.
    if (g_bulletManager) {
        absorbBullets();
        absorbLasers();
    }
    payOut();

    // The rise starts from rest and gains 0.006 a frame, which adds up to about 269 pixels over
    // the 300 frames.
    y -= riseSpeed;
    riseSpeed += 0.006f;
    // Ten steps of 0.1 bring the circle to full size; at the end frames 291 to 299 take nine steps
    // off, leaving about 0.1 when it dies.
    if (frame < 10)
        size += 0.1f;
    else if (frame > 290)
        size -= 0.1f;
    // A sawtooth: it climbs to 0.15 in about twenty frames and drops back to zero. Only draw uses
    // it.
    pulse += 0.0075f;
    if (pulse >= static_cast<double>(0.15f))
        pulse = 0.0;

    if (++frame >= 300)
        dead = true;
}

void EF_magic_extractor::draw()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");

    // The order of the four layers matters, since each blends over the last: a glow, a larger
    // circle turning backwards, the main circle turning forwards at half that rate, and a dark
    // pulse on top.
    placeSprite2D(x, y, 32.0, 32.0, size * 8.0, size * 8.0, static_cast<double>(static_cast<float>(frame) * 150.0f));
    g_graphics->prepareCBPixelColor("CB_PIXEL_COLOR", D3DXVECTOR4(0.5f, 0.5f, 1.0f, 0.5f));
    g_graphics->setBlendState("ADD");
    drawSprite(1, "2D", "SIMPLE_COLOR", "CB_VERTEX_2D", "CB_PIXEL_COLOR", "32X32_VB", "SHINE_BALL");
    g_graphics->setBlendState("NOTHING");

    placeSprite2D(
        x, y, 127.0, 128.0, size * 1.25, size * 1.25, static_cast<double>(static_cast<float>(frame) * -4.0f));
    g_graphics->setBlendState("ADD");
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "HALDE_BOMB_VB", "HALDE_BOMB");
    g_graphics->setBlendState("NOTHING");

    placeSprite2D(x, y, 127.0, 128.0, size, size, static_cast<double>(static_cast<float>(frame) * 2.0f));
    g_graphics->setBlendState("ALPHA");
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "HALDE_BOMB_VB", "HALDE_BOMB");
    g_graphics->setBlendState("NOTHING");

    // The subtractive copy swells from 0.45 to about 0.6 of the circle's size and then snaps back.
    const double pulseScale = (pulse + static_cast<double>(0.45f)) * size;
    placeSprite2D(x, y, 127.0, 128.0, pulseScale, pulseScale, 0.0);
    g_graphics->setBlendState("SUB");
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "HALDE_BOMB_VB", "HALDE_BOMB");
    g_graphics->setBlendState("NOTHING");
}
