/*
 * Draws the boss's surroundings: haze, glow, flames, smoke, magic circle, name plate and marker.
 * Most effects ask watchOwner in update and are flagged dead as soon as the phase has ended. The
 * flames and puffs keep their own copy of the position instead, so they can play out to a fixed
 * number of frames. The magic circle also writes to the phase: its counter goes back into
 * circleCounter, which a successor is built from.
 */
#include "game/boss/boss_presence_effects.h"

#include <cmath>
#include <string>

#include "game/boss/boss_draw.h"
#include "game/framework/random.h"

using namespace boss_draw;

// --- EF_distortion --------------------------------------------------------

EF_distortion::EF_distortion(Boss* owner)
    : BossEffect(owner)
{
}

void EF_distortion::update()
{
    ++frame;
    watchOwner();
}

// Works in two passes, because a texture cannot be read while it is also the render target: the
// rippled scene goes into a spare target first and is then copied back.
void EF_distortion::draw()
{
    const Boss* boss = liveBoss();
    if (!boss)
        return;
    centreX = boss->x;
    centreY = boss->y;
    // No ripple at all for a boss within 43 units of the field's sides or outside 59 to 421 in
    // height.
    if (centreX < STG_LEFT + 43.0 || centreX > STG_RIGHT - 43.0 || centreY < 59.0 || centreY > 421.0)
        return;
    // Nearer the middle the boss is followed exactly; otherwise the centre is held 130 units
    // inside the sides and between 146 and 334. A boss at y = 100 ripples around 146.
    centreX = std::min(std::max(centreX, STG_LEFT + 130.0), STG_RIGHT - 130.0);
    centreY = std::min(std::max(centreY, 146.0), 334.0);

    // The scene so far, rippled, into the third target...
    g_graphics->setViews("THIRD");
    g_graphics->setDepthStencilState("NOTHING");
    placeSprite2D(SCREEN_CENTER_X, 240.0, 640.0, 480.0);
    // The centre is scaled from the 640 by 480 layout to the real screen size, and the ripple's
    // phase moves on by one degree a frame.
    g_graphics->prepareCBPixelDistortion("CB_PIXEL_DISTORTION", frame * DEGREE, 0.3f, 35.0,
        D3DXVECTOR2(static_cast<float>(centreX * g_screenScaleX), static_cast<float>(centreY * g_screenScaleY)));
    drawSprite(1, "2D", "DISTORTION", "CB_VERTEX_2D", "CB_PIXEL_DISTORTION", "2D_ALL_VB", "SECOND");
    // ...then back over the scene.
    g_graphics->setViews("DEF_SEC");
    placeSprite2D(SCREEN_CENTER_X, 240.0, 640.0, 480.0);
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "2D_ALL_VB", "THIRD");
    // Leaves the spare target opaque black, so nothing of this frame's ripple stays in it.
    g_graphics->clearViews("THIRD", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
}

// --- EF_boss_back_aura ----------------------------------------------------

EF_boss_back_aura::EF_boss_back_aura(Boss* owner, bool continued, float r, float g, float b)
    : BossEffect(owner)
    , continued(continued)
    , colour{r, g, b}
{
}

void EF_boss_back_aura::update()
{
    if (!watchOwner())
        return;
    // Thirty steps of 0.0125 and 0.003375 end on the steady values 0.375 and 0.10125, so the glow
    // doesn't jump when the opening is over. Change steps and steady values together.
    if (stepOpening(continued, 30)) {
        alpha += 0.0125f;
        subAlpha += 0.003375f;
    } else {
        alpha = 0.375;
        subAlpha = 0.10125f;
    }
}

void EF_boss_back_aura::draw()
{
    const Boss* boss = liveBoss();
    if (!boss)
        return;
    beginPass();
    blend("ADD");
    colourAlpha(colour[0], colour[1], colour[2], 1.0f, alpha);
    quad(boss->x, boss->y, 256.0, 256.0, 1.5, 1.5, 0.0, "SIMPLE_COLOR_ALPHA_STRICT", "CB_PIXEL_COLOR_ALPHA",
        "BACK_AURA_VB", "BACK_AURA");
    // The subtracted copy has scale 1.0 against 1.5, so it darkens only the inner part of the
    // glow.
    blend("SUB");
    boss_draw::alpha(subAlpha);
    quad(boss->x, boss->y, 256.0, 256.0, 1.0, 1.0, 0.0, "SIMPLE_ALPHA_STRICT", "CB_PIXEL_ALPHA", "BACK_AURA_VB",
        "BACK_AURA");
    blend("NOTHING");
}

// --- BossAuraEffect -------------------------------------------------------

