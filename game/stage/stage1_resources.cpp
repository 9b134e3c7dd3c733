/*
 * Lists the first stage's models, shaders, textures and quads in constant tables and passes them
 * to the shared load and release helpers. The constructor opens the music, starts the pipeline
 * record and then loads; the destructor releases. Each load method and its release method pass the
 * same table, so an entry added to a table reaches both sides. The talk pictures also depend on
 * the player's name, which comes from the owner.
 */
#include "game/stage/stage1.h"

#include "game/framework/random.h"
#include "game/stage/stage_resources.h"
#include "game/stg/stg_scene.h"

namespace {

using R = StageResource;

// The water's floating models and its two shaders.
const StageResourceTable BACKGROUND = {
    R::model("BACK_LOTUS", "GAMEDATA\\img\\back\\stage1\\stage\\lotus.obj"),
    R::model("BACK_PLANT", "GAMEDATA\\img\\back\\stage1\\stage\\plant.obj"),
    R::model("BACK_BRIDGE", "GAMEDATA\\img\\back\\stage1\\stage\\bridge.obj"),
    R::pixelShader("WATER_BOTTOM_PS", "GAMEDATA\\line_hlsl\\PixelShader\\stageback\\WaterBottom.hlsl"),
    R::pixelShader("WATER_TOP_PS", "GAMEDATA\\line_hlsl\\PixelShader\\stageback\\WaterTop.hlsl"),
};

// The umbrella boss: sheet, cut-in, spell names, the umbrella models of the
// final spell and the spell background.
const StageResourceTable BOSS = {
    R::texture("TARROW_DOT", "GAMEDATA\\img\\boss\\dot\\tarrow.png"),
    R::texture("TARROW_CUTIN", "GAMEDATA\\img\\boss\\cutin\\tarrow.png"),
    R::texture("SPELL_NAME", "GAMEDATA\\img\\stage\\stage1_spell.png"),
    R::strip("SPELL_NAME", "SPELL_NAME_VB_", 9),
    R::model("KASA_RED", "GAMEDATA\\img\\back\\stage1\\spell\\kasa_aka.obj"),
    R::model("KASA_GREEN", "GAMEDATA\\img\\back\\stage1\\spell\\kasa_midori.obj"),
    R::model("KASA_HONE_GREEN", "GAMEDATA\\img\\back\\stage1\\spell\\kasa_hone_midori.obj"),
    R::model("KASA_HONE_RED", "GAMEDATA\\img\\back\\stage1\\spell\\kasa_hone_aka.obj"),
    R::bossCells("TARROW_DOT", 100.0f, 100.0f, true),
    R::texture("SPELLBACK1", "GAMEDATA\\img\\back\\stage1\\spell\\back01.png"),
    R::texture("SPELLBACK2", "GAMEDATA\\img\\back\\stage1\\spell\\back02.png"),
    R::quad("SPELLBACK1", "SPELLBACK1_VB"),
    R::quad("SPELLBACK2", "SPELLBACK2_VB"),
};

// Another player name has no balloons of its own: the talks then show none.
const StageTalkResources TALK = {
    {{"FERRIN", "fe", 3}, {"HALDE", "ha", 3}, {"POMELIN", "po", 4}},
    {
        R::playerTexture("TALK_PLAYER", "GAMEDATA\\img\\talk\\stage1\\talk_b_{player}.png"),
        R::playerTexture("TALK_ENEMY", "GAMEDATA\\img\\talk\\stage1\\talk_b_en_{player}.png"),
        R::playerStrip("TALK_PLAYER", "TALK_PLAYER_VB_", 7),
        R::texture("TARROW01", "GAMEDATA\\img\\boss\\stand\\tarrow01.png"),
        R::texture("TARROW02", "GAMEDATA\\img\\boss\\stand\\tarrow02.png"),
        R::namePlate("ENEMY_TALK_NAME", "GAMEDATA\\img\\talk\\stage1\\talk_name_tarrow.png", "ENEMY_TALK_NAME_VB"),
        R::strip("TALK_ENEMY", "TALK_ENEMY_VB_", 7, 2),
    },
    4,
};

} // namespace

Stage1::Stage1(STGScene* owner)
    : Stage(owner)
{
    // The music the first frame starts is opened while the stage loads.
    prefetchMusic({PAUSE_MUSIC, MUSIC});
    recordPipelines(PIPELINES);
    // Virtual calls made while this constructor runs reach Stage1's own overrides, not those of a
    // class derived from it.
    loadResources();
    // Seeds the rain test in updateBackground, which fires when totalFrames % 5 equals dropPhase:
    // a phase of 3 puts the first burst at frame 3. Each burst then draws the next phase and size.
    dropPhase = getRandomInt(1, 3);
    dropCount = getRandomInt(1, 6);
}

Stage1::~Stage1()
{
    // Has to run in this destructor: once it has ended, virtual calls no longer reach Stage1's
    // release methods.
    releaseResources();
}

void Stage1::loadBackground()
{
    loadStageResources(BACKGROUND);
}

void Stage1::releaseBackground()
{
    releaseStageResources(BACKGROUND);
}

void Stage1::loadBossResources()
{
    loadStageResources(BOSS);
}

void Stage1::releaseBossResources()
{
    releaseStageResources(BOSS);
}

void Stage1::loadTalkResources()
{
    // Without an owner the name is empty, which is none of the three players in TALK.
    loadStageTalk(TALK, owner ? owner->playerName() : std::string());
}

void Stage1::releaseTalkResources()
{
    releaseStageTalk(TALK);
}
