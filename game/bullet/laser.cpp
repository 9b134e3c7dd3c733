/*
 * Gives beams their hit area, drawing and cancelling. A beam is tested as two quads along its
 * angle, one for hits and one for grazing; rebuildGeometry picks the ends and half width, setQuads
 * fills both quads, and hitTest reads them, so a change of place or size counts only after a
 * rebuild. One family stays centred on its position and changes width or length; the other travels
 * and comes out of an origin until extension reaches 1. In both, (x, y) is the middle of the beam,
 * not its start.
 */
#include "game/bullet/laser.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/bullet/bullet_feedback.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"
#include "game/player/player.h"
#include "game/stg/items.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

constexpr double DEGREE = 0.017453293;

// Whether the player can be hit or grazed now.
Player* vulnerablePlayer()
{
    Player* player = g_player.get();
    if (!player || player->state != 0 || player->invincibleTimer != 0)
        return nullptr;
    return player;
}

} // namespace

Laser::Laser(const LaserArgs& args, double originX, double originY)
    : BulletBase(args.x, args.y, args.speed, args.angle, args.kind, args.colour, args.scaleX, args.scaleY,
          args.erasable, args.seVolume)
    , originX(originX)
    , originY(originY)
    , hitWidth(args.hitWidth)
    , grazeWidth(args.grazeWidth)
{
}

// s is half the hit width. Corners go in as a pair at the back, then a pair at the front, not
// round the outline. Both quads share their ends, so grazeWidth widens only sideways: at angle 0
// with s = 4 and grazeWidth 3, hit corners lie 4 and graze corners 12 either side of the axis.
void Laser::setQuads(double backX, double backY, double frontX, double frontY, double s)
{
    const double n = (angle + 90.0) * DEGREE;
    const double nx = std::cos(n);
    const double ny = std::sin(n);
    const auto fill = [&](LaserQuad& quad, double half) {
        quad[0][0] = static_cast<float>(backX + half * nx);
        quad[0][1] = static_cast<float>(backY + half * ny);
        quad[1][0] = static_cast<float>(backX - half * nx);
        quad[1][1] = static_cast<float>(backY - half * ny);
        quad[2][0] = static_cast<float>(frontX + half * nx);
        quad[2][1] = static_cast<float>(frontY + half * ny);
        quad[3][0] = static_cast<float>(frontX - half * nx);
        quad[3][1] = static_cast<float>(frontY - half * ny);
    };
    fill(hitQuad, s);
    fill(grazeQuad, s * grazeWidth);
}

void Laser::hitTest()
{
    if (!active)
        return;
    Player* player = vulnerablePlayer();
    if (!player)
        return;
    // Grazing counts every third frame, so 60 frames beside a beam give 20 grazes. It runs before
    // the hit test, so a frame that hits may also graze.
    if (frame % 3 == 0)
        graze();
    if (hitTestCircleQuad(hitQuad, nullptr, player->x, player->y, player->hitRadius)) {
        if (g_audio)
            g_audio->playSE_Overwrite("MISS", 1.0f, false);
        // With state at 1 vulnerablePlayer() returns null, so a beam tested later in the same
        // frame does not hit again.
        player->state = 1;
    }
}

// Checks only that there is a player; state and invincibility are tested by hitTest() before it
// calls this.
void Laser::graze()
{
    Player* player = g_player.get();
    if (!player || !hitTestCircleQuad(grazeQuad, nullptr, player->x, player->y, player->hitRadius))
        return;
    if (g_audio)
        g_audio->playSE_Overwrite("GRAZE", 1.0f, false);
    addStgEffect(makeGrazeFire(player->x, player->y, colour()), 2);
    if (g_stgScene)
        g_stgScene->addGrazeScore();
    player->grazeCount += 1;
    player->grazeTimer = 30;
}

// Marks start 8 from the middle and go 16 at a time both ways, so they are evenly spaced across
// the middle too. A half length of 50 gives t = 8, 24 and 40, six points in all. Points outside
// the field, or refused by keep, leave nothing.
void Laser::eraseAlong(bool dropItem, const std::function<bool(double, double)>& keep)
{
    // Bounded, so that a runaway scale cannot stall the cancel.
    const double half = std::min(spriteSize().second * scaleY * 0.5, 100000.0);
    const double forward = angle * DEGREE;
    const double backward = (angle + 180.0) * DEGREE;
    // Both ways' cosines and sines, taken once for the whole length.
    struct Way {
        double cos;
        double sin;
    };
    const Way ways[] = {{std::cos(forward), std::sin(forward)}, {std::cos(backward), std::sin(backward)}};
    CancelFeedback feedback(colour(), 4);
    // t = 8 always, then every 16 while within the half length.
    for (double t = 8.0; t == 8.0 || t <= half; t += 16.0) {
        for (const Way& way : ways) {
            const double px = x + t * way.cos;
            const double py = y + t * way.sin;
            if (px < 32.0 || px > 416.0 || py < 16.0 || py > 464.0 || !keep(px, py))
                continue;
            feedback.leave(px, py, dropItem);
        }
    }
}

