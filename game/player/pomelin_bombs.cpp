/*
 * Runs Pomelin's two bombs as effects that advance one step per update and end by setting dead.
 * The balloon follows its player, and each press starts a countdown that drives the note bursts
 * and the shrinking of the enemies marked at the press. The rock flies for a fixed number of
 * updates, then does all its damage and spawning in one call. Notes and fragments are decoration
 * and touch no enemy. Each draw sets the blend state and puts it back to NOTHING at the end.
 */
#include "game/player/pomelin_bombs.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/enemy/enemy_base.h"
#include "game/framework/fade_effects.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/sprite_drawing.h"
#include "game/player/bomb_background.h"
#include "game/player/halde_shared.h"
#include "game/player/pomelin.h"
#include "game/stg/enemy_list.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

constexpr double kDegToRad = 0.017453293;

void addMelodyBurst(double x, double y)
{
    for (int i = 0; i < 10; ++i)
        addStgEffect(std::make_shared<EF_pomelin_merody>(x, y), 4);
}

// Copies the shared pointers, so a loop over the result survives changes to the list and keeps its
// enemies alive. Without a list it is empty.
std::vector<std::shared_ptr<EnemyBase>> enemySnapshot()
{
    return g_enemyList ? g_enemyList->enemies : std::vector<std::shared_ptr<EnemyBase>>{};
}

} // namespace

EF_pomelin_fukidashi::EF_pomelin_fukidashi(PlayerPomelin* owner)
    : owner(owner)
{
}

void EF_pomelin_fukidashi::update()
{
    // A balloon left over from a replaced character has nobody to serve.
    if (owner && g_player.get() != owner) {
        // Only the pointer value was compared, since a replaced player may already be destroyed;
        // clearing it keeps later code from following it.
        owner = nullptr;
        dead = true;
        return;
    }
    if (owner) {
        x = owner->x + 45.0;
        y = owner->y - 32.0;
    }
    updateBlast();
    ++frame;
}

void EF_pomelin_fukidashi::updateBlast()
{
    if (!owner) {
        dead = true;
        return;
    }
    // A blast can start only when the previous countdown has reached 0. The firing update leaves
    // timer at 60, because the decrement sits in the other branch; the next update makes it 59.
    if (timer == 0 && g_input && g_input->checkInput(5) == 1) {
        if (g_audio)
            g_audio->playSE("SMALL", 1.0f, false);
        if (g_bulletManager)
            g_bulletManager->cancelFlagged(true);
        addBombBack("POMELIN", owner->x, owner->y, 120, 0.0004f);
        --charges;
        timer = 60;
        owner->invincibleTimer = 120;
        markEnemies();
    } else if (timer > 0) {
        --timer;
    }

    // The first burst comes in the firing update itself and the second 20 updates later. Each
    // value lasts for one update, so neither burst repeats.
    if (timer == 60 || timer == 40)
        addMelodyBurst(owner->x, owner->y);
    // Timer values 44 down to 15 give exactly 30 shrinking steps, which the division by 30 in
    // shrinkEnemies relies on.
    if (timer >= 15 && timer < 45)
        shrinkEnemies();
    // After the third press charges is 0 but timer is 60, so the balloon stays until that blast
    // has run out. Clearing balloonUp lets the player bomb again.
    if (timer == 0 && charges <= 0) {
        owner->balloonUp = false;
        dead = true;
    }
}

void EF_pomelin_fukidashi::markEnemies()
{
    for (const auto& enemy : enemySnapshot()) {
        if (!enemy || enemy->dead || enemy->maxHp >= 500)
            continue;
        // Marking happens once per blast, so an enemy that appears during the countdown is not
        // shrunk by it. The scale is stored so that each step removes an equal share.
        enemy->shrinkMark = true;
        enemy->markedScale = enemy->scale;
    }
}

void EF_pomelin_fukidashi::shrinkEnemies()
{
    for (const auto& enemy : enemySnapshot()) {
        if (!enemy || !enemy->shrinkMark || enemy->dead || enemy->intangible)
            continue;
        enemy->scale -= enemy->markedScale / 30.0;
        // A marked scale of 1.2 loses 0.04 per step and reaches about 0 at timer 15. Rounding may
        // leave a tiny rest, so the last step strikes regardless of the scale. The 9999 far
        // exceeds the hp limit of marked enemies, whose maxHp is below 500.
        if (enemy->scale <= 0.0 || timer == 15) {
            playStgSE("BOSS_BREAK_MID");
            if (!enemy->damageImmune)
                enemy->hp -= 9999;
            if (g_stgScene)
                g_stgScene->addScore(10);
            addMelodyBurst(enemy->x, enemy->y);
        }
    }
}

void EF_pomelin_fukidashi::draw()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->setBlendState("ALPHA");
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.625);

    struct Part {
        double x, y, width, height, scale;
        std::string vertexBuffer, texture;
    };
    // Array order is draw order, so the balloon goes first and the note, cross and digit land on
    // top. The digit shows the charges left, including 0 during the last blast.
    const Part parts[4] = {
        {x, y, 1200.0, 762.0, 0.05, "POME_FUKIDASHI_VB", "POME_FUKIDASHI"},
        {x - 15.0, y - 7.5, 32.0, 32.0, 0.5, "POME_MERODY_VB_BLUE_2", "POME_MERODY"},
        {x, y - 6.5, 19.0, 19.0, 0.5, "POME_CROSS_VB", "POME_CROSS"},
        {x + 15.0, y - 6.5, 13.0, 16.0, 1.1, "NORMAL_NUMBER_VB_" + std::to_string(charges), "NORMAL_NUMBER"},
    };
    for (const Part& part : parts) {
        placeSprite2D(part.x, part.y, part.width, part.height, part.scale, part.scale, 0.0);
        drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", part.vertexBuffer, part.texture);
    }
    g_graphics->setBlendState("NOTHING");
}

