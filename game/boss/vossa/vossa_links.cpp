/*
 * Turns the plain numbers and phase pointers of the boss's spells into pooled bullets and lasers
 * and hands them to g_bulletManager. Emitters and scales go through addBullet; lines and walls are
 * added directly as lasers. The lines and walls receive the spell together with a pointer to its
 * ratios, so they can follow values that the spell keeps changing after they are made. Without a
 * bullet manager nothing is added.
 */
#include "game/boss/vossa/vossa_links.h"

#include <memory>

#include "game/boss/vossa/vossa.h"
#include "game/bullet/destructible_lasers.h"
#include "game/bullet/heart_scale_school_bullets.h"
#include "game/bullet/laser.h"
#include "game/bullet/wave_bullets.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/globals.h"
#include "game/framework/pooled.h"

namespace {

// The shared values of an invisible emitter: no kind, colour or scale.
ShotArgs emitterArgs(double x, double y, double speed, double angle, bool erasable)
{
    return ShotArgs{.x = x,
        .y = y,
        .speed = speed,
        .angle = angle,
        .kind = "",
        .colour = "",
        .scaleX = 0.0,
        .scaleY = 0.0,
        .spin = 0.0,
        .erasable = erasable};
}

// Drops the bullet when there is no manager, so the fire functions may be called at any time.
// Layer is passed through unchanged.
void addBullet(std::shared_ptr<BulletBase> bullet, int layer)
{
    if (g_bulletManager)
        g_bulletManager->add(std::move(bullet), layer);
}

} // namespace

// Angle 90 points straight down, as y grows downwards.
void fireWaveEmitter(double x, double y, double speed, double width)
{
    addBullet(makePooled<Shot_wave_parent>(emitterArgs(x, y, speed, 90.0, true),
                  Shot_wave_parent::Params{.bandWidth = width}),
        0);
}

// The one wave emitter made with erasable false, and the one the war spells use.
void fireWaveEmitter2(double x, double y, double speed, double angle, double width)
{
    addBullet(makePooled<Shot_wave_parent2>(emitterArgs(x, y, speed, angle, false),
                  Shot_wave_parent2::Params{.bandWidth = width}),
        0);
}

void fireWaveEmitter3(double x, double y, double speed, double angle, double width)
{
    addBullet(makePooled<Shot_wave_parent3>(emitterArgs(x, y, speed, angle, true),
                  Shot_wave_parent3::Params{.bandWidth = width}),
        0);
}

// Starts at y -80, well above the field's top edge at 16, so that a large scale is not seen
// appearing. The two flags become redMark and burstMark; a plain scale has neither.
void fireScale(Boss* owner, double x, double speed, double size, bool hurtsOwner, bool bell, int layer)
{
    addBullet(makePooled<Shot_scale>(ShotArgs{.x = x,
                                               .y = -80.0,
                                               .speed = speed,
                                               .angle = 90.0,
                                               .kind = "TYUU",
                                               .colour = "DBLUE",
                                               .scaleX = size,
                                               .scaleY = size,
                                               .spin = 150.0,
                                               .erasable = false},
                  Shot_scale::Params{.owner = owner, .growth = -0.01, .redMark = hurtsOwner, .burstMark = bell}),
        layer);
}

void addFrontLine(Vossa_spell1* spell)
{
    if (!g_bulletManager)
        return;
    // The start height is the line's place at ratio 0.75: 16 + 448 * 0.75 = 352. If the
    // constructor's lineRatio changes, y has to change with it. The pointer leads into the spell
    // object, which is why the spell itself is passed along with it.
    g_bulletManager->addNodeLaser(makePooled<SetLaser_Node_line>(
        SetLaser_Node_line::Params{.level = {spell, &spell->lineRatio}},
        NodeLaserArgs{.x = 32.0,
            .y = 352.0,
            .speed = 0.0,
            .angle = 0.0,
            .kind = "SET",
            .colour = "WHITE",
            .scaleX = 1.0,
            .scaleY = 1.5,
            .nodeCount = 100,
            .hitWidth = 0.5,
            .erasable = false}));
}

// Out-of-range columns are refused because the lane indexes the spell's five ratios.
void addColumnLine(Vossa_spell2* spell, int column)
{
    if (!g_bulletManager || column < 0 || column > 4)
        return;
    // The column's centre, 70.4 for column 0 and 377.6 for column 4. The y of 304 below is 16 +
    // 384 * 0.75, the ratio the spell sets on activation.
    const double x = 32.0 + static_cast<double>(38.4f) + static_cast<double>(76.8f * static_cast<float>(column));
    g_bulletManager->addLaser(makePooled<SetLaser_line>(
        SetLaser_line::Params{.levels = {spell, spell->columnRatio}, .lane = column},
        LaserArgs{.x = x,
            .y = 304.0,
            .speed = 0.0,
            .angle = 0.0,
            .kind = "SET",
            .colour = "DBLUE",
            .scaleX = 1.0,
            .scaleY = 0.3,
            .hitWidth = 0.5,
            .erasable = false}));
}

// Five columns have four inner borders, so leftColumn ends at 3; a 4 would make rightLane 5, past
// the last ratio.
void addColumnWall(Vossa_spell2* spell, int leftColumn)
{
    if (!g_bulletManager || leftColumn < 0 || leftColumn > 3)
        return;
    // A vertical wall on the border of two columns spanning their lines.
    const double x = 32.0 + static_cast<double>(76.8f) + static_cast<double>(76.8f * static_cast<float>(leftColumn));
    g_bulletManager->addLaser(makePooled<SetLaser_Wall>(
        SetLaser_Wall::Params{
            .laneLevels = {spell, spell->columnRatio},
            .leftLane = leftColumn,
            .rightLane = leftColumn + 1,
        },
        LaserArgs{.x = x,
            .y = 0.0,
            .speed = 0.0,
            .angle = 90.0,
            .kind = "SET",
            .colour = "DBLUE",
            .scaleX = 1.0,
            .hitWidth = 0.5,
            .grazeWidth = 4.0,
            .erasable = false}));
}
