/*
 * Supplies the current difficulty index for spell slots and a fixed key for each of the two name
 * plates, which the caller must queue itself.
 */
#include "game/boss/boss_helpers.h"

#include "game/framework/save_data.h"
#include "game/stg/stg_scene.h"

int spellSlotOf(int base)
{
    return spellSlot(base, getDifficultyIndex());
}

std::shared_ptr<EF_talk_name> makeEnemyTalkName(double x, double y, float width, float height)
{
    return std::make_shared<EF_talk_name>(x, y, width, height, "ENEMY_TALK_NAME");
}

std::shared_ptr<EF_talk_name> makeEnemyTalkName2(double x, double y, float width, float height)
{
    return std::make_shared<EF_talk_name>(x, y, width, height, "ENEMY_TALK_NAME2");
}
