// The title scene: its page table, the return from a game, the title
// backdrop and the key-repeat rule every title page follows.
#include <memory>

#include <gtest/gtest.h>

#include "game/framework/effect_manager.h"
#include "game/menu/title_effects.h"
#include "game/stg/stg_scene.h"
#include "tests/game/menu/title_fixture.h"
#include "tests/support/audio_files.h"

using title_test::TitleTest;

namespace {

// Stands in for the name-entry page.
class NameEntryStandIn : public TitlePage {
public:
    using TitlePage::TitlePage;
    // The page writes its own number through the pointer; the ranking test below reads it back as
    // currentPageIndex.
    void enter(int* currentPageIndex, int) override { *currentPageIndex = TitleScene::NAME_REGISTER_PAGE; }
    void update() override {}
};

} // namespace

// Past the first press, a direction fires when its held count is a multiple of the period and
// greater than 30. With period 8 the first repeat is therefore 32, not 8, 16 or 24; with period 30
// the count 30 itself stays silent and 60 fires.
TEST(TitleInput, DirectionsFireAtOnceThenAtTheRepeatBeatsAfterThirtyFrames)
{
    struct Case {
        int period;
        std::vector<int> firing;
    };
    // Holding for 80 frames: main menu (8), difficulty (30), character (20).
    const Case cases[] = {{8, {1, 32, 40, 48, 56, 64, 72, 80}}, {30, {1, 60}}, {20, {1, 40, 60, 80}}};
    for (const Case& c : cases) {
        std::vector<int> fired;
        // Starts at 0, a multiple of every period, to show that a key not held never fires.
        for (int held = 0; held <= 80; ++held)
            if (title_input::fires(held, c.period))
                fired.push_back(held);
        EXPECT_EQ(fired, c.firing) << "period " << c.period;
    }
}

TEST_F(TitleTest, FirstEntryBuildsThePagesOnceOnTheLoadingPage)
{
    EXPECT_EQ(title().currentPage, page(TitleScene::LOAD_PAGE));
    EXPECT_EQ(title().currentPageIndex, TitleScene::LOAD_PAGE);
    for (int number : {0, 1, 2, 3, 10, 11, 12})
        EXPECT_NE(page(number), nullptr) << number;
    // Numbers 6 and 8 are in neither list, so this test holds for either state of those slots.
    for (int number : {4, 5, 7, 9})
        EXPECT_EQ(page(number), nullptr) << number;
}

TEST_F(TitleTest, ReturnFromAGameWithoutRankingOpensTheMainMenuWithTheTitleMusic)
{
    reachMainMenu();
    ASSERT_FALSE(g_effectManager->layers[1].empty());
    // A shared copy, which keeps the effect alive: no later effect can take its address and pass
    // the identity check below.
    const auto firstTitleEffect = g_effectManager->layers[1].front();
    TitlePage* menu = page(TitleScene::MAIN_MENU_PAGE);
    // Leaves the menu as if a choice had just been made on it, so that the check on closing proves
    // the return resets it.
    menu->closing = true;
    menu->decisionFrames = 12;

    auto settings = std::make_shared<ReplayData>();
    settings->playerName = "FERRIN";
    settings->difficultyName = "EASY";
    scenes().playSettings = settings;
    // Gives layer 5 something to lose; otherwise finding it empty after the change would prove
    // nothing.
    g_effectManager->add(std::make_shared<EF_cloud>(&title(), 0.0), 5);
    // The file has to be in place before the scene changes, because the title music is looked up
    // right after.
    audio_test::writeFile(game.file("GAMEDATA\\music\\title.ogg"),
        audio_test::makeOgg(2, 44100, audio_test::silence(0.5, 44100, 2)));
    scenes().changeScene(SceneManager::TITLE_SCENE);

    // A zero score does not rank.
    EXPECT_EQ(title().currentPage, menu);
    EXPECT_EQ(title().currentPageIndex, TitleScene::MAIN_MENU_PAGE);
    EXPECT_EQ(menu->frame, MainMenuPage::RESUME_FRAME) << "the opening is skipped";
    EXPECT_FALSE(menu->closing);
    EXPECT_EQ(scenes().playSettings, nullptr);
    EXPECT_NE(g_audio->findBGM("MAIN"), nullptr);
    EXPECT_EQ(g_effectManager->layers[0].size(), 20u);
    EXPECT_TRUE(g_effectManager->layers[5].empty());
    EXPECT_EQ(g_effectManager->layers[1].front(), firstTitleEffect) << "layer 1 is kept";
    for (const auto& effect : g_effectManager->layers[0])
        EXPECT_NE(dynamic_cast<EF_cloud*>(effect.get()), nullptr);
}

