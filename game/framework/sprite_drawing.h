// The one short sequence of pipeline bindings through which almost
// everything on screen is drawn: a named quad with named shaders, constant
// buffers and texture, or the same as a point sprite expanded by a
// geometry shader. The caller has set the views, the depth-stencil and
// blend states and the contents of the constant buffers.
#pragma once

#include <string>

// Puts the world matrix of a 2D sprite centred on (x, y) of the logical
// 640x480 screen into "CB_VERTEX_2D".
void placeSprite2D(double x, double y, double width, double height, double scaleX = 1.0, double scaleY = 1.0,
    double angle = 0.0);

// The same for a quad covering the whole logical screen.
void placeWholeScreen2D();

// Draws the quad of vertexBuffer count times; the shader names are bases to
// which "_VS", "_PS" and "_LAYOUT" are added.
void drawSprite(int count, const std::string& vertexShaderBase, const std::string& pixelShaderBase,
    const std::string& vertexConstantBuffer, const std::string& pixelConstantBuffer, const std::string& vertexBuffer,
    const std::string& texture);

// The same through the point-sprite geometry shaders: position and size
// come from the geometry constant buffer, the vertex buffer is the single
// point "POINT_SPRITE_VB".
void drawPointSprite(int count, const std::string& geometryShaderBase, const std::string& pixelShaderBase,
    const std::string& geometryConstantBuffer, const std::string& pixelConstantBuffer, const std::string& texture);
