// The difficulty page: the play settings it makes, the carousel that
// follows the cursor, the stone's colour, and leaving either way.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/menu/difficulty_page.h"
#include "tests/game/menu/title_fixture.h"

using namespace title_test;

namespace {

class DifficultyTest : public TitleTest {
protected:
    void SetUp() override
    {
        TitleTest::SetUp();
        reachMainMenu();
        openFromMainMenu(0);
        ASSERT_EQ(title().currentPageIndex, TitleScene::DIFFICULTY_PAGE);
        // The carousel has appeared and the page reads keys.
        game.stepFrames(31);
        sounds.clear();
    }

    TitlePage& difficultyPage() const { return *page(TitleScene::DIFFICULTY_PAGE); }

    static std::vector<EF_difficulty*> plates()
    {
        std::vector<EF_difficulty*> found;
        for (const auto& effect : g_effectManager->layers[3])
            if (auto* plate = dynamic_cast<EF_difficulty*>(effect.get()))
                found.push_back(plate);
        return found;
    }
    static EF_title_stone* stone()
    {
        for (const auto& effect : g_effectManager->layers[3])
            if (auto* found = dynamic_cast<EF_title_stone*>(effect.get()))
                return found;
        return nullptr;
    }
    // The cursor's plate stands in front, the others at the sides and back.
    void expectCarouselFacesTheCursor() const
    {
        const auto all = plates();
        ASSERT_EQ(all.size(), 4u);
        for (const EF_difficulty* plate : all) {
            const int apart = ((plate->plate - difficultyPage().cursor) % 4 + 4) % 4;
            const double expectedZ[] = {0.0, 1.0, 2.0, 1.0};
            EXPECT_NEAR(plate->z, expectedZ[apart], 1e-9) << "plate " << plate->plate;
            if (apart == 0) {
                EXPECT_NEAR(plate->x, 0.0, 1e-9);
            }
        }
    }
};

} // namespace

TEST_F(DifficultyTest, FirstVisitShowsNormalWithABlueStoneAndFreshPlaySettings)
{
    EXPECT_EQ(difficultyPage().cursor, 1);
    ASSERT_NE(scenes().playSettings, nullptr);
    EXPECT_TRUE(scenes().playSettings->difficultyName.empty());
    EXPECT_TRUE(scenes().playSettings->playerName.empty());
    expectCarouselFacesTheCursor();
    ASSERT_NE(stone(), nullptr);
    EXPECT_EQ(stone()->blue, 1.0f);
    EXPECT_EQ(stone()->green, 0.0f);
    // Drawn back to front.
    const auto& layer = g_effectManager->layers[3];
    for (std::size_t i = 1; i < layer.size(); ++i)
        EXPECT_GE(layer[i - 1]->depth, layer[i]->depth);
}

TEST_F(DifficultyTest, CursorWrapsAndTheCarouselAlwaysEndsFacingIt)
{
    // Sequences of taps with the frames waited after each: quick presses,
    // reversals on the next frame and within a turn, and full turns.
    struct Case {
        std::string keys;
        int wait;
        int cursor;
    };
    const Case cases[] = {
        {"L", 40, 0}, {"L", 40, 3}, {"R", 40, 0}, {"RL", 0, 0}, {"LLR", 0, 3}, {"RRRL", 3, 1}, {"LR", 5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        for (char key : c.keys)
            tapThenWait(key == 'L' ? KEY_LEFT : KEY_RIGHT, c.wait);
        game.stepFrames(40);
        EXPECT_EQ(difficultyPage().cursor, c.cursor);
        expectCarouselFacesTheCursor();
    }
}

TEST_F(DifficultyTest, AnOppositePressRightAfterAPressDropsBothTurns)
{
    const auto before = plates();
    std::vector<double> x;
    for (const auto* plate : before)
        x.push_back(plate->x);
    // Right is seen on the update right after left.
    game.pressKey(KEY_LEFT);
    game.step();
    game.releaseKey(KEY_LEFT);
    game.pressKey(KEY_RIGHT);
    game.step();
    game.releaseKey(KEY_RIGHT);
    game.step();
    EXPECT_EQ(difficultyPage().cursor, 1);
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(before[i]->x, x[i], 1e-12);
        EXPECT_EQ(before[i]->leftSteps + before[i]->rightSteps, 0);
    }
    EXPECT_EQ(sounds, (std::vector<std::string>{"SELECT", "SELECT"}));
}

TEST_F(DifficultyTest, StoneFadesToANeighbourAndJumpsTwoApart)
{
    tap(KEY_RIGHT); // NORMAL to HARD: blue to red over 15 frames
    game.stepFrames(7);
    EXPECT_GT(stone()->red, 0.0f);
    EXPECT_LT(stone()->red, 1.0f);
    game.stepFrames(7);
    EXPECT_EQ(stone()->red, 1.0f);
    EXPECT_EQ(stone()->blue, 0.0f);
    EXPECT_EQ(stone()->shown, 2);

    // Two quick moves: the stone jumps straight to the new colour.
    tap(KEY_RIGHT);
    tap(KEY_RIGHT);
    EXPECT_EQ(stone()->red, 0.0f);
    EXPECT_EQ(stone()->green, 1.0f);
    EXPECT_EQ(stone()->shown, 0);
}

TEST_F(DifficultyTest, DecideStoresTheNameAfterTheChangeToTheCharacterPage)
{
    tap(KEY_LEFT);
    tapThenWait(KEY_DECIDE, 28);
    EXPECT_EQ(title().currentPageIndex, TitleScene::DIFFICULTY_PAGE);
    EXPECT_TRUE(scenes().playSettings->difficultyName.empty());
    game.step();
    EXPECT_EQ(title().currentPageIndex, TitleScene::SELECT_PLAYER_PAGE);
    ASSERT_NE(scenes().playSettings, nullptr);
    EXPECT_EQ(scenes().playSettings->difficultyName, "EASY");
    EXPECT_TRUE(plates().empty()) << "the carousel layer is cleared";
    // The chosen plate went on to the character page.
    int chosen = 0;
    for (const auto& effect : g_effectManager->layers[2])
        if (auto* plate = dynamic_cast<EF_selected_difficulty*>(effect.get())) {
            ++chosen;
            EXPECT_EQ(plate->plate, 0);
        }
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(sounds, (std::vector<std::string>{"SELECT", "DECIDE"}));
}

TEST_F(DifficultyTest, CancelReleasesThePlaySettingsAndReturnsToTheMainMenu)
{
    tapThenWait(KEY_CANCEL, 29);
    EXPECT_EQ(title().currentPageIndex, TitleScene::MAIN_MENU_PAGE);
    EXPECT_EQ(scenes().playSettings, nullptr);
    EXPECT_FALSE(difficultyPage().closing);
    EXPECT_EQ(difficultyPage().frame, 0);
    EXPECT_EQ(sounds, std::vector<std::string>{"CANCEL"});

    // Back again: the last difficulty is in front and a fresh record made.
    game.stepFrames(30);
    openFromMainMenu(0);
    ASSERT_NE(scenes().playSettings, nullptr);
    EXPECT_EQ(difficultyPage().cursor, 1);
}
