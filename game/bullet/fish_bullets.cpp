/*
 * Moves groups of bullets as fish, each steered by a parent that makes its children on its first
 * update. The parent changes only its own position, angle and flags; the children read these
 * through a weak link and work out their own places, so no list of children is kept. For the big
 * fish, regroup and scatter choose between gathering, ring and rigid swimming, and each child
 * times the first two with its own counters. The small fish has one rigid mode, and its parent's
 * death past a set radius ends it.
 */
#include "game/bullet/fish_bullets.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "game/framework/bullet_manager.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"
#include "game/player/player.h"
#include "game/stg/stg_scene.h"

namespace {

constexpr double DEGREE = 0.017453293;

// A polar offset from the parent: degrees from its heading, and pixels. With the parent heading at
// 90, {180, 80} lies 80 pixels behind it, at angle 270.
struct Place {
    double angleOffset;
    double radius;
};

// The big fish: head and eye ahead of the parent (rows 0-15), body and tail
// behind it. Row 7 is the eye.
constexpr std::array<Place, 33> FISH_BODY = {{{0, 64}, {-15, 48}, {15, 48}, {0, 48}, {-40, 32}, {40, 32}, {-20, 32},
    {20, 32}, {0, 32}, {-70, 24}, {70, 24}, {-35, 24}, {35, 24}, {0, 16}, {0, 16}, {0, 0}, {120, 22}, {240, 22},
    {180, 16}, {160, 32}, {200, 32}, {180, 32}, {175, 48}, {185, 48}, {180, 48}, {172.5, 64}, {187.5, 64},
    {180, 64}, {167.5, 80}, {192.5, 80}, {173.75, 80}, {186.25, 80}, {180, 80}}};
// An index into FISH_BODY, so reordering the rows there moves the eye to another bullet.
constexpr std::size_t EYE_ROW = 7;

constexpr std::array<Place, 18> SMALL_FISH_BODY = {{{0, 48}, {-10, 36}, {10, 36}, {-20, 24}, {20, 24}, {0, 24},
    {-40, 12}, {40, 12}, {0, 16}, {-90, 3}, {90, 3}, {175, 12}, {185, 12}, {172.5, 21}, {187.5, 21}, {167.5, 30},
    {192.5, 30}, {180, 30}}};

// Speed is zeroed because the updates here set positions themselves. Only the small fish's parent
// keeps its angle, as the start of its spiral.
ShotArgs atFieldCentre(const ShotArgs& args, bool keepAngle)
{
    ShotArgs a = args;
    a.x = STG_CENTER_X;
    a.y = STG_CENTER_Y;
    a.speed = 0.0;
    if (!keepAngle)
        a.angle = 0.0;
    return a;
}

double playerX()
{
    return g_player ? g_player->x : STG_CENTER_X;
}

double playerY()
{
    return g_player ? g_player->y : STG_CENTER_Y;
}

// Swim windows of one cycle: frames [60,180), [210,330), [360,480).
bool swimStep(int f, int& t)
{
    for (int start : {60, 210, 360}) {
        if (f >= start && f < start + 120) {
            t = f - start;
            return true;
        }
    }
    return false;
}

} // namespace

Shot_fish_parent::Shot_fish_parent(const ShotArgs& args)
    : Shot(atFieldCentre(args, false))
{
}

void Shot_fish_parent::update()
{
    const int f = frame;
    // Aims 60 frames before the first swim and 30 before the other two, so the fish heads for
    // where the player was then, not where the player is now.
    if (f == 0 || f == 180 || f == 330) {
        angle = getAngleToPlayer(x, y);
        targetX = playerX();
        targetY = playerY();
        // Frame 0 comes round again in each cycle; the flag stops a second set of children. They
        // can't be made in the constructor, where weak_from_this is still empty.
        if (!spawned) {
            for (std::size_t i = 0; i < FISH_BODY.size(); ++i) {
                const bool eye = i == EYE_ROW;
                const ShotArgs child{.kind = "TYUU", .colour = "RED", .appearFrames = 30, .erasable = false};
                auto bullet = makePooled<Shot_fish_child>(child,
                    Shot_fish_child::Params{.parent = weak_from_this(),
                        .angleOffset = FISH_BODY[i].angleOffset,
                        .radius = FISH_BODY[i].radius,
                        .dark = eye});
                if (g_bulletManager)
                    g_bulletManager->add(std::move(bullet), eye ? 1 : 0);
            }
            spawned = true;
        }
        regroup = true;
    } else if (f == 480) {
        // The angle stays fixed from frame 330 to 795, so during the scatter each child keeps its
        // own direction from the centre.
        scatter = true;
    } else if (f == 795) {
        regroup = true;
        scatter = false;
        x = STG_CENTER_X;
        y = STG_CENTER_Y;
        angle = getAngleToPlayer(x, y);
        // Returning here skips the increment below, so the next update really sees frame 0 and
        // aims again.
        frame = 0;
        return;
    }
    int t = 0;
    if (swimStep(f, t)) {
        // Ending the regroup on the first swim frame makes the children follow rigidly from then
        // on.
        regroup = false;
        moveTowardEased(x, y, t, 120, targetX, targetY);
    }
    frame += 1;
}

