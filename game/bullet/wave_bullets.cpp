/*
 * Flies undrawn parents in straight lines and scatters short-lived scale bullets over a band
 * around them. Each parent update keeps one order: moveParent, emission from the new position,
 * then finishParent, which raises the frame and ends the parent once it is outside the area.
 * Emission passes through addChild or addBackward to addNow, which hands the bullet to the global
 * manager. From then on a child needs nothing from its parent: its own update runs growth,
 * shrinking and the hit test.
 */
#include "game/bullet/wave_bullets.h"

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

bool outsideArea(double x, double y)
{
    return x <= STG_LEFT - 45.0 || x >= STG_RIGHT + 45.0 || y <= -29.0 || y >= 509.0;
}

// The bands are dropped during the pass over layer 0: straight into it, so
// the children first move in the next frame.
void addNow(std::shared_ptr<BulletBase> bullet)
{
    if (g_bulletManager)
        g_bulletManager->add(std::move(bullet), 0);
}

// The float 0.01f is widened before the product, so results sit slightly below the decimal ones:
// 50 gives about 0.49999999.
double hundredth(int r)
{
    return r * static_cast<double>(0.01f);
}

void addChild(double x, double y, double speed, double angle, const char* colour, int shrinkFrames, bool erasable)
{
    const ShotArgs child{.x = x,
        .y = y,
        .speed = speed,
        .angle = angle,
        .kind = "UROKO",
        .colour = colour,
        .scaleX = 0.0,
        .scaleY = 0.0,
        .erasable = erasable};
    addNow(makePooled<Shot_wave_child>(child, Shot_wave_child::Params{shrinkFrames}));
}

// Ten blue-and-white pairs across a band along the x axis at the parent's y.
void dropFlatPairs(const Shot& parent, double bandWidth, int shrinkFrames, bool erasable)
{
    const double h = std::fabs(bandWidth) * 0.5;
    const int low = static_cast<int>(parent.x - h);
    const int high = static_cast<int>(parent.x + h);
    for (int i = 0; i < 10; ++i) {
        for (int c = 0; c < 2; ++c) {
            // Each bullet draws its own angle, speed and x, so the two colours of a pair share
            // neither place nor heading. Reordering the draws would change the pattern a given
            // random sequence produces.
            const double angle = parent.angle + getRandomInt(0, 20) - 10;
            const int r = getRandomInt(0, 50);
            // Blue flies 0.5 to 1.0 slower than the parent and white 0 to 0.5 slower. At parent
            // speed 5 and r = 20, blue gets 4.3 and white 4.8.
            const double speed = c == 0 ? parent.speed - hundredth(50 + r) : parent.speed - hundredth(r);
            const double x = getRandomInt(low, high);
            addChild(x, parent.y, speed, angle, c == 0 ? "BLUE" : "WHITE", shrinkFrames, erasable);
        }
    }
}

// A point at offset d across the direction of travel.
void across(const Shot& parent, int d, double& x, double& y)
{
    // At angle 90 the parent moves toward larger y and a is 180, so d = 10 lands 10 pixels toward
    // smaller x.
    const double a = (parent.angle + 90.0) * DEGREE;
    x = parent.x + std::cos(a) * d;
    y = parent.y + std::sin(a) * d;
}

void addBackward(double x, double y, double speed, double angle)
{
    const ShotArgs shot{.x = x,
        .y = y,
        .speed = speed,
        .angle = angle,
        .kind = "UROKO",
        .colour = "WHITE",
        .scaleX = 1.1,
        .scaleY = 1.1,
        .appearFrames = 5};
    addNow(makePooled<CommonShot_Normal>(shot));
}

void finishParent(Shot& parent)
{
    parent.frame += 1;
    if (outsideArea(parent.x, parent.y))
        parent.dead = true;
}

void moveParent(Shot& parent)
{
    const double a = parent.angle * DEGREE;
    parent.x += std::cos(a) * parent.speed;
    parent.y += std::sin(a) * parent.speed;
}

} // namespace

// shrinkFrames is declared before shrinkStep and is therefore set first, so the step divides by
// the clamped member and not by 0. With 90 frames the step is 1.5 / 90, about 0.0167, which brings
// the peak scale of 1.5 back to 0.
Shot_wave_child::Shot_wave_child(const ShotArgs& args, Params params)
    : Shot(args)
    , shrinkFrames(std::max(1, params.shrinkFrames))
    , shrinkStep(static_cast<double>(1.5f / static_cast<float>(shrinkFrames)))
{
}

void Shot_wave_child::update()
{
    move();
    if (frame < 30) {
        scaleX += 0.05;
        scaleY += 0.05;
    } else {
        scaleX -= shrinkStep;
        scaleY -= shrinkStep;
    }
    // Tested before frame is raised: with shrinkFrames 90, frames 30 to 119 use up the scale and
    // frame 120 ends the bullet.
    if (frame == shrinkFrames + 30)
        dead = true;
    frame += 1;
    // Starting from scale 0, growth first passes 0.55 at frame 11 with 0.6. The test follows move,
    // so it uses this frame's position.
    if (scaleX > 0.55)
        hitTest();
    if (outsideArea(x, y))
        dead = true;
}

