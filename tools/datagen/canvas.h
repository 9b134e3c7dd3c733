// Drawing surface shared by the image generator and the text renderer.
#pragma once

#include <cstdint>
#include <string>

#include "tools/datagen/datagen.h"

namespace datagen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
};

// Composites colour over the pixel (x, y) with the given coverage (0..1).
void blendPixel(Image& image, int x, int y, Rgba colour, double coverage);
void fillRect(Image& image, Rect rect, Rgba colour);
void strokeRect(Image& image, Rect rect, Rgba colour, int thickness);

enum class Align { Centre, Left, Right };

// Draws UTF-8 text centred in the rectangle (or from its left edge, or up
// to its right edge), as large as fits (up to maxHeight pixels when above
// 0), with a dark outline so that it reads on any background. Latin text
// uses DejaVu Sans; characters it lacks fall back to a Japanese gothic font
// when one is installed.
void drawText(Image& image, Rect rect, const std::string& text, Rgba colour, double maxHeight = 0,
              bool outline = true, Align align = Align::Centre);

// The width in pixels of one line of text at a pixel size.
double textWidth(const std::string& text, int pixelSize);

// True when the Japanese fallback font is installed.
bool hasJapaneseFont();

} // namespace datagen
