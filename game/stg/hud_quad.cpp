/*
 * Draws a textured quad in two steps, placement and then the sprite draw.
 */
#include "game/stg/hud_quad.h"

#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"

void drawQuad2D(double x, double y, double width, double height, double scaleX, double scaleY, double angle,
    const std::string& pixelShader, const std::string& pixelConstantBuffer, const std::string& vertexBuffer,
    const std::string& texture)
{
    // Must come first: the draw takes its position from the matrix placed here.
    placeSprite2D(x, y, width, height, scaleX, scaleY, angle);
    drawSprite(1, "2D", pixelShader, "CB_VERTEX_2D", pixelConstantBuffer, vertexBuffer, texture);
}
