/*
 * Checks parts of the platform layer that need neither window nor file on disk: the record of
 * message boxes, bursts that merge the errors of failed loads, planned call failures, and the
 * translation of game paths. The box record and the fault plan outlive a single test, so tests
 * clear them before use. In the burst tests an error goes through MessageBoxA, is held or shown
 * depending on the LoadingFile and MessageBurst objects alive at that moment, and is then read
 * back from the record.
 */
#include <gtest/gtest.h>

#include <platform/fault.h>
#include <platform/win32.h>

#include <string>
#include <vector>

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

namespace {

// Uses one fixed caption and type, so the merged box of a burst can be checked for carrying over
// both.
void showError(const char* text)
{
    MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONEXCLAMATION);
}

// Copies the texts out in the order shown, so a whole record can be compared in one expectation.
std::vector<std::string> shownTexts()
{
    std::vector<std::string> texts;
    for (const auto& box : platform::recordedMessageBoxes())
        texts.push_back(box.text);
    return texts;
}

const std::string MORE_NOTE = "一覧は標準エラー出力にあります。";

} // namespace

TEST(MessageBurst, ShowsManyFailedLoadsAsOneMessageAndListsEachFileOnStandardError)
{
    platform::clearRecordedMessageBoxes();
    // Capturing starts before the burst and is read after its scope has closed, so it covers lines
    // written during the burst as well as at its end.
    testing::internal::CaptureStderr();
    {
        // The inner scope matters: the summary box appears when this object is destroyed.
        platform::MessageBurst burst;
        {
            platform::LoadingFile file("GAMEDATA\\img\\a.png");
            showError("テクスチャの作成に失敗しました。");
        }
        {
            platform::LoadingFile model("GAMEDATA\\model\\m.obj");
            // With two files being loaded at once, the error is charged to the one opened last:
            // the expected line names m.png and not m.obj.
            platform::LoadingFile texture("GAMEDATA\\model\\m.png");
            showError("テクスチャの作成に失敗しました。");
        }
        {
            platform::LoadingFile shader("GAMEDATA\\s.hlsl");
            // This text already starts with the file's name, and the expected line does not name
            // it a second time.
            showError("GAMEDATA\\s.hlsl: error: cannot open the source file");
        }
        EXPECT_TRUE(platform::recordedMessageBoxes().empty()) << "failed loads wait for the burst's end";
        // No LoadingFile is alive here, so the burst does not hold this message back.
        showError("ランキングの保存に失敗しました。");
        EXPECT_EQ(shownTexts(), std::vector<std::string>{"ランキングの保存に失敗しました。"})
            << "what is no failed load is shown at once";
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    // Box 0 is the ranking message shown during the burst, box 1 the summary. Three loads failed,
    // so the summary quotes the first text and counts the other 2.
    ASSERT_EQ(platform::recordedMessageBoxes().size(), 2u);
    const auto& box = platform::recordedMessageBoxes()[1];
    EXPECT_EQ(box.text, "テクスチャの作成に失敗しました。\n\nほかにも 2 件のエラーがありました。" + MORE_NOTE);
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(errors,
        "Error: GAMEDATA\\img\\a.png: テクスチャの作成に失敗しました。\n"
        "Error: GAMEDATA\\model\\m.png: テクスチャの作成に失敗しました。\n"
        "Error: GAMEDATA\\s.hlsl: error: cannot open the source file\n"
        "Error: ランキングの保存に失敗しました。\n");
    platform::clearRecordedMessageBoxes();
}

TEST(MessageBurst, SingleFailuresNestedBurstsAndTakenMessages)
{
    platform::clearRecordedMessageBoxes();
    // Stays alive to the end of the test, which makes each error below a failed load.
    platform::LoadingFile file("f");
    showError("a");
    {
        platform::MessageBurst burst;
        showError("b");
    }
    {
        platform::MessageBurst burst;
    }
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"a", "b"}))
        << "without a burst at once; one failure as it was; none, nothing";

    platform::clearRecordedMessageBoxes();
    {
        platform::MessageBurst outer;
        showError("c");
        {
            // The inner burst shows nothing of its own when it ends but hands d and e to the outer
            // one. With c and f that makes four failures: c is quoted and 3 are counted.
            platform::MessageBurst inner;
            showError("d");
            showError("e");
        }
        showError("f");
    }
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"c\n\nほかにも 3 件のエラーがありました。" + MORE_NOTE});

    platform::clearRecordedMessageBoxes();
    {
        platform::MessageBurst burst;
        showError("g");
        showError("h");
        // Taking the messages also removes them from the burst, so i is left as a single failure
        // and appears unchanged.
        EXPECT_EQ(burst.take(), (std::vector<std::string>{"g", "h"}));
        showError("i");
    }
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"i"});
    platform::clearRecordedMessageBoxes();
}

TEST(FaultInjection, FailsPlannedCallsAfterSkips)
{
    platform::fault::reset();
    // Two failures after one skip: call 1 passes, calls 2 and 3 fail, call 4 passes again. The
    // count of 4 includes the calls that passed, and the question about CreateTexture2D does not
    // add to it.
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
