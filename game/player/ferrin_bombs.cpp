/*
 * Runs both of Ferrin's bombs, from the bomb call to the last spark. PlayerFerrin::bomb picks one
 * by the focus state: the barrier joins g_playerShots, while the orbs stay in the player's own
 * bombOrbs array. The barrier works through the global player, whose bombTimer and invincibleTimer
 * it rewrites while it runs and again when it breaks. The orbs look the player up only to raise
 * bombEnded, and the cards they throw join g_playerShots like ordinary shots. Each draw sets the
 * blend state it needs and puts it back to NOTHING, so it does not carry over into later draws.
 */
#include "game/player/ferrin_bombs.h"

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/bullet/laser.h"
#include "game/bullet/shot.h"
#include "game/enemy/enemy_base.h"
#include "game/framework/bullet_base.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/sprite_drawing.h"
#include "game/player/bomb_background.h"
#include "game/player/ferrin.h"
#include "game/stg/enemy_list.h"
#include "game/stg/item_base.h"
#include "game/stg/stg_scene.h"

namespace {

constexpr double DEG_TO_RAD = 0.017453293;

void playOverwrite(const char* name)
{
    if (g_audio)
        g_audio->playSE_Overwrite(name, 1.0f, false);
}

int durabilityFor(Difficulty difficulty)
{
    return byDifficulty(difficulty, 50, 100, 150, 200, 400, 0);
}

// The cast gives null both when there is no player and when another character is in play, so
// callers need only one check.
PlayerFerrin* currentFerrin()
{
    return dynamic_cast<PlayerFerrin*>(g_player.get());
}

} // namespace

// Cancelling comes first, so an item that cancelFlagged puts into g_items at once is called in the
// same pass. A repeat call just writes the same two fields again, which lets the leading orb do
// this every frame.
void cancelBulletsAndCallItems()
{
    if (g_bulletManager)
        g_bulletManager->cancelFlagged(true);
    if (g_items) {
        for (const auto& item : *g_items) {
            if (!item)
                continue;
            item->autoCollected = true;
            item->state = 2;
        }
    }
}

// The focused branch leaves the timers alone because FerrinBarrier::update sets them itself, and
// it leaves bombActive as it is because no orbs are made.
bool PlayerFerrin::bomb()
{
    if (focused) {
        cancelBulletsAndCallItems();
        playOverwrite("BIG_NOISE");
        if (g_playerShots)
            g_playerShots->push_back(std::make_shared<FerrinBarrier>(x, y));
        addBombBack("FERRIN", x, y, 120, 0.0004f);
        return true;
    }

    playOverwrite("BOMB");
    // The orbs never touch the timers, so both are set up front here, with invincibility 180
    // longer than the bomb itself.
    bombTimer = 300;
    invincibleTimer = 480;
    for (int i = 0; i < 8; ++i) {
        // The orbs leave at steps of 45 degrees: i = 3 gives 135 degrees, about 2.356 radians.
        // Only i = 0 leads, so bullets are cancelled once a frame and not eight times.
        const double angle = static_cast<double>(static_cast<float>(i * 45)) * DEG_TO_RAD;
        bombOrbs[static_cast<std::size_t>(i)] = std::make_shared<Ferrin_bomb_onmyo>(x, y, angle, i == 0);
    }
    addBombBack("FERRIN", x, y, 300, 0.0004f);
    // Raised last, when all eight slots are filled, so code that sees the flag can rely on the
    // orbs.
    bombActive = true;
    return true;
}

// maxDurability copies durability, which works because the class declares durability first.
// Members are initialised in declaration order, so swapping the two fields would copy an unset
// value.
FerrinBarrier::FerrinBarrier(double x, double y)
    : PlayerShot(x, y)
    , durability(durabilityFor(playDifficulty()))
    , maxDurability(durability)
{
}

