// The sprite keys made once: passes and the cell keys of animation strips.
#include <gtest/gtest.h>

#include <string>

#include "game/framework/sprite_drawing.h"

namespace {

TEST(SpriteKeys, PassesAddTheSuffixesToTheirBases)
{
    const SpritePass pass("3D", "SIMPLE_ALPHA", "CB_VERTEX_3D", "CB_PIXEL_ALPHA");
    EXPECT_EQ(pass.vertexShader, "3D_VS");
    EXPECT_EQ(pass.pixelShader, "SIMPLE_ALPHA_PS");
    EXPECT_EQ(pass.inputLayout, "3D_LAYOUT");
    EXPECT_EQ(pass.vertexConstantBuffer, "CB_VERTEX_3D");
    EXPECT_EQ(pass.pixelConstantBuffer, "CB_PIXEL_ALPHA");
    EXPECT_EQ(simpleSpritePass().pixelShader, "SIMPLE_PS");
    EXPECT_EQ(simpleSpritePass().pixelConstantBuffer, "");
}

TEST(SpriteKeys, StripsAreSharedPerPrefixAndKeepTheirKeys)
{
    KeyStrip& strip = keyStrip("TEST_STRIP_", "RED");
    EXPECT_EQ(&strip, &keyStrip("TEST_STRIP_RED"));
    EXPECT_NE(&strip, &keyStrip("TEST_STRIP_", "BLUE"));
    EXPECT_EQ(strip.prefix(), "TEST_STRIP_RED");

    // A key handed out stays put while later cells are made.
    const std::string& first = strip[0];
    EXPECT_EQ(first, "TEST_STRIP_RED0");
    EXPECT_EQ(strip[12], "TEST_STRIP_RED12");
    EXPECT_EQ(&strip[0], &first);
    EXPECT_EQ(first, "TEST_STRIP_RED0");
    // A cell below zero names what the number spells, as any other.
    EXPECT_EQ(strip[-1], "TEST_STRIP_RED-1");
}

TEST(SpriteKeys, CellsHandOutTheKeysAndFoundQuadsOfTheStrip)
{
    KeyStrip& strip = keyStrip("TEST_CELLS_", "BLUE");
    // Asked first by cell, out of order, then by key: the same entries.
    const KeyStrip::Cell third = strip.cell(3);
    EXPECT_EQ(*third.key, "TEST_CELLS_BLUE3");
    for (int index : {3, 0, 1, 2, 7, 3}) {
        const KeyStrip::Cell cell = strip.cell(index);
        EXPECT_EQ(cell.key, &strip[index]) << index;
        EXPECT_EQ(cell.found, &strip.found(index)) << index;
        EXPECT_EQ(*cell.key, "TEST_CELLS_BLUE" + std::to_string(index));
    }
    EXPECT_EQ(strip.cell(3).key, third.key);
    EXPECT_EQ(strip.cell(3).found, third.found);
    // Below zero a cell keeps nothing found between calls, as found() does.
    const KeyStrip::Cell negative = strip.cell(-2);
    EXPECT_EQ(*negative.key, "TEST_CELLS_BLUE-2");
    EXPECT_EQ(negative.found->entry, nullptr);
    EXPECT_EQ(negative.found->epoch, 0u);
}

} // namespace
