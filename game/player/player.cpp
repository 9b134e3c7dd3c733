/*
 * Runs what the playable characters have in common: movement, focus, bombing, being hit, coming
 * back and the sprite. One state number steers each update: 0 is normal control, 1 is the short
 * grace after a hit in which a bomb still saves the player, and 2 is the return from below the
 * field. The shots, bombs and hit radius come from the derived character through virtual calls.
 * The focus effects hold a plain pointer to the player and read its position and focus flag, so
 * they compare it with the current player before using it.
 */
#include "game/player/player.h"

#include <climits>
#include <memory>
#include <string>

#include "game/framework/bullet_manager.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/scene_change_effects.h"
#include "game/framework/sprite_drawing.h"
#include "game/player/player_shot.h"
#include "game/stg/enemy_list.h"
#include "game/stg/stg_scene.h"

namespace {

constexpr int KEY_UP = 0;
constexpr int KEY_DOWN = 1;
constexpr int KEY_LEFT = 2;
constexpr int KEY_RIGHT = 3;
constexpr int KEY_BOMB = 5;
constexpr int KEY_SLOW = 7;

int heldFrames(int key)
{
    // Without an input device every key reads as released.
    return g_input ? g_input->checkInput(key) : 0;
}

bool isHeld(int key)
{
    return heldFrames(key) > 0;
}

bool wentDown(int key)
{
    // A count of 1 marks the first frame of a press, so holding the key does not set off bomb
    // after bomb.
    return heldFrames(key) == 1;
}

// Frames the player waits below the field before it rises again.
constexpr int RESPAWN_WAIT = 60;

} // namespace

Player::Player(STGScene* owner)
    : owner(owner)
{
    // Hands out the addresses of x and y rather than their values, so the object must stay where
    // it is; the destructor withdraws them before they dangle.
    setPlayerPositionSource(&x, &y);
}

Player::~Player()
{
    releaseDotBuffers();
    setPlayerPositionSource(nullptr, nullptr);
}

void Player::updatePlayer()
{
    switch (state) {
    case 0:
        movePlayer();
        if (owner && !owner->talkActive && canAct) {
            shoot();
            if (wentDown(KEY_BOMB) && bombTimer <= 0 && owner->bombs != 0) {
                // A bomb is paid for only if the character reports that it really started.
                if (bomb())
                    owner->bombs -= 1;
            }
        }
        break;
    case 1:
        // The last-moment bomb: the talk flag is not consulted here.
        if (owner && wentDown(KEY_BOMB) && bombTimer <= 0 && owner->bombs != 0 && canAct) {
            const bool started = bomb();
            // The press cancels the miss before updateMiss can take a life, and control returns to
            // normal.
            state = 0;
            if (started)
                owner->bombs -= 1;
        } else {
            updateMiss();
        }
        break;
    case 2:
        updateMiss();
        break;
    default:
        break;
    }

    if (invincibleTimer > 0)
        invincibleTimer -= 1;
    if (bombTimer > 0)
        bombTimer -= 1;

    // The sprite advances once every seven updates, first when the counter is at 6.
    if (animCounter % 7 == 6)
        animate();
    // Wraps by hand, because overflowing a signed int is undefined behaviour.
    animCounter = animCounter == INT_MAX ? 0 : animCounter + 1;

    if (grazeTimer > 0)
        grazeTimer -= 1;

    // Comes last, so a character's override sees the focus state and position that this update
    // produced.
    updateHitRadius();
}

void Player::movePlayer()
{
    double s = speed;
    if (isHeld(KEY_SLOW)) {
        // Only the change into focus adds the rings and the dot; without this test another set
        // would pile up on every frame the key is held.
        if (!focused) {
            if (g_effectManager) {
                g_effectManager->add(std::make_shared<EF_hitbox_circle>(this, true), 2);
                g_effectManager->add(std::make_shared<EF_hitbox_circle>(this, false), 2);
                g_effectManager->add(std::make_shared<EF_hitbox_point>(this), 4);
            }
            // The shot rhythm restarts on entering focus and again on leaving it.
            shotCounter = 0;
        }
        s *= 0.5;
        focused = true;
    } else {
        if (focused)
            shotCounter = 0;
        focused = false;
    }

    double dy = 0.0;
    // When opposite keys are held together, up wins over down, and left over right below.
    if (isHeld(KEY_UP))
        dy = -s;
    else if (isHeld(KEY_DOWN))
        dy = s;

    double dx = 0.0;
    if (isHeld(KEY_LEFT)) {
        dx = -s;
        // These counts record how long a direction has been held, and at most one of them is above
        // zero; animate and drawPlayer choose the pose from them.
        leftFrames += 1;
        rightFrames = 0;
    } else {
        leftFrames = 0;
        if (isHeld(KEY_RIGHT)) {
            dx = s;
            rightFrames += 1;
        } else {
            rightFrames = 0;
        }
    }

    // Keeps diagonal movement at the same overall speed: a speed of 4 becomes about 2.83 on each
    // axis.
    if (dx != 0.0 && dy != 0.0) {
        const double root2 = static_cast<double>(1.4142135f);
        dx /= root2;
        dy /= root2;
    }

    x += dx;
    y += dy;
    // The bounds are ordered left, right, top, bottom. Clamping follows the move, so the player
    // can slide along an edge.
    if (x < moveBounds[0])
        x = moveBounds[0];
    if (x > moveBounds[1])
        x = moveBounds[1];
    if (y < moveBounds[2])
        y = moveBounds[2];
    if (y > moveBounds[3])
        y = moveBounds[3];
}

