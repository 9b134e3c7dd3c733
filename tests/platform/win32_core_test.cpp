#include <gtest/gtest.h>

#include <platform/fault.h>
#include <platform/win32.h>

TEST(MessageBox, IsRecordedWithExactTextAndCaption)
{
    platform::clearRecordedMessageBoxes();
    MessageBoxA(nullptr, "メモリマップドファイルの生成に失敗しました。", "Error", MB_OK | MB_ICONEXCLAMATION);
    ASSERT_EQ(platform::recordedMessageBoxes().size(), 1u);
    const auto& box = platform::recordedMessageBoxes()[0];
    EXPECT_EQ(box.text, "メモリマップドファイルの生成に失敗しました。");
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.type, MB_OK | MB_ICONEXCLAMATION);
    platform::clearRecordedMessageBoxes();
    EXPECT_TRUE(platform::recordedMessageBoxes().empty());
}

TEST(FaultInjection, FailsPlannedCallsAfterSkips)
{
    platform::fault::reset();
    platform::fault::failNext("CreateBuffer", 2, 1);
    EXPECT_FALSE(platform::fault::shouldFail("CreateBuffer"));
    EXPECT_TRUE(platform::fault::shouldFail("CreateBuffer"));
    EXPECT_TRUE(platform::fault::shouldFail("CreateBuffer"));
    EXPECT_FALSE(platform::fault::shouldFail("CreateBuffer"));
    EXPECT_FALSE(platform::fault::shouldFail("CreateTexture2D"));
    EXPECT_EQ(platform::fault::callCount("CreateBuffer"), 4);
    platform::fault::reset();
    EXPECT_EQ(platform::fault::callCount("CreateBuffer"), 0);
}

TEST(LoosePath, TurnsBackslashesIntoSlashes)
{
    const struct {
        const char* game;
        const char* loose;
    } cases[] = {
        {"GAMEDATA\\img\\title\\load_string.png", "GAMEDATA/img/title/load_string.png"},
        {"cfgdata\\config.cfg", "cfgdata/config.cfg"},
        {".\\Setwright", "Setwright"},
        {"plain.txt", "plain.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::loosePath(c.game), c.loose) << c.game;
}
