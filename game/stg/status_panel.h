// The status panel around the playfield: the frame picture, the row labels
// and separator lines, scores, lives, bombs and their pieces, graze and
// bullet counts, the rain gauge, the point pool, the rain time over the
// playfield and the caption. It is redrawn in full every frame from the
// game status and keeps no state of its own; the draws are members of
// STGScene (drawFrame ... drawNumbers), defined in status_panel.cpp.
#pragma once

#include <cstdint>
#include <string>

#include <platform/d3dx.h>

// What a panel quad's pixel shader reads, filled before each quad of a
// readout: nothing, an alpha, a colour, or a colour with an alpha.
struct PanelConstants {
    enum class Kind { None, Alpha, Color, ColorAlpha };
    Kind kind = Kind::None;
    D3DXVECTOR4 color{0.0f, 0.0f, 0.0f, 0.0f};
    double alpha = 0.0;
    // False when the caller has filled the buffer once for many quads.
    bool refill = true;

    static PanelConstants none() { return {}; }
    static PanelConstants withAlpha(double alpha) { return {Kind::Alpha, {0.0f, 0.0f, 0.0f, 0.0f}, alpha, true}; }
    static PanelConstants withColor(D3DXVECTOR4 color) { return {Kind::Color, color, 0.0, true}; }
    static PanelConstants withColorAlpha(D3DXVECTOR4 color, double alpha)
    {
        return {Kind::ColorAlpha, color, alpha, true};
    }
    // "CB_PIXEL_COLOR" as the caller has already filled it.
    static PanelConstants filledColor() { return {Kind::Color, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0, false}; }

    // The constant-buffer key the sprite draw binds ("" for none).
    const char* bufferName() const;
    // Writes the values into that buffer; nothing for none.
    void fill() const;
};

// One quad of the panel, w x h at one scale for both axes, centred on
// (x, y); the pixel constants are filled first.
void drawPanelQuad(double x, double y, double width, double height, double scale, const std::string& pixelShader,
    const PanelConstants& constants, const std::string& vertexBuffer, const std::string& texture);

// A whole number drawn digit by digit from the right (the rightmost digit
// centred at x0), without leading zeros, with a thousands separator between
// every three digits: digits 12 apart, 17 across a separator.
void drawDigitRow(std::uint64_t value, double x0, double y, double scale, const std::string& pixelShader,
    const PanelConstants& constants);
