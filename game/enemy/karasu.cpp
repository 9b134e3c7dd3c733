/*
 * Flies crows that dive while curving toward the player, and handles their bullets, coins and
 * score items. Each subclass owns its heading and passes it by reference to the shared steer,
 * which changes the heading, the facing flags and the position together. drawOwn then uses those
 * flags to choose the left or right strip, so a crow with neither flag set is not drawn. Shots are
 * fired after steering, from the new position.
 */
#include "game/enemy/karasu.h"

#include <cmath>

#include "game/enemy/zako_death_effects.h"
#include "game/enemy/zako_shots.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"
#include "game/player/player.h"
#include "game/stg/items.h"

Karasu::Karasu(double x, double y, std::int32_t hp, std::int32_t glowColour)
    : ZakoBase(x, y, hp, glowColour, 8.0, 20.0, 1.5)
{
}

namespace {

// The side of the crow's square sprite.
constexpr double KARASU_SIZE = 32.0;

} // namespace

void Karasu::drawOwn()
{
    static KeyStrip& leftCells = keyStrip("KARASU_LEFT_VB_");
    static KeyStrip& rightCells = keyStrip("KARASU_RIGHT_VB_");
    static const std::string texture = "KARASU";
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.setViews(KEY_DEF_SEC);
    graphics.setDepthStencilState(KEY_NOTHING);
    placeSprite2D(x, y, KARASU_SIZE, KARASU_SIZE, scale, scale, 0.0);
    graphics.prepareCBPixelAlpha(KEY_CB_PIXEL_ALPHA, alpha);
    graphics.setBlendState(KEY_ALPHA);
    // This mapping and the modulus in animate belong together: a different number of steps needs
    // both changed.
    const int cell = animFrame == 4 ? 2 : animFrame == 5 ? 1 : animFrame;
    if (movingLeft || movingRight)
        drawSprite(1, alphaSpritePass(), (movingLeft ? leftCells : rightCells)[cell], texture);
    graphics.setBlendState(KEY_NOTHING);
}

double Karasu::ownReach() const
{
    return bodyReach(KARASU_SIZE);
}

void Karasu::animate()
{
    animFrame = (animFrame + 1) % 6;
}

void Karasu::breakWithoutDrops()
{
    breakQuietly();
}

void Karasu::spawnDeathEffects()
{
    spawnStandardDeathBurst(x, y, "YELLOW");
}

void Karasu::steer(double& heading, double speed)
{
    // Without a player, or with the player level or above, the last heading holds and the crow
    // flies straight on. Within 8 pixels of the player's column neither heading nor facing
    // changes, which keeps the sprite from flipping back and forth.
    if (g_player && g_player->y > y) {
        if (x > g_player->x + 8.0) {
            // 90 degrees is straight down, so a larger heading bends left: the first step to 90.5
            // at speed 4 shifts x by about -0.035 pixels.
            heading += 0.5;
            movingLeft = true;
            movingRight = false;
        } else if (x < g_player->x - 8.0) {
            heading -= 0.5;
            movingRight = true;
            movingLeft = false;
        }
    }
    x += speed * std::cos(heading * DEG_TO_RAD);
    y += speed * std::sin(heading * DEG_TO_RAD);
}

void Karasu::dropScore()
{
    if (isInRainArea()) {
        dropItem<ItemScore>(x - 20.0, y);
        dropItem<ItemScore>(x + 20.0, y);
    } else {
        dropItem<ItemScore>(x, y);
    }
}

Karasu2_1::Karasu2_1(double x, double y, std::int32_t hp, std::int32_t glowColour, bool faceLeft)
    : Karasu(x, y, hp, glowColour)
{
    // Exactly one flag starts true, so drawOwn has a strip to show before steer first changes the
    // facing.
    movingLeft = faceLeft;
    movingRight = !faceLeft;
}

void Karasu2_1::update()
{
    steer(heading, 4.0);
    shoot();
    advanceFrame();
    if (y > 496.0)
        dead = true;
}

void Karasu2_1::shoot()
{
    // Crows near or beyond the field's edges hold their fire, whatever the frame.
    if (!(x > STG_LEFT + 16.0 && x < STG_RIGHT - 16.0 && y > 32.0 && y < 448.0))
        return;
    double speed = 0.0;
    // Higher indices shoot more often but slower, every 30, 10 or 5 frames; indices 0 and 1 leave
    // before the sound is played.
    switch (getDifficultyIndex()) {
    case 2:
        if (frame % 30 != 29)
            return;
        speed = 1.0;
        break;
    case 3:
        if (frame % 10 != 9)
            return;
        speed = 0.75;
        break;
    case 4:
        if (frame % 5 != 4)
            return;
        speed = 0.25;
        break;
    default:
        return;
    }
    playZakoSE("SHOT");
    ZakoShot shot;
    shot.x = x;
    shot.y = y;
    shot.speed = speed;
    shot.angle = getAngleToPlayer(x, y);
    shot.kind = "SYOU";
    shot.colour = "WHITE";
    shot.spin = 150.0;
    shot.appearFrames = 5;
    fireNormalShot(shot, 0);
}

void Karasu2_1::onBreak()
{
    if (!beginBreak())
        return;
    dropScore();
    finishBreak();
}

Karasu3_1::Karasu3_1(double x, double y, std::int32_t hp, std::int32_t glowColour, bool faceLeft)
    : Karasu(x, y, hp, glowColour)
{
    movingLeft = faceLeft;
    movingRight = !faceLeft;
}

void Karasu3_1::update()
{
    // The turn rate is the same as for the faster crow, so this one curves tighter: a steady turn
    // has a radius of about 286 pixels, against 458 at speed 4.
    steer(heading, 2.5);
    advanceFrame();
    if (y > 496.0)
        dead = true;
}

void Karasu3_1::onBreak()
{
    if (!beginBreak())
        return;
    // One coin serves as the template for all cases. The angle stays the same throughout, so coins
    // of one volley separate only through their accel.
    ZakoShot coin;
    coin.x = x;
    coin.y = y;
    coin.angle = getAngleToPlayer(x, y);
    coin.kind = "ZENI";
    coin.colour = "YELLOW";
    coin.spin = 4.0;
    coin.appearFrames = 5;
    switch (getDifficultyIndex()) {
    case 1:
    case 2:
        coin.accel = getDifficultyIndex() == 1 ? 0.05f : 0.1f;
        coin.speedLimit = 8.0;
        fireAccelShot(coin, 1);
        break;
    case 3:
        coin.speedLimit = 10.0;
        for (int i = 0; i < 3; ++i) {
            // Gives accelerations of 0.05, 0.10 and 0.15.
            coin.accel = 0.05f * static_cast<float>(i + 1);
            fireAccelShot(coin, 1);
        }
        break;
    case 4:
        coin.speed = 4.0;
        coin.speedLimit = 10.0;
        for (int i = 0; i < 10; ++i) {
            // Ten coins run from 0.05 up to 0.185.
            coin.accel = 0.05f + 0.015f * static_cast<float>(i);
            fireAccelShot(coin, 1);
        }
        break;
    default:
        break;
    }
    dropScore();
    finishBreak();
}