// ---------------------------------------------------------------------------

EF_pomelin_merody::EF_pomelin_merody(double x, double y)
    : x(x)
    , y(y)
    , baseY(y)
{
    angle = getRandomInt(0, 360) * kDegToRad;
    speed = getRandomInt(10, 40) * 0.1;
    colour = getRandomInt(0, 9);
    cell = getRandomInt(0, 3);
}

void EF_pomelin_merody::update()
{
    const int f = frame;
    x += std::cos(angle) * speed;
    baseY += std::sin(angle) * speed;
    // The bob is added to baseY instead of to y, so it never builds up in the drift. At 15 degrees
    // per update one swing takes 24 updates.
    y = baseY + 10.0 * std::sin(f * 15 * kDegToRad);
    // Updates 31 to 44 take off 14 steps of 0.0666, leaving alpha near 0.07 when the note ends.
    if (f > 30)
        alpha -= 0.0666f;
    if (++frame >= 45)
        dead = true;
}

void EF_pomelin_merody::draw()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->setBlendState("ALPHA");
    placeSprite2D(x, y, 32.0, 32.0, 1.0, 1.0, 0.0);
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA",
        std::string("POME_MERODY_VB_") + pomelinMelodyColour(colour) + "_" + std::to_string(cell), "POME_MERODY");
    g_graphics->setBlendState("NOTHING");
}

// ---------------------------------------------------------------------------

EF_pomelin_rock::EF_pomelin_rock(double x, double y)
    : x(x)
    , y(y)
    , image(getRandomInt(0, 3))
    , vx((STG_CENTER_X - x) / 30.0)
    , vy((STG_CENTER_Y - y) / 30.0)
{
}

void EF_pomelin_rock::update()
{
    const int f = frame;
    if (f < flightFrames) {
        x += vx;
        y += vy;
        // The angle passes 90 degrees at f = 20, so the rock swells to 3.5 and is back to about
        // 2.7 on its last flight step. The velocity is the way to the centre divided by 30, so
        // flightFrames must stay 30 for the rock to land there.
        scale = 0.125 + 3.375 * std::sin(f * 4.5 * kDegToRad);
    } else if (f == flightFrames) {
        explode();
        dead = true;
    }
    ++frame;
}

// Smoke and fragments over the whole field, a black flash and a shake, then
// the strike on every enemy and the clearing of the bullets.
void EF_pomelin_rock::explode()
{
    if (g_audio)
        g_audio->playSE("EXPLODE", 1.0f, false);
    for (int i = 0; i < 500; ++i) {
        const double a = getRandomInt(0, 360) * kDegToRad;
        // The distance is drawn evenly along the radius, not over the area, so the smoke is denser
        // near the centre. Every second puff adds a fragment, 250 in all.
        const double d = getRandomInt(0, 295);
        const double px = STG_CENTER_X + std::cos(a) * d;
        const double py = STG_CENTER_Y + std::sin(a) * d;
        const double s = getRandomInt(15, 50) * 0.1;
        addStgEffect(std::make_shared<EF_smoke>(px, py, s, a, 40, 0.9f, 0.8f, 0.7f), 4);
        if (i % 2 == 0)
            addStgEffect(std::make_shared<EF_rock_child>(px, py), 4);
    }
    addStgEffect(std::make_shared<EF_fill_color>(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f, 30), 10);
    addStgEffect(std::make_shared<EF_shake>(10.0f, 20.0f, 75, 30), 10);
    damageEveryEnemy(600);
    if (g_bulletManager)
        g_bulletManager->cancelFlagged(true);
}

void EF_pomelin_rock::draw()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->setBlendState("ALPHA");
    placeSprite2D(x, y, 256.0, 256.0, scale, scale, 0.0);
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "POME_ROCK_VB", "POME_ROCK_" + std::to_string(image));
    g_graphics->setBlendState("NOTHING");
}

// ---------------------------------------------------------------------------

EF_rock_child::EF_rock_child(double x, double y)
    : x(x)
    , y(y)
{
    image = getRandomInt(0, 3);
    vx = getRandomInt(-80, 80) * 0.1;
    gravity = getRandomInt(5, 15) * 0.1;
    angle = getRandomInt(0, 360);
    spin = getRandomInt(-50, 50) * 0.1;
}

void EF_rock_child::update()
{
    const int f = frame;
    if (f < life) {
        x += vx;
        // The position moves before gravity acts: with gravity 1.0 the steps are -8, -7 down to
        // -1, a rise of 36 over 8 updates, and then the fragment falls. After 30 updates alpha is
        // about 0.001.
        y += vy;
        vy += gravity;
        alpha -= 0.0333;
        angle += spin;
    } else if (f == life) {
        dead = true;
    }
    ++frame;
}

void EF_rock_child::draw()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->setBlendState("ALPHA");
    placeSprite2D(x, y, 256.0, 256.0, 0.375, 0.375, angle);
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "POME_ROCK_VB",
        "POME_ROCK_" + std::to_string(image));
    g_graphics->setBlendState("NOTHING");
}