BossAuraEffect::BossAuraEffect(Boss* owner, double alpha, float r, float g, float b)
    : BossEffect(owner)
    , alpha(alpha)
    , colour{r, g, b}
{
}

// Called from the constructors. On false the effect is already flagged dead, and they skip the
// rest of their setup, random draws included.
bool BossAuraEffect::placeOnOwner()
{
    const Boss* boss = watchOwner();
    if (!boss)
        return false;
    x = boss->x;
    y = boss->y;
    return true;
}

void BossAuraEffect::drawOffset()
{
    offsetX = getRandomInt(0, 20);
    offsetY = getRandomInt(0, 20);
}

// Uses liveBoss and not watchOwner, because the end of the phase must not end the effect. The link
// is then dropped and the last position stays. Derived updates call this last, so they still see
// the frame number from before the step.
void BossAuraEffect::followAndAge(int lifeFrames)
{
    if (const Boss* boss = liveBoss()) {
        x = boss->x;
        y = boss->y;
    } else {
        owner = EnemyLink<Boss>();
    }
    if (++frame >= lifeFrames)
        dead = true;
}

void BossAuraEffect::drawQuad(double riseY, double width, double height, double scaleX, double scaleY, double angle,
    const char* vertexBuffer, const char* texture) const
{
    beginPass();
    blend("ADD");
    colourAlpha(colour[0], colour[1], colour[2], 1.0f, alpha);
    quad(x + offsetX, y + offsetY - riseY, width, height, scaleX, scaleY, angle, "SIMPLE_COLOR_ALPHA",
        "CB_PIXEL_COLOR_ALPHA", vertexBuffer, texture);
    blend("NOTHING");
}

// --- EF_boss_rise_aura ----------------------------------------------------

EF_boss_rise_aura::EF_boss_rise_aura(Boss* owner, float r, float g, float b)
    : BossAuraEffect(owner, 0.625, r, g, b)
{
    if (placeOnOwner())
        drawOffset();
}

void EF_boss_rise_aura::update()
{
    // Alpha stays at 0.625 for 15 updates and then loses 0.0416 in each of the remaining 15, which
    // brings it almost to zero as the life of 30 frames ends.
    if (frame >= 15)
        alpha -= 0.0416f;
    scaleY += 0.09f;
    followAndAge(30);
}

void EF_boss_rise_aura::draw()
{
    // The rise is subtracted from y, so the flame moves up the screen: 35 units at frame 20.
    const double rise = static_cast<float>(frame * 1.75f);
    drawQuad(rise, 25.0, 42.0, 1.0, scaleY, 0.0, "RISE_AURA_VB", "RISE_AURA");
}

// --- EF_boss_smoke_aura ---------------------------------------------------

EF_boss_smoke_aura::EF_boss_smoke_aura(Boss* owner, float r, float g, float b)
    : BossAuraEffect(owner, 0.0, r, g, b)
{
    if (!placeOnOwner())
        return;
    // The angle is picked once and stays; update changes only scale and alpha.
    angle = getRandomInt(0, 360);
    scale = (getRandomInt(0, 10) + 15) * 0.1f;
    // One fiftieth of the starting size, so a puff of any size reaches zero as its 50 updates run
    // out. A draw of 5 gives scale 2.0 and a step of 0.04. Alpha climbs to 1 over the same time.
    scaleStep = scale / 50.0;
    drawOffset();
}

void EF_boss_smoke_aura::update()
{
    alpha += 0.02f;
    scale -= scaleStep;
    followAndAge(50);
}

void EF_boss_smoke_aura::draw()
{
    drawQuad(0.0, 64.0, 64.0, scale, scale, angle, "SMOKE_AURA_VB", "SMOKE_AURA");
}

// --- EF_magic_circle ------------------------------------------------------

EF_magic_circle::EF_magic_circle(Boss* owner, bool continued, int counter)
    : BossEffect(owner)
    , continued(continued)
    , counter(counter)
{
}

void EF_magic_circle::update()
{
    if (stepOpening(continued, 30)) {
        scale += 0.0291f;
    } else {
        scale = 0.875;
    }
    const int c = counter;
    // All three angles come from the counter alone, so a successor that starts with the same
    // counter continues the motion without a jump. At c = 180 tiltX is at its peak of 20 and tiltY
    // at about -14.1.
    spin = c * 0.5;
    tiltX = 20.0 * std::sin(static_cast<float>(c * 0.5f) * DEGREE);
    tiltY = -20.0 * std::sin(static_cast<float>(c * 0.25f) * DEGREE);
    // Stores the next value in the phase, ready for handOver. Once the phase has ended the counter
    // stands still.
    if (Boss* boss = watchOwner()) {
        counter = c + 1;
        boss->circleCounter = c + 1;
    }
}

