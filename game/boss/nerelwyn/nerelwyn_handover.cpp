// Where the fish boss and the wave boss hand the fight to each other.
#include <memory>

#include "game/boss/nerelwyn/nerelwyn.h"
#include "game/boss/vossa/vossa.h"
#include "game/boss/vossa/vossa_links.h"
#include "game/framework/globals.h"
#include "game/stg/enemy_list.h"

namespace {

void queue(std::shared_ptr<EnemyBase> phase)
{
    if (g_enemyList)
        g_enemyList->addLater(std::move(phase));
}

} // namespace

void handOverToVossaAttack1(const Boss& from)
{
    queue(std::make_shared<Vossa_attack1>(224.0, -112.0, from.circleCounter, from.bobCounter));
}

void handOverToVossaAttack2(const Boss& from)
{
    queue(std::make_shared<Vossa_attack2>(STG_CENTER_X, -112.0, from.circleCounter, from.bobCounter));
}

void bringInVossaForTalk()
{
    // Joins the live list at once; the enemy update running now stops at the
    // size it began with, so its first update is in the next frame.
    if (g_enemyList)
        g_enemyList->enemies.push_back(std::make_shared<Vossa_begintalk>(32.0, -112.0));
}

void queueNerelAttack2(const Boss& from)
{
    queue(std::make_shared<Nerel_attack2>(-9999.0, -9999.0, from.circleCounter, from.bobCounter));
}

void queueNerelSupport(Vossa_spell2* spell)
{
    queue(std::make_shared<Nerel_support>(spell, spell->circleCounter, spell->bobCounter, -9999.0, -9999.0));
}

void queueNerelSupport2(Vossa_spell3* spell)
{
    queue(std::make_shared<Nerel_support2>(spell, spell->circleCounter, spell->bobCounter, -9999.0, -9999.0));
}

void queueNerelSupport3(Vossa_spell4* spell)
{
    queue(std::make_shared<Nerel_support3>(spell, spell->circleCounter, spell->bobCounter, -9999.0, -9999.0));
}
