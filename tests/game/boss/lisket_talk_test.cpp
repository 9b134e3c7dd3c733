// Lisket's two conversations: the opening one with her entrance and her
// music, for each player character, and the defeat one.
#include <filesystem>

#include <platform/win32.h>

#include "game/boss/lisket/lisket.h"
#include "game/boss/talk_effects.h"
#include "game/stg/stg_banners.h"
#include "tests/game/boss/boss_fixture.h"

namespace boss_test {
namespace {

// Plays both talks from CSV scripts that the tests write themselves, one row per page, and follows
// the talk's lineIndex from page to page. Each case starts a new game for one player character,
// writes the script under the name that ends in that character's letter, and only then spawns the
// talk. Pages are turned with the shot key, one frame per press, until the talk ends. What follows
// a talk is looked up in the global enemy list one frame after it dies.
class LisketTalkTest : public BossTest {
protected:
    // A script of count lines, alternating player and boss.
    static void writeScript(const std::string& gamePath, int count, bool playerFirst = true)
    {
        std::string text = "speaker,portrait,big,needle,bx,by,bw,tx,ty\n";
        for (int i = 0; i < count; ++i) {
            // Row i is talk line i + 1, since lineIndex counts from 1. With playerFirst set, rows
            // 0, 2, 4 are the player's and rows 1, 3, 5 are Lisket's; without it the two swap.
            const bool player = (i % 2 == 0) == playerFirst;
            text += player ? "PLAYER,FACE01,T,F,222,292,360,222,291\n" : "LISKET,LISKET01,T,F,226,200,360,226,199\n";
        }
        const std::filesystem::path file = platform::loosePath(gamePath);
        // An output stream does not create missing folders, so the scenario folder has to exist
        // before the write.
        std::filesystem::create_directories(file.parent_path());
        // Binary mode keeps each line end a single "\n" on Windows too. The stream is a temporary,
        // so the file is flushed and closed when this statement ends, before a talk can read it.
        std::ofstream(file, std::ios::binary) << text;
    }
    static void writeMusic(const std::string& gamePath)
    {
        audio_test::writeFile(platform::loosePath(gamePath),
            audio_test::makeOgg(2, 44100, audio_test::silence(0.5, 44100, 2)));
    }
    // Turns one page with the shot key.
    void turnPage()
    {
        // The key is down for exactly one frame and then released, so the next call is a new press
        // again. A key that merely stays down turns no page.
        pressKey(4);
        runFrames(1);
        releaseKey(4);
    }
    // Returns the first enemy of class T that is not dead, or null. Dead ones are passed over
    // because an enemy can be marked dead while it is still in the list.
    template <class T>
    static std::shared_ptr<T> liveOf()
    {
        for (const auto& enemy : g_enemyList->enemies) {
            if (auto typed = std::dynamic_pointer_cast<T>(enemy); typed && !typed->dead)
                return typed;
        }
        return nullptr;
    }
};

TEST_F(LisketTalkTest, TheOpeningTalkBringsHerInStartsHerMusicAndEndsInTheFirstAttack)
{
    // entrance is the line on which she flies in. last is the number of rows written, and so also
    // the line on which her music starts.
    const struct {
        const char* player;
        char letter;
        int entrance;
        int last;
    } cases[] = {{"FERRIN", 'f', 2, 9}, {"HALDE", 'h', 2, 7}, {"POMELIN", 'p', 3, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.player);
        startGame(c.player, "NORMAL");
        writeScript(std::string("GAMEDATA\\scenario\\talk_stage2_2_") + c.letter + ".csv", c.last);
        writeMusic("GAMEDATA\\music\\stage.ogg");
        writeMusic("GAMEDATA\\music\\boss02.ogg");
        g_audio->loadBGM("MAIN", "GAMEDATA\\music\\stage.ogg");
        // Both tunes are looked up as MAIN, so the change of music shows only as a different
        // result for the same name. The stage tune is kept here to compare with.
        const auto stageTune = g_audio->findBGM("MAIN");

        // A shot key held from the fight does not turn the first page.
        holdKey(4, 1);
        auto talk = spawn(std::make_shared<Lisket_begintalk>(320.0, -164.0));
        EXPECT_TRUE(scene->talkActive);
        EXPECT_TRUE(talk->intangible);
        runFrames(1);
        EXPECT_EQ(*talk->lineIndex, 1);
        releaseKey(4);

        while (*talk->lineIndex < c.entrance)
            turnPage();
        // The entrance: no page turns, she flies in and speaks by herself.
        for (int i = 0; i < 120; ++i)
            turnPage();
        // The 120 presses took 120 frames and moved nothing. The single frame after them, with no
        // key pressed, is the one that goes on to the next line.
        EXPECT_EQ(*talk->lineIndex, c.entrance);
        EXPECT_TRUE(talk->facingLeft);
        EXPECT_TRUE(talk->landing);
        runFrames(1);
        EXPECT_EQ(*talk->lineIndex, c.entrance + 1);
        EXPECT_FALSE(talk->facingLeft);
        EXPECT_NEAR(talk->x, STG_CENTER_X, 0.5);
        EXPECT_NEAR(talk->y, 136.0, 0.5);
        EXPECT_EQ(effectsIn<EF_talk_stand>(3).size(), 2u);
        EXPECT_EQ(effectsIn<EF_talk_name>(12).size(), 1u);

        while (*talk->lineIndex < c.last) {
            EXPECT_EQ(g_audio->findBGM("MAIN"), stageTune);
            turnPage();
        }
        EXPECT_NE(g_audio->findBGM("MAIN"), stageTune);
        EXPECT_EQ(effectsIn<EF_bgm_title>(3).size(), 1u);
        EXPECT_DOUBLE_EQ(talk->timeLeft, 99.0);

        // One turn past the last row ends the talk. Her attack is not in the list yet at that
        // moment; it joins in the next frame.
        turnPage();
        EXPECT_TRUE(talk->dead);
        EXPECT_FALSE(scene->talkActive);
        EXPECT_EQ(liveOf<Lisket_attack1>(), nullptr);
        runFrames(1);
        auto attack = liveOf<Lisket_attack1>();
        ASSERT_NE(attack, nullptr);
        EXPECT_EQ(attack->hp, 700);
        EXPECT_DOUBLE_EQ(attack->x, talk->x);
        // Made before the talk's last bob step, then one step of its own.
        EXPECT_EQ(attack->bobCounter, talk->bobCounter);
        g_enemyList->enemies.clear();
    }
}

TEST_F(LisketTalkTest, TheDefeatTalkContinuesTheTextCellsAndClearsTheStage)
{
    // bossCell is the text cell expected for Lisket's first balloon, and last is again the number
    // of rows. The player's first balloon is in cell 4 for all three characters, while hers
    // differs.
    const struct {
        const char* player;
        char letter;
        int bossCell;
        int last;
    } cases[] = {{"FERRIN", 'f', 4, 4}, {"HALDE", 'h', 2, 6}, {"POMELIN", 'p', 3, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.player);
        startGame(c.player, "NORMAL");
        writeScript(std::string("GAMEDATA\\scenario\\talk_stage2_3_") + c.letter + ".csv", c.last);
        stg_test::Log bulletLog;
        // The test keeps its own pointer to the bullet, so it can still read the dead flag after
        // the talk has cleared the field.
        auto leftover = std::make_shared<stg_test::RecordingBullet>(&bulletLog);
        g_bulletManager->add(leftover, 0);

        auto talk = spawn(std::make_shared<Lisket_break>(-9999.0, 0.0));
        EXPECT_TRUE(leftover->dead);
        EXPECT_TRUE(scene->stageCleared);
        EXPECT_TRUE(scene->talkActive);
        ASSERT_EQ(effectsIn<EF_talk_balloon>(12).size(), 1u);
        EXPECT_EQ(effectsIn<EF_talk_balloon>(12)[0]->lineCount - 1, 4); // the player's first cell
        ASSERT_EQ(effectsIn<EF_talk_stand>(3).size(), 1u);

        runFrames(1);
        turnPage();
        EXPECT_EQ(*talk->lineIndex, 2);
        EXPECT_EQ(effectsIn<EF_talk_stand>(3).size(), 2u);
        // Her portrait is there right after the turn, but her balloon's cell is read one frame
        // later.
        runFrames(1);
        EXPECT_EQ(effectsIn<EF_talk_balloon>(12).back()->lineCount - 1, c.bossCell);

        while (*talk->lineIndex < c.last)
            turnPage();
        // Reaching the last line does not end the talk; it takes one more turn.
        EXPECT_FALSE(talk->dead);
        turnPage();
        EXPECT_TRUE(talk->dead);
        EXPECT_FALSE(scene->talkActive);
        runFrames(1);
        // Unlike the opening talk, this one leaves no successor behind.
        EXPECT_TRUE(g_enemyList->enemies.empty());
    }
}

} // namespace
} // namespace boss_test