void EF_magic_circle::draw()
{
    const Boss* boss = liveBoss();
    if (!boss)
        return;
    beginPass();
    blend("ALPHA");
    const double bx = boss->x;
    const double by = boss->y;
    // Maps the layout to -1 to 1 with y pointing up: x = 480 gives 0.5 and y = 120 gives 0.5.
    const double ndcX = bx / 640.0 * 2.0 - 1.0;
    const double ndcY = 1.0 - by / 480.0 * 2.0;
    const double sX = g_screenScaleX;
    const double sY = g_screenScaleY;
    double k1 = 0.23;
    double k2 = 0.23;
    // The larger limit is tested first; otherwise a scale of 2.0 would stop at the 1.25 branch.
    if (sX >= 1.875) {
        k1 = 0.25;
        k2 = 0.27f;
    } else if (sX >= 1.25) {
        k1 = 0.2f;
        k2 = 0.23;
    }
    // Moves the circle in the 3D scene to stay under the boss. At screen scale 1 the power is 1
    // and k1 has no effect: x = 512 gives ndcX 0.6, a side factor of 1.1 and px of about 1.67. The
    // side factor grows away from the centre in x, while its counterpart in y shrinks.
    const double px = std::pow(k1, sX - 1.0) * 2.3f * (std::fabs(bx - 320.0) / 192.0 * 0.1f + 1.0) * 1.1f * ndcX * sX;
    const double py =
        std::pow(k2, sY - 1.0) * 2.4f * (1.0 - std::fabs(by - 240.0) / 224.0 * 0.1f) * 0.85f * ndcY * sY;

    D3DXMATRIX world;
    D3DXMATRIX view;
    D3DXMATRIX projection;
    g_graphics->createWorldMatrix3D(&world, px, py, 0.0, scale, scale, 1.0, tiltX, tiltY, spin);
    g_graphics->createViewMatrix(&view, D3DXVECTOR3(0.0f, 0.0f, -2.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f),
        D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    Kestrix::Direct3D11Wrapper::createProjectionMatrix(&projection, 1.5707963705062866, g_aspectRatio, 0.1f, 100.0);
    g_graphics->prepareCBVertex3D("CB_VERTEX_3D", &world, &view, &projection);
    boss_draw::alpha(0.5);
    drawSprite(1, "3D", "SIMPLE_3D_ALPHA_STRICT", "CB_VERTEX_3D", "CB_PIXEL_ALPHA", "MAGIC_CIRCLE_VB",
        "MAGIC_CIRCLE");
    blend("NOTHING");
}

// --- EF_boss_name ---------------------------------------------------------

EF_boss_name::EF_boss_name(Boss* owner, int bossIndex, bool continued)
    : BossEffect(owner)
    , bossIndex(bossIndex)
    , continued(continued)
{
}

void EF_boss_name::update()
{
    // Sixty steps reach 0.996; after that the plate is at full strength, or at half while the
    // player is near the top.
    if (stepOpening(continued, 60))
        alpha += 0.0166f;
    else
        alpha = playerY() < 150.0 ? 0.5 : 1.0;
    watchOwner();
}

void EF_boss_name::draw()
{
    beginPass();
    boss_draw::alpha(alpha);
    blend("ALPHA");
    quad(STG_LEFT + 67.0, 31.0, 120.0, 13.0, 1.0, 1.0, 0.0, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA",
        digitCell("BOSS_NAME", bossIndex), "BOSS_NAME");
    blend("NOTHING");
}

// --- EF_enemy_marker ------------------------------------------------------

EF_enemy_marker::EF_enemy_marker(Boss* owner)
    : BossEffect(owner)
{
    // Gives the marker a valid x even if it is drawn before its first update.
    if (const Boss* boss = liveBoss())
        markerX = boss->x;
}

void EF_enemy_marker::update()
{
    const Boss* boss = watchOwner();
    if (!boss)
        return;
    markerX = boss->x;
    ++frame;
}

void EF_enemy_marker::draw()
{
    const Boss* boss = liveBoss();
    // The marker is 40 wide, so within 20 of a side it would stick out of the field.
    if (!boss || markerX < STG_LEFT + 20.0 || markerX > STG_RIGHT - 20.0)
        return;
    // At a fifth of the hit points or less, three frames shown alternate with three hidden.
    if (boss->hp <= 0.2 * boss->maxHp && frame % 6 >= 3)
        return;
    beginPass();
    blend("ALPHA");
    quad(markerX, 472.0, 40.0, 16.0, 1.0, 1.0, 0.0, "SIMPLE", "", "ENEMY_MARKER_VB", "ENEMY_MARKER");
    blend("NOTHING");
}
