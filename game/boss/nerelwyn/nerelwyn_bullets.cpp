#include "game/boss/nerelwyn/nerelwyn_bullets.h"

#include "game/enemy/enemy_base.h"

void addSoulBullet(const EnemyBase*, const double*, double, float, const char*)
{
    // Made once the soul bullet class exists.
}

void addFishLeader()
{
}

void addFishCarrier(double, double, double, double)
{
}

void addHeartBullet(double, double, int, bool, const char*)
{
}
