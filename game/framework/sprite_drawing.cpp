#include "game/framework/sprite_drawing.h"

#include "game/framework/globals.h"

void placeSprite2D(double x, double y, double width, double height, double scaleX, double scaleY, double angle)
{
    D3DXMATRIX world;
    g_graphics->createWorldMatrix2D(&world, x, y, width, height, scaleX, scaleY, angle);
    g_graphics->prepareCBVertex2D("CB_VERTEX_2D", &world);
}

void placeWholeScreen2D()
{
    placeSprite2D(SCREEN_CENTER_X, 240.0, 640.0, 480.0);
}

void drawSprite(int count, const std::string& vertexShaderBase, const std::string& pixelShaderBase,
    const std::string& vertexConstantBuffer, const std::string& pixelConstantBuffer, const std::string& vertexBuffer,
    const std::string& texture)
{
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.setVertexShader(vertexShaderBase + "_VS");
    graphics.setGeometryShader("");
    graphics.setPixelShader(pixelShaderBase + "_PS");
    graphics.constantBufferToVertexShader(vertexConstantBuffer, 0);
    graphics.constantBufferToGeometryShader("", 0);
    graphics.constantBufferToPixelShader(pixelConstantBuffer, 0);
    graphics.setVertexBuffer<Kestrix::POSITION_TEXTURE_VERTEX>(vertexBuffer);
    graphics.setInputLayout(vertexShaderBase + "_LAYOUT");
    graphics.setPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    graphics.textureToPixelShader(texture, 0);
    for (int i = 0; i < count; ++i)
        graphics.draw(4);
}

void drawPointSprite(int count, const std::string& geometryShaderBase, const std::string& pixelShaderBase,
    const std::string& geometryConstantBuffer, const std::string& pixelConstantBuffer, const std::string& texture)
{
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.setVertexShader("NOT_VS");
    graphics.setGeometryShader(geometryShaderBase + "_GS");
    graphics.setPixelShader(pixelShaderBase + "_PS");
    graphics.constantBufferToVertexShader("", 0);
    graphics.constantBufferToGeometryShader(geometryConstantBuffer, 0);
    graphics.constantBufferToPixelShader(pixelConstantBuffer, 0);
    graphics.setVertexBuffer<Kestrix::POSITION_VERTEX>("POINT_SPRITE_VB");
    graphics.setInputLayout("NOT_LAYOUT");
    graphics.setPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    graphics.textureToPixelShader(texture, 0);
    for (int i = 0; i < count; ++i)
        graphics.draw(4);
}