void Player::updateMiss()
{
    if (state == 1) {
        hitFrames += 1;
        // With a window of 8, the first eight calls return here and leave time for a bomb; the
        // ninth carries out the miss.
        if (hitFrames <= deathbombWindow)
            return;

        // The place of the hit is saved before the player is moved away, because the effects below
        // belong there.
        missX = x;
        missY = y;
        x = 224.0;
        y = 516.0;
        state = 2;
        // This timer runs on through the wait and the rise; whatever is left protects the player
        // once control is back.
        invincibleTimer = 300;
        hitFrames = 0;
        animFrame = 0;
        leftFrames = 0;
        rightFrames = 0;
        focused = false;

        if (owner) {
            owner->lives -= 1;
            // Tops the stock up to three but never lowers a larger one.
            if (owner->bombs < 3)
                owner->bombs = 3;
        }

        for (int i = 0; i < 16; ++i) {
            // Each of the sixteen flecks gets an opacity of 0.5 to 1.0, a scale of 0.1 to 2.0 and
            // a speed of 2 to 8, in shades between red and blue.
            const float alphaFactor = static_cast<float>(getRandomInt(5, 10)) * 0.1f;
            const float scale = static_cast<float>(getRandomInt(10, 200)) * 0.01f;
            const int direction = getRandomInt(0, 360);
            const float lightSpeed = static_cast<float>(getRandomInt(20, 80)) * 0.1f;
            const float blue = static_cast<float>(getRandomInt(7, 10)) * 0.1f;
            const float red = static_cast<float>(getRandomInt(7, 10)) * 0.1f;
            addBreakLight(missX, missY, lightSpeed, static_cast<float>(direction), scale, red, 0.0f, blue, alphaFactor,
                20, 2);
        }
        if (g_effectManager)
            g_effectManager->add(std::make_shared<EF_inverse_parent>(missX, missY), 3);
        return;
    }

    if (state == 2) {
        respawnCounter += 1;
        // Equality makes this clearing of the field happen once per miss, just before the player
        // starts to rise.
        if (respawnCounter == RESPAWN_WAIT) {
            if (g_bulletManager)
                g_bulletManager->cancelFlagged(false);
            if (g_enemyList)
                g_enemyList->breakFlaggedEnemies();
        }
        // movePlayer does not run in this state, so its bounds do not pull the player up at once.
        // If respawnFrames were 60, the 61 steps would lift y from 516 to about 402.
        if (respawnCounter > RESPAWN_WAIT)
            y -= static_cast<double>(1.866f);
        if (respawnCounter > respawnFrames + RESPAWN_WAIT) {
            state = 0;
            respawnCounter = 0;
        }
    }
}

void Player::animate()
{
    const int held = leftFrames > 0 ? leftFrames : rightFrames;
    if (held > 0) {
        // A short tap keeps frame 0; from five frames on, the sprite cycles through 1, 2, 3, 4 and
        // back to 1. Standing still cycles through 0 to 4.
        if (held < 5)
            animFrame = 0;
        else
            animFrame = (animFrame % 4) + 1;
    } else {
        animFrame = (animFrame + 1) % 5;
    }
}