Shot_wave_parent::Shot_wave_parent(const ShotArgs& args, Params params)
    : Shot(args)
    , bandWidth(params.bandWidth)
{
}

void Shot_wave_parent::update()
{
    moveParent(*this);
    const Difficulty difficulty = playDifficulty();
    if (difficulty != Difficulty::Unknown) {
        if (frame % 6 == 0)
            dropFlatPairs(*this, bandWidth, 90, true);
        // A known difficulty without a branch below keeps period 0 and gets the bands alone.
        int period = 0;
        double backSpeed = 0.0;
        if (difficulty == Difficulty::Normal) {
            period = 25;
            backSpeed = 0.75;
        } else if (difficulty == Difficulty::Hard) {
            period = 20;
            backSpeed = 1.25;
        } else if (difficulty == Difficulty::Lunatic) {
            period = 15;
            backSpeed = 1.625;
        } else if (difficulty == Difficulty::Abyss) {
            period = 3;
            backSpeed = 2.0;
        }
        if (period > 0 && frame % period == 0) {
            // A band of width 0 throws straight back instead of dividing by 0.
            const double h = std::fabs(bandWidth) * 0.5;
            const auto share = [h](double offset) { return h > 0.0 ? 45.0 * offset / h : 0.0; };
            // The left shot turns from angle + 135 at the centre to + 180 at the band's end, the
            // right one from + 180 to + 225. With h = 100, a shot 50 pixels left of the centre
            // leaves at angle + 157.5, and one 50 pixels right at + 202.5.
            const int x1 = getRandomInt(static_cast<int>(x - h), static_cast<int>(x));
            addBackward(x1, y, backSpeed, angle + 135.0 + share(x - x1));
            const int x2 = getRandomInt(static_cast<int>(x), static_cast<int>(x + h));
            addBackward(x2, y, backSpeed, angle + 180.0 + share(x2 - x));
        }
    }
    finishParent(*this);
}

Shot_wave_parent2::Shot_wave_parent2(const ShotArgs& args, Params params)
    : Shot(args)
    , bandWidth(params.bandWidth)
{
}

void Shot_wave_parent2::update()
{
    moveParent(*this);
    // No difficulty is asked here. Shrinking over 30 frames gives a step of 0.05, the same rate as
    // the growth.
    if (frame % 6 == 0)
        dropFlatPairs(*this, bandWidth, 30, false);
    finishParent(*this);
}

Shot_wave_parent3::Shot_wave_parent3(const ShotArgs& args, Params params)
    : Shot(args)
    , bandWidth(params.bandWidth)
{
}

void Shot_wave_parent3::update()
{
    moveParent(*this);
    const double h = std::fabs(bandWidth) * 0.5;
    if (frame % 6 == 0) {
        for (int i = 0; i < 10; ++i) {
            for (int c = 0; c < 2; ++c) {
                double cx = 0.0;
                double cy = 0.0;
                // The position is drawn before angle and speed, the reverse of dropFlatPairs, so
                // merging the two loops would hand out the random numbers differently.
                across(*this, getRandomInt(static_cast<int>(-h), static_cast<int>(h)), cx, cy);
                const double childAngle = angle + getRandomInt(0, 20) - 10;
                const int r = getRandomInt(0, 50);
                const double childSpeed = c == 0 ? speed - hundredth(50 + r) : speed - hundredth(r);
                addChild(cx, cy, childSpeed, childAngle, c == 0 ? "BLUE" : "WHITE", 90, true);
            }
        }
    }
    // The bands above come before this query, so an unknown difficulty still gets them, unlike in
    // Shot_wave_parent.
    const Difficulty difficulty = playDifficulty();
    int period = 0;
    double backSpeed = 0.0;
    if (difficulty == Difficulty::Normal) {
        period = 20;
        backSpeed = 0.75;
    } else if (difficulty == Difficulty::Hard) {
        period = 15;
        backSpeed = 0.75;
    } else if (difficulty == Difficulty::Lunatic) {
        period = 10;
        backSpeed = 1.0;
    } else if (difficulty == Difficulty::Abyss) {
        period = 18;
        backSpeed = 1.25;
    }
    if (period > 0 && frame % period == 0) {
        for (int k = 0; k < 2; ++k) {
            const int d = getRandomInt(static_cast<int>(-h), static_cast<int>(h));
            double bx = 0.0;
            double by = 0.0;
            across(*this, d, bx, by);
            // For a positive width t runs from 0 to 1 across the band, turning the shot from angle
            // + 225 to angle + 135. Width 200 and d = -50 give t = 0.25 and angle + 202.5; width 0
            // gives straight back.
            const double t = bandWidth != 0.0 ? (d + h) / bandWidth : 0.5;
            addBackward(bx, by, backSpeed, angle + 225.0 - 90.0 * t);
        }
    }
    finishParent(*this);
}
