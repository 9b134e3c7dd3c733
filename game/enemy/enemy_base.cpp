/*
 * Turns an enemy's body contact into a hit on the player, and tells whether an enemy stands under
 * the running rain, which the fairies use to choose their drop counts.
 */
#include "game/enemy/enemy_base.h"

#include "game/framework/globals.h"
#include "game/player/player.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

void EnemyBase::hitTestPlayer()
{
    Player* player = g_player.get();
    if (!player || player->state != 0 || player->invincibleTimer != 0 || intangible)
        return;
    const double dx = x - player->x;
    const double dy = y - player->y;
    const double r = bodyRadius + player->hitRadius;
    // Comparing squares avoids a root. Circles that just touch do not count: radii 8 and 2 hit
    // only below distance 10.
    if (r * r > dx * dx + dy * dy) {
        playStgSE("MISS");
        player->state = 1;
    }
}

bool EnemyBase::isInRainArea() const
{
    const STGScene* scene = g_stgScene;
    if (!scene || !scene->raining)
        return false;
    const double half = scene->rainWidth * 0.5;
    return scene->rainCenterX - half <= x && x <= scene->rainCenterX + half;
}
