// The manual opened from the pause menu: the index on the play field, an
// image turned, and the way back to the pause menu's manual line.
#include <algorithm>
#include <vector>

#include "game/menu/manual_pages.h"
#include "game/menu/pause_menu_page.h"
#include "tests/game/menu/pause_fixture.h"

namespace pause_test {
namespace {

template <class T>
std::vector<T*> liveOverlay(int layer)
{
    std::vector<T*> found;
    for (const auto& effect : g_effectManager->overlays[static_cast<std::size_t>(layer)])
        if (auto* typed = dynamic_cast<T*>(effect.get()); typed && !effect->dead)
            found.push_back(typed);
    return found;
}

// The textures drawn in the last presented frame.
std::vector<std::string> drawnTextures(const testing_support::HeadlessGame& game)
{
    std::vector<std::string> textures;
    for (const auto* draw : game.frameLog().lastFrameDraws())
        textures.push_back(draw->texture());
    return textures;
}

bool drawn(const testing_support::HeadlessGame& game, const std::string& texture)
{
    const auto textures = drawnTextures(game);
    return std::find(textures.begin(), textures.end(), texture) != textures.end();
}

TEST_F(PauseGameTest, ManualOpensFromThePauseMenuTurnsAndReturnsToItsLine)
{
    game.addSprite("MANUAL_PAGE_2", "MANUAL_PAGE_VB", 512, 512);
    game.addTexture("MANUAL_PAGE_3", 512, 512);
    openPauseMenu();
    tap(DIK_DOWN);
    tap(DIK_DOWN);
    ASSERT_EQ(current()->cursor, 3);
    tap(DIK_Z);
    game.stepFrames(20);
    ASSERT_EQ(current(), page(PausePageTable::MANUAL));
    auto* manual = static_cast<PauseManualPage*>(current());
    EXPECT_EQ(manual->cursor, 0);

    // The index lies on the play field; the menu hides and its stone stops dripping.
    game.stepFrames(16);
    const auto entries = liveOverlay<EF_manual_index>(0);
    ASSERT_EQ(entries.size(), 13u);
    EXPECT_DOUBLE_EQ(entries[0]->restX, 202.0);
    EXPECT_NEAR(entries[0]->x, 210.7, 0.1);
    EXPECT_DOUBLE_EQ(entries[12]->y, 390.0);
    for (auto* row : liveOverlay<EF_pause_menu>(0))
        EXPECT_EQ(row->alpha, 0.0);
    game.stepFrames(25);
    EXPECT_TRUE(liveOverlay<EF_pause_menu_drop>(2).empty());
    EXPECT_TRUE(scene->paused);

    // Down to the second entry, open it, turn to the third page.
    tap(DIK_DOWN);
    EXPECT_EQ(manual->cursor, 1);
    tap(DIK_Z);
    EXPECT_TRUE(manual->pageOpen);
    game.stepFrames(40);
    EXPECT_TRUE(liveOverlay<EF_manual_index>(0).empty());
    auto images = liveOverlay<EF_manual_page>(0);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->pageNumber, 1);
    EXPECT_DOUBLE_EQ(images[0]->x, 242.0);
    EXPECT_DOUBLE_EQ(images[0]->y, 275.0);
    EXPECT_TRUE(drawn(game, "MANUAL_PAGE_2"));
    tap(DIK_DOWN);
    EXPECT_EQ(manual->cursor, 2);
    EXPECT_TRUE(images[0]->forward);
    game.stepFrames(40);
    images = liveOverlay<EF_manual_page>(0);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->pageNumber, 2);
    EXPECT_TRUE(drawn(game, "MANUAL_PAGE_3"));

    // Cancel closes the image, a second cancel the manual; 15 frames later
    // the pause menu is back on its manual line and shows again.
    tap(DIK_X);
    EXPECT_FALSE(manual->pageOpen);
    game.stepFrames(40);
    EXPECT_EQ(liveOverlay<EF_manual_index>(0).size(), 13u);
    tap(DIK_X);
    EXPECT_TRUE(manual->closing);
    game.stepFrames(14);
    EXPECT_EQ(current(), page(PausePageTable::MANUAL));
    game.step();
    ASSERT_EQ(current(), page(PausePageTable::PAUSE_MENU));
    EXPECT_EQ(current()->cursor, 3);
    EXPECT_FALSE(manual->pageOpen);
    game.stepFrames(10);
    EXPECT_EQ(liveOverlay<EF_pause_menu>(0).size(), 4u);
    for (auto* row : liveOverlay<EF_pause_menu>(0))
        EXPECT_DOUBLE_EQ(row->alpha, 1.0);
    EXPECT_TRUE(liveOverlay<EF_manual_index>(0).empty());

    tap(DIK_ESCAPE);
    EXPECT_NE(stepsUntilResumed(), -1);
}

} // namespace
} // namespace pause_test
