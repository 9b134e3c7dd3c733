// The talk balloons each stage cuts for the player character met, and their
// release with the stage.
#include <string>

#include <gtest/gtest.h>

#include "game/stage/stage1.h"
#include "game/stage/stage3.h"
#include "tests/game/stage/stage_test_fixture.h"

namespace stage_test {
namespace {

class StageResourcesTest : public StageGameTest {};

TEST_F(StageResourcesTest, BalloonRowsFollowThePlayerCharacterAndLeaveWithTheStage)
{
    struct Case {
        const char* name;
        const char* suffix;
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
        game.sceneManager().playSettings->playerName = c.name;
        enterGame();
        ASSERT_NE(dynamic_cast<Stage1*>(g_stage.get()), nullptr);
        for (int row = 0; row < 7; ++row)
            EXPECT_EQ(hasBuffer("TALK_PLAYER_VB_" + std::to_string(row)), row < c.stage1Rows) << row;
        EXPECT_TRUE(hasBuffer("TALK_ENEMY_VB_1"));
        EXPECT_FALSE(hasBuffer("TALK_ENEMY_VB_2"));

        advanceStage();
        EXPECT_FALSE(hasBuffer("TALK_PLAYER_VB_0"));
        EXPECT_FALSE(hasBuffer("TALK_ENEMY_VB_0"));

        advanceStage();
        ASSERT_NE(dynamic_cast<Stage3*>(g_stage.get()), nullptr);
        for (int row = 0; row < 7; ++row) {
            EXPECT_EQ(hasBuffer("TALK_PLAYER_VB_" + std::to_string(row)), row < c.stage3Rows) << row;
            EXPECT_EQ(hasBuffer("TALK_ENEMY_VB_" + std::to_string(row)), row < c.stage3Rows) << row;
        }
        g_stgScene->reset();
        EXPECT_FALSE(hasBuffer("TALK_PLAYER_VB_0"));
        EXPECT_FALSE(hasBuffer("NEREL_DOT_NORMAL_VB_0"));
    }
}

} // namespace
} // namespace stage_test
