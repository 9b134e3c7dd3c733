/*
 * Plants flowers, throws ice and lets drops open the petals. Two emitters share one looping path
 * worked out from the frame count, and what they fire is queued through the bullet manager. A
 * flower centre makes five petals in its first update; after that the sides are joined by a weak
 * link and a counter. Petals read the centre's position while unfolding and call losePetal when a
 * drop opens them or they are removed still closed. They find drops by scanning layer 2, and
 * difficulty decides whether a bud that waits too long vanishes or falls.
 */
#include "game/bullet/flower_bullets.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "game/bullet/common_shots.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/framework/random.h"
#include "game/stg/stg_scene.h"

namespace {

constexpr double DEGREE = 0.017453293;
constexpr double RADIAN = 57.29577951;

struct PathRow {
    double ry;
    double cy;
    double lx;
    double ly;
};

// Unknown difficulty returns false and leaves row alone; the emitters then neither move nor fire,
// but their frames still run on to lifetime.
bool pathRow(Difficulty difficulty, PathRow& row)
{
    if (difficulty == Difficulty::Unknown)
        return false;
    row = byDifficulty<PathRow>(difficulty, {60, 196, 15, 30}, {60, 196, 25, 50}, {60, 196, 25, 50}, {80, 206, 30, 60},
        {100, 216, 30, 60}, {});
    return true;
}

// Both emitters loop a small ellipse around a centre that itself circles
// the upper field; the position is set, not moved.
void followPath(Shot& emitter, const PathRow& row, int f)
{
    // The big loop turns 2 degrees a frame and so closes every 180 frames. With angle 0 and the
    // row {60, 196, ...}, frame 45 gives c = 90, which puts the moving centre at STG_CENTER_X and
    // 196 + 60 = 256.
    const double c = static_cast<double>(2.0f * static_cast<float>(f)) + emitter.angle;
    const double cx = STG_CENTER_X + 160.0 * std::cos(c * DEGREE);
    const double cy = row.cy + row.ry * std::sin(c * DEGREE);
    const double t = f * emitter.speed;
    // The +90 and -90 are half a turn apart, which flips the sign of the y term: with a positive
    // speed the small ellipse runs the opposite way round to the big loop.
    emitter.x = cx + row.lx * std::cos((emitter.angle + 90.0 + t) * DEGREE);
    emitter.y = cy + row.ly * std::sin((emitter.angle - 90.0 + t) * DEGREE);
}

// Every other value, Unknown included, takes the harder branches, where flower centres and overdue
// buds fall.
bool easyOrNormal()
{
    const Difficulty d = playDifficulty();
    return d == Difficulty::Easy || d == Difficulty::Normal;
}

void playSE(const char* name)
{
    if (g_audio)
        g_audio->playSE_Overwrite(name, 1.0f, false);
}

void queue(std::shared_ptr<BulletBase> bullet, int layer)
{
    if (g_bulletManager)
        g_bulletManager->addLater(std::move(bullet), layer);
}

ShotArgs still(const ShotArgs& args)
{
    ShotArgs a = args;
    a.speed = 0.0;
    a.angle = 0.0;
    return a;
}

} // namespace

Shot_make_flower::Shot_make_flower(const ShotArgs& args, Params params)
    : Shot(args)
    , lifetime(params.lifetime)
{
}

void Shot_make_flower::update()
{
    const int f = frame;
    const Difficulty difficulty = playDifficulty();
    PathRow row{};
    if (pathRow(difficulty, row)) {
        // How often ice is thrown, how many pieces and their spacing.
        struct Throw {
            int period;
            int count;
            float step;
        };
        // In each row count times step is 360 (8 x 45, 5 x 72, 6 x 60), so the pieces close a full
        // ring; change one and the other must follow.
        const Throw thrown = byDifficulty<Throw>(difficulty, {15, 4, 90.0f}, {8, 8, 45.0f}, {8, 5, 72.0f}, {6, 6, 60.0f},
            {4, 4, 90.0f}, {15, 4, 90.0f});
        followPath(*this, row, f);
        if (f % thrown.period == 0) {
            playSE("SHOT");
            for (int k = 0; k < thrown.count; ++k) {
                // The first term of the angle turns the whole ring as frames pass: with angle 0
                // and speed 3, the ring thrown at frame 8 stands 24 degrees on from that of frame
                // 0.
                const ShotArgs ice{.x = x,
                    .y = y,
                    .speed = 0.0,
                    .accel = static_cast<double>(0.025f),
                    .speedLimit = 1.5,
                    .angle = (f + angle) * speed + static_cast<double>(static_cast<float>(k) * thrown.step),
                    .kind = "ICE",
                    .colour = "GREEN",
                    .appearFrames = 10};
                queue(makePooled<CommonShot_AccelSpeed>(ice), 0);
            }
            const ShotArgs mark{.x = x,
                .y = y,
                .kind = "SYOU",
                .colour = "GREEN",
                .scaleX = 1.5,
                .scaleY = 1.5,
                .spin = 150.0,
                .erasable = false};
            queue(makePooled<Shot_small>(mark, Shot_small::Params{.lifetime = 60}), 0);
        }
    }
    frame += 1;
    // Tested for equality after the count, so a lifetime of 300 covers frames 0 to 299; it has to
    // be at least 1 to be met.
    if (frame == lifetime)
        dead = true;
}

