/*
 * Moves, draws and lands Ferrin's two regular shots, which differ in what they depend on. A needle
 * is on its own once fired. A beam stays tied to the global player and the shot key: each update
 * reads both, sets the width and the foot position, and only then tests for hits, so that damage
 * and drawing use the same values. The strike records near the top are shared by all shots of
 * their kind.
 */
#include "game/player/ferrin_shots.h"

#include <climits>
#include <memory>
#include <vector>

#include "game/enemy/enemy_base.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/sprite_drawing.h"
#include "game/player/needle_sparks.h"
#include "game/player/player.h"
#include "game/stg/enemy_list.h"
#include "game/stg/stg_services.h"

namespace {

constexpr int KEY_SHOT = 4;

// The width step of the beam, 0.2 in single precision.
const double BEAM_STEP = static_cast<double>(0.2f);

// Both records last for the whole run, so barrierStrike can return their address without handing
// over ownership.
const BarrierStrike NEEDLE_STRIKE{"FERRIN", false, 4, 3,
    [](double x, double y, double) { addStgEffect(std::make_shared<EF_ferrin_needle_hit>(x, y), 5); }};
const BarrierStrike BEAM_STRIKE{"FERRIN", true, 2, 2,
    [](double x, double y, double) { addStrikeLights(x, y, {1.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f}); }};

} // namespace

FerrinNeedle::FerrinNeedle(double x, double y)
    : PlayerShot(x, y)
{
}

void FerrinNeedle::hitEnemies()
{
    hitFirstEnemy(*this, damage, hitRadius, ShotHitSound::Overwrite, [](double sx, double sy) {
        if (g_effectManager)
            g_effectManager->add(std::make_shared<EF_ferrin_needle_hit>(sx, sy), 5);
    });
}

// The hit test uses the position before the step of 20. The needle is 90 long and placed by its
// centre, so at y = -74 even its lower end is at -29.
void FerrinNeedle::update()
{
    hitEnemies();
    y -= 20.0;
    if (y < -74.0)
        dead = true;
}

void FerrinNeedle::draw()
{
    if (!g_graphics)
        return;
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    // The sprite is 90 long in x, and the turn by 90 degrees stands it upright.
    placeSprite2D(x, y, 90.0, 16.0, 1.0, 1.0, 90.0);
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.5);
    g_graphics->setBlendState("ALPHA");
    drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "FERRIN_NEEDLE_VB", "FERRIN_NEEDLE");
    g_graphics->setBlendState("NOTHING");
}

FerrinLaser::FerrinLaser(double offsetX, double offsetY)
    : PlayerShot(offsetX, offsetY)
{
}

// ending is never cleared, so a beam that has begun to close cannot reopen. Opening and closing
// both take five steps of 0.2. If the key is let go at frame 2, with width 0.4, the opening and
// closing steps cancel out through frame 4; the width then falls to 0.2 and 0 on frames 5 and 6,
// just as endFrames reaches 5.
void FerrinLaser::update()
{
    const Player* player = g_player.get();
    const bool shotHeld = g_input && g_input->checkInput(KEY_SHOT) > 0;
    if (!player || !player->focused || !shotHeld)
        ending = true;
    if (ending) {
        endFrames += 1;
        width -= BEAM_STEP;
        if (endFrames >= 5)
            dead = true;
    }
    if (frame < 5)
        width += BEAM_STEP;
    // In any other state, the foot keeps its last place.
    if (player && player->state == 0) {
        beamX = player->x + x;
        beamY = player->y + y;
    }
    // The width first passes 0.5 at frame 2, with 0.6, so hits begin there and come every second
    // frame.
    if (width > 0.5 && frame % 2 == 0)
        hitEnemies();
    flowFrame += 1;
    if (flowFrame >= 12)
        flowFrame = 0;
    // Wrapping to 10 and not to 0 keeps an open beam from running its opening steps again, and as
    // 10 is even, the two-frame rhythm of the hits goes on.
    frame = frame == INT_MAX ? 10 : frame + 1;
}

void FerrinLaser::hitEnemies()
{
    if (!g_enemyList)
        return;
    // Half of the drawn width: a full beam reaches from beamX - 8 to beamX + 8. The quad ends at
    // the foot, so the last 10 of the drawn beam below it do not hit.
    const float h = static_cast<float>(width * 8.0);
    const float left = static_cast<float>(beamX) - h;
    const float right = static_cast<float>(beamX) + h;
    const float top = static_cast<float>(beamY - 438.0);
    const float foot = static_cast<float>(beamY);
    const float quad[4][2] = {{left, top}, {right, top}, {left, foot}, {right, foot}};

    const std::vector<std::shared_ptr<EnemyBase>> snapshot = g_enemyList->enemies;
    for (const auto& enemy : snapshot) {
        if (!enemy || enemy->dead || enemy->intangible)
            continue;
        // The hit test fills in the contact point, where the lights then start.
        float contact[2] = {0.0f, 0.0f};
        if (!hitTestCircleQuad(quad, contact, enemy->x, enemy->y, enemy->shotRadius))
            continue;
        damageEnemyByShot(*enemy, damage, ShotHitSound::Quiet);
        const float colours[2][3] = {{1.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f}};
        for (const auto& colour : colours) {
            const int direction = getRandomInt(0, 360);
            const float lightSpeed = static_cast<float>(getRandomInt(20, 60)) * 0.1f;
            addBreakLight(contact[0], contact[1], lightSpeed, static_cast<float>(direction), 0.875f, colour[0],
                colour[1], colour[2], 1.0f, 10, 5);
        }
    }
}

void FerrinLaser::draw()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.setViews("DEF_SEC");
    graphics.setDepthStencilState("NOTHING");
    graphics.setBlendState("ALPHA");

    // The beam: 448 long, from 438 above the foot to 10 below it.
    placeSprite2D(beamX, beamY - 214.0, 128.0, 16.0, 3.5, width, 90.0);
    graphics.prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.5);
    drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "FERRIN_LASER_VB_0", "FERRIN_LASER");

    graphics.setBlendState("ADD");
    // A closing beam shows only its narrowing body.
    if (!ending) {
        // Segments flowing up the beam; the lowest fades in through its shader.
        for (int i = 0; i < 4; ++i) {
            // At step 0 the lowest segment reaches from 16 above the foot to 112 below it, which
            // is why it starts with alpha 0. By step 4 it has risen 48 and its alpha is about
            // 0.55.
            placeSprite2D(beamX, beamY + 48.0 - i * 128.0 - flowFrame * 12.0, 128.0, 16.0, 1.0, width, 90.0);
            if (i == 0) {
                graphics.prepareCBPixelAlpha("CB_PIXEL_ALPHA",
                    static_cast<double>(static_cast<float>(flowFrame * 12) * 0.0115f));
                drawSprite(1, "2D", "DL_LEFT", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "FERRIN_LASER_VB_1", "FERRIN_LASER");
            } else {
                drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "FERRIN_LASER_VB_1", "FERRIN_LASER");
            }
        }
    }
    graphics.setBlendState("NOTHING");
}

const BarrierStrike* FerrinNeedle::barrierStrike() const
{
    return &NEEDLE_STRIKE;
}

const BarrierStrike* FerrinLaser::barrierStrike() const
{
    return &BEAM_STRIKE;
}
