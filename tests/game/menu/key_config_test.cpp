// The key configuration page: swapping pad inputs between game keys, the
// key-configuration file written on leaving and read back, and the page
// without a pad.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <platform/fault.h>
#include <platform/input_script.h>
#include <platform/xinput.h>

#include "game/menu/key_config_page.h"
#include "tests/game/menu/title_fixture.h"
#include "tests/support/scratch_folder.h"

using namespace title_test;

namespace {

class KeyConfigTest : public TitleTest {
protected:
    void reachKeyConfig()
    {
        reachMainMenu();
        openFromMainMenu(3);
        game.stepFrames(31);
        tap(KEY_DOWN);
        tap(KEY_DOWN);
        tapThenWait(KEY_DECIDE, 30);
        ASSERT_EQ(title().currentPageIndex, TitleScene::KEY_CONFIG_PAGE);
        game.stepFrames(31);
        sounds.clear();
    }

    KeyConfigPage& keyPage() const { return *static_cast<KeyConfigPage*>(page(TitleScene::KEY_CONFIG_PAGE)); }

    std::vector<std::uint8_t> fileBytes(const std::string& path) const
    {
        std::ifstream in(game.file(path), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::int32_t field(const std::vector<std::uint8_t>& bytes, std::size_t offset)
    {
        return static_cast<std::int32_t>(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
            static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
    }

    // A pad button, down for one frame as the page sees it.
    void tapButton(WORD button)
    {
        platform::input::script::setXInputButtons(0, button);
        game.step();
        platform::input::script::setXInputButtons(0, 0);
        game.step();
    }

    // Down to the Back row and out; the file is written 30 frames later.
    void leaveFrom(int row)
    {
        for (int r = row; r < KeyConfigPage::BACK_ROW; ++r)
            tap(KEY_DOWN);
        ASSERT_EQ(keyPage().cursor, KeyConfigPage::BACK_ROW);
        tapThenWait(KEY_DECIDE, 30);
        ASSERT_EQ(title().currentPageIndex, TitleScene::CONFIG_PAGE);
    }
};

class PadKeyConfigTest : public KeyConfigTest {
protected:
    void SetUp() override
    {
        platform::input::script::attachXInputPad(0);
        KeyConfigTest::SetUp();
        ASSERT_TRUE(g_input->getPadUsedFlag());
        ASSERT_FALSE(g_input->getDirectInputFlag());
    }
};

} // namespace

TEST_F(PadKeyConfigTest, AButtonPressSwapsTwoGameKeysAndTheTableIsWrittenOnLeaving)
{
    reachKeyConfig();
    EXPECT_EQ(keyPage().assignments, KeyConfigPage::DEFAULT_TABLE);
    // On the direction rows the keys assign; start on the shot row.
    keyPage().cursor = 4;

    // Y is game key 7's button: game key 4 gets it, game key 7 gets A.
    platform::input::script::setXInputButtons(0, XINPUT_GAMEPAD_Y);
    game.stepFrames(4);
    platform::input::script::setXInputButtons(0, 0);
    game.step();
    EXPECT_EQ(keyPage().assignments[4], 3);
    EXPECT_EQ(keyPage().assignments[7], 0);
    EXPECT_EQ(keyPage().cursor, 5) << "holding the button assigned only once";
    EXPECT_EQ(g_input->getControllerTable(4), 3);
    EXPECT_EQ(g_input->getControllerTable(7), 0);

    // Pressing the row's own button swaps it with itself and moves on.
    tapButton(XINPUT_GAMEPAD_B);
    EXPECT_EQ(keyPage().cursor, 6);
    EXPECT_EQ(keyPage().assignments[5], 1);

    leaveFrom(6);
    const auto bytes = fileBytes(KeyConfigPage::XINPUT_FILE);
    ASSERT_GE(bytes.size(), 44u);
    const std::vector<int> expected = {100, 101, 102, 103, 3, 1, 2, 0, 4, 5};
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(field(bytes, 4 * k), expected[k]) << k;
    EXPECT_EQ(field(bytes, 40), 600) << "the threshold stays";

    // Read back as the next start reads it.
    ASSERT_TRUE(g_input->loadKeyConfig(KeyConfigPage::XINPUT_FILE));
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(g_input->getControllerTable(k), expected[static_cast<std::size_t>(k)]) << k;
}

TEST_F(PadKeyConfigTest, DefaultsRowRestoresThePageTableOnlyAndAMissingFileIsReported)
{
    reachKeyConfig();
    keyPage().cursor = 8;
    tapButton(XINPUT_GAMEPAD_A); // game key 8 takes A
    EXPECT_EQ(keyPage().assignments[8], 0);
    // Down on row 4 jumps to the defaults row without a sound.
    keyPage().cursor = 4;
    sounds.clear();
    tap(KEY_DOWN);
    EXPECT_EQ(keyPage().cursor, KeyConfigPage::DEFAULTS_ROW);
    EXPECT_TRUE(sounds.empty());
    tap(KEY_DECIDE);
    EXPECT_EQ(keyPage().assignments, KeyConfigPage::DEFAULT_TABLE);
    EXPECT_EQ(g_input->getControllerTable(8), 0) << "the input object keeps its table";

    std::filesystem::remove(game.file(KeyConfigPage::XINPUT_FILE));
    const std::size_t shown = game.messages().size();
    leaveFrom(KeyConfigPage::DEFAULTS_ROW);
    ASSERT_EQ(game.messages().size(), shown + 1);
    EXPECT_EQ(game.messages().back(), "キーコンフィグファイルを開けません。");
    EXPECT_FALSE(std::filesystem::exists(game.file(KeyConfigPage::XINPUT_FILE)));
}

TEST_F(PadKeyConfigTest, ATableThatCannotBeWrittenLeavesTheOldFileWhole)
{
    reachKeyConfig();
    keyPage().cursor = 8;
    tapButton(XINPUT_GAMEPAD_A);
    const auto before = fileBytes(KeyConfigPage::XINPUT_FILE);
    const auto names = testing_support::entryNames(game.folder() / "cfgdata");
    const std::size_t shown = game.messages().size();

    platform::fault::failNext("MoveFileExA");
    leaveFrom(keyPage().cursor);
    ASSERT_EQ(game.messages().size(), shown + 1);
    EXPECT_EQ(game.messages().back(), "キーコンフィグファイルを開けません。");
    EXPECT_EQ(fileBytes(KeyConfigPage::XINPUT_FILE), before);
    EXPECT_EQ(testing_support::entryNames(game.folder() / "cfgdata"), names);
}

TEST_F(KeyConfigTest, WithoutAPadTheCursorMovesAndNothingIsWritten)
{
    reachKeyConfig();
    const auto before = fileBytes(KeyConfigPage::XINPUT_FILE);
    struct Step {
        BYTE key;
        int cursor;
    };
    // Up from row 0 wraps to Back; left and right change columns; cancel
    // does nothing on the key rows; up on the defaults row goes to row 4.
    const Step steps[] = {{KEY_UP, 11}, {KEY_DOWN, 0}, {KEY_DOWN, 1}, {KEY_RIGHT, 6}, {KEY_LEFT, 1},
        {KEY_CANCEL, 1}, {KEY_DECIDE, 1}, {KEY_UP, 0}, {KEY_UP, 11}, {KEY_UP, 10}, {KEY_UP, 4}};
    for (const Step& step : steps) {
        tap(step.key);
        EXPECT_EQ(keyPage().cursor, step.cursor);
    }
    for (int value : keyPage().assignments)
        EXPECT_EQ(value, 0);
    keyPage().cursor = KeyConfigPage::DEFAULTS_ROW;
    tap(KEY_CANCEL);
    EXPECT_EQ(keyPage().cursor, KeyConfigPage::BACK_ROW);
    tapThenWait(KEY_CANCEL, 30);
    EXPECT_EQ(title().currentPageIndex, TitleScene::CONFIG_PAGE);
    EXPECT_EQ(fileBytes(KeyConfigPage::XINPUT_FILE), before);
}
