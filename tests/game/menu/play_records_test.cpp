// The play records and the ranking written when a game ends: at game over,
// and when the third stage ends (a cleared game), and what the player is
// told when they cannot be written.
#include <array>
#include <filesystem>
#include <string>

#include <platform/fault.h>

#include "game/framework/save_data.h"
#include "tests/game/menu/pause_fixture.h"
#include "tests/support/audio_files.h"

namespace pause_test {
namespace {

class PlayRecordsTest : public PauseGameTest {
protected:
    void SetUp() override
    {
        PauseGameTest::SetUp();
        const audio_test::Bytes ogg = audio_test::makeOgg(2, 44100, audio_test::tone(1.0, 44100, 2, 440.0, 0.5f));
        game.writeFile("GAMEDATA\\music\\Vantrel01.ogg", std::string(ogg.begin(), ogg.end()));
    }

    void loseLastLife(std::uint64_t score)
    {
        scene->score = score;
        scene->lives = -1;
        game.step();
        ASSERT_TRUE(scene->paused);
    }

    std::size_t shown(const char* message) const
    {
        std::size_t count = 0;
        for (const auto& text : game.messages())
            count += text == message ? 1 : 0;
        return count;
    }
};

TEST_F(PlayRecordsTest, OnlyTheEndOfTheThirdStageCountsAClear)
{
    // A game over in the third stage is no clear.
    scene->stageIndex = STGScene::LAST_STAGE_INDEX;
    loseLastLife(1234);
    SaveDataRecord record = readSaveDataRecord();
    EXPECT_EQ(record.playCount, 1);
    EXPECT_EQ(record.lastStageIndex, 2);
    EXPECT_EQ(record.clearCount, 0);
    EXPECT_EQ(record.allClear, 0);

    // The records written when the third stage ends count one.
    scene->saveRecords();
    record = readSaveDataRecord();
    EXPECT_EQ(record.playCount, 2);
    EXPECT_EQ(record.clearCount, 1);
    EXPECT_EQ(record.allClear, 1);
    scene->saveRecords();
    EXPECT_EQ(readSaveDataRecord().clearCount, 2);

    // Records written at any other stage are no clear.
    scene->stageIndex = 1;
    scene->saveRecords();
    record = readSaveDataRecord();
    EXPECT_EQ(record.playCount, 4);
    EXPECT_EQ(record.clearCount, 2);
    EXPECT_TRUE(game.messages().empty() || game.messages().back() != RECORDS_SAVE_FAILED_MESSAGE);
}

TEST_F(PlayRecordsTest, RecordsAndARankingThatCannotBeWrittenAreToldAndPlayGoesOn)
{
    std::filesystem::remove_all(game.folder() / "SAVEDATA");
    // Any score takes first place in a ranking that cannot be read.
    loseLastLife(550000);
    EXPECT_EQ(shown(RECORDS_SAVE_FAILED_MESSAGE), 1u);
    EXPECT_EQ(shown(RANKING_SAVE_FAILED_MESSAGE), 1u);
    // No entry was written, so there is no name to enter.
    EXPECT_EQ(current(), page(PausePageTable::GAME_OVER_MENU));
    EXPECT_EQ(game.stepFrames(5), 5);

    scene->stageIndex = STGScene::LAST_STAGE_INDEX;
    scene->saveRecords();
    EXPECT_EQ(shown(RECORDS_SAVE_FAILED_MESSAGE), 2u);
    EXPECT_FALSE(std::filesystem::exists(game.folder() / "SAVEDATA"));
}

TEST_F(PlayRecordsTest, AFailedRankingRewriteKeepsTheOldRanking)
{
    const std::string path = game.file("SAVEDATA\\scores.svd").string();
    const auto before = std::filesystem::file_size(path);
    const std::array<ScoreRecord, 10> ranking = readScoreBlock(0, 1);
    // The music unlock, the play count and the play time are written first.
    platform::fault::failNext("MoveFileExA", 1, 3);
    loseLastLife(550000);
    EXPECT_EQ(shown(RANKING_SAVE_FAILED_MESSAGE), 1u);
    EXPECT_EQ(shown(RECORDS_SAVE_FAILED_MESSAGE), 0u);
    EXPECT_EQ(std::filesystem::file_size(path), before);
    const std::array<ScoreRecord, 10> after = readScoreBlock(0, 1);
    for (std::size_t p = 0; p < after.size(); ++p)
        EXPECT_EQ(after[p].score, ranking[p].score) << p;
    EXPECT_EQ(current(), page(PausePageTable::GAME_OVER_MENU));
}

} // namespace
} // namespace pause_test
