// What every boss phase of the game is built with: the difficulty index of
// the spell cards, the hand-over from a breaking phase to its successor, and
// the effects and the item that phases make, ready to be built with
// std::make_shared and added by the caller:
//   std::make_shared<EF_life_gauge>(this, kind, attackPart)        layer 4
//   std::make_shared<EF_spell_star>(this, count, lastStarBursts, fadeIn)
//                                                                  layer 4
//   std::make_shared<EF_time_circle>(this)                         layer 8
//   std::make_shared<EF_spell_string>()                            layer 9
//   std::make_shared<EF_release_particle>(x, y, r, g, b, water)    layer 4
//   std::make_shared<EF_bgm_title>(title, fade)                    caller's layer
//   makeEnemyTalkName(x, y, width, height)                         layer 12
//   std::make_shared<EF_inverse_parent>(x, y)                      layer 10
//   std::make_shared<ItemBomb>(x, y)                               g_items
#pragma once

#include <memory>
#include <string>

#include "game/boss/boss.h"
#include "game/boss/boss_hud_effects.h"
#include "game/boss/boss_presence_effects.h"
#include "game/boss/power_particles.h"
#include "game/boss/spell_declaration_effects.h"
#include "game/boss/talk_effects.h"
#include "game/framework/globals.h"
#include "game/framework/scene_change_effects.h"
#include "game/stg/enemy_list.h"
#include "game/stg/items.h"
#include "game/stg/play_difficulty.h"
#include "game/stg/stg_banners.h"

// The spell slot of a card whose slots start at base on EASY: base plus the
// difficulty index, or -1 (no history is read or written) for an unknown
// difficulty or a slot beyond 67.
int spellSlotOf(int base);

// Builds the successor P from this phase's position and its two counters and
// queues it in the enemy list, whose next commit makes it live: its first
// update comes one frame after this phase's last. Returns it for a phase that
// wants to set more of it.
template <class P>
std::shared_ptr<P> handOver(const Boss& from)
{
    auto next = std::make_shared<P>(from.x, from.y, from.circleCounter, from.bobCounter);
    if (g_enemyList)
        g_enemyList->addLater(next);
    return next;
}

// The boss name plate of an opening conversation ("ENEMY_TALK_NAME").
std::shared_ptr<EF_talk_name> makeEnemyTalkName(double x, double y, float width, float height);
// The second plate of the stage-3 opening conversation ("ENEMY_TALK_NAME2").
std::shared_ptr<EF_talk_name> makeEnemyTalkName2(double x, double y, float width, float height);
