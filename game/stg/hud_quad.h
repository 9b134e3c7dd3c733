// The one way the panel, the banners and the rain effects put a textured
// quad on the logical 640x480 screen: a 2D world matrix centred on (x, y)
// through "CB_VERTEX_2D", then the sprite draw with the "2D" vertex shader.
// The caller has set the views, the states and the pixel constants.
#pragma once

#include <string>

void drawQuad2D(double x, double y, double width, double height, double scaleX, double scaleY, double angle,
    const std::string& pixelShader, const std::string& pixelConstantBuffer, const std::string& vertexBuffer,
    const std::string& texture);
