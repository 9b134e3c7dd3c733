// The manual on the title side: the index, the images and leaving.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/menu/manual_pages.h"
#include "tests/game/menu/title_fixture.h"

using namespace title_test;

namespace {

class ManualTest : public TitleTest {
protected:
    void SetUp() override
    {
        TitleTest::SetUp();
        reachMainMenu();
        openFromMainMenu(4);
        ASSERT_EQ(title().currentPageIndex, TitleScene::MANUAL_PAGE);
        game.stepFrames(16);
        sounds.clear();
    }

    ManualPage& manual() const { return *static_cast<ManualPage*>(page(TitleScene::MANUAL_PAGE)); }

    template <class T>
    static std::vector<T*> effects()
    {
        std::vector<T*> found;
        for (const auto& effect : g_effectManager->layers[1])
            if (auto* e = dynamic_cast<T*>(effect.get()))
                found.push_back(e);
        return found;
    }
};

} // namespace

TEST_F(ManualTest, IndexWrapsAndItsEntriesComeToRest)
{
    const auto entries = effects<EF_manual_index>();
    ASSERT_EQ(entries.size(), 13u);
    // Eased steps leave them just right of their rest x.
    EXPECT_NEAR(entries[0]->x, 328.7, 0.1);
    EXPECT_NEAR(entries[12]->y, 440.0, 1e-9);

    tap(KEY_UP);
    EXPECT_EQ(manual().cursor, 12);
    tap(KEY_DOWN);
    EXPECT_EQ(manual().cursor, 0);
    EXPECT_EQ(sounds, (std::vector<std::string>{"SELECT", "SELECT"}));
}

TEST_F(ManualTest, EnterOpensOneImageAndPagesTurnWithoutWrapping)
{
    hold(KEY_ENTER, 60);
    EXPECT_TRUE(manual().pageOpen);
    EXPECT_EQ(sounds, std::vector<std::string>{"DECIDE"}) << "Enter is not read while an image is shown";
    EXPECT_TRUE(effects<EF_manual_index>().empty());
    auto images = effects<EF_manual_page>();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->pageNumber, 0);
    EXPECT_EQ(images[0]->x, 350.0);

    // Up on the first page does nothing; down turns to the next page and
    // the old image leaves upward.
    tap(KEY_UP);
    EXPECT_EQ(manual().cursor, 0);
    const double oldY = images[0]->y;
    tap(KEY_DOWN);
    EXPECT_EQ(manual().cursor, 1);
    EXPECT_TRUE(images[0]->forward);
    game.stepFrames(5);
    EXPECT_LT(images[0]->y, oldY);
    game.stepFrames(40);
    images = effects<EF_manual_page>();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->pageNumber, 1);

    // Cancel goes back to the index with the last page highlighted, and a
    // second cancel leaves for the main menu 15 frames later.
    tapThenWait(KEY_CANCEL, 40);
    EXPECT_FALSE(manual().pageOpen);
    EXPECT_EQ(manual().cursor, 1);
    EXPECT_EQ(effects<EF_manual_index>().size(), 13u);
    tapThenWait(KEY_CANCEL, 14);
    EXPECT_EQ(title().currentPageIndex, TitleScene::MANUAL_PAGE);
    game.step();
    EXPECT_EQ(title().currentPageIndex, TitleScene::MAIN_MENU_PAGE);
}

TEST_F(ManualTest, LastPageDoesNotTurnFurther)
{
    manual().cursor = 12;
    tapThenWait(KEY_DECIDE, 40);
    ASSERT_TRUE(manual().pageOpen);
    tap(KEY_DOWN);
    EXPECT_EQ(manual().cursor, 12);
    const auto images = effects<EF_manual_page>();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_FALSE(images[0]->forward);
    EXPECT_FALSE(images[0]->backward);
}
