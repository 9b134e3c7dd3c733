/*
 * Names the pictures, quads and shader that Stage2 needs and hands them out in two ways: as lists
 * of strings through shaders() and images(), and as real loads and releases through the load and
 * release methods. Both ways read the same constant tables, so the loading and releasing of a
 * group cannot drift apart. The constructor records pipelines and loads, and the destructor
 * releases and decides whether the strips made ahead for stage 3 are kept.
 */
#include "game/stage/stage2.h"

#include "game/framework/random.h"
#include "game/stage/stage3.h"
#include "game/stage/stage_resources.h"
#include "game/stg/stg_scene.h"

namespace {

using R = StageResource;

// The fogged ground under the clouds.
const StageResourceTable BACKGROUND = {
    R::textureQuad("STAGE_BACK", "GAMEDATA\\img\\back\\stage2\\stage\\ground.png", "STAGE_BACK_VB"),
    R::pixelShader("UNIFORM_FOG_PS", "GAMEDATA\\line_hlsl\\PixelShader\\stageback\\UniformFog.hlsl"),
};

// The umbrella boss as mid-boss and Lisket: sheets, cut-ins, spell names and
// both spell backgrounds.
const StageResourceTable BOSS = {
    R::texture("TARROW_DOT", "GAMEDATA\\img\\boss\\dot\\tarrow.png"),
    R::texture("TARROW_CUTIN", "GAMEDATA\\img\\boss\\cutin\\tarrow.png"),
    R::texture("LISKET_DOT", "GAMEDATA\\img\\boss\\dot\\lisket.png"),
    R::texture("LISKET_CUTIN", "GAMEDATA\\img\\boss\\cutin\\lisket.png"),
    R::texture("SPELL_NAME", "GAMEDATA\\img\\stage\\stage2_spell.png"),
    R::strip("SPELL_NAME", "SPELL_NAME_VB_", 13),
    R::bossCells("TARROW_DOT", 100.0f, 100.0f, true),
    R::bossCells("LISKET_DOT", 96.0f, 104.0f, false),
    R::texture("SPELLBACK1", "GAMEDATA\\img\\back\\stage1\\spell\\back01.png"),
    R::texture("SPELLBACK2", "GAMEDATA\\img\\back\\stage1\\spell\\back02.png"),
    R::quad("SPELLBACK1", "SPELLBACK1_VB"),
    R::quad("SPELLBACK2", "SPELLBACK2_VB"),
    R::textureQuad("SPELLBACK3", "GAMEDATA\\img\\back\\stage2\\spell\\back01.png", "SPELLBACK3_VB"),
};

// Without a known player there is no player balloon sheet to cut.
const StageTalkResources TALK = {
    {{"FERRIN", "fe", 0}, {"HALDE", "ha", 0}, {"POMELIN", "po", 0}},
    {
        R::playerTexture("TALK_PLAYER", "GAMEDATA\\img\\talk\\stage2\\talk_m_{player}.png"),
        R::texture("TALK_ENEMY", "GAMEDATA\\img\\talk\\stage2\\talk_m_en.png"),
        R::namePlate("ENEMY_TALK_NAME", "GAMEDATA\\img\\talk\\stage2\\talk_name_lisket.png", "ENEMY_TALK_NAME_VB"),
        R::texture("TARROW01", "GAMEDATA\\img\\boss\\stand\\tarrow01.png"),
        R::texture("LISKET01", "GAMEDATA\\img\\boss\\stand\\lisket01.png"),
        R::texture("LISKET02", "GAMEDATA\\img\\boss\\stand\\lisket02.png"),
        R::texture("LISKET03", "GAMEDATA\\img\\boss\\stand\\lisket03.png"),
        R::texture("LISKET04", "GAMEDATA\\img\\boss\\stand\\lisket04.png"),
        R::texture("LISKET05", "GAMEDATA\\img\\boss\\stand\\lisket05.png"),
        R::texture("LISKET06", "GAMEDATA\\img\\boss\\stand\\lisket06.png"),
        R::strip("TALK_PLAYER", "TALK_PLAYER_VB_", 7, 2),
        R::strip("TALK_ENEMY", "TALK_ENEMY_VB_", 7, 1),
    },
    7,
};

} // namespace

std::vector<std::string> Stage2::shaders()
{
    // TALK is left out because none of its entries is a pixel shader; one added there would have
    // to be passed here as well.
    return stageShaders({&BACKGROUND, &BOSS});
}

std::vector<std::string> Stage2::images(const std::string& playerName)
{
    // The player's name is needed because the path of TALK_PLAYER holds a {player} mark.
    return stageImages({&BACKGROUND, &BOSS}, TALK, playerName);
}

Stage2::Stage2(STGScene* owner)
    : Stage(owner)
{
    recordPipelines(PIPELINES);
    loadResources();
    unusedDropPhase = getRandomInt(1, 3);
    unusedDropCount = getRandomInt(1, 6);
}

// The strips are made in script frames 3941 to 3943, but updateScript() asks for the next stage
// only at 4060. A stage left at frame 4000 therefore still has nextStageRequested unset by the
// script, and the strips are freed here; a missing owner counts the same way.
Stage2::~Stage2()
{
    releaseResources();
    // Stage 3's strips made during the clear stay only for stage 3.
    if (!owner || !owner->nextStageRequested)
        Stage3::releaseNodeLaserStripsMadeAhead();
}

void Stage2::loadBackground()
{
    loadStageResources(BACKGROUND);
}

void Stage2::releaseBackground()
{
    releaseStageResources(BACKGROUND);
}

void Stage2::loadBossResources()
{
    loadStageResources(BOSS);
}

void Stage2::releaseBossResources()
{
    releaseStageResources(BOSS);
}

void Stage2::loadTalkResources()
{
    // The owner is asked for the name at load time; without an owner a string naming no player
    // goes in, which is the case noted at TALK.
    loadStageTalk(TALK, owner ? owner->playerName() : std::string());
}

void Stage2::releaseTalkResources()
{
    releaseStageTalk(TALK);
}