Shot_make_flower2::Shot_make_flower2(const ShotArgs& args, Params params)
    : Shot(args)
    , lifetime(params.lifetime)
{
}

void Shot_make_flower2::update()
{
    const int f = frame;
    const Difficulty difficulty = playDifficulty();
    PathRow row{};
    if (pathRow(difficulty, row)) {
        const int period = byDifficulty(difficulty, 15, 8, 8, 6, 4, 8);
        followPath(*this, row, f);
        if (f % period == 0) {
            playSE("BELL");
            const ShotArgs centre{.x = x,
                .y = y,
                .kind = "SYOU",
                .colour = "YELLOW",
                .spin = 150.0,
                .erasable = false};
            queue(makePooled<Shot_flower_parent>(centre, Shot_flower_parent::Params{.turnFlag = turnToggle == 0}),
                1);
            turnToggle = 1 - turnToggle;
        }
    }
    frame += 1;
    if (frame == lifetime)
        dead = true;
}

// One step serves both axes and comes from scaleX, so they shrink to zero together only if scaled
// alike. The emitter's mark, 1.5 on both over 60 frames, loses 0.025 a frame. A lifetime of 0 gets
// step 0 instead of a division by zero.
Shot_small::Shot_small(const ShotArgs& args, Params params)
    : Shot(still(args))
    , lifetime(params.lifetime)
    , shrinkStep(params.lifetime != 0 ? args.scaleX / params.lifetime : 0.0)
{
}

void Shot_small::update()
{
    scaleX -= shrinkStep;
    scaleY -= shrinkStep;
    if (frame == lifetime)
        dead = true;
    frame += 1;
    hitTest();
}

// The scale of the arguments is the size to grow to, by a sixtieth a frame on both axes. Growth
// stops by frame count, so the 60 here and in update() must agree.
Shot_flower_parent::Shot_flower_parent(const ShotArgs& args, Params params)
    : Shot([&] {
        ShotArgs a = args;
        a.speed = 0.0;
        a.angle = 90.0;
        return a;
    }())
    , targetScale(args.scaleX)
    , growStep(args.scaleX / 60.0)
    , turnFlag(params.turnFlag)
{
    scaleX = 0.0;
    scaleY = 0.0;
}

// A petal may report only once: one opened by a drop also sets released, which keeps its
// destructor from calling again. Both callers skip a flower that is already dead.
void Shot_flower_parent::losePetal()
{
    livePetals -= 1;
    if (livePetals == 0) {
        erase(false);
        dead = true;
    }
}

void Shot_flower_parent::update()
{
    if (frame == 0) {
        // Five petals 72 degrees apart close the circle from a random start. Their number must
        // equal the initial livePetals, or the flower's count would not reach zero with its last
        // petal.
        const int r = getRandomInt(0, 360);
        for (int k = 0; k < 5; ++k) {
            const ShotArgs petal{.x = x,
                .y = y,
                .accel = 0.03,
                .speedLimit = 2.0,
                .angle = r + static_cast<double>(72.0f * static_cast<float>(k)),
                .kind = "KOME",
                .colour = "WHITE",
                .erasable = false};
            // weak_from_this needs an object already held by a shared pointer, so the petals are
            // made here and not in the constructor.
            queue(makePooled<Shot_flower_child>(petal,
                      Shot_flower_child::Params{.parent = weak_from_this(), .turnFlag = turnFlag}),
                0);
        }
    }
    if (frame < 60) {
        scaleX += growStep;
        scaleY += growStep;
    }
    if (frame >= 60 && !easyOrNormal()) {
        if (!falling) {
            // The wait lasts 602 updates from frame 60, the same count as a petal's budTimer, so
            // buds and centre start down in step. tintA has gained about 0.33 by then.
            if (chargeCounter > 600)
                falling = true;
            tintA += 0.00055f;
            chargeCounter += 1;
        } else {
            // 0.045 a frame, the same gain a bud gets from 1.5 times its accel of 0.03; from rest
            // the cap of 4 takes 89 frames.
            if (speed < 4.0)
                speed = std::min(speed + static_cast<double>(0.03f * 1.5f), 4.0);
            y += speed;
        }
    }
    finish();
}

