/*
 * Runs balloons that burst into other bullets, and bullets that loop or bounce. Each balloon
 * moves, compares frame with its burst frame and, on a match, sets dead and queues its children,
 * then ends in finishBalloon(), which counts the frame and tests for hits. Children reach the
 * bullet manager through queue(), except lasers, which are added directly. Ring bullets take their
 * place from a fixed centre, while aquarium bullets reflect at the walls.
 */
#include "game/bullet/water_balloons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "game/bullet/common_shots.h"
#include "game/bullet/flower_bullets.h"
#include "game/bullet/laser.h"
#include "game/enemy/zako_death_effects.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/effect.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/framework/random.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

constexpr double DEGREE = 0.017453293;

bool outsideArea(double x, double y)
{
    return x <= STG_LEFT - 45.0 || x >= STG_RIGHT + 45.0 || y <= -29.0 || y >= 509.0;
}

void queue(std::shared_ptr<BulletBase> bullet, int layer)
{
    if (g_bulletManager)
        g_bulletManager->addLater(std::move(bullet), layer);
}

float tenth(int n)
{
    return static_cast<float>(n) * 0.1f;
}

// One burst spark of light, green- or blue-tinted.
void addSpark(double px, double py, bool greenFirst)
{
    const float speed = tenth(getRandomInt(0, 60) + 20);
    const float direction = static_cast<float>(getRandomInt(0, 360));
    const float scale = static_cast<float>(getRandomInt(0, 190) + 10) * 0.01f;
    // Red stays 0; greenFirst decides which of green and blue may run up to 1.0 and which stops at
    // 0.5.
    const float green = tenth(getRandomInt(0, greenFirst ? 10 : 5));
    const float blue = tenth(getRandomInt(0, greenFirst ? 5 : 10));
    const float colourAlpha = tenth(getRandomInt(0, 5) + 5);
    addStgEffect(std::make_shared<EF_break_light>(px, py, speed, direction, scale,
                     std::array<float, 3>{0.0f, green, blue}, colourAlpha, 30),
        2);
}

// 400 sparks over a disc of radius 64 around the balloon.
void burstSparks(double x, double y)
{
    // Each pass puts a green and a blue spark at one point. The distance is drawn evenly, not the
    // area, so the sparks crowd toward the middle.
    for (int pass = 0; pass < 200; ++pass) {
        const int a = getRandomInt(0, 360);
        const int d = getRandomInt(0, 64);
        const double px = x + d * std::cos(a * DEGREE);
        const double py = y + d * std::sin(a * DEGREE);
        addSpark(px, py, true);
        addSpark(px, py, false);
    }
}

void playBurst()
{
    if (g_audio)
        g_audio->playSE_Overwrite("BREAK_ZAKO", 1.0f, false);
}

// Slows by a negative accel down to speedLimit; a positive one does nothing.
void slowDown(double& speed, double accel, double speedLimit)
{
    // A speed already at or below the limit is left alone. From 3 with accel -0.05 and limit 0 the
    // slowing takes about 60 updates.
    if (accel < 0.0 && speed > speedLimit)
        speed = std::max(speed + accel, speedLimit);
}

void finishBalloon(Shot& balloon)
{
    // Raised after the caller compared it, so each value of frame meets the burst test once. A
    // balloon that has just burst is still hit-tested here.
    balloon.frame += 1;
    balloon.hitTest();
    if (outsideArea(balloon.x, balloon.y))
        balloon.dead = true;
}

} // namespace

Shot_water_balloon::Shot_water_balloon(const ShotArgs& args, Params params)
    : Shot(args)
    , burstFrame(params.burstFrame)
    , accel(args.accel)
    , speedLimit(args.speedLimit)
{
}

void Shot_water_balloon::update()
{
    move();
    slowDown(speed, accel, speedLimit);
    // An exact match, so the burst happens once; a burstFrame already passed never comes up.
    if (frame == burstFrame) {
        playBurst();
        dead = true;
        burstSparks(x, y);
        const int base = getRandomInt(0, 360);
        const bool normal = playDifficulty() == Difficulty::Normal;
        // The second ring is faster and turned by 7.5 degrees, half the gap between drops: with
        // base 100 the first has 100 and 115, the second 107.5 between them.
        for (int ring = 0; ring < (normal ? 2 : 1); ++ring) {
            for (int i = 0; i < 360; i += 15) {
                const ShotArgs drop{.x = x,
                    .y = y,
                    .speed = ring == 0 ? 0.5 : 0.875,
                    .angle = base + i + (ring == 0 ? 0.0 : 7.5),
                    .kind = "KOU",
                    .colour = "LBLUE",
                    .appearFrames = 10,
                    .drawStyle = 1,
                    .blend = 1,
                    .seVolume = 0.0f};
                queue(makePooled<CommonShot_Normal>(drop), 0);
            }
        }
    }
    finishBalloon(*this);
}

