// The rows of the configuration and key-configuration pages, drawn over a
// walk through every row of both pages (fade in, cursor moves, volume and
// key changes, fade out), held against a recorded fingerprint of their
// draws: order, vertex buffers, textures, shaders, states, world matrices
// and tints.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <kestrix/constant_buffers.h>
#include <platform/input_script.h>
#include <platform/xinput.h>

#include "game/menu/config_page.h"
#include "game/menu/key_config_page.h"
#include "tests/game/menu/title_fixture.h"

using namespace title_test;

namespace {

struct Fingerprint {
    std::size_t draws = 0;
    std::uint64_t hash = 14695981039346656037ull;

    void mix(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i) {
            hash ^= (v >> (8 * i)) & 0xffu;
            hash *= 1099511628211ull;
        }
    }
    void mix(std::string_view s)
    {
        for (unsigned char c : s) {
            hash ^= c;
            hash *= 1099511628211ull;
        }
        mix(s.size());
    }
    // Rounded to a thousandth, so that a build's last-bit differences
    // cannot move it while any real change does.
    void mix(float value) { mix(static_cast<std::uint64_t>(std::llround(static_cast<double>(value) * 1000.0))); }
    // The world matrix of the quad and the tint with its opacity.
    void mixConstants(const platform::DrawRecord& draw)
    {
        const platform::LoggedBuffer* vertex = draw.vs.constantBuffer(0);
        const platform::LoggedBuffer* pixel = draw.ps.constantBuffer(0);
        mix(vertex ? std::string_view(vertex->name) : std::string_view("-"));
        mix(pixel ? std::string_view(pixel->name) : std::string_view("-"));
        if (vertex) {
            const auto placed = vertex->as<Kestrix::CB_VERTEX_2D>();
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    mix(placed.world(static_cast<UINT>(row), static_cast<UINT>(column)));
        }
        if (pixel) {
            const auto tint = pixel->as<Kestrix::CB_PIXEL_COLOR_ALPHA>();
            for (float channel : {tint.color.x, tint.color.y, tint.color.z, tint.color.w, tint.alpha})
                mix(channel);
        }
    }
};

bool isRowDraw(const platform::DrawRecord& draw)
{
    const std::string texture = draw.texture();
    return texture == "CONFIG_MENU" || texture == "CONFIG_NUMBER" || texture == "KEYCONFIG_MENU" ||
        texture == "KEYCONFIG_MENU_HELP";
}

class ConfigRowsRecordTest : public TitleTest {
protected:
    void SetUp() override
    {
        TitleTest::SetUp();
        // Stand-in images for the row sheets, so that every draw names its
        // cell and texture.
        const struct {
            const char* texture;
            int cells;
        } sheets[] = {{"CONFIG_MENU", 5}, {"CONFIG_NUMBER", 11}, {"KEYCONFIG_MENU", 12}, {"KEYCONFIG_MENU_HELP", 4}};
        for (const auto& sheet : sheets)
            for (int cell = 0; cell < sheet.cells; ++cell)
                game.addSprite(sheet.texture, std::string(sheet.texture) + "_VB_" + std::to_string(cell), 64, 32);
        reachMainMenu();
    }

    // One frame, its row draws added to the fingerprint.
    void frame()
    {
        game.step();
        for (const platform::DrawRecord* draw : game.frameLog().lastFrameDraws()) {
            if (!isRowDraw(*draw))
                continue;
            ++print.draws;
            print.mix(draw->texture());
            const platform::LoggedBuffer* vertices = draw->vertexBuffer();
            print.mix(vertices ? std::string_view(vertices->name) : std::string_view("-"));
            print.mix(draw->vs.shader.name);
            print.mix(draw->ps.shader.name);
            print.mix(draw->blendState.name);
            print.mix(draw->depthStencilState.name);
            for (const auto& target : draw->renderTargets)
                print.mix(target.name);
            print.mixConstants(*draw);
        }
        print.mix(std::string_view("|"));
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }
    void press(BYTE key)
    {
        game.pressKey(key);
        frame();
        game.releaseKey(key);
        frame();
    }
    void pressButton(WORD button)
    {
        platform::input::script::setXInputButtons(0, button);
        frame();
        platform::input::script::setXInputButtons(0, 0);
        frame();
    }

