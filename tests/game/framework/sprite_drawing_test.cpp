// The sprite keys made once: passes and the cell keys of animation strips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include <kestrix/direct3d11_wrapper.h>

#include "game/framework/globals.h"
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

// A kept shape is made again whenever any of what it was made from changes,
// the screen's scale and the sign of a zero included, and gives the bits a
// world matrix made whole gives.
TEST(SpriteShapes, AKeptShapeFollowsEverythingItWasMadeFrom)
{
    auto graphics = std::make_unique<Kestrix::Direct3D11Wrapper>();
    graphics->screenScaleX = 1.5;
    graphics->screenScaleY = 1.5;
    std::swap(g_graphics, graphics);
    struct Step {
        double x, y, width, height, scaleX, scaleY, angle;
        double screenScale;
    };
    const Step steps[] = {
        {100, 50, 16, 16, 1, 1, 30, 1.5},
        {120, 60, 16, 16, 1, 1, 30, 1.5}, // only moved: the shape is kept
        {120, 60, 17, 16, 1, 1, 30, 1.5},
        {120, 60, 17, 18, 1, 1, 30, 1.5},
        {120, 60, 17, 18, 2, 1, 30, 1.5},
        {120, 60, 17, 18, 2, 0.5, 30, 1.5},
        {120, 60, 17, 18, 2, 0.5, 31, 1.5},
        {120, 60, 17, 18, 2, 0.5, 31, 2.0},
        {120, 60, 17, 18, 2, 0.5, 0.0, 2.0},
        {120, 60, 17, 18, 2, 0.5, -0.0, 2.0},
        {120, 60, 17, 18, -0.0, 0.5, -0.0, 2.0},
        {120, 60, 17, 18, 0.0, 0.5, -0.0, 2.0},
        {120, 60, 17, 18, NAN, 0.5, 45, 2.0},
        {120, 60, 17, 18, NAN, 0.5, 45, 2.0},
        {100, 50, 16, 16, 1, 1, 30, 1.5},
    };
    SpriteShape2D shape;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.width << " " << s.height << " " << s.scaleX << " " << s.scaleY << " "
                                        << std::signbit(s.angle) << s.angle << " " << s.screenScale);
        g_graphics->screenScaleX = s.screenScale;
        g_graphics->screenScaleY = s.screenScale;
        D3DXMATRIX kept;
        shape.make(&kept, s.x, s.y, s.width, s.height, s.scaleX, s.scaleY, s.angle);
        D3DXMATRIX whole;
        g_graphics->createWorldMatrix2D(&whole, s.x, s.y, s.width, s.height, s.scaleX, s.scaleY, s.angle);
        EXPECT_EQ(std::memcmp(&kept, &whole, sizeof kept), 0);
    }
    std::swap(g_graphics, graphics);
}

} // namespace