// The accel and limit are kept aside for the flight after opening. The angle is passed on
// unchanged, as it is first the petal's place round the centre and later its heading, which sends
// it straight outward.
Shot_flower_child::Shot_flower_child(const ShotArgs& args, Params params)
    : Shot(
          [&] {
              ShotArgs a = args;
              a.speed = 0.0;
              return a;
          }(),
          ShotTint{0.5f, 0.25f, 0.0f, 0.0f})
    , targetScale(args.scaleX)
    , growStep(args.scaleX / 60.0)
    , accel(args.accel)
    , speedLimit(args.speedLimit)
    , parent(std::move(params.parent))
    , turnFlag(params.turnFlag)
    , turnDecel(static_cast<double>(0.066f))
{
    scaleX = 0.0;
    scaleY = 0.0;
}

Shot_flower_child::~Shot_flower_child()
{
    // A petal that dies in play without being opened still counts down its
    // flower; one let go with its layer (a new game, shutdown) leaves its
    // flower alone, so no sparkle outlives the game it belonged to.
    if (released || !BulletManager::removingDead())
        return;
    if (const std::shared_ptr<Shot_flower_parent> p = parent.lock(); p && !p->dead)
        p->losePetal();
}

void Shot_flower_child::update()
{
    if (frame < 60) {
        scaleX += growStep;
        scaleY += growStep;
        // From 4 degrees a frame, losing 0.066 each time, the petal swings about 123 degrees in 60
        // frames and ends almost still.
        angle += turnFlag ? turnSpeed : -turnSpeed;
        if (turnSpeed > 0.0)
            turnSpeed = std::max(turnSpeed - turnDecel, 0.0);
        // A centre that is gone leaves the petal where it stands.
        if (const std::shared_ptr<Shot_flower_parent> p = parent.lock()) {
            x = p->x + 15.0 * std::cos(angle * DEGREE);
            y = p->y + 15.0 * std::sin(angle * DEGREE);
        }
    } else if (!released) {
        if (BulletManager::BulletList* rain = g_bulletManager ? g_bulletManager->layer(2) : nullptr) {
            // Every petal in bud reads every drop, each frame: the drops are
            // read through the layer's own pointers (no share is taken, which
            // would cost two atomic counts per pair). Nothing here takes a
            // drop out of its layer.
            const std::size_t count = rain->size();
            // The size is read again on each round so that a shrinking list is not overrun; drops
            // added meanwhile wait for the next frame.
            for (std::size_t i = 0; i < count && i < rain->size(); ++i) {
                BulletBase* const drop = (*rain)[i].get();
                if (!drop || drop->dead)
                    continue;
                const double dx = drop->x - x;
                const double dy = drop->y - y;
                // 256 is 16 squared: a drop 9 across and 12 down gives 225 and opens the petal,
                // one exactly 16 away does not. Marking the drop dead stops other petals from
                // using it too.
                if (dx * dx + dy * dy < 256.0) {
                    drop->erase(false);
                    drop->dead = true;
                    released = true;
                    if (const std::shared_ptr<Shot_flower_parent> p = parent.lock(); p && !p->dead)
                        p->losePetal();
                    break;
                }
            }
        }
        // On the easier difficulties a closed petal dies here and its destructor counts the flower
        // down. On the others it is released without losePetal, so the centre keeps its count and
        // falls by its own timer.
        if (budTimer > 600) {
            if (easyOrNormal()) {
                erase(false);
                dead = true;
            } else {
                released = true;
            }
        }
        budTimer += 1;
        if (!easyOrNormal())
            tintA += 0.00055f;
    } else if (budTimer > 600) {
        // budTimer stops once the petal is released, so a value above 600 selects this straight
        // fall and a lower one the flight along angle.
        if (speed < 4.0)
            speed = std::min(speed + 1.5 * accel, 4.0);
        y += speed;
    } else {
        accelerate(speed, accel, speedLimit);
        move();
    }
    finish();
}

Shot_flower_rain::Shot_flower_rain(const ShotArgs& args, Params params)
    : Shot(still(args))
    , vx(params.vx)
    , vy(params.vy)
    , ax(params.ax)
    , ay(params.ay)
    , limitX(params.limitX)
    , limitY(params.limitY)
{
}

// Velocity is kept per axis, so move() is not used. The step takes the old velocity, then the
// angle is set from the new one: vx 0 and vy 2 give 90 degrees, straight down.
void Shot_flower_rain::update()
{
    x += vx;
    y += vy;
    accelerate(vx, ax, limitX);
    accelerate(vy, ay, limitY);
    angle = std::atan2(vy, vx) * RADIAN;
    finish();
}
