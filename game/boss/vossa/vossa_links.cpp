#include "game/boss/vossa/vossa_links.h"

#include <memory>

#include "game/boss/vossa/vossa.h"
#include "game/bullet/laser.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/globals.h"

void fireWaveEmitter(double, double, double, double) {}

void fireWaveEmitter2(double, double, double, double, double) {}

void fireWaveEmitter3(double, double, double, double, double) {}

void fireScale(Boss*, double, double, double, bool, bool, int) {}

void addFrontLine(Vossa_spell1*) {}

void addColumnLine(Vossa_spell2*, int) {}

void addColumnWall(Vossa_spell2* spell, int leftColumn)
{
    if (!g_bulletManager || leftColumn < 0 || leftColumn > 3)
        return;
    // A vertical wall on the border of two columns spanning their lines.
    const double x = 32.0 + static_cast<double>(76.8f) + static_cast<double>(76.8f * static_cast<float>(leftColumn));
    g_bulletManager->add(std::make_shared<SetLaser_Wall>(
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
                                 .erasable = false}),
        3);
}