void Player::drawPlayer()
{
    if (!g_graphics)
        return;
    // Blinks while invincible, three frames hidden and three shown: remainders 0 to 2 skip the
    // drawing.
    if (invincibleTimer > 0 && invincibleTimer % 6 < 3)
        return;

    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    placeSprite2D(x, y, static_cast<double>(33.2f), 48.0);
    g_graphics->setBlendState("ALPHA");
    std::string buffer;
    if (leftFrames > 0)
        buffer = "PLAYER_DOT_LEFT_VB_";
    else if (rightFrames > 0)
        buffer = "PLAYER_DOT_RIGHT_VB_";
    else
        buffer = "PLAYER_DOT_NORMAL_VB_";
    // animFrame has to stay within 0 to 4, the five buffers that exist for each pose.
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", buffer + std::to_string(animFrame), "PLAYER_DOT");
    g_graphics->setBlendState("NOTHING");
}

void Player::createDotBuffers()
{
    if (!g_graphics)
        return;
    g_graphics->createVertexBuffer2DHelper_Array("PLAYER_DOT", "PLAYER_DOT_NORMAL_VB_", 0, 0, 3, 5, true, -1, 0, 0);
    g_graphics->createVertexBuffer2DHelper_Array("PLAYER_DOT", "PLAYER_DOT_LEFT_VB_", 1, 0, 3, 5, true, -1, 0, 0);
    g_graphics->createVertexBuffer2DHelper_Array("PLAYER_DOT", "PLAYER_DOT_RIGHT_VB_", 2, 0, 3, 5, true, -1, 0, 0);
}

void Player::releaseDotBuffers()
{
    if (!g_graphics)
        return;
    g_graphics->deleteTexture("PLAYER_DOT");
    // The count and the name prefixes must match createDotBuffers, or buffers would be left
    // behind.
    for (int n = 0; n < 5; ++n) {
        const std::string index = std::to_string(n);
        g_graphics->deleteVertexBuffer("PLAYER_DOT_NORMAL_VB_" + index);
        g_graphics->deleteVertexBuffer("PLAYER_DOT_LEFT_VB_" + index);
        g_graphics->deleteVertexBuffer("PLAYER_DOT_RIGHT_VB_" + index);
    }
}

// The rings and the dot follow the current character only; once that
// character has been replaced they end instead of reading a stale one.
namespace {

bool followsCurrentPlayer(const Player* player)
{
    // Compares addresses without reading through the pointer, so it works even when the old
    // character is already destroyed.
    return player != nullptr && player == g_player.get();
}

} // namespace

EF_hitbox_circle::EF_hitbox_circle(Player* player, bool spinForward)
    : player(player)
    , spinForward(spinForward)
    , baseAngle(spinForward ? 22.5 : 0.0)
{
}

void EF_hitbox_circle::update()
{
    // The order matters: the focus flag is read only after the pointer has proved current.
    if (!followsCurrentPlayer(player) || !player->focused) {
        dead = true;
        return;
    }
    if (step < 10)
        step += 1;
    // The ring turns only once it has finished shrinking, from scale 1.8 to 1.4 over ten steps.
    if (step == 10)
        frame = frame == INT_MAX ? 0 : frame + 1;
}

void EF_hitbox_circle::draw()
{
    if (!g_graphics || !followsCurrentPlayer(player))
        return;
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    const double scale = static_cast<double>(1.8f - 0.04f * static_cast<float>(step));
    const double angle = (spinForward ? 3.0 : -3.0) * frame + baseAngle;
    placeSprite2D(player->x, player->y, 48.0, 48.0, scale, scale, angle);
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.5);
    g_graphics->setBlendState("ALPHA");
    drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "HITBOX_VB", "HITBOX_CIRCLE");
    g_graphics->setBlendState("NOTHING");
}

EF_hitbox_point::EF_hitbox_point(Player* player)
    : player(player)
{
}

void EF_hitbox_point::update()
{
    if (!followsCurrentPlayer(player)) {
        dead = true;
        return;
    }
    if (player->focused) {
        if (step < 5)
            step += 1;
    } else {
        // Releasing focus plays the growth backwards, so the dot takes up to five frames to
        // vanish, whereas the rings end at once.
        if (step > 0)
            step -= 1;
        if (step == 0)
            dead = true;
    }
    frame = frame == INT_MAX ? 0 : frame + 1;
}

void EF_hitbox_point::draw()
{
    if (!g_graphics || !followsCurrentPlayer(player))
        return;
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    // Step 5 gives the full scale of 1.0, and step 0 draws nothing visible.
    const double scale = static_cast<double>(0.2f * static_cast<float>(step));
    placeSprite2D(player->x, player->y, 48.0, 48.0, scale, scale, -3.0 * frame);
    g_graphics->setBlendState("ALPHA");
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "HITBOX_VB", "HITBOX_POINT");
    g_graphics->setBlendState("NOTHING");
}