// The barrier has two stages. At ages 0 to 59 it grows by 0.016 a frame, to about 0.96, and blocks
// nothing; from age 60 on it stands at full width and blocks.
void FerrinBarrier::update()
{
    Player* player = g_player.get();
    if (!player) {
        dead = true;
        return;
    }
    // Rewritten every frame so that the bomb timer cannot run out while the barrier stands. It
    // must come before blockBullets, because breakBarrier sets the timer to 0 and a later write
    // would undo that.
    player->bombTimer = 9999;
    if (age < 60) {
        scaleX += static_cast<double>(0.016f);
        scaleY += static_cast<double>(0.016f);
    } else {
        scaleX = 1.0;
    }
    // The exact comparison works because 1.0 is assigned and not summed up; the growth steps stop
    // short of it.
    if (scaleX == 1.0)
        blockBullets();
    if (age % 60 == 0)
        player->invincibleTimer = 60;
    age = age == INT_MAX ? 0 : age + 1;
}

// Spends durability on whatever touches the circle around the player: small enemies first, then
// bullets, then straight lasers. When durability reaches 0 the barrier breaks, the object at hand
// is still dealt with, and the method returns, so breakBarrier runs once and later objects are
// left alone.
void FerrinBarrier::blockBullets()
{
    const Player* player = g_player.get();
    if (!player || dead)
        return;
    const double px = player->x;
    const double py = player->y;
    const auto reaches = [&](double otherX, double otherY, double otherRadius) {
        // Squares are compared to avoid a square root, and circles that merely touch do not count.
        // With a bullet radius of 4 the reach is 68, so an offset of (60, 30) hits, as 4500 is
        // below 4624.
        const double reach = radius + otherRadius;
        const double dx = otherX - px;
        const double dy = otherY - py;
        return reach * reach > dx * dx + dy * dy;
    };

    // Small enemies: each costs a third of the barrier.
    if (g_enemyList) {
        // The copy keeps the loop valid and the enemies alive even if the list changes while they
        // are handled.
        const std::vector<std::shared_ptr<EnemyBase>> snapshot = g_enemyList->enemies;
        for (const auto& enemy : snapshot) {
            if (!enemy || enemy->maxHp >= 500 || enemy->dead || enemy->intangible)
                continue;
            if (!reaches(enemy->x, enemy->y, enemy->bodyRadius))
                continue;
            // An immune enemy keeps its hp but still gives the score and costs durability.
            if (!enemy->damageImmune)
                enemy->hp += -9999;
            if (g_stgScene)
                g_stgScene->addScore(10);
            // The factor 0.34 makes three enemies enough to break a full barrier: from 100 each
            // costs 34, which leaves 66, 32 and then -2.
            durability -= static_cast<int>(static_cast<float>(maxDurability) * 0.34f);
            if (durability <= 0)
                breakBarrier();
            playOverwrite("BOSS_BREAK_MID");
            if (durability <= 0)
                return;
        }
    }

    // Cancellable bullets: one point each.
    if (g_bulletManager) {
        for (int n = 0; n < 3; ++n) {
            BulletManager::BulletList* layer = g_bulletManager->layer(n);
            if (!layer)
                continue;
            // The count is taken before the loop, so bullets added to the end of the layer during
            // it are not visited in this pass; the second size test covers a layer that shrinks.
            const std::size_t count = layer->size();
            for (std::size_t i = 0; i < count && i < layer->size(); ++i) {
                // The shared pointer is copied, not referenced, so the bullet stays alive through
                // erase and the write to dead.
                const std::shared_ptr<BulletBase> bullet = (*layer)[i];
                if (!bullet || bullet->dead || !bullet->erasable || !bullet->active)
                    continue;
                const auto* shot = dynamic_cast<const Shot*>(bullet.get());
                // A bullet that is not a Shot is tested as a point.
                const double bulletRadius = shot ? shot->hitRadius : 0.0;
                if (!reaches(bullet->x, bullet->y, bulletRadius))
                    continue;
                durability -= 1;
                if (durability <= 0)
                    breakBarrier();
                bullet->erase(true);
                bullet->dead = true;
                playOverwrite("PROTECT");
                if (durability <= 0)
                    return;
            }
        }
    }
    // Straight lasers cost five each; the node lasers of layer 4 pass.
    if (g_bulletManager) {
        BulletManager::BulletList& lasers = g_bulletManager->layer3;
        const std::size_t count = lasers.size();
        for (std::size_t i = 0; i < count && i < lasers.size(); ++i) {
            const std::shared_ptr<BulletBase> bullet = lasers[i];
            if (!bullet || bullet->dead || !bullet->erasable || !bullet->active)
                continue;
            const auto* laser = dynamic_cast<const Laser*>(bullet.get());
            if (!laser || !hitTestCircleQuad(laser->hitQuad, nullptr, px, py, radius))
                continue;
            durability -= 5;
            if (durability <= 0)
                breakBarrier();
            bullet->erase(true);
            bullet->dead = true;
            playOverwrite("PROTECT");
            if (durability <= 0)
                return;
        }
    }
}

