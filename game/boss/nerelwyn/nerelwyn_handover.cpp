// Where the fish boss hands the fight to the wave boss.
#include <memory>

#include "game/boss/nerelwyn/nerelwyn.h"
#include "game/framework/globals.h"
#include "game/stg/enemy_list.h"

void handOverToVossaAttack1(const Boss&)
{
}

void handOverToVossaAttack2(const Boss&)
{
}

void bringInVossaForTalk()
{
}
