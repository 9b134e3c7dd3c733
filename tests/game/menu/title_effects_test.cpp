// The title-screen pieces: how they fade with their page, when they are
// drawn, and the header pair's life.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/menu/title_effects.h"
#include "game/stg/stg_scene.h"
#include "tests/game/framework/effect_draw_checks.h"
#include "tests/game/menu/title_fixture.h"

using namespace title_test;

namespace {

class TitleEffectsTest : public TitleTest {
protected:
    // Through the whole opening, each creation frame taken in turn.
    void reachMainMenuWithItsPieces()
    {
        page(TitleScene::LOAD_PAGE)->frame = 269;
        game.step();
        for (int creation : {90, 210, 270}) {
            mainMenu().frame = creation;
            game.step();
        }
        mainMenu().frame = MainMenuPage::INPUT_FRAME + 1;
        game.addSprite("TITLE_LOGO", "TITLE_LOGO_VB", 512, 134);
        game.addSprite("TITLE_MENU_W", "MENU_VB_0", 188, 32);
        game.addSprite("TITLE_FERRIN", "TITLE_FERRIN_VB", 420, 675);
        sounds.clear();
    }

    // Draws of the last frame with that texture.
    int drawsOf(const std::string& texture) const
    {
        int n = 0;
        for (const auto* draw : game.frameLog().lastFrameDraws())
            n += draw->texture() == texture;
        return n;
    }
};

} // namespace

TEST_F(TitleEffectsTest, LogoFadesWithTheMenuAndNoPieceDrawsOnThePlayScreen)
{
    reachMainMenuWithItsPieces();
    game.stepFrames(30);
    EXPECT_EQ(drawsOf("TITLE_LOGO"), 1);
    EXPECT_EQ(drawsOf("TITLE_FERRIN"), 1);
    // The selected row is the white one.
    EXPECT_EQ(drawsOf("TITLE_MENU_W"), 1);

    // Leaving: counting the frame of the decision as the first, the logo is
    // no longer drawn from the 16th.
    tap(KEY_DECIDE);
    game.stepFrames(14);
    EXPECT_EQ(drawsOf("TITLE_LOGO"), 1);
    game.step();
    EXPECT_EQ(drawsOf("TITLE_LOGO"), 0);

    // Back on the main menu it is drawn again from the 15th frame.
    game.stepFrames(15 + 31);
    tapThenWait(KEY_CANCEL, 29);
    ASSERT_EQ(title().currentPageIndex, TitleScene::MAIN_MENU_PAGE);
    game.stepFrames(13);
    EXPECT_EQ(drawsOf("TITLE_LOGO"), 0);
    game.step();
    EXPECT_EQ(drawsOf("TITLE_LOGO"), 1);
    game.stepFrames(30);

    // The pieces stay in layer 1 through a game but keep off its screen.
    auto settings = std::make_shared<ReplayData>();
    settings->playerName = "FERRIN";
    settings->difficultyName = "EASY";
    scenes().playSettings = settings;
    scenes().changeScene(SceneManager::STG_SCENE);
    game.stepFrames(2);
    EXPECT_FALSE(g_effectManager->layers[1].empty());
    EXPECT_EQ(drawsOf("TITLE_LOGO"), 0);
    EXPECT_EQ(drawsOf("TITLE_FERRIN"), 0);
    EXPECT_EQ(drawsOf("TITLE_MENU_W"), 0);
}

TEST_F(TitleEffectsTest, HeaderClosedEarlyCompletesItsGrowthThenShrinksAway)
{
    reachMainMenuWithItsPieces();
    TitlePage& page = mainMenu();
    page.closing = true;
    EF_topic topic(0, true, &page);
    EF_topic_back back(&page);
    for (int update = 1; update <= 30; ++update) {
        topic.update();
        back.update();
        const int stretch = update <= 15 ? update : 30 - update;
        EXPECT_EQ(topic.stretch, stretch) << update;
        EXPECT_EQ(back.sweep, 6 * stretch) << update;
        EXPECT_EQ(topic.dead, update == 30) << update;
        EXPECT_EQ(back.dead, update == 30) << update;
    }
    page.closing = false;
}

TEST_F(TitleEffectsTest, RowLosesItsHighlightSixUnitsAFrameWhenTheCursorLeaves)
{
    reachMainMenuWithItsPieces();
    game.stepFrames(40);
    const EF_title_menu* start = nullptr;
    for (const auto& effect : g_effectManager->layers[1])
        if (auto* row = dynamic_cast<EF_title_menu*>(effect.get()); row && row->row == 0)
            start = row;
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->highlight, 48.0);
    EXPECT_EQ(start->homeY, 205.0);
    tap(KEY_DOWN);
    EXPECT_EQ(start->highlight, 42.0);
    game.stepFrames(6);
    EXPECT_EQ(start->highlight, 6.0);
    game.step();
    EXPECT_EQ(start->highlight, 0.0);
}