// Ends the bomb at once but leaves the player 180 of invincibility, then scatters 400 lights. The
// barrier's own x and y still hold the bomb point, so they serve as the centre only when there is
// no player.
void FerrinBarrier::breakBarrier()
{
    dead = true;
    Player* player = g_player.get();
    if (player)
        player->bombTimer = 0;
    playOverwrite("BOSS_BREAK_FINAL");
    if (player)
        player->invincibleTimer = 180;
    const double px = player ? player->x : x;
    const double py = player ? player->y : y;
    for (int i = 0; i < 400; ++i) {
        const int placeAngle = getRandomInt(0, 360);
        const int placeDistance = getRandomInt(0, 64);
        // Angle and distance become an offset. As y grows downwards, 90 degrees and a distance of
        // 32 put the light 32 below the centre.
        const double lx = px + std::cos(placeAngle * DEG_TO_RAD) * placeDistance;
        const double ly = py + std::sin(placeAngle * DEG_TO_RAD) * placeDistance;
        const float alphaFactor = static_cast<float>(getRandomInt(5, 10)) * 0.1f;
        const float scale = static_cast<float>(getRandomInt(10, 200)) * 0.01f;
        const int direction = getRandomInt(0, 360);
        const float lightSpeed = static_cast<float>(getRandomInt(20, 80)) * 0.1f;
        const float blue = static_cast<float>(getRandomInt(0, 10)) * 0.1f;
        const float green = static_cast<float>(getRandomInt(0, 10)) * 0.1f;
        const float red = static_cast<float>(getRandomInt(0, 10)) * 0.1f;
        addBreakLight(lx, ly, lightSpeed, static_cast<float>(direction), scale, red, green, blue, alphaFactor, 30, 2);
    }
}

void FerrinBarrier::draw()
{
    if (!g_graphics)
        return;
    const Player* player = g_player.get();
    const double px = player ? player->x : x;
    const double py = player ? player->y : y;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.setViews("DEF_SEC");
    graphics.setDepthStencilState("NOTHING");
    graphics.setBlendState("ADD");
    // age doubles as the rotation, so the barrier turns one degree per frame.
    placeSprite2D(px, py, 128.0, 128.0, scaleX, scaleY, static_cast<double>(age));
    // Redder as the durability wears down; a barrier without durability
    // shows fully red rather than dividing by zero.
    const double worn = maxDurability > 0 ? 1.0 - static_cast<double>(durability) / maxDurability : 1.0;
    // The cast to double above keeps the ratio from being an integer division: 25 left of 100
    // gives an alpha of 0.75.
    graphics.prepareCBPixelColor("CB_PIXEL_COLOR", D3DXVECTOR4(1.0f, 0.0f, 0.0f, static_cast<float>(worn)));
    drawSprite(1, "2D", "SIMPLE_COLOR", "CB_VERTEX_2D", "CB_PIXEL_COLOR", "FERRIN_BARRIER_VB", "FERRIN_BARRIER");
    graphics.setBlendState("NOTHING");
}

Ferrin_bomb_onmyo::Ferrin_bomb_onmyo(double x, double y, double angle, bool leader)
    : x(x)
    , y(y)
    , originX(x)
    , originY(y)
    , angle(angle)
    , leader(leader)
{
}

