// The sprite keys of bullets: spelled from the prefixes, kind and colour,
// one set per kind and colour shared by every bullet that shows it, and
// found afresh when a bullet's kind or colour changes.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

#include "game/bullet/bullet_keys.h"
#include "game/framework/globals.h"

namespace {

TEST(BulletKeys, SpellTheTextureStripAndCellsOfKindAndColour)
{
    struct Case {
        const char* sheet;
        const char* strip;
        std::string kind;
        std::string colour;
        std::string texture;
        std::string quad;
    };
    const Case cases[] = {
        {"B_", "B_", "KOME", "RED", "B_KOME", "B_KOME_VB_RED"},
        {"L_", "NODE_", "LASER_LONG_NAME", "LIGHT_BLUE", "L_LASER_LONG_NAME", "NODE_LASER_LONG_NAME_VB_LIGHT_BLUE"},
        {"", "LASER_TOP", "BEAM", "GREEN", "BEAM", "LASER_TOPBEAM_VB_GREEN"},
    };
    for (const Case& c : cases) {
        BulletKeys keys(c.sheet, c.strip);
        keys.refresh(c.kind, c.colour);
        EXPECT_EQ(keys.texture(), c.texture);
        EXPECT_EQ(keys.strip(), c.quad);
        // Cells asked out of order, and a negative one made afresh.
        EXPECT_EQ(*keys.cellOf(3).key, c.quad + "3");
        EXPECT_EQ(*keys.cellOf(0).key, c.quad + "0");
        EXPECT_EQ(*keys.cellOf(12).key, c.quad + "12");
        EXPECT_EQ(*keys.cellOf(-1).key, c.quad + "-1");
        EXPECT_EQ(*keys.cellOf(3).key, c.quad + "3");
    }
}

TEST(BulletKeys, BulletsOfOneKindAndColourShareTheirKeysAndWhatTheyFound)
{
    BulletKeys first("B_", "B_");
    BulletKeys second("B_", "B_");
    BulletKeys otherColour("B_", "B_");
    BulletKeys otherPrefix("L_", "L_");
    const std::string kind = "TSUBU";
    first.refresh(kind, "BLUE");
    otherColour.refresh(kind, "PURPLE");
    otherPrefix.refresh(kind, "BLUE");
    second.refresh(kind, "BLUE");

    EXPECT_EQ(&first.strip(), &second.strip());
    EXPECT_EQ(&first.textureFound(), &second.textureFound());
    EXPECT_EQ(first.cellOf(2).key, second.cellOf(2).key);
    EXPECT_EQ(first.cellOf(2).found, second.cellOf(2).found);
    EXPECT_NE(&first.strip(), &otherColour.strip());
    EXPECT_NE(&first.strip(), &otherPrefix.strip());
    EXPECT_EQ(otherPrefix.strip(), "L_TSUBU_VB_BLUE");

    // A cell added by one bullet leaves the keys the other holds in place.
    const std::string* held = first.cellOf(2).key;
    second.cellOf(40);
    EXPECT_EQ(held, first.cellOf(2).key);
    EXPECT_EQ(*held, "B_TSUBU_VB_BLUE2");
}

TEST(BulletKeys, TextsAreTheSameOnlyLetterForLetter)
{
    // Every length up to past two words, each with one letter changed in
    // turn: the compare reads in words, so a change at any place, the
    // overlap of the last two words included, must be seen.
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWX";
    for (std::size_t n = 0; n <= letters.size(); ++n) {
        const std::string text = letters.substr(0, n);
        const std::string copy(text.data(), text.size());
        EXPECT_TRUE(BulletKeys::sameText(text, copy)) << n;
        for (std::size_t i = 0; i < n; ++i) {
            std::string changed = text;
            changed[i] = 'z';
            EXPECT_FALSE(BulletKeys::sameText(text, changed)) << n << " at " << i;
            EXPECT_FALSE(BulletKeys::sameText(changed, text)) << n << " at " << i;
        }
        if (n > 0) {
            EXPECT_FALSE(BulletKeys::sameText(text, text.substr(0, n - 1))) << n;
        }
    }
    // What follows the end of a shorter text is never read as part of it.
    std::string longer = "REDDISH";
    longer.resize(3);
    EXPECT_TRUE(BulletKeys::sameText(longer, "RED"));
}

TEST(BulletKeys, AChangedKindOrColourTakesItsOwnKeysAndSize)
{
    g_shotSizeTable["KEYS_TEST_SMALL"] = {8.0, 10.0};
    g_shotSizeTable["KEYS_TEST_LARGE"] = {64.0, 64.0};
    BulletKeys keys("B_", "B_");
    keys.refresh("KEYS_TEST_SMALL", "RED");
    EXPECT_EQ(keys.spriteSize(), std::make_pair(8.0, 10.0));
    EXPECT_EQ(*keys.cellOf(1).key, "B_KEYS_TEST_SMALL_VB_RED1");

    keys.refresh("KEYS_TEST_LARGE", "RED");
    EXPECT_EQ(keys.strip(), "B_KEYS_TEST_LARGE_VB_RED");
    EXPECT_EQ(keys.spriteSize(), std::make_pair(64.0, 64.0));
    EXPECT_EQ(*keys.cellOf(1).key, "B_KEYS_TEST_LARGE_VB_RED1");

    keys.refresh("KEYS_TEST_LARGE", "WHITE");
    EXPECT_EQ(keys.texture(), "B_KEYS_TEST_LARGE");
    EXPECT_EQ(keys.strip(), "B_KEYS_TEST_LARGE_VB_WHITE");

    // A size entered after a bullet first asked is seen by the next ask.
    BulletKeys late("B_", "B_");
    late.refresh("KEYS_TEST_LATE", "RED");
    EXPECT_EQ(late.spriteSize(), std::make_pair(0.0, 0.0));
    EXPECT_FALSE(g_shotSizeTable.contains("KEYS_TEST_LATE"));
    g_shotSizeTable["KEYS_TEST_LATE"] = {16.0, 16.0};
    EXPECT_EQ(late.spriteSize(), std::make_pair(16.0, 16.0));

    g_shotSizeTable.erase("KEYS_TEST_SMALL");
    g_shotSizeTable.erase("KEYS_TEST_LARGE");
    g_shotSizeTable.erase("KEYS_TEST_LATE");
}

} // namespace
