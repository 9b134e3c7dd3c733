/*
 * Draws the brief sparks of a needle hit as a triangle that narrows and lengthens with its frame
 * counter. Both effect types share one helper for ageing and one for drawing, and differ only in
 * scale and rotation.
 */
#include "game/player/needle_sparks.h"

#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"

namespace {

// Both sparks share their lifetime: drawn with frames 1 to 7.
void advanceSpark(Effect& spark)
{
    spark.frame += 1;
    // At frame 8 both sparks would have a width of exactly zero, so they end there.
    if (spark.frame >= 8)
        spark.dead = true;
}

// The spark is a single triangle with its point at the top, so the
// pipeline is bound by hand rather than through the quad helper.
void drawSpark(double x, double y, float scaleX, float scaleY, double turn)
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.setViews("DEF_SEC");
    graphics.setDepthStencilState("NOTHING");
    placeSprite2D(x, y, 16.0, 16.0, static_cast<double>(scaleX), static_cast<double>(scaleY), turn);
    graphics.setVertexShader("2D_VS");
    graphics.setGeometryShader("");
    graphics.setPixelShader("SIMPLE_PS");
    graphics.constantBufferToVertexShader("CB_VERTEX_2D", 0);
    graphics.constantBufferToGeometryShader("", 0);
    graphics.constantBufferToPixelShader("", 0);
    graphics.setVertexBuffer<Kestrix::POSITION_TEXTURE_VERTEX>("FERRIN_NEEDLE_HIT_VB");
    graphics.setInputLayout("2D_LAYOUT");
    graphics.setPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    graphics.textureToPixelShader("HIT_EFFECT", 0);
    graphics.setBlendState("ADD");
    // Three vertices make the one triangle; the topology and vertex buffer above must agree with
    // this count.
    graphics.draw(3);
    graphics.setBlendState("NOTHING");
}

} // namespace

EF_ferrin_needle_hit::EF_ferrin_needle_hit(double x, double y)
    : x(x)
    , y(y)
{
}

void EF_ferrin_needle_hit::update()
{
    advanceSpark(*this);
}

void EF_ferrin_needle_hit::draw()
{
    const float f = static_cast<float>(frame);
    // By frame 7 the width has fallen from 1 to 0.125 while the height has grown from 2 to 5.5.
    drawSpark(x, y, 1.0f - 0.125f * f, 2.0f + 0.5f * f, 0.0);
}

EF_pomelin_needle_hit::EF_pomelin_needle_hit(double x, double y, double angle)
    : x(x)
    , y(y)
    , angle(angle)
{
}

void EF_pomelin_needle_hit::update()
{
    advanceSpark(*this);
}

void EF_pomelin_needle_hit::draw()
{
    const float f = static_cast<float>(frame);
    // Half the size of the upright spark on both axes at every frame: 0.0625 by 2.75 at frame 7.
    drawSpark(x, y, 0.5f - 0.0625f * f, 1.0f + 0.25f * f, angle);
}
