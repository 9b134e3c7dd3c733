// Conversations: the script read line by line, paged by the keys or by
// itself, the balloons and portraits it drives, and broken scripts.
#include <filesystem>

#include <platform/win32.h>

#include "game/boss/boss_talk.h"
#include "game/boss/talk_effects.h"
#include "tests/game/boss/boss_fixture.h"

namespace boss_test {
namespace {

// Checks conversations by writing CSV scripts to disk, running a minimal talk phase on them frame
// by frame and reading back the state it shares. The phase and its effects hold one line index
// through a shared pointer: turning a page raises it, and balloons and portraits compare it with a
// line of their own to know when to end. Keys are simulated by setting their counters after the
// phase is built, because its constructor sets key 4 itself. Some tests drive a portrait or
// balloon alone, with hand-made pointers and no script.
constexpr char SCRIPT[] = "GAMEDATA\\scenario\\talk_stage1_1_f.csv";

// A talk phase as the bosses write them: the script's last line is 4.
class TestTalk : public TestCharacter, public BossTalk {
public:
    // The order matters: the script is loaded before nextLine() reads its first row, so the index
    // is already 1 before any frame runs. The portrait gets the shared pointers themselves and so
    // follows later pages. Its end line is lastLine + 1: with the default 4 that is 5, the value
    // the index takes when the conversation runs past its last row.
    explicit TestTalk(const std::string& path, int lastLine = 4)
        : TestCharacter(224.0, 100.0, 0)
        , lastLine(lastLine)
    {
        // startPhase() is not called for a talk, so hit points, timer and marker are set up by
        // hand.
        hp = maxHp = 1;
        intangible = true;
        totalTime = timeLeft = 99.0;
        secondsShown = 99;
        addStgEffect(std::make_shared<EF_enemy_marker>(this), 3);
        g_stgScene->talkActive = true;
        loadScript(path);
        g_input->resetInput(4, -75);
        nextLine();
        addStgEffect(std::make_shared<EF_talk_stand>(true, lastLine + 1, lineIndex, playerSpeaking, bossSpeaking,
                         playerPortrait),
            3);
    }
    void stepTalk() override
    {
        // advance() runs only when shouldAdvance() allows a page. With lastLine 4 the pages up to
        // 4 keep the phase going, and the step to 5 breaks it.
        if (shouldAdvance() && advance(lastLine))
            breakPhase();
    }
    void update() override
    {
        stepTalk();
        updateCommon();
        // The timer is put back after updateCommon() has counted it down; otherwise a long
        // conversation would end by running out of time.
        timeLeft = 99.0;
        secondsShown = 99;
    }
    // Hands over to no successor, so the enemy list is empty once the phase is gone.
    void onBreak() override
    {
        ++g_counts->breaks;
        dead = true;
        g_stgScene->talkActive = false;
    }

