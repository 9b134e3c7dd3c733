// The rows of the ranking shown during name entry, glyph by glyph.
#include <gtest/gtest.h>

#include "game/menu/name_register.h"
#include "game/menu/ranking_display.h"
#include "tests/game/framework/effect_draw_checks.h"
#include "tests/support/headless_game.h"

namespace {

class StubPage : public NameRegisterInterface {
public:
    bool isClosing() const override { return closing; }
    int getCursor() const override { return 0; }
    bool closing = false;
};

// The glyph cells a row draws, in order ("NAME_REGISTER_VB_" dropped).
std::vector<int> drawnCells(Effect& row)
{
    std::vector<int> cells;
    const std::string prefix = "NAME_REGISTER_VB_";
    for (const auto& draw : effect_checks::drawOnce(row).draws) {
        const std::string name = effect_checks::vertexBuffer(draw);
        if (name.rfind(prefix, 0) == 0)
            cells.push_back(std::stoi(name.substr(prefix.size())));
    }
    return cells;
}

TEST(RankingDisplay, RowsDrawRankNameScoreDateAndStage)
{
    testing_support::HeadlessGame game;
    ASSERT_TRUE(game.start());
    for (int cell = 0; cell < NAME_GRID_CELLS; ++cell)
        game.addSprite("NAME_REGISTER", "NAME_REGISTER_VB_" + std::to_string(cell), 31, 27);
    StubPage page;
    int length = 0;

    // The new entry at rank 10 with nothing typed: only the caret, the
    // placeholder date and stage.
    std::array<std::uint16_t, 8> unset;
    unset.fill(NAME_PLACEHOLDER);
    EF_score_ranking_list fresh(&page, 9, &unset, 0, true, &length, 224, 263, "----", "--", "--", "-");
    EXPECT_EQ(drawnCells(fresh), (std::vector<int>{52, 53, 76, 52, 63, 63, 77, 63, 63, 77, 63, 63, 63}));
    // Typed characters appear at once; a full name shows no caret.
    unset = {1, 2, 3, 4, 5, 6, 7, 8};
    length = 8;
    EXPECT_EQ(drawnCells(fresh), (std::vector<int>{52, 53, 1, 2, 3, 4, 5, 6, 7, 8, 52, 63, 63, 77, 63, 63, 77, 63, 63, 63}));

    // An older entry: spaces leave gaps, the score ends on its units, the
    // date reads 15/03/03, then stage 2.
    std::array<std::uint16_t, 8> name = {1, 2, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    EF_score_ranking_list old(&page, 0, &name, 120, false, &length, 224, 101, "2015", "3", "3", "2");
    EXPECT_EQ(drawnCells(old), (std::vector<int>{53, 1, 2, 52, 54, 53, 53, 57, 77, 52, 55, 77, 52, 55, 54}));

    // A broken date or stage shows placeholders rather than anything read.
    EF_score_ranking_list broken(&page, 1, &name, 5, false, &length, 224, 119, "20x5", "3", "3", "77");
    EXPECT_EQ(drawnCells(broken), (std::vector<int>{54, 1, 2, 57, 63, 63, 77, 63, 63, 77, 63, 63, 63}));
}

} // namespace