Shot_water_balloon2::Shot_water_balloon2(const ShotArgs& args, Params params)
    : Shot([&] {
        // Motion comes from the target alone; angle would still turn the sprite in draw(), so it
        // is cleared too.
        ShotArgs a = args;
        a.speed = 0.0;
        a.angle = 0.0;
        return a;
    }())
    , targetX(params.targetX)
    , targetY(params.targetY)
    , travelFrames(params.travelFrames)
{
}

void Shot_water_balloon2::update()
{
    if (frame < travelFrames) {
        const double dx = targetX - x;
        const double dy = targetY - y;
        const double dist = std::sqrt(dx * dx + dy * dy);
        const double dir = std::atan2(dy, dx);
        // Each step covers a share of the distance left, so the balloon cannot overshoot: nothing
        // at frame 0, sin 9 degrees = 0.16 halfway, close to sin 18 degrees = 0.31 at the end. The
        // test above also keeps a travelFrames of 0 out of the division.
        const double step = dist * std::sin(0.2 * 90.0 * frame / travelFrames * DEGREE);
        x += std::cos(dir) * step;
        y += std::sin(dir) * step;
    }
    if (frame == travelFrames) {
        playBurst();
        dead = true;
        // Two drops per pair, one to each side: 30 on Easy, 60 otherwise.
        const int pairs = playDifficulty() == Difficulty::Easy ? 15 : 30;
        for (int i = 0; i < pairs; ++i) {
            for (int side = 0; side < 2; ++side) {
                const double vy = tenth(getRandomInt(-20, 0));
                const double vx = side == 0 ? tenth(getRandomInt(-20, 0)) : tenth(getRandomInt(0, 20));
                const ShotArgs drop{.x = x,
                    .y = y,
                    .kind = "KOU",
                    .colour = "LBLUE",
                    .appearFrames = 10,
                    .drawStyle = 1,
                    .blend = 1,
                    .erasable = false};
                queue(makePooled<Shot_flower_rain>(drop,
                          Shot_flower_rain::Params{
                              .vx = vx, .vy = vy, .ax = 0.0, .ay = static_cast<double>(0.03f), .limitX = 0.0, .limitY = 5.0}),
                    2);
            }
        }
    }
    finishBalloon(*this);
}

Shot_water_balloon3::Shot_water_balloon3(const ShotArgs& args, Params params)
    : Shot(args)
    , burstFrame(params.burstFrame)
    , accel(args.accel)
    , speedLimit(args.speedLimit)
    , generation(params.generation)
    , owner(params.owner)
    , makeCircle(std::move(params.makeCircle))
{
}