    int lastLine;
};

class BossTalkTest : public BossTest {
protected:
    // Binary mode keeps line feeds as given, so a script has carriage returns only where a test
    // puts them. The stream is a temporary and closes at the end of its statement, before the
    // phase opens the file.
    void writeScript(const std::string& text, const char* path = SCRIPT)
    {
        const std::filesystem::path file = platform::loosePath(path);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // The pointers belong to the effect layer and may dangle after the next frame, so fetch them
    // anew after each runFrames().
    static std::vector<EF_talk_balloon*> balloons() { return effectsIn<EF_talk_balloon>(12); }
    static std::vector<std::string> messages()
    {
        std::vector<std::string> texts;
        for (const auto& record : platform::recordedMessageBoxes())
            texts.push_back(record.text);
        return texts;
    }
};

// The header is row 0, so the index counts from 1 to 4. TARROW's two balloons expect lineCount 1
// and 2: neither the player's balloon nor the NOTHING row adds to the count.
constexpr char GOOD_SCRIPT[] = "speaker,portrait,big,needle,bx,by,bw,tx,ty\n"
                               "PLAYER,FERRIN01,T,F,222,292,360,222,291,words\n"
                               "TARROW,NOTHING,,,,,,,\n"
                               "TARROW,TARROW01,F,T,226,200,100,226,199\n"
                               "TARROW,TARROW02,T,F,226,200,360,226,199\n";

TEST_F(BossTalkTest, TheFirstLineShowsAtOnceAndEachPressTurnsOnePage)
{
    loadSounds({"PLAYERSHOT_TALK"});
    // Cleared before the phase is built, because loading and the first row can already report an
    // error.
    platform::clearRecordedMessageBoxes();
    writeScript(GOOD_SCRIPT);
    auto talk = spawn(std::make_shared<TestTalk>(SCRIPT));
    EXPECT_EQ(*talk->lineIndex, 1);
    EXPECT_TRUE(*talk->playerSpeaking);
    EXPECT_FALSE(*talk->bossSpeaking);
    EXPECT_EQ(*talk->playerPortrait, "FERRIN01");
    ASSERT_EQ(balloons().size(), 1u);
    EXPECT_TRUE(balloons()[0]->isPlayer);
    EXPECT_EQ(balloons()[0]->lineCount, 1);

    // Still held from the fight: no page until it is pressed anew.
    g_input->resetInput(4, 30);
    runFrames(1);
    EXPECT_EQ(*talk->lineIndex, 1);
    EXPECT_FALSE(played("PLAYERSHOT_TALK"));

    // A "NOTHING" line: no balloon, but the boss speaks now.
    g_input->resetInput(4, 1);
    runFrames(1);
    EXPECT_EQ(*talk->lineIndex, 2);
    EXPECT_TRUE(played("PLAYERSHOT_TALK"));
    EXPECT_TRUE(*talk->bossSpeaking);
    EXPECT_TRUE(balloons().empty());
    EXPECT_EQ(*talk->playerPortrait, "FERRIN01");

    runFrames(1);
    ASSERT_EQ(balloons().size(), 1u);
    EXPECT_TRUE(balloons()[0]->needle);
    EXPECT_EQ(balloons()[0]->lineCount, 1);
    EXPECT_EQ(*talk->bossPortrait, "TARROW01");

    // The skip key turns a page every frame.
    g_input->resetInput(4, 0);
    // Key 4 is at 0, so only key 9 can turn the page, and its counter of 3 shows that holding it
    // is enough.
    g_input->resetInput(9, 3);
    runFrames(1);
    EXPECT_EQ(*talk->lineIndex, 4);
    ASSERT_EQ(balloons().size(), 1u);
    EXPECT_EQ(balloons()[0]->lineCount, 2);
    EXPECT_EQ(*talk->bossPortrait, "TARROW02");

    // The last line ends the conversation once: no balloon is left, the
    // portrait starts to leave, the talk flag falls.
    runFrames(1);
    EXPECT_EQ(*talk->lineIndex, 5);
    EXPECT_EQ(counts.breaks, 1);
    EXPECT_TRUE(talk->dead);
    EXPECT_FALSE(scene->talkActive);
    EXPECT_TRUE(balloons().empty());
    ASSERT_EQ(effectsIn<EF_talk_stand>(3).size(), 1u);
    EXPECT_TRUE(effectsIn<EF_talk_stand>(3)[0]->leaving);
    EXPECT_TRUE(messages().empty());
}

TEST_F(BossTalkTest, WithoutInputAPageTurnsEverySixHundredAndOneFrames)
{
    writeScript(GOOD_SCRIPT);
    auto talk = spawn(std::make_shared<TestTalk>(SCRIPT));
    // Replaces the counter the constructor left on key 4, so that only the automatic page turn is
    // at work.
    g_input->resetInput(4, 0);
    runFrames(600);
    EXPECT_EQ(*talk->lineIndex, 1);
    runFrames(1);
    EXPECT_EQ(*talk->lineIndex, 2);
    runFrames(600);
    EXPECT_EQ(*talk->lineIndex, 2);
    runFrames(1);
    EXPECT_EQ(*talk->lineIndex, 3);
    // The timer of a conversation never runs down.
    EXPECT_DOUBLE_EQ(talk->timeLeft, 99.0);
}

// Puts a carriage return before each line feed without looking for one already there, so the input
// must use plain line feeds.
std::string withCarriageReturns(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

TEST_F(BossTalkTest, BrokenScriptsAreReportedOnceAndTheConversationStillEnds)
{
    struct Case {
        const char* name;
        std::string text;
        bool reported;
    };
    const Case cases[] = {
        {"carriage returns", withCarriageReturns(GOOD_SCRIPT), false},
        {"missing columns", "h\nPLAYER,FERRIN01,T,F,222\nTARROW,TARROW01,T,F,1,2,3,4,5\n", true},
        {"not a number", "h\nPLAYER,FERRIN01,T,F,222,29x,360,222,291\n", true},
        {"too large", "h\nPLAYER,FERRIN01,T,F,222,292,99999999999,222,291\n", true},
        {"too short", "h\nPLAYER,FERRIN01,T,F,1,2,3,4,5\n", true},
        {"no line feed at the end", std::string(GOOD_SCRIPT, sizeof GOOD_SCRIPT - 2), false},
        {"empty", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::clearRecordedMessageBoxes();
        counts.breaks = 0;
        writeScript(c.text);
        auto talk = spawn(std::make_shared<TestTalk>(SCRIPT));
        g_input->resetInput(4, 0);
        g_input->resetInput(9, 1);
        // With the skip key the index goes from 1 to 5 in four frames, so ten leave room to spare.
        runFrames(10);
        g_input->resetInput(9, 0);
        EXPECT_EQ(counts.breaks, 1);
        EXPECT_EQ(messages().size(), c.reported ? 1u : 0u);
        EXPECT_TRUE(g_enemyList->enemies.empty());
    }

    platform::clearRecordedMessageBoxes();
    auto missing = spawn(std::make_shared<TestTalk>("GAMEDATA\\scenario\\no_such_talk.csv"));
    const std::vector<std::string> expected = {"ファイルの読み込みに失敗しました。"};
    EXPECT_EQ(messages(), expected);
    // Even without a file the index moves to 1, so paging can still reach the end.
    EXPECT_EQ(*missing->lineIndex, 1);
    g_input->resetInput(9, 1);
    runFrames(10);
    EXPECT_TRUE(missing->dead);
    EXPECT_EQ(messages(), expected);
}

TEST_F(BossTalkTest, TheScriptIsChosenByThePlayerCharacter)
{
    const struct {
        const char* player;
        const char* path;
    } cases[] = {{"FERRIN", "GAMEDATA\\scenario\\talk_stage2_3_f.csv"},
        {"HALDE", "GAMEDATA\\scenario\\talk_stage2_3_h.csv"}, {"POMELIN", "GAMEDATA\\scenario\\talk_stage2_3_p.csv"}};
    for (const auto& c : cases) {
        // Starts the game again over the one from SetUp(), because the path depends on the
        // character being played.
        startGame(c.player, "NORMAL");
        EXPECT_EQ(talkScriptPath(2, 3), c.path);
    }
}

TEST_F(BossTalkTest, APortraitStepsForwardWhileItsSideSpeaksAndLeavesAtItsEndLine)
{
    auto line = std::make_shared<int>(1);
    auto playerSpeaks = std::make_shared<bool>(true);
    auto bossSpeaks = std::make_shared<bool>(false);
    auto key = std::make_shared<std::string>("FERRIN01");
    EF_talk_stand stand(true, 3, line, playerSpeaks, bossSpeaks, key);
    for (int i = 0; i < 10; ++i)
        stand.update();
    // Ten updates bring alpha close to full, hence the tolerance; the eleventh makes it exactly
    // 1.0.
    EXPECT_NEAR(stand.alpha, 1.0, 1e-6);
    stand.update();
    EXPECT_DOUBLE_EQ(stand.alpha, 1.0);
    EXPECT_DOUBLE_EQ(stand.x, 112.0); // the speaking place
    EXPECT_DOUBLE_EQ(stand.y, 365.0);

    *playerSpeaks = false;
    *bossSpeaks = true;
    for (int i = 0; i < 12; ++i)
        stand.update();
    EXPECT_DOUBLE_EQ(stand.x, 82.0); // back and darkened
    EXPECT_FLOAT_EQ(stand.dim, 0.5f);

    *line = 3;
    // The limit of 100 makes a portrait that never dies fail the check below instead of hanging
    // the test.
    int updates = 0;
    while (!stand.dead && updates < 100) {
        stand.update();
        ++updates;
    }
    EXPECT_EQ(updates, 11);
}

// A portrait made when its end line has already passed, or whose line index
// jumps over the end line, still leaves: the fade-out of eleven updates.
TEST_F(BossTalkTest, APortraitLeavesOnceTheLineIndexIsAtOrPastItsEndLine)
{
    const struct {
        int lineAtCreation;
        int lineLater;
    } cases[] = {{3, 3}, {4, 4}, {9, 9}, {1, 5}};
    for (const auto& c : cases) {
        // Packs both values into one number for the failure message: 1 and 5 give 15.
        SCOPED_TRACE(c.lineAtCreation * 10 + c.lineLater);
        auto line = std::make_shared<int>(c.lineAtCreation);
        EF_talk_stand stand(false, 3, line, std::make_shared<bool>(false), std::make_shared<bool>(true),
            std::make_shared<std::string>("BOSS01"));
        for (int i = 0; i < 5; ++i)
            stand.update();
        *line = c.lineLater;
        int updates = 0;
        while (!stand.dead && updates < 100) {
            stand.update();
            ++updates;
        }
        EXPECT_TRUE(stand.leaving);
        // Where the end line had passed at creation, the five updates above already belong to the
        // fade, so fewer than eleven may remain.
        EXPECT_LE(updates, 11);
        EXPECT_DOUBLE_EQ(stand.alpha, 0.0);
    }
}

// Twice halfInner is the inner width: a width of 360 leaves 310, 320 or 284 depending on the
// style. The 40 wide needle balloon gives -18 and a piece count of -2, so neither value is clamped
// at zero.
TEST_F(BossTalkTest, ABalloonIsBuiltFromItsWidthAndEndsWhenItsLineIsPast)
{
    const struct {
        bool big;
        bool needle;
        double width;
        int pieces;
        double halfInner;
    } cases[] = {{true, false, 360.0, 19, 155.0}, {false, false, 360.0, 20, 160.0}, {true, true, 360.0, 25, 142.0},
        {false, true, 40.0, -2, -9.0}};
    auto line = std::make_shared<int>(4);
    for (const auto& c : cases) {
        EF_talk_balloon balloon(false, c.big, c.needle, 2, 200.0, 100.0, line, c.width, 200.0, 100.0);
        EXPECT_EQ(balloon.pieceCount, c.pieces);
        EXPECT_DOUBLE_EQ(balloon.halfInner, c.halfInner);
        // A balloon belongs to the line after the index it was built with: 4 gives 5. The index
        // stays at 4 here, so the update finds another line and ends the balloon.
        EXPECT_EQ(balloon.lineNumber, 5);
        balloon.update();
        EXPECT_TRUE(balloon.dead);
    }
    *line = 5;
    EF_talk_balloon current(true, true, false, 1, 200.0, 100.0, line, 360.0, 200.0, 100.0);
    *line = 6;
    current.update();
    EXPECT_FALSE(current.dead);
}

} // namespace
} // namespace boss_test
