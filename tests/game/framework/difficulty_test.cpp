#include <gtest/gtest.h>

#include "game/framework/difficulty.h"
#include "game/framework/save_data.h"
#include "game/stg/stg_banners.h"

namespace {

// Every place that turns a name into a row agrees on the five names, and a
// name that is none of them keeps each place's own fall-through: no ranking
// block, no plate row (but the sixth row of the picture for "EXTRA"), no
// play level and no name back.
TEST(DifficultyNameTest, NamesGiveTheirLevelAndAnyOtherNameIsUnknownEverywhere)
{
    const struct {
        const char* name;
        Difficulty level;
        int plateRow;
    } cases[] = {{"EASY", Difficulty::Easy, 0}, {"NORMAL", Difficulty::Normal, 1}, {"HARD", Difficulty::Hard, 2},
        {"LUNATIC", Difficulty::Lunatic, 3}, {"ABYSS", Difficulty::Abyss, 4}, {"EXTRA", Difficulty::Unknown, 5},
        {"easy", Difficulty::Unknown, -1}, {"", Difficulty::Unknown, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Difficulty level = difficultyFromName(c.name);
        EXPECT_EQ(level, c.level);
        EXPECT_EQ(difficultyIndex(c.name), indexOf(c.level));
        EXPECT_EQ(difficultyPlateIndex(c.name), c.plateRow);
        EXPECT_EQ(difficultyName(level), c.level == Difficulty::Unknown ? "" : std::string_view(c.name));
    }
}

} // namespace
