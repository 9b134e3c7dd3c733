// The header plate that the records and music pages put up on entering.
#include <algorithm>
#include <iterator>

#include "game/menu/title_effects.h"
#include "tests/game/menu/title_fixture.h"

using namespace title_test;

namespace {

class PageHeaderTest : public TitleTest {
protected:
    // Opens the page of the main-menu row reached by downs presses and
    // checks the header pair at the end of effect layer 2's entries.
    void expectHeaderOnEntering(int downs, int pageNumber, int cell)
    {
        reachMainMenu();
        openFromMainMenu(downs);
        ASSERT_EQ(title().currentPageIndex, pageNumber);
        const auto& layer = g_effectManager->layers[2];
        // The backing goes first so that the plate draws over it.
        const auto back = std::find_if(layer.begin(), layer.end(),
            [](const auto& effect) { return dynamic_cast<EF_topic_back*>(effect.get()) != nullptr; });
        ASSERT_NE(back, layer.end());
        EXPECT_EQ(static_cast<EF_topic_back*>(back->get())->page, page(pageNumber));
        ASSERT_NE(std::next(back), layer.end());
        auto* topic = dynamic_cast<EF_topic*>(std::next(back)->get());
        ASSERT_NE(topic, nullptr);
        EXPECT_EQ(topic->cell, cell);
        EXPECT_TRUE(topic->tilt);
        EXPECT_EQ(topic->page, page(pageNumber));
    }
};

TEST_F(PageHeaderTest, PlayerDataPutsUpItsHeader)
{
    expectHeaderOnEntering(1, 6, 4);
}

TEST_F(PageHeaderTest, MusicRoomPutsUpItsHeader)
{
    expectHeaderOnEntering(2, 8, 5);
}

} // namespace