// The orb passes through three phases. Flying out, radialSpeed drops from 3.5 by 0.0675 a frame,
// falls below zero after 52 updates and leaves the orb about 92.5 from the origin. It then stays
// put through frame 120. From frame 121 it spirals, gaining 0.03 of speed and turning 1.5 degrees
// a frame, and reaches radius 600 after about 185 more updates.
void Ferrin_bomb_onmyo::update()
{
    if (!stopped) {
        x = std::cos(angle) * radius + originX;
        y = std::sin(angle) * radius + originY;
        radius += radialSpeed;
        if (radialSpeed > 0.0) {
            radialSpeed += radialAccel;
        } else {
            // The spiral builds on this value, so the small negative rest is cleared; otherwise
            // the orb would first drift inwards.
            radialSpeed = 0.0;
            stopped = true;
        }
    } else if (frame > 120) {
        x = std::cos(angle) * radius + originX;
        y = std::sin(angle) * radius + originY;
        radius += radialSpeed;
        radialSpeed += static_cast<double>(0.03f);
        angle -= 1.5 * DEG_TO_RAD;
        if (radius >= 600.0) {
            // Only a flag is raised here. The player holds the orbs, and dropping them from inside
            // this update could destroy the object that is still running.
            if (PlayerFerrin* ferrin = currentFerrin())
                ferrin->bombEnded = true;
            return;
        }
    }

    if (frame % 5 == 0 && g_playerShots) {
        for (int j = 0; j < 8; ++j) {
            // Eight cards at steps of 45 degrees form a ring. The five frames between volleys turn
            // it by 137.5 degrees, which is three card steps plus 2.5, so each ring appears turned
            // back by only 2.5 degrees.
            const float degrees = static_cast<float>(j * 45) - static_cast<float>(frame) * 27.5f;
            g_playerShots->push_back(
                std::make_shared<FerrinCard>(x, y, 10.0f, static_cast<double>(degrees) * DEG_TO_RAD));
        }
    }
    frame = frame == INT_MAX ? 0 : frame + 1;
    if (leader)
        cancelBulletsAndCallItems();
}

void Ferrin_bomb_onmyo::draw()
{
    if (!g_graphics)
        return;
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    placeSprite2D(x, y, 16.0, 16.0, 2.0, 2.0, frame * 5.0);
    g_graphics->setBlendState("ALPHA");
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "FERRIN_OPTION_VB_1", "FERRIN_OPTION");
    g_graphics->setBlendState("NOTHING");
}

FerrinCard::FerrinCard(double x, double y, float speed, double angle)
    : PlayerShot(x, y)
    , speed(static_cast<double>(speed))
    , angle(angle)
{
}

void FerrinCard::hitEnemies()
{
    hitFirstEnemy(*this, damage, hitRadius, ShotHitSound::Overwrite, [](double sx, double sy) {
        if (g_effectManager)
            g_effectManager->add(std::make_shared<EF_ferrin_card_hit>(sx, sy), 5);
    });
}

// Hits are tested before the move, so a new card is checked at the spot where it was thrown before
// it travels.
void FerrinCard::update()
{
    hitEnemies();
    x += std::cos(angle) * speed;
    y += std::sin(angle) * speed;
    if (x > STG_RIGHT + 8.0 || x < STG_LEFT - 8.0 || y > 472.0 || y < 8.0)
        dead = true;
}

void FerrinCard::draw()
{
    if (!g_graphics)
        return;
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    const double scale = static_cast<double>(0.2f);
    // The angle is kept in radians but drawn in degrees. The added quarter turn means that a card
    // flying right, at angle 0, is drawn rotated by 90.
    placeSprite2D(x, y, 71.0, 90.0, scale, scale, angle * 57.29577951 + 90.0);
    g_graphics->setBlendState("ALPHA");
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "FERRIN_CARD_VB", "FERRIN_CARD");
    g_graphics->setBlendState("NOTHING");
}

EF_ferrin_card_hit::EF_ferrin_card_hit(double x, double y)
    : x(x)
    , y(y)
{
}

void EF_ferrin_card_hit::update()
{
    frame += 1;
    if (frame >= 10)
        dead = true;
}

void EF_ferrin_card_hit::draw()
{
    if (!g_graphics)
        return;
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->setBlendState("ADD");
    const float f = static_cast<float>(frame);
    // Sprites are placed by their centre, so rising 1.6 a frame while the height grows by 3.2
    // keeps the lower edge at y + 8. At frame 5 the spark covers y - 8 to y + 8, at frame 9 it
    // covers y - 20.8 to y + 8.
    placeSprite2D(x, y + 8.0 - static_cast<double>(f * 1.6f), 16.0, 16.0, 1.0, static_cast<double>(f * 0.2f), 0.0);
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "HIT_EFFECT_VB", "HIT_EFFECT");
    g_graphics->setBlendState("NOTHING");
}
