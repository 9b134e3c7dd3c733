/*
 * Turns a character name or stage index into a new object owned by the caller, through a shared
 * table whose entries can be replaced in place; defaultStgFactories gives a fresh copy of the
 * built-in pair for putting them back.
 */
#include "game/stg/stg_factories.h"

#include "game/player/ferrin.h"
#include "game/player/halde.h"
#include "game/player/player.h"
#include "game/player/pomelin.h"
#include "game/stage/stage.h"
#include "game/stage/stage1.h"
#include "game/stage/stage2.h"
#include "game/stage/stage3.h"

namespace {

// The three characters and stages are made here as their classes are
// written; a name or index without a class makes nothing.
std::unique_ptr<Player> makePlayerCharacter(const std::string& name, STGScene* owner)
{
    if (name == "FERRIN")
        return std::make_unique<PlayerFerrin>(owner);
    if (name == "HALDE")
        return std::make_unique<PlayerHalde>(owner);
    if (name == "POMELIN")
        return std::make_unique<PlayerPomelin>(owner);
    return nullptr;
}

std::unique_ptr<Stage> makeStage(int stageIndex, STGScene* owner)
{
    switch (stageIndex) {
    case 0:
        return std::make_unique<Stage1>(owner);
    case 1:
        return std::make_unique<Stage2>(owner);
    case 2:
        return std::make_unique<Stage3>(owner);
    default:
        return nullptr;
    }
}

} // namespace

StgFactories defaultStgFactories()
{
    return StgFactories{makePlayerCharacter, makeStage};
}

StgFactories& stgFactories()
{
    // Filled on the first call only; a replaced entry stays in force for later callers until it is
    // set back.
    static StgFactories factories = defaultStgFactories();
    return factories;
}