Shot_fish_child::Shot_fish_child(const ShotArgs& args, Params params)
    : Shot(atFieldCentre(args, false), params.dark ? ShotTint{0.0f, 0.0f, 0.0f, 0.75f} : ShotTint{})
    , parent(std::move(params.parent))
    , angleOffset(params.angleOffset)
    , radius(params.radius)
{
}

void Shot_fish_child::update()
{
    // The lock holds the parent alive for the rest of this update. A parent marked dead counts as
    // gone even while something still owns it.
    const std::shared_ptr<Shot_fish_parent> p = parent.lock();
    if (!p || p->dead) {
        dead = true;
        return;
    }
    const double a = p->angle + angleOffset;
    if (p->scatter) {
        const int c = scatterCounter;
        // Taken once, at the end of the ring phase, so all the children collapse on a fixed point
        // instead of chasing the player.
        if (c == 180) {
            savedPlayerX = playerX();
            savedPlayerY = playerY();
        }
        if (c < 120) {
            moveTowardEased(x, y, c, 480, STG_CENTER_X + 224.0 * std::cos(a * DEGREE),
                STG_CENTER_Y + 224.0 * std::sin(a * DEGREE));
        } else if (c < 180) {
            const Difficulty difficulty = playDifficulty();
            // On Easy and Normal the child waits where it is for these 60 updates.
            if (difficulty != Difficulty::Easy && difficulty != Difficulty::Normal) {
                const int s = c - 120;
                // The sweep slows as it goes: s = 30 gives (4 - 1) * 30 = 90 degrees, and s = 59
                // gives just under 120, where the turn comes to rest.
                const double sweep = (4.0 - static_cast<double>(static_cast<float>(s) * 0.033333335f)) * s;
                x = STG_CENTER_X + 224.0 * std::cos((a + sweep) * DEGREE);
                y = STG_CENTER_Y + 224.0 * std::sin((a + sweep) * DEGREE);
            }
        } else if (c < 300) {
            moveTowardEased(x, y, c - 180, 480, savedPlayerX, savedPlayerY);
        }
        scatterCounter += 1;
    } else if (p->regroup) {
        moveTowardEased(x, y, regroupCounter, 30, p->x + radius * std::cos(a * DEGREE),
            p->y + radius * std::sin(a * DEGREE));
        regroupCounter += 1;
    } else {
        // Both counters are cleared only while swimming, so each later gather or scatter starts at
        // step 0.
        regroupCounter = 0;
        scatterCounter = 0;
        x = p->x + radius * std::cos(a * DEGREE);
        y = p->y + radius * std::sin(a * DEGREE);
    }
    frame += 1;
    hitTest();
}

Shot_fish_parent2::Shot_fish_parent2(const ShotArgs& args, Params params)
    : Shot(atFieldCentre(args, true))
    , angularSpeed(params.angularSpeed)
    , radialSpeed(params.radialSpeed)
    , childAngle(params.childAngle)
{
}

void Shot_fish_parent2::update()
{
    if (frame == 0) {
        for (const Place& place : SMALL_FISH_BODY) {
            const ShotArgs child{.kind = "UROKO",
                .colour = "BLUE",
                .scaleX = static_cast<double>(1.1f),
                .scaleY = static_cast<double>(1.1f),
                .appearFrames = 30};
            auto bullet = makePooled<Shot_fish_child2>(child,
                Shot_fish_child2::Params{.parent = weak_from_this(),
                    .childAngle = childAngle,
                    .angleOffset = place.angleOffset,
                    .radius = place.radius});
            if (g_bulletManager)
                g_bulletManager->add(std::move(bullet), 0);
        }
    }
    // The radius starts at 0, so the first position is the field centre; angle and radius are
    // advanced afterwards for the next update.
    x = STG_CENTER_X + std::cos(angle * DEGREE) * orbitRadius;
    y = STG_CENTER_Y + std::sin(angle * DEGREE) * orbitRadius;
    frame += 1;
    angle += angularSpeed;
    orbitRadius += radialSpeed;
    // With a radialSpeed of 1 this comes on update 356. A radialSpeed of zero or less never gets
    // here, and the fish then stays.
    if (orbitRadius > 355.0)
        dead = true;
}

Shot_fish_child2::Shot_fish_child2(const ShotArgs& args, Params params)
    : Shot(atFieldCentre(args, false))
    , parent(std::move(params.parent))
    , angleOffset(params.angleOffset)
    , radius(params.radius)
    , childAngle(params.childAngle)
{
}

void Shot_fish_child2::update()
{
    const std::shared_ptr<Shot_fish_parent2> p = parent.lock();
    if (!p || p->dead) {
        dead = true;
        return;
    }
    // childAngle turns the whole fish against the spiral's direction: parent angle 30, childAngle
    // 90 and offset -20 put this bullet at 100 degrees, which is also its own angle.
    angle = p->angle + childAngle + angleOffset;
    x = p->x + std::cos(angle * DEGREE) * radius;
    y = p->y + std::sin(angle * DEGREE) * radius;
    frame += 1;
    hitTest();
}
