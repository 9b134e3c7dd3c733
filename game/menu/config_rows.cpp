/*
 * Fades a configuration row in and out with its page, draws it shaded or plain according to the
 * page's cursor, and draws numbers digit by digit.
 */
#include "game/menu/config_rows.h"

#include <algorithm>
#include <utility>

#include "game/framework/sprite_drawing.h"

ConfigRowEffect::ConfigRowEffect(double x, double y, std::string textureName, int row, TitlePage* page)
    : x(x)
    , y(y)
    , row(row)
    , textureName(std::move(textureName))
    , vertexBufferName(this->textureName + "_VB_" + std::to_string(row))
    , page(page)
{
}

void ConfigRowEffect::update()
{
    // Alpha moves with frame at 0.033 a step, so 30 frames bring it to about 0.99. A page that
    // closes at frame 12 fades its row out in 12 frames, not 30.
    if (!page->closing && frame < 30) {
        ++frame;
        alpha += 0.033f;
    } else if (page->closing && frame > 0) {
        --frame;
        alpha -= 0.033f;
    }
}

void ConfigRowEffect::draw()
{
    if (alpha <= 0.0)
        return;
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    const D3DXVECTOR4 shade(0.0f, 0.0f, 0.0f, page->cursor == row ? 0.0f : 0.75f);
    g_graphics->prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", shade, alpha);
    g_graphics->setBlendState("ALPHA");
    placeSprite2D(x, y, 170.0, 38.2, 0.8, 0.8, 0.0);
    drawSprite(1, "2D", "SIMPLE_COLOR_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA", vertexBufferName, textureName);
    drawDetails();
    g_graphics->setBlendState("NOTHING");
}

void drawConfigNumber(int value, double rightX, double y)
{
    value = std::max(value, 0);
    int k = 0;
    // The body runs before the test, so 0, or a negative value raised to 0, still draws one digit.
    // 305 puts 5 at rightX, 0 at rightX - 16 and 3 at rightX - 32.
    do {
        placeSprite2D(rightX - 16.0 * k, y, 16.0, 19.0, 1.6, 1.6, 0.0);
        drawSprite(1, "2D", "SIMPLE_COLOR_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA",
            "CONFIG_NUMBER_VB_" + std::to_string(value % 10), "CONFIG_NUMBER");
        value /= 10;
        ++k;
    } while (value > 0);
}
