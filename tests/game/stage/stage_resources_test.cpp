// The talk balloons each stage cuts for the player character met, the
// node-laser strips of stage 3, the textures of the stages' models, and
// their release with the stage.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <platform/d3d11_backend.h>

#include "game/boss/vossa/vossa.h"
#include "game/boss/vossa/vossa_links.h"
#include "game/bullet/node_laser.h"
#include "game/enemy/sunflower.h"
#include "game/framework/bullet_manager.h"
#include "game/stage/stage1.h"
#include "game/stage/stage2.h"
#include "game/stage/stage3.h"
#include "tests/game/stage/stage_test_fixture.h"

namespace stage_test {
namespace {

// The tests enter a real game through the fixture, walk it from stage to stage, and compare the
// names registered in g_graphics before, during and after a stage. Image and model files have to
// be on disk before enterGame, because the stages load them on the way in. Presence is checked
// first and absence after advanceStage or a scene reset, so a resource that was never made cannot
// pass for one that was released. The last test calls the strip functions directly, with no stage
// entered.
class StageResourcesTest : public StageGameTest {};

TEST_F(StageResourcesTest, BalloonRowsFollowThePlayerCharacterAndLeaveWithTheStage)
{
    struct Case {
        const char* name;
        const char* suffix;
        // A count n means rows 0 to n - 1 exist and the later ones up to row 6 do not.
        int stage1Rows;
        int stage3Rows;
    };
    const Case cases[] = {{"FERRIN", "fe", 3, 6}, {"HALDE", "ha", 3, 7}, {"POMELIN", "po", 4, 7}};
    for (const Case& c : cases) {
        const std::string suffix = c.suffix;
        writeImage("GAMEDATA\\img\\talk\\stage1\\talk_b_" + suffix + ".png", 64, 448);
        writeImage("GAMEDATA\\img\\talk\\stage1\\talk_b_en_" + suffix + ".png", 64, 448);
        writeImage("GAMEDATA\\img\\talk\\stage3\\talk_b_" + suffix + "_1.png", 64, 448);
        writeImage("GAMEDATA\\img\\talk\\stage3\\talk_b_en_" + suffix + "_1.png", 64, 448);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name has to be set before enterGame, since the stage entered there cuts its balloons
        // for that character.
        game.sceneManager().playSettings->playerName = c.name;
        enterGame();
        ASSERT_NE(dynamic_cast<Stage1*>(g_stage.get()), nullptr);
        // The loop runs past the expected count so that surplus rows fail too: for FERRIN with 3,
        // rows 0 to 2 must exist and rows 3 to 6 must not.
        for (int row = 0; row < 7; ++row)
            EXPECT_EQ(hasBuffer("TALK_PLAYER_VB_" + std::to_string(row)), row < c.stage1Rows) << row;
        EXPECT_TRUE(hasBuffer("TALK_ENEMY_VB_1"));
        EXPECT_FALSE(hasBuffer("TALK_ENEMY_VB_2"));

        // Stage 2 is now current, so these checks show stage 1's balloons going at a stage change,
        // not just at the scene's reset.
        advanceStage();
        EXPECT_FALSE(hasBuffer("TALK_PLAYER_VB_0"));
        EXPECT_FALSE(hasBuffer("TALK_ENEMY_VB_0"));

        advanceStage();
        ASSERT_NE(dynamic_cast<Stage3*>(g_stage.get()), nullptr);
        // In stage 3 the enemy's rows follow the player character as well: with FERRIN both sides
        // have rows 0 to 5 and lack row 6.
        for (int row = 0; row < 7; ++row) {
            EXPECT_EQ(hasBuffer("TALK_PLAYER_VB_" + std::to_string(row)), row < c.stage3Rows) << row;
            EXPECT_EQ(hasBuffer("TALK_ENEMY_VB_" + std::to_string(row)), row < c.stage3Rows) << row;
        }
        // The reset releases the last stage and also leaves the next character a start without old
        // rows, which could otherwise satisfy its checks.
        g_stgScene->reset();
        EXPECT_FALSE(hasBuffer("TALK_PLAYER_VB_0"));
        EXPECT_FALSE(hasBuffer("NEREL_DOT_NORMAL_VB_0"));
    }
}

// Every model of a stage with two materials, the second with a normal map:
// the loader registers "<key>1", "<key>2" and "<key>2_NORMAL", and the
// stage's end must delete each of them.
TEST_F(StageResourcesTest, NoTextureOfAStagesModelsOutlivesTheStage)
{
    struct Model {
        const char* key;
        const char* path;
    };
    // The path has no extension; the loop below adds .obj, .mtl and .png. Seven models with three
    // textures apiece make 21 keys to find and lose again.
    const std::vector<Model> stage1 = {{"BACK_LOTUS", "GAMEDATA\\img\\back\\stage1\\stage\\lotus"},
        {"BACK_PLANT", "GAMEDATA\\img\\back\\stage1\\stage\\plant"},
        {"BACK_BRIDGE", "GAMEDATA\\img\\back\\stage1\\stage\\bridge"},
        {"KASA_RED", "GAMEDATA\\img\\back\\stage1\\spell\\kasa_aka"},
        {"KASA_GREEN", "GAMEDATA\\img\\back\\stage1\\spell\\kasa_midori"},
        {"KASA_HONE_GREEN", "GAMEDATA\\img\\back\\stage1\\spell\\kasa_hone_midori"},
        {"KASA_HONE_RED", "GAMEDATA\\img\\back\\stage1\\spell\\kasa_hone_aka"}};
    const std::vector<Model> stage3 = {{"BACK_GROUND", "GAMEDATA\\img\\back\\stage3\\stage\\ground"}};
    for (const auto* models : {&stage1, &stage3}) {
        for (const Model& model : *models) {
            const std::string base = model.path;
            // Each material gets a triangle of its own, the second with its corners in reverse
            // order, so both materials are in use.
            game.writeFile(base + ".obj",
                "mtllib " + base + ".mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 -1\n"
                "usemtl skin\nf 1/1/1 2/2/1 3/3/1\nusemtl bark\nf 3/3/1 2/2/1 1/1/1\n");
            game.writeFile(base + ".mtl", "newmtl skin\nKd 1 1 1\nmap_Kd " + base + ".png\nnewmtl bark\nKd 1 1 1\n"
                "map_Kd " + base + ".png\nmap_n " + base + ".png\n");
            writeImage(base + ".png");
        }
    }
    // Builds the expected names: BACK_GROUND gives BACK_GROUND1, BACK_GROUND2 and
    // BACK_GROUND2_NORMAL.
    const auto textures = [](const std::vector<Model>& models) {
        std::set<std::string> keys;
        for (const Model& model : models)
            for (const char* suffix : {"1", "2", "2_NORMAL"})
                keys.insert(model.key + std::string(suffix));
        return keys;
    };
    // Returns the subset of the keys that is registered, so a failed comparison prints which
    // textures are missing or left over. Textures outside the given keys are ignored.
    const auto registered = [](const std::set<std::string>& keys) {
        std::set<std::string> found;
        for (const std::string& key : keys)
            if (g_graphics->textures.count(key))
                found.insert(key);
        return found;
    };

    enterGame();
    ASSERT_NE(dynamic_cast<Stage1*>(g_stage.get()), nullptr);
    // Without this check the empty set expected after the stage would also be met by models that
    // failed to load.
    EXPECT_EQ(registered(textures(stage1)), textures(stage1));
    advanceStage();
    EXPECT_EQ(registered(textures(stage1)), std::set<std::string>{});

    advanceStage();
    ASSERT_NE(dynamic_cast<Stage3*>(g_stage.get()), nullptr);
    EXPECT_EQ(registered(textures(stage3)), textures(stage3));
    // Stage 3 is left by a reset and stage 1 by a stage change, so both ways out are covered.
    g_stgScene->reset();
    EXPECT_EQ(registered(textures(stage3)), std::set<std::string>{});
}

TEST_F(StageResourcesTest, EveryNodeLaserStageThreeFiresHasItsStripsOnEveryDifficulty)
{
    // A laser without strips draws nothing and still hits.
    auto hasStrips = [](const std::string& kind, const std::string& colour) {
        // One missing number among the hundred is enough to fail the laser.
        for (int n = 0; n < 100; ++n)
            if (!hasBuffer("NODE_" + kind + "_VB_" + colour + std::to_string(n)))
                return false;
        return true;
    };
    for (const char* difficulty : {"EASY", "NORMAL", "HARD", "LUNATIC", "ABYSS"}) {
        SCOPED_TRACE(difficulty);
        game.sceneManager().playSettings->difficultyName = difficulty;
        enterGame();
        advanceStage();
        advanceStage();
        ASSERT_NE(dynamic_cast<Stage3*>(g_stage.get()), nullptr);
        // Guards the loop: if the setting did not reach the scene, all five passes would test the
        // same difficulty.
        ASSERT_EQ(getDifficulty(), difficulty);

        // Every node laser the stage's enemies and bosses can fire.
        g_enemyList->enemies.push_back(std::make_shared<Sunflower3_2>(224.0, 100.0, 120, "SUNFLOWER", 3, true));
        // addFrontLine is handed a bare pointer, so this shared_ptr keeps the spell alive through
        // the step and the reset, until the pass ends.
        auto spell = std::make_shared<Vossa_spell1>(224.0, 120.0, 0, 0);
        addFrontLine(spell.get());
        game.step();
        const auto& lasers = g_bulletManager->layer4;
        // An empty layer would let the loop below pass without checking a laser.
        ASSERT_GE(lasers.size(), 2u);
        for (const auto& laser : lasers) {
            ASSERT_NE(dynamic_cast<Laser_Node*>(laser.get()), nullptr);
            EXPECT_TRUE(hasStrips(laser->kind(), laser->colour())) << laser->kind() << " " << laser->colour();
        }

        g_stgScene->reset();
        for (const char* colour : {"RED", "YELLOW", "WHITE"})
            EXPECT_FALSE(hasBuffer(std::string("NODE_SET_VB_") + colour + "0")) << colour;
    }
}

// Stage 2's clear makes stage 3's node laser strips, a colour a frame; stage
// 3 keeps them as they were made, the same bytes it makes itself, and a game
// that leaves stage 2 any other way lets them go.
TEST_F(StageResourcesTest, StageThreeStripsMadeDuringTheClearAreKeptOnlyForStageThree)
{
    // Copies the bytes, so a snapshot can still be compared after its buffers are released.
    // Entries with a null buffer are not counted as strips.
    auto strips = [] {
        std::map<std::string, std::vector<std::uint8_t>> bytes;
        for (const auto& [name, buffer] : g_graphics->vertexBuffers)
            if (name.starts_with("NODE_SET_VB_") && buffer)
                bytes[name] = static_cast<platform::d3d11::Buffer*>(buffer)->data;
        return bytes;
    };
    // The strips as stage 3 makes them when nothing was made ahead.
    enterGame();
    advanceStage();
    advanceStage();
    ASSERT_NE(dynamic_cast<Stage3*>(g_stage.get()), nullptr);
    const auto madeByTheStage = strips();
    // Three colours of 100 strips each.
    ASSERT_EQ(madeByTheStage.size(), 300u);
    g_stgScene->reset();
    ASSERT_TRUE(strips().empty());

    for (const bool onToStage3 : {true, false}) {
        SCOPED_TRACE(onToStage3 ? "on to stage 3" : "back to the title");
        enterGame();
        advanceStage();
        ASSERT_NE(dynamic_cast<Stage2*>(g_stage.get()), nullptr);
        // Jumps to just before the strips are made: the next three steps must bring the count to
        // 100, 200 and 300.
        g_stage->scriptFrame = 3941;
        for (std::size_t frame = 1; frame <= 3; ++frame) {
            game.step();
            EXPECT_EQ(strips().size(), 100 * frame);
        }
        // A fourth step must add nothing to the 300.
        game.step();
        const auto madeAhead = strips();
        EXPECT_EQ(madeAhead.size(), 300u);
        if (onToStage3) {
            advanceStage();
            ASSERT_NE(dynamic_cast<Stage3*>(g_stage.get()), nullptr);
            // The maps compare names and contents, so a strip dropped, added or altered by the
            // stage change shows up here.
            EXPECT_EQ(strips(), madeAhead);
            EXPECT_EQ(madeAhead, madeByTheStage);
        }
        // In the second pass this reset comes while stage 2 is still current, so the strips must
        // go although stage 3 never took them over.
        g_stgScene->reset();
        EXPECT_TRUE(strips().empty());
    }
}

// The strip buffers of a node laser are exactly "NODE_<kind>_VB_<colour><n>"
// for n from 0 to 99, and go again together.
TEST_F(StageResourcesTest, NodeLaserStripsAreNamedByKindColourAndNumber)
{
    // Reads the map's keys, so an entry left behind with a null buffer still counts as a name.
    auto bufferNames = [] {
        std::set<std::string> names;
        for (const auto& entry : g_graphics->vertexBuffers)
            names.insert(entry.first);
        return names;
    };
    // The empty pair checks that the name is plain joining with no special case: it yields
    // NODE__VB_0 to NODE__VB_99.
    const struct {
        const char* kind;
        const char* colour;
    } cases[] = {{"SET", "RED"}, {"SET", "YELLOW"}, {"SET", "WHITE"}, {"SHOOT", "LBLUE"}, {"SET", "MAUVE"}, {"", ""}};
    const std::set<std::string> before = bufferNames();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.colour);
        createNodeLaserVertexBuffer(c.kind, c.colour);
        // Only names absent from the first snapshot are collected, and comparing whole sets
        // rejects extra names as well as missing ones.
        std::set<std::string> made;
        for (const std::string& name : bufferNames())
            if (!before.count(name))
                made.insert(name);
        std::set<std::string> expected;
        for (int n = 0; n < 100; ++n)
            expected.insert(std::string("NODE_") + c.kind + "_VB_" + c.colour + std::to_string(n));
        EXPECT_EQ(made, expected);
        deleteNodeLaserVertexBuffer(c.kind, c.colour);
        // Each case must return to the first snapshot, or its leftovers would be counted as made
        // by the next case.
        EXPECT_EQ(bufferNames(), before);
    }
}

} // namespace
} // namespace stage_test