SetLaser::SetLaser(const LaserArgs& args)
    : Laser(args, args.x, args.y)
{
    // Fills the quads at once, so they hold real corners before any update rebuilds them.
    SetLaser::rebuildGeometry();
}

// length is half the drawn length. The width follows widthScale, as in draw(), so the hit area
// opens and closes with the picture: a sprite 16 wide at widthScale 1 with hitWidth 0.5 gives s =
// 4.
void SetLaser::rebuildGeometry()
{
    const auto [w, h] = spriteSize();
    const double length = h * scaleY / 2.0;
    const double s = widthScale * w * 0.5 * hitWidth;
    const double back = (angle + 180.0) * DEGREE;
    const double front = (angle + 360.0) * DEGREE;
    setQuads(x + std::cos(back) * length, y + std::sin(back) * length, x + std::cos(front) * length,
        y + std::sin(front) * length, s);
}

void SetLaser::draw()
{
    if (!g_graphics)
        return;
    const auto [w, h] = spriteSize();
    BulletStyle::Keys& beam = beamKeys();
    setFieldViews();
    // The sprite's height lies along the beam, hence the extra 90 degrees.
    placeSprite2D(x, y, w, h, widthScale, scaleY, angle + 90.0);
    setFieldBlend(FieldBlend::Add);
    drawSprite(1, simpleSpritePass(), beam.strip, beam.stripFound, beam.texture, beam.textureFound);
    setFieldBlend(FieldBlend::Nothing);
}

void SetLaser::erase(bool dropItem)
{
    eraseAlong(dropItem, [](double, double) { return true; });
}

// A shrinkFrames of -1 means closing takes as long as opening.
SetLaser_Normal::SetLaser_Normal(const LaserArgs& args, Params params)
    : SetLaser(args)
    , waitFrames(params.waitFrames)
    , growFrames(params.growFrames)
    , holdFrames(params.holdFrames)
    , shrinkFrames(params.shrinkFrames == -1 ? params.growFrames : params.shrinkFrames)
{
    active = false;
}

// With 60 frames of waiting, 20 of opening, 100 of holding and 20 of closing, the beam widens from
// frame 60, can hit from 75, holds from 80, narrows from 180, stops hitting at 195 and dies at
// 200.
void SetLaser_Normal::update()
{
    const int f = frame;
    const int w = waitFrames;
    const int g = growFrames;
    const int h = holdFrames;
    const int s = shrinkFrames;
    if (f == w && g_audio)
        g_audio->playSE_Overwrite("SET_LASER", seVolume, false);
    bool reshaped = false;
    if (f < w) {
        // The warning line: thin and harmless.
    } else if (f < w + g) {
        widthScale += (scaleX - 0.1) / g;
        if (f >= 0.75 * g + w)
            active = true;
        reshaped = true;
    } else if (f < w + g + h) {
        // Holding: the geometry of the last opening frame stays.
    } else if (f >= w + g + h + s) {
        // This test stands before the closing branch, so a shrinkFrames of 0 ends the beam here
        // and never reaches the division by s.
        dead = true;
        return;
    } else {
        widthScale -= scaleX / s;
        if (f >= 0.75 * s + (w + g + h))
            active = false;
        reshaped = true;
    }
    // While the beam cannot hit, the quads may be out of date: hitTest() returns before reading
    // them.
    if (reshaped && active)
        rebuildGeometry();
    hitTest();
    frame += 1;
}

// The beam has no length until update() first reads the levels, but full width from the start.
// Lanes are clamped to 0 to 4, so the level array must have at least five entries.
SetLaser_Wall::SetLaser_Wall(Params params, const LaserArgs& args)
    : SetLaser([&args] {
        LaserArgs flat = args;
        flat.scaleY = 0.0;
        return flat;
    }())
    , owner(params.laneLevels)
    , leftLane(std::clamp(params.leftLane, 0, 4))
    , rightLane(std::clamp(params.rightLane, 0, 4))
{
    widthScale = scaleX;
}

void SetLaser_Wall::update()
{
    // Without its phase the wall keeps the last length it had.
    if (const double* levels = owner.get()) {
        // A level of 0 to 1 maps to a height of 16 to 400. Levels 0.25 and 0.75 give 112 and 304,
        // so d is 192, scaleY 0.75 + 0.0677 and the middle y 208. Equal levels still leave a short
        // stub from the added 0.0677.
        const double y1 = levels[leftLane] * 384.0 + 16.0;
        const double y2 = levels[rightLane] * 384.0 + 16.0;
        const double d = std::fabs(y1 - y2);
        scaleY = d / 384.0 * 1.5 + static_cast<double>(0.0677f);
        y = std::min(y1, y2) + d / 2.0;
    }
    rebuildGeometry();
    hitTest();
    frame += 1;
}

