// The umbrella boss's conversations: when they open, what their lines
// bring, and what follows them.
#include <filesystem>
#include <fstream>

#include <platform/win32.h>

#include "game/boss/talk_effects.h"
#include "game/stg/stg_banners.h"
#include "tests/game/boss/tarrow_fixture.h"

namespace tarrow_test {
namespace {

// Row 1 belongs to the player and the speakers then alternate, so the boss has the even lines. An
// existing script of the same name is overwritten, and missing folders are created first because
// the stream would not make them.
void writeScript(const std::string& name, int lines)
{
    const std::filesystem::path file = platform::loosePath("GAMEDATA\\scenario\\" + name);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << "speaker,portrait,big,needle,bx,by,bw,tx,ty\n";
    for (int i = 0; i < lines; ++i) {
        out << (i % 2 == 0 ? "PLAYER,FERRIN01" : "TARROW,TARROW01") << ",T,F,222,292,360,222,291,line\n";
    }
}

class TarrowTalkTest : public TarrowTest {
protected:
    // One frame with the decide key pressed in it.
    void pressAndStep()
    {
        // The key is down during the update and up again afterwards, so frames that a test runs
        // later do not see it held.
        pressKey(4);
        runFrames(1);
        releaseKey(4);
    }
};

TEST_F(TarrowTalkTest, TheStage2TalkOpensAtFrame150AndHandsOverToTheAttackWhereTheBossStands)
{
    writeScript("talk_stage2_1_f.csv", 3);
    play("NORMAL");
    auto talk = spawn(std::make_shared<TarrowM2_begintalk>(224.0, 240.0));
    EXPECT_TRUE(talk->intangible);
    EXPECT_EQ(effectsIn<EF_enemy_marker>(3).size(), 1u);
    runFrames(150);
    EXPECT_FALSE(scene->talkActive);
    EXPECT_EQ(*talk->lineIndex, 0);
    runFrames(1);
    EXPECT_TRUE(scene->talkActive);
    EXPECT_EQ(*talk->lineIndex, 1);
    EXPECT_EQ(effectsIn<EF_talk_stand>(3).size(), 1u);
    EXPECT_EQ(talk->secondsShown, 99);

    pressAndStep();
    EXPECT_EQ(*talk->lineIndex, 2);
    EXPECT_EQ(effectsIn<EF_talk_stand>(3).size(), 2u); // the boss comes in
    pressAndStep();
    EXPECT_EQ(*talk->lineIndex, 3);
    // The script has three lines, so this press goes past the last one and ends the talk. The
    // attack is found one update later, at the talk's own position.
    pressAndStep();
    EXPECT_TRUE(talk->dead);
    EXPECT_FALSE(scene->talkActive);
    runFrames(1);
    auto* attack = phase<TarrowM2_attack1>();
    ASSERT_NE(attack, nullptr);
    EXPECT_DOUBLE_EQ(attack->x, 224.0);
    EXPECT_DOUBLE_EQ(attack->y, 240.0);
}

TEST_F(TarrowTalkTest, TheStage1TalkFliesTheBossInAtLine2AndStartsTheBossMusicAtLine5)
{
    writeScript("talk_stage1_1_f.csv", 5);
    play("NORMAL");
    auto talk = spawn(std::make_shared<Tarrow_begintalk>(STG_RIGHT + 86.0, 330.0));
    // Unlike the stage-2 talk, this one is open on its first line straight after the spawn, with
    // no further frames run.
    EXPECT_TRUE(scene->talkActive);
    EXPECT_EQ(*talk->lineIndex, 1);

    pressAndStep();
    EXPECT_EQ(*talk->lineIndex, 2);
    // The entrance: keys do nothing until line 3 comes by itself.
    pressKey(4);
    runFrames(1);
    EXPECT_TRUE(talk->facingLeft);
    runFrames(100);
    releaseKey(4);
    EXPECT_EQ(*talk->lineIndex, 2);
    EXPECT_TRUE(talk->landing);
    runFrames(20);
    EXPECT_EQ(*talk->lineIndex, 3);
    EXPECT_FALSE(talk->facingLeft);
    // The boss was spawned 86 units outside the right edge, so this shows that the entrance
    // brought it into the field.
    EXPECT_LT(talk->x, STG_RIGHT);
    EXPECT_EQ(effectsIn<EF_talk_stand>(3).size(), 2u);
    EXPECT_EQ(effectsIn<EF_talk_name>(12).size(), 1u);

    pressAndStep();
    EXPECT_TRUE(effectsIn<EF_bgm_title>(3).empty());
    pressAndStep();
    EXPECT_EQ(*talk->lineIndex, 5);
    EXPECT_EQ(effectsIn<EF_bgm_title>(3).size(), 1u);
    pressAndStep();
    EXPECT_TRUE(talk->dead);
    runFrames(1);
    EXPECT_NE(phase<Tarrow_attack1>(), nullptr);
}

TEST_F(TarrowTalkTest, TheDefeatTalkClearsTheStageAndEndsAfterItsLastLine)
{
    const struct {
        const char* player;
        const char* script;
        int lines;
    } cases[] = {{"FERRIN", "talk_stage1_2_f.csv", 1}, {"POMELIN", "talk_stage1_2_p.csv", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.player);
        writeScript(c.script, c.lines);
        play("EASY", c.player);
        pressKey(4); // still down from the fight
        auto talk = spawn(std::make_shared<Tarrow_break>(-9999.0, 0.0));
        EXPECT_TRUE(scene->stageCleared);
        EXPECT_TRUE(scene->talkActive);
        EXPECT_EQ(talk->playerLineCount, 3); // its first balloon is image 2
        // The key from the fight does not turn the page.
        runFrames(1);
        EXPECT_EQ(*talk->lineIndex, 1);
        // Runs lines - 1 times: not at all for FERRIN's single line, once for POMELIN's two. The
        // press after the loop is then the one that leaves the last line. The first pressKey
        // counts as a new press although the key was never released.
        for (int i = 1; i < c.lines; ++i)
            pressAndStep();
        EXPECT_FALSE(talk->dead);
        pressAndStep();
        EXPECT_TRUE(talk->dead);
        EXPECT_FALSE(scene->talkActive);
        runFrames(1);
        // The two opening talks hand over to an attack, but this one leaves no enemy behind.
        EXPECT_TRUE(g_enemyList->enemies.empty());
    }
}

} // namespace
} // namespace tarrow_test
