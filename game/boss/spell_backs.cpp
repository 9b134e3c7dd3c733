/*
 * Builds three animated backdrops from textured quads. update() only advances counters and draw()
 * derives the offsets from them, so drawing twice without an update gives the same picture. Each
 * draw() opens with beginPass() and ends on the NOTHING blend, so its blend mode doesn't carry
 * over.
 */
#include "game/boss/spell_backs.h"

#include <cmath>

#include "game/boss/boss_draw.h"

using namespace boss_draw;

namespace {

void tile(double x, double y, double width, double height, const char* texture, const char* vertexBuffer)
{
    quad(x, y, width, height, 1.0, 1.0, 0.0, "SIMPLE", "", vertexBuffer, texture);
}

void fieldPicture()
{
    tile(STG_CENTER_X, STG_CENTER_Y, 384.0, 448.0, "SPELLBACK1", "SPELLBACK1_VB");
}

} // namespace

void SpellBack_Tarrow::update()
{
    // 360 steps of 0.833 and 0.827 come to 299.88 and 297.72, almost one 300 by 298 tile, so the
    // return to 0 hardly shows.
    if (++frame >= 360)
        frame = 0;
}

void SpellBack_Tarrow::draw()
{
    beginPass();
    fieldPicture();
    blend("ADD");
    const double driftX = static_cast<float>(0.833f * static_cast<float>(frame));
    const double driftY = static_cast<float>(0.827f * static_cast<float>(frame));
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            tile(STG_LEFT + 300.0 * i - driftX, 464.0 - 298.0 * j + driftY, 300.0, 298.0, "SPELLBACK2",
                "SPELLBACK2_VB");
    }
    blend("NOTHING");
}

void SpellBack_Lisket::update()
{
    ++frame;
}

void SpellBack_Lisket::draw()
{
    beginPass();
    const float c = 0.05f * std::sin(static_cast<float>(frame) * static_cast<float>(DEGREE)) + 0.05f;
    g_graphics->prepareCBPixelColor("CB_PIXEL_COLOR", D3DXVECTOR4(0.0f, 1.0f, 1.0f, c));
    quad(STG_CENTER_X, STG_CENTER_Y, 384.0, 448.0, 1.0, 1.0, 0.0, "SIMPLE_COLOR", "CB_PIXEL_COLOR", "SPELLBACK3_VB",
        "SPELLBACK3");
    blend("NOTHING");
}

void SpellBack_Nerel::update()
{
    ++frame;
    // At half a pixel per step, 512 steps are exactly one 256 tile, so the wrap can't be seen.
    // frame must not wrap along with it: the two sways repeat after 720 and 960 frames.
    if (++scroll >= 512)
        scroll = 0;
}

void SpellBack_Nerel::draw()
{
    beginPass();
    fieldPicture();
    const double down = static_cast<float>(0.5f * static_cast<float>(scroll));
    const double swayA = 64.0 * std::sin(static_cast<float>(0.5f * static_cast<float>(frame)) * DEGREE);
    const double swayB = 64.0 * std::sin(static_cast<float>(0.375f * static_cast<float>(frame)) * DEGREE);
    // Multiplied before the other grid is added, so that only the picture below is affected by it.
    blend("MUL");
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            tile(STG_CENTER_X - 512.0 + 256.0 * i + swayA, 336.0 - 256.0 * j + down, 256.0, 256.0, "SPELLBACK2",
                "SPELLBACK2_VB");
    }
    blend("ADD");
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            tile(STG_CENTER_X - 512.0 + 256.0 * i + swayB, 336.0 - 256.0 * j + down, 256.0, 256.0, "SPELLBACK3",
                "SPELLBACK3_VB");
    }
    blend("NOTHING");
}