TEST_F(TitleTest, RankingScoreOpensNameEntryWithoutMusicAndKeepsThePlaySettings)
{
    reachMainMenu();
    auto standIn = std::make_unique<NameEntryStandIn>(&title());
    // Taken before the move below, which leaves standIn empty.
    TitlePage* nameEntry = standIn.get();
    title().pages[TitleScene::NAME_REGISTER_PAGE] = std::move(standIn);

    auto settings = std::make_shared<ReplayData>();
    settings->playerName = "HALDE";
    settings->difficultyName = "HARD";
    scenes().playSettings = settings;
    g_stgScene->difficulty = Difficulty::Hard;
    g_stgScene->score = 5000000;
    scenes().changeScene(SceneManager::TITLE_SCENE);

    EXPECT_EQ(title().currentPage, nameEntry);
    EXPECT_EQ(title().currentPageIndex, TitleScene::NAME_REGISTER_PAGE);
    EXPECT_EQ(scenes().playSettings, settings);
    EXPECT_EQ(g_audio->findBGM("MAIN"), nullptr) << "no music on name entry";
}

TEST_F(TitleTest, BackdropWrapsToZeroAndLetsACloudInEvery150Frames)
{
    reachMainMenu();
    // One step of 0.1 would give 640.05. The expected value is exactly 0, so the 0.05 left over is
    // dropped rather than carried on.
    title().backScrollX = 639.95;
    title().backFrame = 75;
    const std::size_t clouds = g_effectManager->layers[0].size();
    // Called directly instead of through a frame, so the new cloud is still at its starting place
    // when it is checked.
    title().drawBackground();
    EXPECT_EQ(title().backScrollX, 0.0);
    EXPECT_EQ(title().backFrame, 76);
    ASSERT_EQ(g_effectManager->layers[0].size(), clouds + 1);
    const auto* cloud = dynamic_cast<EF_cloud*>(g_effectManager->layers[0].back().get());
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->x, -150.0);
    // The height may vary, so only its range is fixed. The speed follows from it: about 0.2993 at
    // height 1 and 0.2 at 150.
    EXPECT_GE(cloud->y, 1.0);
    EXPECT_LE(cloud->y, 150.0);
    // Higher clouds drift faster.
    EXPECT_NEAR(cloud->speed, 0.3 - cloud->y * 0.0006666666, 1e-7);

    title().drawBackground();
    EXPECT_NEAR(title().backScrollX, 0.1, 1e-8);
    EXPECT_EQ(g_effectManager->layers[0].size(), clouds + 1);
}

TEST_F(TitleTest, GlowFadesOutWhileTheMainMenuIsLeftAndBackWhenItReturns)
{
    reachMainMenu();
    ASSERT_EQ(title().blurSteps, 60);
    openFromMainMenu(0);
    EXPECT_EQ(title().currentPageIndex, TitleScene::DIFFICULTY_PAGE);
    // The tap runs two frames and the wait 30. The page sees the key only in the second, so 31
    // frames count down: 60 - 31 = 29.
    EXPECT_EQ(title().blurSteps, 29);
    // More frames than the 29 steps left, which shows that the count stops at 0.
    game.stepFrames(40);
    EXPECT_EQ(title().blurSteps, 0);
    // The glow does not vanish entirely: 60 steps of 0.016 take off 0.96 and leave 0.04.
    EXPECT_NEAR(title().blurAlpha, 1.0 - 60 * 0.016, 1e-6);
    tapThenWait(title_test::KEY_CANCEL, 30);
    EXPECT_EQ(title().currentPageIndex, TitleScene::MAIN_MENU_PAGE);
    // Enough for a full climb from 0, even if none of it happened before the menu came back; the
    // count must also stop at 60.
    game.stepFrames(60);
    EXPECT_EQ(title().blurSteps, 60);
    EXPECT_NEAR(title().blurAlpha, 1.0, 1e-6);
}
