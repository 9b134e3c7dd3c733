// The look of a bullet: one record for each kind and colour, the keys of
// each sprite sheet spelled from them, and the kind tables read as they
// stand, never filled by asking.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "game/framework/bullet_style.h"
#include "game/framework/globals.h"

namespace {

TEST(BulletStyle, EachSheetSpellsItsTextureStripAndCells)
{
    struct Case {
        BulletSheet sheet;
        const char* kind;
        const char* colour;
        const char* texture;
        std::string strip;
    };
    const Case cases[] = {
        {BulletSheet::Shot, "KOME", "RED", "B_KOME", "B_KOME_VB_RED"},
        {BulletSheet::Laser, "SET", "DBLUE", "L_SET", "L_SET_VB_DBLUE"},
        {BulletSheet::NodeLaser, "SET", "LBLUE", "L_SET", "NODE_SET_VB_LBLUE"},
        {BulletSheet::LaserTip, "SHOOT", "GREEN", "LASER_TOP", "LASER_TOP_VB_GREEN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strip);
        BulletStyle::Keys& keys = BulletStyle::of(c.kind, c.colour).keys(c.sheet);
        EXPECT_EQ(keys.texture, c.texture);
        EXPECT_EQ(keys.strip, c.strip);
        // Cells asked out of order, and a negative one made afresh.
        EXPECT_EQ(*keys.cellOf(3).key, c.strip + "3");
        EXPECT_EQ(*keys.cellOf(0).key, c.strip + "0");
        EXPECT_EQ(*keys.cellOf(12).key, c.strip + "12");
        EXPECT_EQ(*keys.cellOf(-1).key, c.strip + "-1");
        EXPECT_EQ(*keys.cellOf(3).key, c.strip + "3");
    }
}

TEST(BulletStyle, OneKindAndColourIsOneRecordWithOneSetOfKeysPerSheet)
{
    const std::string kind = "TSUBU";
    BulletStyle& first = BulletStyle::of(kind, "BLUE");
    BulletStyle& otherColour = BulletStyle::of(kind, "PURPLE");
    BulletStyle& otherKind = BulletStyle::of("SYOU", "BLUE");
    // Asked again after others, from a text of its own.
    BulletStyle& again = BulletStyle::of(std::string("TSU") + "BU", "BLUE");

    EXPECT_EQ(&first, &again);
    EXPECT_NE(&first, &otherColour);
    EXPECT_NE(&first, &otherKind);
    EXPECT_EQ(first.kind(), "TSUBU");
    EXPECT_EQ(first.colour(), "BLUE");
    EXPECT_EQ(&first.keys(BulletSheet::Shot), &again.keys(BulletSheet::Shot));
    EXPECT_NE(&first.keys(BulletSheet::Shot), &first.keys(BulletSheet::Laser));

    // A kind and colour that run together spell another record.
    EXPECT_NE(&BulletStyle::of("AB", "C"), &BulletStyle::of("A", "BC"));

    // A cell added later leaves the keys handed out before in place.
    BulletStyle::Keys& keys = first.keys(BulletSheet::Shot);
    const std::string* held = keys.cellOf(2).key;
    keys.cellOf(40);
    EXPECT_EQ(held, keys.cellOf(2).key);
    EXPECT_EQ(*held, "B_TSUBU_VB_BLUE2");
}

TEST(BulletStyle, TheKindTablesAreReadAsTheyStandAndNeverFilled)
{
    g_shotSizeTable["STYLE_TEST_KIND"] = {8.0, 10.0};
    g_shotRadiusTable["STYLE_TEST_KIND"] = 4.5;
    BulletStyle& known = BulletStyle::of("STYLE_TEST_KIND", "RED");
    EXPECT_EQ(known.spriteSize(), std::make_pair(8.0, 10.0));
    EXPECT_DOUBLE_EQ(known.hitRadius(), 4.5);
    g_shotSizeTable["STYLE_TEST_KIND"] = {64.0, 64.0};
    EXPECT_EQ(known.spriteSize(), std::make_pair(64.0, 64.0));

    // An unknown kind is 0 by 0 with radius 0, and stays out of the tables
    // until they are given it.
    BulletStyle& late = BulletStyle::of("STYLE_TEST_LATE", "RED");
    EXPECT_EQ(late.spriteSize(), std::make_pair(0.0, 0.0));
    EXPECT_DOUBLE_EQ(late.hitRadius(), 0.0);
    EXPECT_FALSE(g_shotSizeTable.contains("STYLE_TEST_LATE"));
    EXPECT_FALSE(g_shotRadiusTable.contains("STYLE_TEST_LATE"));
    g_shotSizeTable["STYLE_TEST_LATE"] = {16.0, 16.0};
    g_shotRadiusTable["STYLE_TEST_LATE"] = 7.0;
    EXPECT_EQ(late.spriteSize(), std::make_pair(16.0, 16.0));
    EXPECT_DOUBLE_EQ(late.hitRadius(), 7.0);

    for (const char* kind : {"STYLE_TEST_KIND", "STYLE_TEST_LATE"}) {
        g_shotSizeTable.erase(kind);
        g_shotRadiusTable.erase(kind);
    }
}

} // namespace