// The middle is put half a length back from the origin: a beam 200 long at angle 0 starts 100 to
// its left.
ShootLaser::ShootLaser(const LaserArgs& args)
    : Laser(args, args.x, args.y)
{
    // The head starts at the origin with the whole beam behind it.
    const double h = spriteSize().second;
    const double back = (args.angle + 180.0) * DEGREE;
    x = originX + std::cos(back) * h * 0.5 * scaleY;
    y = originY + std::sin(back) * h * 0.5 * scaleY;
}

// 0.35 of the length each way covers the middle 70 percent, so the ends of a beam that is fully
// out do not hit. Until then the back edge is pinned to the origin.
void ShootLaser::rebuildGeometry()
{
    const auto [w, h] = spriteSize();
    const double length = h * scaleY * 0.35;
    const double s = scaleX * w * 0.5 * hitWidth;
    const double a = angle * DEGREE;
    const double frontX = x + std::cos(a) * length;
    const double frontY = y + std::sin(a) * length;
    if (extension < 1.0)
        setQuads(originX, originY, frontX, frontY, s);
    else
        setQuads(x - std::cos(a) * length, y - std::sin(a) * length, frontX, frontY, s);
}

void ShootLaser::draw()
{
    if (!g_graphics)
        return;
    static const std::string SHINE_QUAD = "32X32_VB";
    static const std::string SHINE = "SHINE_BALL";
    // These statics are shared by all ShootLasers, so the pass is built once, at the first draw.
    static const SpritePass beamBottom("2D", "DL_BOTTOM", "CB_VERTEX_2D", "CB_PIXEL_ALPHA");
    static RememberedQuad shineQuad;
    static RememberedTexture shine;
    const auto [w, h] = spriteSize();
    BulletStyle::Keys& beam = beamKeys();
    BulletStyle::Keys& tip = style().keys(BulletSheet::LaserTip);
    setFieldViews();
    placeSprite2D(x, y, w, h, scaleX, scaleY, angle + 90.0);
    setFieldBlend(FieldBlend::Add);
    const float spinAngle = static_cast<float>(frame) * 150.0f;
    if (extension < 1.0) {
        // Only the part in front of the origin shows, with a shine at it.
        fillPixelAlpha(extension);
        drawSprite(1, beamBottom, beam.strip, beam.stripFound, beam.texture, beam.textureFound);
        const double length = h * scaleY;
        // extension grows here and not in update(), so it keeps pace with the beam only at one
        // draw per update: length 200 and speed 4 add 0.02 a draw, 50 draws in all. The pause test
        // stops it while the scene is paused, and a zero length is kept out of the division.
        if ((!g_stgScene || !g_stgScene->paused) && length > 0.0)
            extension += speed / length;
        placeSprite2D(originX, originY, 32.0, 32.0, scaleX, scaleX, spinAngle);
        drawSprite(1, simpleSpritePass(), SHINE_QUAD, shineQuad, SHINE, shine);
    } else {
        drawSprite(1, simpleSpritePass(), beam.strip, beam.stripFound, beam.texture, beam.textureFound);
    }
    const double a = angle * DEGREE;
    placeSprite2D(x + std::cos(a) * h * 0.5 * scaleY, y + std::sin(a) * h * 0.5 * scaleY, 20.0, 20.0, 1.0, 1.0,
        spinAngle);
    fillPixelAlpha(0.75);
    drawSprite(1, alphaSpritePass(), tip.strip, tip.stripFound, tip.texture, tip.textureFound);
    setFieldBlend(FieldBlend::Nothing);
}

void ShootLaser::erase(bool dropItem)
{
    const double h = spriteSize().second;
    const double a = angle * DEGREE;
    const double headX = x + std::cos(a) * h * scaleY * 0.5;
    const double headY = y + std::sin(a) * h * scaleY * 0.5;
    // Only the part that has come out is cancelled, measured back from the head. With length 200
    // and extension 0.25 the reach is 50, which keeps the points 12, 28 and 44 behind the head.
    const double reach = h * scaleY * extension;
    const bool out = extension >= 1.0;
    eraseAlong(dropItem, [&](double px, double py) { return out || std::hypot(px - headX, py - headY) < reach; });
}

ShootLaser_Normal::ShootLaser_Normal(const LaserArgs& args)
    : ShootLaser(args)
{
}

void ShootLaser_Normal::update()
{
    // The quads are built before the step, so the hit test below uses the place the beam had when
    // this update began.
    rebuildGeometry();
    const double a = angle * DEGREE;
    x += std::cos(a) * speed;
    y += std::sin(a) * speed;
    // Half a length of margin lets the beam clear the field at any angle. It also keeps a new beam
    // alive, since its middle starts that far behind an origin inside the field: with half = 100,
    // x may go down to -68.
    const double half = spriteSize().second * scaleY * 0.5;
    if (x < 32.0 - half || x > 416.0 + half || y < 16.0 - half || y > 464.0 + half)
        dead = true;
    hitTest();
    frame += 1;
}