    void writeVolumes(std::int32_t music, std::int32_t sound) const
    {
        std::ifstream in(game.file("SAVEDATA\\data.svd"), std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_GE(bytes.size(), 8u);
        for (int i = 0; i < 4; ++i) {
            bytes[static_cast<std::size_t>(i)] = static_cast<char>(music >> (8 * i));
            bytes[static_cast<std::size_t>(4 + i)] = static_cast<char>(sound >> (8 * i));
        }
        game.writeFile("SAVEDATA\\data.svd", bytes);
    }

    // Into the configuration page from the main menu, recording its first
    // visit.
    void walkConfigPage()
    {
        for (int i = 0; i < 3; ++i)
            tap(KEY_DOWN);
        tap(KEY_DECIDE);
        writeVolumes(100, 0);
        frames(35);
        ASSERT_EQ(title().currentPageIndex, TitleScene::CONFIG_PAGE);
        frames(35);
        // Three digits and one; each row under the cursor; both volumes.
        press(KEY_RIGHT);
        press(KEY_LEFT);
        press(KEY_DOWN);
        press(KEY_RIGHT);
        press(KEY_RIGHT);
        for (int row = 1; row < ConfigPage::ROW_COUNT; ++row)
            press(KEY_DOWN);
        press(KEY_UP);
        press(KEY_UP);
        press(KEY_DECIDE); // reset
        frames(10);
        press(KEY_UP);
        press(KEY_DECIDE); // key configuration
        frames(35);
        ASSERT_EQ(title().currentPageIndex, TitleScene::KEY_CONFIG_PAGE);
        frames(35);
    }

    // Down from the defaults row to Back and out by it, then the draws of
    // the whole walk against their record.
    void leaveAndExpect(std::size_t draws, std::uint64_t hash)
    {
        press(KEY_DOWN);
        ASSERT_EQ(page(TitleScene::KEY_CONFIG_PAGE)->cursor, KeyConfigPage::BACK_ROW);
        press(KEY_DECIDE);
        frames(35);
        EXPECT_EQ(title().currentPageIndex, TitleScene::CONFIG_PAGE);
        frames(35);
        EXPECT_EQ(print.draws, draws);
        EXPECT_EQ(print.hash, hash);
    }

    Fingerprint print;
};

class PadConfigRowsRecordTest : public ConfigRowsRecordTest {
protected:
    void SetUp() override
    {
        platform::input::script::attachXInputPad(0);
        ConfigRowsRecordTest::SetUp();
    }
};

} // namespace

TEST_F(ConfigRowsRecordTest, RowsDrawAsRecordedWithoutAPad)
{
    walkConfigPage();
    // Every row, both columns, the command rows, then out by Back.
    for (int row = 1; row <= KeyConfigPage::ROW_COUNT; ++row)
        press(KEY_DOWN);
    press(KEY_RIGHT);
    press(KEY_RIGHT);
    press(KEY_UP);
    press(KEY_UP);
    press(KEY_DECIDE);
    leaveAndExpect(4367u, 16012819025814291387ull);
}

TEST_F(PadConfigRowsRecordTest, RowsDrawAsRecordedWithAPad)
{
    walkConfigPage();
    // The four direction rows take the directions; then the jump to the
    // defaults row and back, buttons on the key rows, the defaults and out
    // by Back.
    for (BYTE key : {KEY_DOWN, KEY_RIGHT, KEY_LEFT, KEY_UP})
        press(key);
    press(KEY_DOWN);
    press(KEY_UP);
    pressButton(XINPUT_GAMEPAD_A);
    pressButton(XINPUT_GAMEPAD_Y);
    for (int row = 6; row < 9; ++row)
        press(KEY_DOWN);
    pressButton(XINPUT_GAMEPAD_LEFT_SHOULDER); // game key 8's button, on row 9
    press(KEY_DECIDE);
    leaveAndExpect(4943u, 2662649939370338421ull);
}
