#include "game/stage/stage3.h"

#include <iterator>
#include <string>

#include "game/bullet/node_laser.h"
#include "game/stage/stage_resources.h"
#include "game/stage/stage_support.h"
#include "game/stg/stg_scene.h"

namespace {

using R = StageResource;

// The set-laser strips every node laser of this stage draws with: the
// sunflowers fire yellow (red on "ABYSS"), the wave boss's line is white.
// All of them are made whatever the difficulty, so that no laser that can
// hit goes undrawn.
constexpr const char* NODE_LASER_COLOURS[] = {"RED", "YELLOW", "WHITE"};

void loadNodeLaserBuffers()
{
    for (const char* colour : NODE_LASER_COLOURS)
        createNodeLaserVertexBuffer("SET", colour);
}

void releaseNodeLaserBuffers()
{
    for (const char* colour : NODE_LASER_COLOURS)
        deleteNodeLaserVertexBuffer("SET", colour);
}

// The NORMAL and ATTACK cells of a dot sheet of four columns and rows of
// 0.1666: cell column + 4 * row, the attack row moved down by the given
// top and bottom.
void createNormalAndAttackCells(
    const std::string& sheet, int rows, float width, float height, float attackTop, float attackBottom)
{
    for (int column = 0; column < 4; ++column) {
        const float uA = static_cast<float>(column) * 0.25f;
        for (int row = 0; row < rows; ++row) {
            const std::string cell = std::to_string(column + 4 * row);
            const float vA = static_cast<float>(row) * 0.1666f;
            createDotCell(sheet + "_NORMAL_VB_" + cell, width, height, uA, uA + 0.25f, vA, vA + 0.1666f);
            createDotCell(
                sheet + "_ATTACK_VB_" + cell, width, height, uA, uA + 0.25f, vA + attackTop, vA + attackBottom);
        }
    }
}

// The fish boss's sheet has three rows of cells, the wave boss's two and a
// row each of LEFT and RIGHT cells.
void loadDotCells()
{
    createNormalAndAttackCells("NEREL_DOT", 3, 88.0f, 100.0f, 0.5f, 0.6666f);
    createNormalAndAttackCells("VOSSA_DOT", 2, 88.0f, 88.0f, 0.6666f, 0.8332f);
    for (int n = 0; n < 3; ++n) {
        const float uA = static_cast<float>(n) * 0.25f;
        createDotCell("VOSSA_DOT_LEFT_VB_" + std::to_string(n), 88.0f, 88.0f, uA, uA + 0.25f, 0.3333f, 0.5f);
        createDotCell("VOSSA_DOT_RIGHT_VB_" + std::to_string(n), 88.0f, 88.0f, uA, uA + 0.25f, 0.5f, 0.6666f);
    }
}

void releaseDotCells()
{
    deleteVertexBufferRange("NEREL_DOT_NORMAL_VB_", 0, 11);
    deleteVertexBufferRange("NEREL_DOT_ATTACK_VB_", 0, 11);
    deleteVertexBufferRange("VOSSA_DOT_NORMAL_VB_", 0, 7);
    deleteVertexBufferRange("VOSSA_DOT_ATTACK_VB_", 0, 7);
    deleteVertexBufferRange("VOSSA_DOT_LEFT_VB_", 0, 2);
    deleteVertexBufferRange("VOSSA_DOT_RIGHT_VB_", 0, 2);
}

// The ground model under the waves.
const StageResourceTable BACKGROUND = {
    R::model("BACK_GROUND", "GAMEDATA\\img\\back\\stage3\\stage\\ground.obj"),
};

// The fish boss and the wave boss: node lasers, sheets, cut-ins, spell
// names, spell backgrounds and the effects of the war and the last spells.
const StageResourceTable BOSS = {
    R::custom(loadNodeLaserBuffers, releaseNodeLaserBuffers),
    R::texture("NEREL_DOT", "GAMEDATA\\img\\boss\\dot\\nerel.png"),
    R::texture("NEREL_CUTIN", "GAMEDATA\\img\\boss\\cutin\\nerelwyn.png"),
    R::texture("VOSSA_DOT", "GAMEDATA\\img\\boss\\dot\\vossa.png"),
    R::texture("VOSSA_CUTIN", "GAMEDATA\\img\\boss\\cutin\\vossa.png"),
    R::texture("SPELL_NAME", "GAMEDATA\\img\\stage\\stage3_spell.png"),
    R::strip("SPELL_NAME", "SPELL_NAME_VB_", 21),
    R::custom(loadDotCells, releaseDotCells),
    R::texture("SPELLBACK1", "GAMEDATA\\img\\back\\stage3\\spell\\back01.png"),
    R::texture("SPELLBACK2", "GAMEDATA\\img\\back\\stage3\\spell\\back02.png"),
    R::texture("SPELLBACK3", "GAMEDATA\\img\\back\\stage3\\spell\\back03.png"),
    R::quad("SPELLBACK1", "SPELLBACK1_VB"),
    R::quad("SPELLBACK2", "SPELLBACK2_VB"),
    R::quad("SPELLBACK3", "SPELLBACK3_VB"),
    R::textureQuad("WAR_AREA", "GAMEDATA\\img\\boss\\effect\\war_area.png", "WAR_AREA_VB"),
    R::textureQuad("WAR_AREA2", "GAMEDATA\\img\\boss\\effect\\war_area2.png", "WAR_AREA2_VB"),
    R::textureQuad("WAR_AREA3", "GAMEDATA\\img\\boss\\effect\\war_area3.png", "WAR_AREA3_VB"),
    R::textureQuad("WAR_TALK1", "GAMEDATA\\img\\boss\\effect\\war_talk.png", "WAR_TALK1_VB"),
    R::textureQuad("WAR_TALK2", "GAMEDATA\\img\\boss\\effect\\war_talk2.png", "WAR_TALK2_VB"),
    R::textureQuad("WAR_TALK3", "GAMEDATA\\img\\boss\\effect\\war_talk3.png", "WAR_TALK3_VB"),
    R::textureQuad("WAR_TALK4", "GAMEDATA\\img\\boss\\effect\\war_talk4.png", "WAR_TALK4_VB"),
    R::textureQuad("WAR_TALK5", "GAMEDATA\\img\\boss\\effect\\war_talk5.png", "WAR_TALK5_VB"),
    R::textureQuad("WAR_TALK6", "GAMEDATA\\img\\boss\\effect\\war_talk6.png", "WAR_TALK6_VB"),
    R::textureQuad("WAR_TALK_FRAME", "GAMEDATA\\img\\boss\\effect\\talkframe.png", "WAR_TALK_FRAME_VB"),
    R::textureQuad("POME_CIRCLE", "GAMEDATA\\img\\boss\\effect\\pome_circle.png", "POME_CIRCLE_VB"),
    // INFO_MESSAGE_3_1 .. INFO_MESSAGE_3_4, one for each of the wave boss's
    // spell cards.
    R::numberedTextureQuads("INFO_MESSAGE_3_", "GAMEDATA\\img\\boss\\effect\\info3_", 4),
    R::textureQuad("TORCH", "GAMEDATA\\img\\boss\\effect\\torch.png", "TORCH_VB"),
};

// The opening talk's balloon sheets; the defeat talk loads its own. One name
// plate quad serves both bosses.
const StageTalkResources TALK = {
    {{"FERRIN", "fe", 6}, {"HALDE", "ha", 7}, {"POMELIN", "po", 7}},
    {
        R::playerTexture("TALK_PLAYER", "GAMEDATA\\img\\talk\\stage3\\talk_b_{player}_1.png"),
        R::playerTexture("TALK_ENEMY", "GAMEDATA\\img\\talk\\stage3\\talk_b_en_{player}_1.png"),
        R::playerStrip("TALK_PLAYER", "TALK_PLAYER_VB_", 7),
        R::playerStrip("TALK_ENEMY", "TALK_ENEMY_VB_", 7),
        R::namePlate("ENEMY_TALK_NAME", "GAMEDATA\\img\\talk\\stage3\\talk_name_nerel.png"),
        R::namePlate("ENEMY_TALK_NAME2", "GAMEDATA\\img\\talk\\stage3\\talk_name_vossa.png"),
        R::quad("ENEMY_TALK_NAME", "ENEMY_TALK_NAME_VB"),
        R::texture("NEREL01", "GAMEDATA\\img\\boss\\stand\\nerel01.png"),
        R::texture("NEREL02", "GAMEDATA\\img\\boss\\stand\\nerel02.png"),
        R::texture("NEREL03", "GAMEDATA\\img\\boss\\stand\\nerel03.png"),
        R::texture("NEREL04", "GAMEDATA\\img\\boss\\stand\\nerel04.png"),
        R::texture("NEREL05", "GAMEDATA\\img\\boss\\stand\\nerel05.png"),
        R::texture("VOSSA01", "GAMEDATA\\img\\boss\\stand\\vossa01.png"),
        R::texture("VOSSA02", "GAMEDATA\\img\\boss\\stand\\vossa02.png"),
        R::texture("VOSSA03", "GAMEDATA\\img\\boss\\stand\\vossa03.png"),
        R::texture("VOSSA04", "GAMEDATA\\img\\boss\\stand\\vossa04.png"),
    },
    7,
};

} // namespace

