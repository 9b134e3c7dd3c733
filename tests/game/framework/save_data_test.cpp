/*
 * Checks the save functions on real files: each test calls them, then compares the bytes in
 * SAVEDATA and the values the readers give back. The fixture moves every test into its own folder,
 * since the functions find SAVEDATA from the current one. Play counts, volumes, play time and
 * scores must be on disk when their call returns. Music unlocks and spell counts are written in
 * the background: readers see them at once, but the file is sure to hold them only after
 * finishSaveWrites. Failures are injected by naming a system call to platform::fault, and TearDown
 * clears them.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <platform/fault.h>

#include "game/framework/save_data.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs each test in a fresh temporary working folder holding an empty
// SAVEDATA folder (unless a test removes it).
class SaveDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before the change of folder, so that TearDown can go back to it.
        previous_ = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "orvale-save-XXXXXX").string();
        // mkdtemp replaces the X's in the string's own buffer, so pattern holds the real folder
        // name only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        fs::create_directory(folder_ / "SAVEDATA");
        fs::current_path(folder_);
    }
    void TearDown() override
    {
        // A background write may still be under way. It is finished while its folder exists and
        // before the faults are cleared, so that nothing of this test reaches the next.
        finishSaveWrites();
        platform::fault::reset();
        fs::current_path(previous_);
        // With an error code, remove_all reports a failed clean-up there instead of throwing out
        // of TearDown.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // A missing file reads as no bytes, just like an empty one, so tests that care about the
    // difference ask fs::exists.
    static Bytes readFile(const std::string& name)
    {
        std::ifstream in("SAVEDATA/" + name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Replaces the whole file. The stream closes on return, so the save functions called next find
    // all the bytes.
    static void writeFile(const std::string& name, const Bytes& bytes)
    {
        std::ofstream out("SAVEDATA/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Puts the value together from the lowest byte up, whatever the byte order of the machine:
    // 0x40, 0x42, 0x0F, 0 gives 1000000. A file that is too short makes at() throw, which fails
    // the test instead of reading past the end.
    static std::int32_t int32At(const Bytes& bytes, std::size_t offset)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(bytes.at(offset + static_cast<std::size_t>(i))) << (8 * i);
        return static_cast<std::int32_t>(v);
    }
    static std::uint64_t uint64At(const Bytes& bytes, std::size_t offset)
    {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<std::uint64_t>(bytes.at(offset + static_cast<std::size_t>(i))) << (8 * i);
        return v;
    }
    // Changes only the bytes in memory; the test must still pass them to writeFile. The cast to
    // unsigned makes negative values shift predictably: -40 is stored as 0xD8, 0xFF, 0xFF, 0xFF.
    static void putInt32(Bytes& bytes, std::size_t offset, std::int32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.at(offset + static_cast<std::size_t>(i))
                = static_cast<std::uint8_t>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFFu);
    }
    // An entry takes 47 bytes: 16 of name, 8 of score and 23 of texts. Ten entries make a block of
    // 470, four difficulties a character's 1880, three characters the file's 5640. For character
    // 1, difficulty 2, place 0 this gives 1880 + 940 = 2820.
    static std::size_t entryOffset(int c, int d, int p) { return static_cast<std::size_t>(c * 1880 + d * 470 + p * 47); }

    fs::path previous_;
    // Kept for the whole test, so that a test can leave the folder and come back to it.
    fs::path folder_;
};

// Year, month, day, hour and minute. All but the year have one digit, so padding with a leading
// zero would show in the stored texts.
const ScoreDate MARCH_5 = {2026, 3, 5, 9, 7};

TEST_F(SaveDataTest, FirstStartCreatesEveryFileWithItsDefaultsByteForByte)
{
    EXPECT_TRUE(createDefaultSaveData());

    // Eight 32-bit numbers and one single byte make 33. Only the two volumes, at 0 and 4, start at
    // something other than zero.
    Bytes data(33, 0);
    data[0] = 50;
    data[4] = 50;
    EXPECT_EQ(readFile("data.svd"), data);
    EXPECT_EQ(readFile("music.svd"), Bytes(18, 0));
    // Three characters with 68 slots each, and 8 bytes a slot for two 32-bit counters.
    EXPECT_EQ(readFile("spell.svd"), Bytes(3 * 68 * 8, 0));

    const Bytes scores = readFile("scores.svd");
    ASSERT_EQ(scores.size(), 5640u);
    // One default entry in full: name cells 63, score, then the texts, each
    // ending in its NUL and filling its field exactly.
    const Bytes expectedEntry = {63, 0, 63, 0, 63, 0, 63, 0, 63, 0, 63, 0, 63, 0, 63, 0, // name
        0x40, 0x42, 0x0F, 0, 0, 0, 0, 0, // 1000000
        '-', '-', '-', '-', 0, '-', '-', 0, '-', '-', 0, '-', '-', 0, '-', '-', 0, '-', 0, '-', '-', '-', 0};
    for (int c = 0; c < 3; ++c)
        for (int d = 0; d < 4; ++d) {
            const std::size_t at = entryOffset(c, d, 0);
            EXPECT_EQ(Bytes(scores.begin() + static_cast<std::ptrdiff_t>(at),
                          scores.begin() + static_cast<std::ptrdiff_t>(at + 47)),
                expectedEntry);
            // The default scores fall by 100000 a place, from 1000000 at place 0 to 100000 at
            // place 9. The ranking tests build on these steps.
            for (int p = 0; p < 10; ++p)
                EXPECT_EQ(uint64At(scores, entryOffset(c, d, p) + 16), static_cast<std::uint64_t>((10 - p) * 100000));
        }
}

TEST_F(SaveDataTest, ShortFilesAreCompletedWithDefaultsKeepingTheirBytes)
{
    ASSERT_TRUE(createDefaultSaveData());
    // Taken from files just created, so the completed tails below are compared with what the
    // program itself writes.
    const Bytes defaults[] = {readFile("data.svd"), readFile("music.svd"), readFile("scores.svd"), readFile("spell.svd")};

    // What a first start cut short leaves, and files a player already has.
    Bytes scores(4096, 0xAB);
    // Already at its full 18 bytes, so it must come through unchanged although its content differs
    // from the defaults.
    Bytes music(18, 1);
    Bytes longer(40, 7);
    writeFile("data.svd", {1, 2, 3});
    writeFile("music.svd", music);
    writeFile("scores.svd", scores);
    writeFile("spell.svd", {});
    ASSERT_TRUE(createDefaultSaveData());

    Bytes data = defaults[0];
    data[0] = 1;
    data[1] = 2;
    data[2] = 3;
    EXPECT_EQ(readFile("data.svd"), data);
    EXPECT_EQ(readFile("music.svd"), music);
    const Bytes completed = readFile("scores.svd");
    ASSERT_EQ(completed.size(), 5640u);
    EXPECT_EQ(Bytes(completed.begin(), completed.begin() + 4096), scores);
    // The cut at 4096 falls inside an entry, as 4096 = 87 * 47 + 7. The missing 1544 bytes are
    // therefore filled by file offset, not by whole entries.
    EXPECT_EQ(Bytes(completed.begin() + 4096, completed.end()), Bytes(defaults[2].begin() + 4096, defaults[2].end()));
    EXPECT_EQ(readFile("spell.svd"), defaults[3]);

    // A whole file, or a longer one, is never touched.
    writeFile("data.svd", longer);
    ASSERT_TRUE(createDefaultSaveData());
    EXPECT_EQ(readFile("data.svd"), longer);
    EXPECT_EQ(readFile("scores.svd"), completed);
}

TEST_F(SaveDataTest, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile)
{
    ASSERT_TRUE(createDefaultSaveData());
    // Makes data.svd differ from its defaults, so a failed write that put the defaults back would
    // be noticed.
    ASSERT_TRUE(savePlayCount(1));
    const std::vector<std::string> names = {"data.svd", "music.svd", "scores.svd", "spell.svd"};
    std::vector<Bytes> before;
    for (const auto& name : names)
        before.push_back(readFile(name));

    struct Writer {
        const char* what;
        std::function<bool()> write;
        // Written in the background: the failure comes from finishSaveWrites
        // (in the game, from reportSaveFailures).
        bool inBackground = false;
    };
    const Writer writers[] = {
        {"play count", [] { return savePlayCount(2); }},
        {"clear", [] { return saveClearCount(true); }},
        {"play time", [] { return savePlayTime(65000); }},
        {"volume", [] { return saveBgmVolume(10); }},
        {"music", [] { return unlockMusicTrack(4); }, true},
        {"ranking", [] { return registerScore(1, 2, 9999999, 2, 0, MARCH_5) == ScoreRegistration::Ranked; }},
        {"name", [] { return writeScoreName(1, 2, 0, {1, 2, 3, 4, 5, 6, 7, 8}); }},
        {"spell", [] { return addSpellCapture(2, 67); }, true},
    };
    // The three calls fail at different stages: writing the content, flushing it, and moving the
    // finished file into place. After each of them the old file must still be whole.
    for (const char* call : {"WriteFile", "FlushFileBuffers", "MoveFileExA"})
        for (const Writer& writer : writers) {
            SCOPED_TRACE(std::string(call) + " " + writer.what);
            platform::fault::failNext(call);
            if (writer.inBackground) {
                // True here means only that the change was accepted; the write has not failed yet.
                EXPECT_TRUE(writer.write());
                // Told of at its first failure; while it keeps failing, no more.
                EXPECT_EQ(finishSaveWrites(), std::string(call) != "WriteFile");
                // The failed content is no longer what the game reads.
                EXPECT_EQ(readMusicUnlockFile().unlocked[4], 0);
                EXPECT_EQ(readSpellStats(2, 67).captures, 0);
            } else {
                EXPECT_FALSE(writer.write());
            }
            // Clears the fault before the next writer, so that each failure belongs to one writer
            // only.
            platform::fault::reset();
            for (std::size_t i = 0; i < names.size(); ++i)
                EXPECT_EQ(readFile(names[i]), before[i]) << names[i];
            // Compares the full list of names, so one leftover temporary file is enough to fail.
            EXPECT_EQ(testing_support::entryNames("SAVEDATA"), names);
        }
    // The same score goes in once no fault is set, which shows that the failures left nothing
    // blocking later writes. The next try ties with it and would rank, so WriteFailed can only
    // come from the move.
    EXPECT_EQ(registerScore(1, 2, 9999999, 2, 0, MARCH_5), ScoreRegistration::Ranked);
    platform::fault::failNext("MoveFileExA");
    EXPECT_EQ(registerScore(1, 2, 9999999, 2, 0, MARCH_5), ScoreRegistration::WriteFailed);
}

TEST_F(SaveDataTest, WithoutTheFolderNothingIsCreatedReadsGiveZeroAndWritesFail)
{
    fs::remove_all("SAVEDATA");
    EXPECT_FALSE(createDefaultSaveData());
    EXPECT_FALSE(fs::exists("SAVEDATA"));

    const SaveDataRecord record = readSaveDataRecord();
    EXPECT_EQ(record.bgmVolume, 0);
    EXPECT_EQ(record.seVolume, 0);
    // Any value that no reader would return: it must still be there after the failed load.
    std::uint64_t hi = 77;
    EXPECT_FALSE(loadHighScore(0, 0, hi));
    EXPECT_EQ(hi, 77u);
    // Refused at once, unlike a background write that fails later, because there is no file to
    // change.
    EXPECT_FALSE(unlockMusicTrack(0));
    EXPECT_FALSE(savePlayCount(1));
    EXPECT_FALSE(addSpellAttempt(0, 0));
    // Ten zero entries would give place 0, but nothing could be written: the
    // caller must not open name entry.
    EXPECT_EQ(registerScore(0, 0, 5000, 0, 0, MARCH_5), ScoreRegistration::WriteFailed);
    EXPECT_FALSE(fs::exists("SAVEDATA"));
}

TEST_F(SaveDataTest, RankingPlacesTiesAboveAndPushesOutTheLast)
{
    ASSERT_TRUE(createDefaultSaveData());
    const Bytes fresh = readFile("scores.svd");

    int place = -1;
    // One point below the lowest default, 100000, so the score finds no place and the file is left
    // alone.
    EXPECT_EQ(registerScore(1, 2, 99999, 0, 0, MARCH_5, &place), ScoreRegistration::NotRanked);
    EXPECT_EQ(readFile("scores.svd"), fresh);

    // A tie goes above the older entry. Equal to the score at place 9, it takes that place and the
    // old entry drops out.
    EXPECT_EQ(registerScore(1, 2, 100000, 0, 0, MARCH_5, &place), ScoreRegistration::Ranked);
    EXPECT_EQ(place, 9);
    auto block = readScoreBlock(1, 2);
    EXPECT_EQ(block[9].score, 100000u);
    EXPECT_EQ(block[9].year, "2026");
    EXPECT_EQ(block[8].score, 200000u);

    EXPECT_EQ(registerScore(1, 2, 1000000, 2, 0, MARCH_5, &place), ScoreRegistration::Ranked);
    EXPECT_EQ(place, 0);
    block = readScoreBlock(1, 2);
    EXPECT_EQ(block[0].score, 1000000u);
    // Stages are passed counting from 0 and stored counting from 1, so 2 becomes "3".
    EXPECT_EQ(block[0].stage, "3");
    EXPECT_EQ(block[1].score, 1000000u);
    EXPECT_EQ(block[1].year, "----"); // the old entry moved down
    // Everything moved down one place, so the 200000 from place 8 is now last.
    EXPECT_EQ(block[9].score, 200000u); // and the new 100000 fell out

    // No other block was touched.
    const Bytes now = readFile("scores.svd");
    for (std::size_t i = 0; i < now.size(); ++i) {
        // Character 1, difficulty 2 covers bytes 2820 to 3289; everything outside must equal the
        // fresh file.
        if (i < entryOffset(1, 2, 0) || i >= entryOffset(1, 2, 0) + 470) {
            ASSERT_EQ(now[i], fresh[i]) << i;
        }
    }

    std::uint64_t hi = 0;
    EXPECT_TRUE(loadHighScore(1, 2, hi));
    EXPECT_EQ(hi, 1000000u);
}

TEST_F(SaveDataTest, NewEntryStoresDateStageAndSlowdownAsPlainDigits)
{
    ASSERT_TRUE(createDefaultSaveData());
    ASSERT_EQ(registerScore(0, 1, 2000000, 1, 12, MARCH_5), ScoreRegistration::Ranked);
    const Bytes scores = readFile("scores.svd");
    const std::size_t at = entryOffset(0, 1, 0);
    // Year, month, day, hour, minute, stage and slowdown in fields of 5, 3, 3, 3, 3, 2 and 4
    // bytes. A shorter text is filled up with zeros, so the month is '3', 0, 0.
    const Bytes expected = {'2', '0', '2', '6', 0, '3', 0, 0, '5', 0, 0, '9', 0, 0, '7', 0, 0, '2', 0, '1', '2', 0, 0};
    EXPECT_EQ(Bytes(scores.begin() + static_cast<std::ptrdiff_t>(at + 24),
                  scores.begin() + static_cast<std::ptrdiff_t>(at + 47)),
        expected);
    // A new entry keeps the default name cells until writeScoreName fills them in.
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(scores[at + 2 * i], 63);
    EXPECT_EQ(uint64At(scores, at + 16), 2000000u);

    // Names are written by the name-entry page.
    std::array<std::uint16_t, 8> name = {1, 2, 3, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    EXPECT_TRUE(writeScoreName(0, 1, 0, name));
    EXPECT_EQ(readScoreBlock(0, 1)[0].name, name);
}

TEST_F(SaveDataTest, OversizedNumbersKeepTheirFieldWidthAndNul)
{
    ASSERT_TRUE(createDefaultSaveData());
    // The numbers are limited to the largest that fits, not cut to their first digits: the year
    // 123456 becomes 9999, not 1234, and the slowdown 1234 becomes 999, not 123.
    ASSERT_EQ(registerScore(2, 3, 5000000, 98, 1234, {123456, 12, 31, 23, 59}), ScoreRegistration::Ranked);
    const auto entry = readScoreBlock(2, 3)[0];
    EXPECT_EQ(entry.year, "9999");
    EXPECT_EQ(entry.stage, "9");
    EXPECT_EQ(entry.slowdown, "999");
    const Bytes scores = readFile("scores.svd");
    // The last byte of the entry is the NUL of the slowdown text; without it a reader would run on
    // into the next entry.
    EXPECT_EQ(scores[entryOffset(2, 3, 0) + 46], 0);
}

TEST_F(SaveDataTest, UnknownCharacterOrDifficultyTouchesNoBlock)
{
    ASSERT_TRUE(createDefaultSaveData());
    const Bytes fresh = readFile("scores.svd");
    // ABYSS is a known difficulty, but the ranking has blocks for 0 to 3 only, so index 4 is
    // refused below.
    EXPECT_EQ(difficultyIndex("ABYSS"), 4);
    EXPECT_EQ(difficultyIndex("EXTRA"), -1);
    EXPECT_EQ(characterIndex("POMELIN"), 2);
    EXPECT_EQ(characterIndex("pomelin"), -1);
    // Unchecked, {0, 4} would give offset 1880, the first block of character 1, and {3, 0} would
    // give 5640, just past the end of the file.
    const int bad[][2] = {{0, 4}, {0, -1}, {-1, 0}, {3, 0}};
    for (const auto& b : bad) {
        EXPECT_EQ(registerScore(b[0], b[1], 999999999, 0, 0, MARCH_5), ScoreRegistration::NotRanked);
        std::uint64_t hi = 5;
        EXPECT_FALSE(loadHighScore(b[0], b[1], hi));
        EXPECT_EQ(hi, 5u);
    }
    EXPECT_EQ(readFile("scores.svd"), fresh);
}

TEST_F(SaveDataTest, ShortOrGarbageRankingReadsWithinBounds)
{
    Bytes garbage(60, 'x'); // no NULs anywhere, and shorter than two entries
    writeFile("scores.svd", garbage);
    const auto block = readScoreBlock(0, 0);
    // With no NUL to stop at, each text ends with its field: five characters for the year, four
    // for the slowdown.
    EXPECT_EQ(block[0].year, "xxxxx");
    EXPECT_EQ(block[0].slowdown, "xxxx");
    // This score would start at byte 63, past the 60 bytes there are, so it reads as zero.
    EXPECT_EQ(block[1].score, 0u);
    EXPECT_EQ(block[9].year, "");
    // Writers extend a short file instead of failing.
    int place = -1;
    // The block of difficulty 1 starts at 470, beyond the file, and reads as zeros, so even 10
    // points take first place. The file then grows to the end of that block, 940 bytes.
    EXPECT_EQ(registerScore(0, 1, 10, 0, 0, MARCH_5, &place), ScoreRegistration::Ranked);
    EXPECT_EQ(place, 0);
    EXPECT_EQ(readFile("scores.svd").size(), 470u + 470u);
}

TEST_F(SaveDataTest, SlowdownCountsRealTimeThatPlayedFramesDoNotCover)
{
    // At 60 frames a second, 6000 frames cover 100 s, so 200 s leaves half uncovered: 50. Frames
    // count in whole seconds, so 59 of them cover nothing and give 100.
    const struct {
        std::int64_t elapsedSeconds;
        int frames;
        int percent;
    } cases[] = {
        {200, 6000, 50}, {125, 6000, 19}, {100, 6000, 0}, {90, 6000, 0}, {0, 6000, 0}, {10, 59, 100},
    };
    const std::int64_t start = 16'000'000'000'000'000;
    // Times are in ticks of 100 ns, ten million to the second.
    for (const auto& c : cases)
        EXPECT_EQ(computeSlowdownRate(start, start + c.elapsedSeconds * 10'000'000, c.frames), c.percent)
            << c.elapsedSeconds << " s, " << c.frames << " frames";
    EXPECT_EQ(elapsedMilliseconds(start, start + 15'000'000), 1500);
}

TEST_F(SaveDataTest, PlayTimeCarriesSecondsIntoMinutesAndHours)
{
    ASSERT_TRUE(createDefaultSaveData());
    Bytes data = readFile("data.svd");
    // Offset 16 holds the seconds, 20 the minutes and 24 the hours.
    putInt32(data, 16, 50);
    putInt32(data, 20, 59);
    writeFile("data.svd", data);

    // Only whole seconds count, so 15 are added: 50 + 15 = 65 leaves 5 and carries a minute, and
    // 59 + 1 = 60 leaves 0 and carries an hour.
    ASSERT_TRUE(savePlayTime(15'999));
    SaveDataRecord record = readSaveDataRecord();
    EXPECT_EQ(record.playHours, 1);
    EXPECT_EQ(record.playMinutes, 0);
    EXPECT_EQ(record.playSeconds, 5);

    ASSERT_TRUE(savePlayTime(60'000));
    record = readSaveDataRecord();
    EXPECT_EQ(record.playHours, 1);
    EXPECT_EQ(record.playMinutes, 1);
    EXPECT_EQ(record.playSeconds, 5);
    EXPECT_EQ(record.bgmVolume, 50);

    // Nonsense stored values do not overflow.
    putInt32(data, 16, 0x7FFFFFFF);
    putInt32(data, 20, 0x7FFFFFFF);
    putInt32(data, 24, 0x7FFFFFFF);
    writeFile("data.svd", data);
    ASSERT_TRUE(savePlayTime(1000));
    record = readSaveDataRecord();
    // The hours stay at the largest 32-bit value instead of wrapping to a negative one.
    EXPECT_EQ(record.playHours, 0x7FFFFFFF);
    EXPECT_GE(record.playMinutes, 0);
    EXPECT_LT(record.playMinutes, 60);
}

TEST_F(SaveDataTest, PlayAndClearCountsAndVolumesUpdateOnlyTheirFields)
{
    ASSERT_TRUE(createDefaultSaveData());
    ASSERT_TRUE(savePlayCount(2));
    ASSERT_TRUE(savePlayCount(1));
    Bytes data = readFile("data.svd");
    // Offset 8 counts the calls, whatever was passed; offset 28 keeps the argument of the latest
    // one.
    EXPECT_EQ(int32At(data, 8), 2);
    EXPECT_EQ(int32At(data, 28), 1);

    // A game over records no clear; the end of the last stage does.
    ASSERT_TRUE(saveClearCount(false));
    EXPECT_EQ(readFile("data.svd"), data);
    ASSERT_TRUE(saveClearCount(true));
    data = readFile("data.svd");
    EXPECT_EQ(int32At(data, 12), 1);
    EXPECT_EQ(data[32], 1);

    ASSERT_TRUE(saveBgmVolume(80));
    ASSERT_TRUE(saveSeVolume(250));
    const SaveDataRecord record = readSaveDataRecord();
    EXPECT_EQ(record.bgmVolume, 80);
    // Volumes are limited to 100 when saved.
    EXPECT_EQ(record.seVolume, 100);
    EXPECT_EQ(record.playCount, 2);
    EXPECT_EQ(record.clearCount, 1);
    EXPECT_EQ(readFile("data.svd").size(), 33u);
}

TEST_F(SaveDataTest, MusicUnlocksWriteOneByteOfAnExistingFile)
{
    EXPECT_FALSE(unlockMusicTrack(3)); // no file: nothing written, nothing created
    EXPECT_FALSE(fs::exists("SAVEDATA/music.svd"));
    ASSERT_TRUE(createDefaultSaveData());
    EXPECT_TRUE(unlockMusicTrack(3));
    EXPECT_TRUE(unlockMusicTrack(3));
    EXPECT_TRUE(unlockMusicTrack(17));
    // Tracks run from 0 to 17, one byte each.
    EXPECT_FALSE(unlockMusicTrack(18));
    EXPECT_FALSE(unlockMusicTrack(-1));
    // Read back at once, whether or not the background write has landed.
    EXPECT_EQ(readMusicUnlockFile().unlocked[17], 1);
    // A write still under way lands in this folder even when the working
    // folder changes before it is done.
    fs::current_path(previous_);
    // Run from another folder on purpose: the write must go to the SAVEDATA it was accepted for.
    ASSERT_TRUE(finishSaveWrites());
    fs::current_path(folder_);
    Bytes expected(18, 0);
    expected[3] = 1;
    expected[17] = 1;
    EXPECT_EQ(readFile("music.svd"), expected);
    EXPECT_EQ(readMusicUnlockFile().unlocked[3], 1);

    // A track already unlocked leaves the file as it is, without a write.
    const int writes = platform::fault::callCount("WriteFile");
    EXPECT_TRUE(unlockMusicTrack(3));
    ASSERT_TRUE(finishSaveWrites());
    EXPECT_EQ(platform::fault::callCount("WriteFile"), writes);
}

TEST_F(SaveDataTest, SpellHistoryGivesEveryCharacterItsOwnBlockOf68Slots)
{
    ASSERT_TRUE(createDefaultSaveData());
    EXPECT_EQ(spellStatsOffset(1, 0), 544u);
    // A character's block is 68 * 8 = 544 bytes, so the last slot of character 2 starts at 1624
    // and ends with the file at 1632.
    EXPECT_EQ(spellStatsOffset(2, 67), 2u * 544u + 67u * 8u);

    ASSERT_TRUE(addSpellAttempt(0, 13));
    ASSERT_TRUE(addSpellAttempt(0, 13));
    ASSERT_TRUE(addSpellCapture(0, 13));
    ASSERT_TRUE(addSpellAttempt(2, 67));
    EXPECT_EQ(readSpellStats(0, 13).attempts, 2);
    EXPECT_EQ(readSpellStats(0, 13).captures, 1);
    EXPECT_EQ(readSpellStats(1, 0).attempts, 0); // no sharing across characters
    EXPECT_EQ(readSpellStats(2, 67).attempts, 1);
    ASSERT_TRUE(finishSaveWrites());
    const Bytes spell = readFile("spell.svd");
    EXPECT_EQ(spell.size(), 1632u);
    EXPECT_EQ(int32At(spell, 13 * 8), 2);
    // In each slot the attempts come first and the captures 4 bytes after them.
    EXPECT_EQ(int32At(spell, 13 * 8 + 4), 1);
}

TEST_F(SaveDataTest, SpellCountersStopAt999AndUnknownDifficultyRecordsNothing)
{
    ASSERT_TRUE(createDefaultSaveData());
    Bytes spell = readFile("spell.svd");
    // Offset 8 is the attempts counter of slot 1, and 16 that of slot 2, both for character 0.
    putInt32(spell, 8, 999);
    putInt32(spell, 16, -40); // nonsense reads as 0
    writeFile("spell.svd", spell);
    ASSERT_TRUE(addSpellAttempt(0, 1));
    EXPECT_EQ(readSpellStats(0, 1).attempts, 999);
    EXPECT_EQ(readSpellStats(0, 2).attempts, 0);

    // The slot is the base plus the difficulty, valid from 0 to 67 and only for a known
    // difficulty.
    EXPECT_EQ(spellSlot(60, 3), 63);
    EXPECT_EQ(spellSlot(63, 4), 67);
    EXPECT_EQ(spellSlot(63, 5), -1);
    // A card that only runs from HARD counts from a base below 0.
    EXPECT_EQ(spellSlot(-2, 2), 0);
    EXPECT_EQ(spellSlot(-2, 4), 2);
    EXPECT_EQ(spellSlot(-2, 1), -1);
    // The sum would be 9, a valid slot, so the unknown difficulty must be refused by itself.
    EXPECT_EQ(spellSlot(10, difficultyIndex("EXTRA")), -1);
    const Bytes before = readFile("spell.svd");
    EXPECT_FALSE(addSpellAttempt(0, spellSlot(10, -1)));
    EXPECT_FALSE(addSpellCapture(3, 0));
    // Unchecked, slot 68 of character 0 would land on slot 0 of character 1.
    EXPECT_FALSE(addSpellCapture(0, 68));
    EXPECT_EQ(readSpellStats(0, -1).attempts, 0);
    ASSERT_TRUE(finishSaveWrites());
    EXPECT_EQ(readFile("spell.svd"), before);
}

} // namespace
