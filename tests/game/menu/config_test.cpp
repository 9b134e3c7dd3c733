// The configuration page: volumes stored in place in SAVEDATA\data.svd and
// applied at once, its cursor and leaving rules.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/menu/config_page.h"
#include "tests/game/menu/title_fixture.h"

using namespace title_test;

namespace {

// Drives the title scene by key presses to the configuration page, then checks each change in up
// to three places: the bytes of the data file, the volumes held by the audio object, and the
// page's own cursor and closing state. Volumes are put straight into the file, and the next key
// press works from them, so a test can set a starting value without stepping up to it. The sounds
// recorded on the way in are dropped, which lets tests compare whole sound lists.
class ConfigTest : public TitleTest {
protected:
    void SetUp() override
    {
        TitleTest::SetUp();
        reachMainMenu();
        openFromMainMenu(3);
        ASSERT_EQ(title().currentPageIndex, TitleScene::CONFIG_PAGE);
        // The first visit waits 30 frames for its rows.
        game.stepFrames(31);
        sounds.clear();
    }

    ConfigPage& configPage() const { return *static_cast<ConfigPage*>(page(TitleScene::CONFIG_PAGE)); }

    std::vector<std::uint8_t> dataFile() const
    {
        std::ifstream in(game.file("SAVEDATA\\data.svd"), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Reads four bytes, lowest first, so 55 0 0 0 gives 55. The top byte is made unsigned before
    // its shift, because a value of 128 or more would not fit a signed int there. The caller must
    // make sure that offset + 3 lies inside the data.
    static std::int32_t field(const std::vector<std::uint8_t>& bytes, std::size_t offset)
    {
        return static_cast<std::int32_t>(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
            static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
    }
    // Rewrites the whole file with only its first eight bytes changed: music at 0, sound at 4. The
    // file must already hold those eight bytes.
    void writeVolumes(std::int32_t music, std::int32_t sound) const
    {
        std::vector<std::uint8_t> bytes = dataFile();
        for (int i = 0; i < 4; ++i) {
            bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(music >> (8 * i));
            bytes[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(sound >> (8 * i));
        }
        game.writeFile("SAVEDATA\\data.svd", std::string(bytes.begin(), bytes.end()));
    }
};

} // namespace

TEST_F(ConfigTest, VolumeStepsAreStoredInPlaceAndAppliedToTheAudio)
{
    // Play records after the volumes must survive every change.
    std::vector<std::uint8_t> bytes = dataFile();
    ASSERT_GE(bytes.size(), 33u);
    // A varying pattern, cut to a byte (index 37 gives 259, stored as 3), so that shifted or
    // zeroed records would show.
    for (std::size_t i = 8; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    game.writeFile("SAVEDATA\\data.svd", std::string(bytes.begin(), bytes.end()));

    struct Case {
        int downPresses;
        BYTE key;
        std::int32_t musicBefore, soundBefore;
        std::int32_t musicAfter, soundAfter;
    };
    // The cases run in order on one page, and the cursor stays where the last one left it: the
    // fourth moves down to the sound row and the fifth relies on that. A step is 5, held within 0
    // and 100.
    const Case cases[] = {
        {0, KEY_RIGHT, 50, 50, 55, 50},
        {0, KEY_LEFT, 0, 50, 0, 50},
        {0, KEY_RIGHT, 100, 20, 100, 20},
        {1, KEY_LEFT, 70, 35, 70, 30},
        {0, KEY_RIGHT, 70, 100, 70, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.musicBefore << "/" << c.soundBefore);
        writeVolumes(c.musicBefore, c.soundBefore);
        for (int i = 0; i < c.downPresses; ++i)
            tap(KEY_DOWN);
        tap(c.key);
        const auto after = dataFile();
        EXPECT_EQ(field(after, 0), c.musicAfter);
        EXPECT_EQ(field(after, 4), c.soundAfter);
        EXPECT_EQ(std::vector<std::uint8_t>(after.begin() + 8, after.end()),
            std::vector<std::uint8_t>(bytes.begin() + 8, bytes.end()));
        EXPECT_FLOAT_EQ(g_audio->getMasterVolumeBGM(), static_cast<float>(c.musicAfter) * 0.01f);
        EXPECT_FLOAT_EQ(g_audio->getVolumeSE(), static_cast<float>(c.soundAfter) * 0.01f);
    }
    // Other messages may have been shown, so only the last one is checked.
    EXPECT_TRUE(game.messages().empty() || game.messages().back() != "音量の設定を保存できません。");

    // Holding a direction changes the volume once.
    hold(KEY_RIGHT, 40);
    // The last case left the cursor on the sound row at 100, so right has no room and left takes a
    // single step to 95.
    EXPECT_EQ(field(dataFile(), 4), 100);
    hold(KEY_LEFT, 40);
    EXPECT_EQ(field(dataFile(), 4), 95);
}

TEST_F(ConfigTest, AFailedWriteIsReportedAndTheAudioStillFollows)
{
    std::filesystem::remove(game.file("SAVEDATA\\data.svd"));
    const std::size_t shown = game.messages().size();
    tap(KEY_RIGHT);
    ASSERT_EQ(game.messages().size(), shown + 1);
    EXPECT_EQ(game.messages().back(), "音量の設定を保存できません。");
    // The missing file reads as 0.
    EXPECT_FLOAT_EQ(g_audio->getMasterVolumeBGM(), 0.05f);
    // A failed save must not create a new file holding volumes alone.
    EXPECT_FALSE(std::filesystem::exists(game.file("SAVEDATA\\data.svd")));
}

TEST_F(ConfigTest, ResetOnceWhileEnterIsHeldAndBackLeavesWithTheCancelSound)
{
    // Both values differ from the default of 50, so the reset has to change each of them.
    writeVolumes(5, 95);
    // Up from the music row wraps to Back, then up to Reset.
    tap(KEY_UP);
    EXPECT_EQ(configPage().cursor, ConfigPage::BACK_ROW);
    tap(KEY_UP);
    EXPECT_EQ(configPage().cursor, ConfigPage::RESET_ROW);
    sounds.clear();
    hold(KEY_ENTER, 20);
    EXPECT_EQ(sounds, std::vector<std::string>{"DECIDE"});
    EXPECT_EQ(field(dataFile(), 0), 50);
    EXPECT_EQ(field(dataFile(), 4), 50);
    EXPECT_FLOAT_EQ(g_audio->getVolumeSE(), 0.5f);

    // Cancel first moves to Back; deciding Back plays the cancel sound.
    sounds.clear();
    tap(KEY_CANCEL);
    EXPECT_EQ(configPage().cursor, ConfigPage::BACK_ROW);
    EXPECT_FALSE(configPage().closing);
    tap(KEY_DECIDE);
    EXPECT_TRUE(configPage().closing);
    EXPECT_EQ(sounds, (std::vector<std::string>{"CANCEL", "CANCEL"}));
    game.stepFrames(30);
    EXPECT_EQ(title().currentPageIndex, TitleScene::MAIN_MENU_PAGE);
}

TEST_F(ConfigTest, SoundRowPreviewsTheEffectVolumeOnceASecond)
{
    // The number of previews in a fixed run depends on where the counter starts, so it is set
    // before the sound row is reached.
    configPage().previewCounter = 1;
    tap(KEY_DOWN);
    sounds.clear();
    game.stepFrames(130);
    int previews = 0;
    for (const auto& sound : sounds)
        previews += sound == "MISS";
    EXPECT_EQ(previews, 2);
}
