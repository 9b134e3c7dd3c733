// The conversation that opens the stage-3 boss fight: its timed line, its
// plates and portraits, the three music layers and the hand-over to the
// first attack.
#include <filesystem>
#include <fstream>
#include <string>

#include <platform/win32.h>

#include "game/boss/talk_effects.h"
#include "game/framework/fade_effects.h"
#include "tests/game/boss/nerelwyn_test_fixture.h"
#include "tests/support/seen_objects.h"

namespace nerelwyn_test {
namespace {

class NerelwynTalkTest : public NerelwynTest {
protected:
    // A script of `lines` silent lines for the character's letter.
    static void writeScript(char letter, int lines)
    {
        // The header names nine columns and the rows fill just the first two. Speakers alternate
        // from PLAYER, so in a script of 13 lines the first and the last are both the player's.
        std::string text = "speaker,portrait,big,needle,bx,by,bw,tx,ty\n";
        for (int i = 0; i < lines; ++i)
            text += i % 2 == 0 ? "PLAYER,NOTHING\n" : "NEREL,NOTHING\n";
        const std::filesystem::path file =
            platform::loosePath(std::string("GAMEDATA\\scenario\\talk_stage3_1_") + letter + ".csv");
        // An output stream does not create missing folders, so they are made first. Binary mode
        // keeps the line ends as written.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    static void writeMusic()
    {
        // Half a second of stereo silence is encoded once and written under all three names,
        // enough for the layers to load.
        const auto bytes = audio_test::makeOgg(2, 44100, audio_test::silence(0.5, 44100, 2));
        for (const char* name : {"boss03_1.ogg", "boss03_2.ogg", "boss03_3.ogg"}) {
            const std::filesystem::path file = platform::loosePath(std::string("GAMEDATA\\music\\") + name);
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
        }
    }
    static int portraits(bool playerSide)
    {
        int count = 0;
        // The comparison adds 1 for a portrait on the wanted side and 0 for one on the other.
        for (auto* stand : effectsIn<EF_talk_stand>(3))
            count += stand->isPlayer == playerSide;
        return count;
    }
    // Remembers every boss-side portrait seen so far.
    void noteBossPortraits()
    {
        for (const auto& effect : g_effectManager->layers[3]) {
            const auto* stand = dynamic_cast<const EF_talk_stand*>(effect.get());
            if (stand && !stand->isPlayer)
                bossStands.note(effect);
        }
    }
    // Portraits come and go during the talk, so counting the layer at the end would miss some. The
    // set outlives a pass of the character loop and must be emptied for each one.
    testing_support::SeenObjects<Effect> bossStands;
};

TEST_F(NerelwynTalkTest, SkippingRunsEveryLineButTheTimedOneAndStartsTheMusicOnItsLine)
{
    const struct {
        const char* player;
        char letter;
        int lastLine;
        int waitLine;
        int plateLine;
        int musicLine;
        int bossPortraits;
    } cases[] = {{"FERRIN", 'f', 13, 6, 10, 12, 4}, {"HALDE", 'h', 15, 7, 8, 15, 5},
        {"POMELIN", 'p', 15, 5, 6, 15, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.player);
        setPlaySettings(c.player, "NORMAL");
        startGameQuietly();
        writeScript(c.letter, c.lastLine);
        writeMusic();
        // A new manager drops the portraits and plates of the previous character, which the counts
        // below would take in.
        g_effectManager = std::make_unique<EffectManager>();
        stage3()->bossTalkStarted = false;
        bossStands = {};

        auto talk = spawn(std::make_shared<Nerel_begintalk>(-9999.0, -9999.0));
        EXPECT_TRUE(scene->talkActive);
        EXPECT_EQ(*talk->lineIndex, 1);
        EXPECT_EQ(portraits(true), 1);
        // The shot key is up, so pages can only turn through the skip key or the line's own timer.
        g_input->resetInput(4, 0);
        g_input->resetInput(9, 1); // skip held: one line per frame
        runFrames(1);
        noteBossPortraits();
        EXPECT_EQ(*talk->lineIndex, 2);
        EXPECT_DOUBLE_EQ(talk->x, 224.0);
        EXPECT_DOUBLE_EQ(talk->y, 240.0);
        EXPECT_EQ(effectsIn<EF_smoke>(9).size(), 40u);
        runFrames(c.waitLine - 2);
        EXPECT_EQ(*talk->lineIndex, c.waitLine);
        // The timed line stands for 120 updates with skip held down and gives way in the 121st.
        runFrames(120);
        EXPECT_EQ(*talk->lineIndex, c.waitLine) << "the timed line ignores the skip key";
        runFrames(1);
        noteBossPortraits();
        EXPECT_EQ(*talk->lineIndex, c.waitLine + 1);

        bool musicSeen = false;
        while (!talk->dead && *talk->lineIndex <= c.lastLine) {
            if (*talk->lineIndex == c.musicLine - 1) {
                EXPECT_FALSE(stage3()->bossTalkStarted);
            }
            EXPECT_EQ(effectsIn<EF_talk_name>(12).size(), *talk->lineIndex >= c.plateLine ? 2u : 1u)
                << "line " << *talk->lineIndex;
            if (*talk->lineIndex >= c.musicLine && !musicSeen) {
                musicSeen = true;
                EXPECT_TRUE(stage3()->bossTalkStarted);
                for (const char* key : {"MAIN", "NEREL", "VOSSA"})
                    EXPECT_NE(g_audio->findBGM(key), nullptr) << key;
            }
            runFrames(1);
            noteBossPortraits();
        }
        // Without this a talk that ended early would pass, as the music checks inside the loop
        // would never have run.
        EXPECT_TRUE(musicSeen);
        EXPECT_EQ(bossStands.size(), static_cast<std::size_t>(c.bossPortraits));
        EXPECT_TRUE(talk->dead);
        EXPECT_FALSE(scene->talkActive);
        // The talk's end and the attack's arrival are one update apart, so the list holds no
        // attack yet.
        EXPECT_TRUE(phases<Nerel_attack1>().empty());
        runFrames(1);
        auto attacks = phases<Nerel_attack1>();
        ASSERT_EQ(attacks.size(), 1u);
        EXPECT_TRUE(attacks[0]->entering);
        // The attack must not run on beside the next character's talk, nor the skip key stay held
        // into it.
        g_enemyList->enemies.clear();
        g_input->resetInput(9, 0);
    }
}

TEST_F(NerelwynTalkTest, AShotKeyHeldFromTheStartTurnsNoPageForSeventySixFrames)
{
    // No character is chosen here, so the letter has to fit the one the fixture starts with.
    writeScript('f', 13);
    g_input->resetInput(4, 0);
    auto talk = spawn(std::make_shared<Nerel_begintalk>(-9999.0, -9999.0));
    // Held on: the counter counts up from -75 as the scene's input would.
    for (int i = 0; i < 76; ++i) {
        // The 76 updates see the values -75 to 0, and none of these turns a page. The first value
        // above zero, 1, does.
        g_input->resetInput(4, -75 + i);
        runFrames(1);
    }
    EXPECT_EQ(*talk->lineIndex, 1);
    g_input->resetInput(4, 1);
    runFrames(1);
    EXPECT_EQ(*talk->lineIndex, 2);
    // After 77 updates the clock must read exactly 99, so the talk may not use up the time.
    EXPECT_DOUBLE_EQ(talk->timeLeft, 99.0);
    EXPECT_EQ(talk->secondsShown, 99);
}

TEST_F(NerelwynTalkTest, WithoutAScriptForTheCharacterTheFightStartsAtOnce)
{
    // No script is written for this name. The phase must then end in its first update and also
    // release talkActive, which it would otherwise leave set with no talk running.
    setPlaySettings("NOBODY", "NORMAL");
    scene->enter();
    auto talk = spawn(std::make_shared<Nerel_begintalk>(-9999.0, -9999.0));
    runFrames(1);
    EXPECT_TRUE(talk->dead);
    EXPECT_FALSE(scene->talkActive);
}

} // namespace
} // namespace nerelwyn_test
