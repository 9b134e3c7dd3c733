/*
 * Moves and draws the effects of power being gathered and released. The emitter queues one chip
 * per frame, and each chip then runs alone, placed anew every frame from a shrinking radius around
 * its meeting point. Release chips instead add up a slowing velocity and need no owner. The other
 * effects hold a link to their owner and ask on each update whether it still lives. Both chip
 * kinds share one 3D drawing routine.
 */
#include "game/boss/power_particles.h"

#include <cmath>
#include <memory>

#include "game/boss/boss_draw.h"
#include "game/framework/random.h"

using namespace boss_draw;

namespace {

// The 3D chip of both particle kinds at the screen point (x, y).
void drawChip(double x, double y, double scale, float spinX, float spinY, float spinZ, const float colour[3],
    double alpha, bool water)
{
    beginPass();
    blend("ADD");
    // The camera stands 2 units away with a 90-degree view, so it sees 2 units up and down from
    // the centre. With k at 2, screen y 0 lands on the top edge and (320, 240) on the origin; y is
    // flipped because screen y grows downward.
    const double k = g_screenScaleX < 1.25 ? 2.0 : (g_screenScaleX < 1.75 ? 1.5 : 1.25);
    const double px = (2.0 * x / 640.0 - 1.0) * k;
    const double py = (1.0 - 2.0 * y / 480.0) * k;
    D3DXMATRIX world;
    D3DXMATRIX view;
    D3DXMATRIX projection;
    g_graphics->createWorldMatrix3D(&world, px, py, 0.0, scale, scale, 1.0, spinX, spinY, spinZ);
    g_graphics->createViewMatrix(&view, D3DXVECTOR3(0.0f, 0.0f, -2.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f),
        D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    Kestrix::Direct3D11Wrapper::createProjectionMatrix(&projection, 1.5707964f, g_aspectRatio, 0.1f, 100.0);
    g_graphics->prepareCBVertex3D("CB_VERTEX_3D", &world, &view, &projection);
    colourAlpha(colour[0], colour[1], colour[2], 0.5f, alpha);
    drawSprite(1, "3D", "SIMPLE_COLOR_ALPHA", "CB_VERTEX_3D", "CB_PIXEL_COLOR_ALPHA", "BASIC_VB",
        water ? "POWER_WATER" : "POWER_STONE");
    // Ends additive blending so that it does not carry over to whatever is drawn next.
    blend("NOTHING");
}

} // namespace

// --- EF_power_charge ------------------------------------------------------

EF_power_charge::EF_power_charge(EnemyBase* owner, float r, float g, float b)
    : owner(owner)
    , colour{r, g, b}
{
    if (owner) {
        lastX = owner->x;
        lastY = owner->y;
    }
}

void EF_power_charge::update()
{
    if (frame < 5)
        alpha += 0.2f;
    // Thirty steps take the scale from 2.0 to 0.02. A longer life would need a smaller step, or
    // the scale would turn negative.
    scale -= 0.066f;
    ++frame;
    if (const EnemyBase* enemy = liveOwner(owner)) {
        lastX = enemy->x;
        lastY = enemy->y;
    } else {
        dead = true;
    }
    if (frame >= 30)
        dead = true;
}

void EF_power_charge::draw()
{
    // Read again here so that the ring sits on the owner even if it moved after this effect's
    // update.
    if (const EnemyBase* enemy = liveOwner(owner)) {
        lastX = enemy->x;
        lastY = enemy->y;
    }
    beginPass();
    blend("ADD");
    colourAlpha(colour[0], colour[1], colour[2], 0.75f, alpha);
    quad(lastX, lastY, 200.0, 200.0, scale, scale, static_cast<float>(150.0f * static_cast<float>(frame)),
        "SIMPLE_COLOR_ALPHA", "CB_PIXEL_COLOR_ALPHA", "CHARGE_VB", "CHARGE");
    blend("NOTHING");
}

// --- EF_power_creator -----------------------------------------------------

EF_power_creator::EF_power_creator(
    EnemyBase* owner, float r, float g, float b, bool water, int duration, double meetX, double meetY)
    : owner(owner)
    , colour{r, g, b}
    , water(water)
    , duration(duration)
    , meetX(meetX)
    , meetY(meetY)
{
}

void EF_power_creator::update()
{
    EnemyBase* enemy = liveOwner(owner);
    if (!enemy) {
        dead = true;
        return;
    }
    if (g_effectManager)
        g_effectManager->addLater(std::make_shared<EF_power_particle>(enemy, colour[0], colour[1], colour[2], water, meetX, meetY), 4);
    // Tested after the chip is queued, so a duration of n gives n chips, but a duration of 0 still
    // gives one.
    if (++frame >= duration)
        dead = true;
}

// --- EF_power_particle ----------------------------------------------------

EF_power_particle::EF_power_particle(
    EnemyBase* owner, float r, float g, float b, bool water, double meetX, double meetY)
    : owner(owner)
    , colour{r, g, b}
    , water(water)
    , meetX(meetX)
    , meetY(meetY)
    , fixedMeeting(meetX != 0.0 || meetY != 0.0)
{
    // Chosen once and kept: the chip comes straight in along this line, and only the radius
    // changes.
    direction = getRandomInt(0, 360) * DEGREE;
    if (fixedMeeting) {
        x = meetX + 200.0 * std::cos(direction);
        y = meetY + 200.0 * std::sin(direction);
    } else if (owner) {
        x = owner->x + 200.0 * std::cos(direction);
        y = owner->y + 200.0 * std::sin(direction);
    }
    spinX = static_cast<float>(getRandomInt(0, 360));
    spinY = static_cast<float>(getRandomInt(0, 360));
    spinZ = static_cast<float>(getRandomInt(0, 360));
}

void EF_power_particle::update()
{
    const int f = frame;
    // Five steps up and five down, the last at frame 21, bring alpha back to 0 just as the chip
    // ends.
    if (f < 5)
        alpha += 0.2f;
    else if (f >= 17)
        alpha -= 0.2f;
    scale -= 0.0284f;
    // Over 22 frames the radius falls from 200 to 0.02, so the chip ends on the meeting point
    // without passing through it. The life below and this step must be changed together.
    radius -= 9.09f;
    spinX += 2.0f;
    spinY += 1.0f;
    spinZ += 4.0f;
    if (fixedMeeting) {
        x = meetX + radius * std::cos(direction);
        y = meetY + radius * std::sin(direction);
    } else if (const EnemyBase* enemy = liveOwner(owner)) {
        x = enemy->x + radius * std::cos(direction);
        y = enemy->y + radius * std::sin(direction);
    } else {
        // Drops the link for good. The position is no longer touched, while the fading and
        // shrinking above carry on to the end.
        owner = EnemyLink<EnemyBase>();
    }
    if (++frame >= 22)
        dead = true;
}

void EF_power_particle::draw()
{
    drawChip(x, y, scale, spinX, spinY, spinZ, colour, alpha, water);
}

// --- EF_release_particle --------------------------------------------------

EF_release_particle::EF_release_particle(double x, double y, float r, float g, float b, bool water)
    : x(x)
    , y(y)
    , colour{r, g, b}
    , water(water)
{
    direction = getRandomInt(0, 360) * DEGREE;
    spinX = static_cast<float>(getRandomInt(0, 360));
    spinY = static_cast<float>(getRandomInt(0, 360));
    spinZ = static_cast<float>(getRandomInt(0, 360));
    scale = static_cast<float>(getRandomInt(25, 100) * 0.01f);
    speed = static_cast<float>(getRandomInt(20, 80) * 0.1f);
    // Tied to the chip's own speed so that fast and slow chips alike come to rest at frame 90. A
    // chip starting at speed 4 travels about 178 units.
    deceleration = speed / 90.0;
    shrink = scale / 15.0;
}

void EF_release_particle::update()
{
    // The last 15 frames take alpha from 1 to 0.01 and remove half of the starting scale, so a
    // chip fades out before it has shrunk to nothing.
    if (frame >= 75) {
        alpha -= 0.066f;
        scale -= shrink * 0.5;
    }
    if (speed > 0.0)
        speed -= deceleration;
    else
        speed = 0.0;
    spinX += 2.0f;
    spinY += 1.0f;
    spinZ += 4.0f;
    x += std::cos(direction) * speed;
    y += std::sin(direction) * speed;
    if (++frame >= 90)
        dead = true;
}

void EF_release_particle::draw()
{
    drawChip(x, y, scale, spinX, spinY, spinZ, colour, alpha, water);
}
