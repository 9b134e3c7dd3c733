// Small drawing and lookup helpers shared by the boss framework's effects:
// the view and state set-up of a 2D pass, one textured quad, the owner
// watch of an effect that follows a boss phase, the player's height and the
// digit walk of the numbers on screen.
#pragma once

#include <string>

#include <kestrix/direct3d11_wrapper.h>

#include "game/boss/boss.h"
#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"
#include "game/player/player.h"

namespace boss_draw {

inline constexpr double DEGREE = 0.017453293;

// Views "DEF_SEC" and no depth test, as every 2D draw of a boss effect.
inline void beginPass()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
}

inline void blend(const char* state)
{
    g_graphics->setBlendState(state);
}

// One quad centred on (x, y) with the "2D" vertex shader.
inline void quad(double x, double y, double width, double height, double scaleX, double scaleY, double angle,
    const std::string& pixelShader, const std::string& pixelBuffer, const std::string& vertexBuffer,
    const std::string& texture)
{
    placeSprite2D(x, y, width, height, scaleX, scaleY, angle);
    drawSprite(1, "2D", pixelShader, "CB_VERTEX_2D", pixelBuffer, vertexBuffer, texture);
}

inline void alpha(double value)
{
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", value);
}

inline void colourAlpha(float r, float g, float b, float w, double value)
{
    g_graphics->prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", D3DXVECTOR4(r, g, b, w), value);
}

// The phase behind a link, or null once it has ended (dead or released).
template <class T>
T* liveOwner(const EnemyLink<T>& owner)
{
    T* phase = owner.get();
    return phase && !phase->dead ? phase : nullptr;
}

// Where the HUD looks for the player; the spawn point without a character.
inline double playerY()
{
    return g_player ? g_player->y : 404.0;
}

// Calls draw(i, digit) for the digits of value from the last one leftwards
// (i = 0 for the units); 0 gives one digit. A negative value gives the
// negative remainders, for which no cell exists.
template <class F>
void forEachDigit(long long value, F draw)
{
    int i = 0;
    do {
        draw(i, static_cast<int>(value % 10));
        value /= 10;
        ++i;
    } while (value != 0);
}

inline std::string digitCell(const char* sheet, int digit)
{
    return std::string(sheet) + "_VB_" + std::to_string(digit);
}

} // namespace boss_draw