std::vector<std::string> Stage3::images(const std::string& playerName)
{
    return stageImages({&BACKGROUND, &BOSS}, TALK, playerName);
}

bool Stage3::makeNodeLaserStripsAhead(int colour)
{
    if (colour < 0 || colour >= static_cast<int>(std::size(NODE_LASER_COLOURS)))
        return false;
    createNodeLaserVertexBuffer("SET", NODE_LASER_COLOURS[colour]);
    return true;
}

void Stage3::releaseNodeLaserStripsMadeAhead()
{
    releaseNodeLaserBuffers();
}

std::vector<Kestrix::OBJModelFile> Stage3::models()
{
    return stageModels({&BACKGROUND, &BOSS});
}

Stage3::Stage3(STGScene* owner)
    : Stage(owner)
{
    recordPipelines(PIPELINES);
    loadResources();
    groundScrollStep = groundScrollStepForWindow();
}

Stage3::~Stage3()
{
    releaseResources();
}

void Stage3::loadBackground()
{
    loadStageResources(BACKGROUND);
}

void Stage3::releaseBackground()
{
    releaseStageResources(BACKGROUND);
}

void Stage3::loadBossResources()
{
    loadStageResources(BOSS);
}

void Stage3::releaseBossResources()
{
    releaseStageResources(BOSS);
}

void Stage3::loadTalkResources()
{
    loadStageTalk(TALK, owner ? owner->playerName() : std::string());
}

void Stage3::releaseTalkResources()
{
    releaseStageTalk(TALK);
}
