/*
 * Moves bullets whose path depends on more than their own angle: one homes on the field centre and
 * is replaced there by a child, one circles outward, one falls while swinging sideways. The last
 * two read their phase through PhaseField links in every update and use defaults once it is gone.
 * The first merely carries such a link to its child.
 */
#include "game/bullet/umbrella_shots.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "game/bullet/common_shots.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/player/player.h"
#include "game/stg/stg_scene.h"

namespace {

constexpr double DEGREE = 0.017453293;
constexpr double RADIAN = 57.29577951;

bool outsideArea(double x, double y, double top)
{
    // top differs by caller: -29 for the spiral, -159 for the rain, which may thus start far above
    // the field.
    return x <= -13.0 || x >= 461.0 || y <= top || y >= 509.0;
}

} // namespace

Shot_tarrow3::Shot_tarrow3(const ShotArgs& args, Params params)
    : Shot(args)
    , burstFrame(params.burstFrame)
    , initialAngle(args.angle)
    , childSpeed(params.childSpeed)
    , childColour(std::move(params.childColour))
    , makesTarrow4(params.makesTarrow4)
    , owner(params.spiralTurn)
{
}

void Shot_tarrow3::update()
{
    if (!arrived) {
        const double a = angle * DEGREE;
        x += std::cos(a) * speed;
        y += std::sin(a) * speed;
        const double dx = STG_CENTER_X - x;
        const double dy = STG_CENTER_Y - y;
        double t = std::atan2(dy, dx) * RADIAN;
        if (t < 0.0)
            t += 360.0;
        // Plain comparison of the numbers, not along the shorter arc.
        if (t > angle)
            angle += 6.0;
        // A second test, not an else: within 6 degrees below t the two steps cancel, e.g. 100
        // against 103 goes to 106 and back to 100.
        if (angle > t)
            angle -= 6.0;
        if ((hitRadius + 1.0) * (hitRadius + 1.0) >= dx * dx + dy * dy) {
            speed = 0.0;
            arrived = true;
        }
    } else if (frame > burstFrame) {
        const ShotArgs child{.x = x,
            .y = y,
            .speed = childSpeed,
            .angle = initialAngle,
            .kind = "WAKU",
            .colour = childColour,
            .spin = 150.0};
        if (g_bulletManager) {
            if (makesTarrow4)
                g_bulletManager->addLater(makePooled<Shot_tarrow4>(child, Shot_tarrow4::Params{owner}), 0);
            else
                g_bulletManager->addLater(makePooled<CommonShot_Normal>(child), 0);
        }
        dead = true;
    }
    // There is no edge test, so the bullet may leave the field and still curve back to the centre.
    frame += 1;
    hitTest();
}

Shot_tarrow4::Shot_tarrow4(const ShotArgs& args, Params params)
    : Shot(args)
    , owner(params.spiralTurn)
    , minSpeed(args.speed * 0.25)
{
}

void Shot_tarrow4::update()
{
    const double turn = owner.valueOr(0.0);
    // 50176 is 224 squared. Inside the circle angle is the bearing from the centre; outside it is
    // the flight direction.
    if ((240.0 - y) * (240.0 - y) + (224.0 - x) * (224.0 - x) > 50176.0) {
        // Done once: turns the bearing toward the side the spiral was sweeping, e.g. by 45 degrees
        // for a turn rate of 1.
        if (leftCircle == 0.0) {
            leftCircle = 1.0;
            angle -= turn * 45.0;
        }
        if (speed > minSpeed)
            speed = std::max(speed - static_cast<double>(0.05f), minSpeed);
        const double a = angle * DEGREE;
        x += std::cos(a) * speed;
        y += std::sin(a) * speed;
    } else {
        const double a = angle * DEGREE;
        x = STG_CENTER_X + std::cos(a) * radius;
        y = STG_CENTER_Y + std::sin(a) * radius;
        radius += speed;
        angle -= turn;
    }
    frame += 1;
    hitTest();
    if (outsideArea(x, y, -29.0))
        dead = true;
}

Shot_tarrow_rain::Shot_tarrow_rain(const ShotArgs& args, Params params)
    : Shot(args)
    , ownerSwaying(params.swaying)
    , ownerSwayColumn(params.swayColumn)
{
}

void Shot_tarrow_rain::update()
{
    y += std::sin(angle * DEGREE) * speed;
    // Without its phase the rain no longer sways.
    const bool swaying = ownerSwaying.valueOr(false);
    const double* column = ownerSwayColumn.get();
    if (swaying && column) {
        if (swayFrames == 0) {
            swayCentreX = x;
            // Maps the drop's place across the field into a band 100 wide around the column: 96
            // past STG_LEFT with the column at 224 gives 224 - 50 + 25 = 199.
            swayAmplitude = (*column - 50.0 + 100.0 * (x - STG_LEFT) / 384.0) - x;
        }
        // A quarter sine over 45 updates, from 0 to 88 degrees, so the swing slows as it ends.
        if (swayFrames < 45) {
            x = swayCentreX + std::sin(2.0 * swayPhase * DEGREE) * swayAmplitude;
            swayPhase += 1;
        }
        if (playDifficulty() == Difficulty::Abyss && g_player) {
            const double step = static_cast<double>(0.425f);
            if (g_player->x > *column) {
                x += step;
                // The amplitude shifts along with x, so the swing back starts from where the drop
                // now is.
                swayAmplitude += step;
            } else if (g_player->x < *column) {
                x -= step;
                swayAmplitude -= step;
            }
        }
        // Never set back, so centre and amplitude are worked out just once per drop.
        swayFrames += 1;
    }
    // Runs the same curve backwards from the phase reached, even if the sway ended early.
    if (!swaying && swayPhase > 0) {
        x = swayCentreX + std::sin(2.0 * swayPhase * DEGREE) * swayAmplitude;
        swayPhase -= 1;
    }
    frame += 1;
    hitTest();
    if (outsideArea(x, y, -159.0))
        dead = true;
}