void Shot_water_balloon3::update()
{
    move();
    slowDown(speed, accel, speedLimit);
    if (frame == burstFrame) {
        playBurst();
        dead = true;
        burstSparks(x, y);
        // Calling an empty std::function throws, so this test is what makes makeCircle optional.
        // The owner is looked up now, not when the balloon was made.
        if (makeCircle)
            addStgEffect(makeCircle(x, y, owner.get(), generation), 2);

        struct RingBullet {
            double offset;
            float turn;
            double freqX;
            double freqY;
        };
        const Difficulty difficulty = playDifficulty();
        // A difficulty without a branch below keeps count 0 and sends out no ring.
        int count = 0;
        double step = 0.0;
        // The first perStep entries are read. count * step is 360 in each branch, so the ring
        // closes evenly; e.g. Hard sends 20 * 2 = 40 bullets.
        std::array<RingBullet, 4> set{};
        std::size_t perStep = 2;
        if (difficulty == Difficulty::Normal) {
            count = 15;
            step = 24.0;
            set = {{{0, 0.1f, 0.25, 0.375}, {90, -0.1f, 0.375, 0.25}}};
        } else if (difficulty == Difficulty::Hard) {
            count = 20;
            step = 18.0;
            set = {{{0, -0.3f, 0.25, 0.375}, {90, 0.3f, 0.375, 0.25}}};
        } else if (difficulty == Difficulty::Lunatic) {
            count = 24;
            step = 15.0;
            set = {{{0, 0.3f, 0.25, 0.375}, {90, -0.3f, 0.375, 0.25}}};
        } else if (difficulty == Difficulty::Abyss) {
            count = 20;
            step = 18.0;
            perStep = 4;
            set = {{{0, 0.3f, 0.25, 0.375}, {0, -0.3f, 0.25, 0.375}, {90, 0.3f, 0.375, 0.25},
                {90, -0.3f, 0.375, 0.25}}};
        }
        for (int i = 0; i < count; ++i) {
            for (std::size_t b = 0; b < perStep; ++b) {
                // speed carries the turn rate, since Shot_water_ring adds it to angle instead of
                // flying by it.
                const ShotArgs ring{.x = x,
                    .y = y,
                    .speed = static_cast<double>(set[b].turn),
                    .angle = set[b].offset + i * step,
                    .kind = "KOU",
                    .colour = "BLUE",
                    .appearFrames = 10,
                    .drawStyle = 1,
                    .blend = 1};
                queue(makePooled<Shot_water_ring>(ring,
                          Shot_water_ring::Params{.freqX = set[b].freqX, .freqY = set[b].freqY}),
                    2);
            }
        }
        if (difficulty == Difficulty::Abyss && g_bulletManager) {
            const double toPlayer = getAngleToPlayer(x, y);
            // The fan is one-sided: the first laser aims at the player, the others lie 36, 72, 108
            // and 144 degrees further round.
            for (int k = 0; k < 5; ++k) {
                const LaserArgs laser{.x = x,
                    .y = y,
                    .speed = 0.0,
                    .angle = toPlayer + 36.0 * k,
                    .kind = "SET",
                    .colour = "DBLUE",
                    .scaleX = 0.5,
                    .scaleY = 3.5,
                    .hitWidth = 0.5,
                    .grazeWidth = 4.0};
                g_bulletManager->addLaser(makePooled<SetLaser_Normal>(laser,
                    SetLaser_Normal::Params{.waitFrames = 120, .growFrames = 15, .holdFrames = 30, .shrinkFrames = 15}));
            }
        }
    }
    finishBalloon(*this);
}

Shot_water_ring::Shot_water_ring(const ShotArgs& args, Params params)
    : Shot(args)
    , centreX(args.x)
    , centreY(args.y)
    , freqX(params.freqX)
    , freqY(params.freqY)
{
}

void Shot_water_ring::update()
{
    // Uses the half-axes of the previous update; both start at 0, so the ring opens from its
    // centre.
    x = centreX + std::cos(angle * DEGREE) * radiusX;
    y = centreY + std::sin(angle * DEGREE) * radiusY;
    angle += speed;
    const double m = playDifficulty() >= Difficulty::Lunatic ? 1.4 : 1.0;
    // With freqX 0.25 and m 1 the sine is 1 at frame 360; with freqY 0.375 it is 1 at frame 240, 0
    // at 480 and then negative, which puts the bullet on the other side of the centre.
    radiusX = std::sin(freqX * frame * m * DEGREE) * radius;
    radiusY = std::sin(freqY * frame * m * DEGREE) * radius;
    radius += 1.0;
    // There is no edge test, as the loop may leave the field and return; the radius ends the
    // bullet instead. erase() leaves the cancel effect without an item but does not set dead.
    if (radius > 600.0) {
        erase(false);
        dead = true;
    }
    frame += 1;
    hitTest();
}

Shot_aquarium::Shot_aquarium(const ShotArgs& args)
    : Shot(args)
    , cruiseSpeed(args.speed)
{
}

void Shot_aquarium::update()
{
    move();
    // Folds the overshoot back inside and mirrors the heading: 3 beyond the left wall becomes 3
    // inside, and 170 degrees becomes 10.
    if (x < STG_LEFT) {
        x = 2.0 * STG_LEFT - x;
        angle = 180.0 - angle;
    } else if (x > STG_RIGHT) {
        x = 2.0 * STG_RIGHT - x;
        angle = 180.0 - angle;
    }
    // Tested apart from x, so a corner reverses both parts of the heading. At the top, y 13
    // becomes 19 and 270 degrees becomes 90.
    if (y < 16.0) {
        y = 32.0 - y;
        angle = 360.0 - angle;
    } else if (y > 464.0) {
        y = 928.0 - y;
        angle = 360.0 - angle;
    }
    // A changed speed wears off by 0.02 per update, clamped so that it does not swing about the
    // cruising speed: from 3 to 2 takes about 50 updates.
    if (speed < cruiseSpeed)
        speed = std::min(speed + static_cast<double>(0.02f), cruiseSpeed);
    else if (speed > cruiseSpeed)
        speed = std::max(speed - static_cast<double>(0.02f), cruiseSpeed);
    finishBalloon(*this);
}
