// Text on the placeholder images, through FreeType.
#include "tools/datagen/canvas.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace datagen {

namespace {

// Draws single lines of text into an image. drawText decodes UTF-8 into characters, has layout
// rasterize each one with the first font that holds it, retries at smaller sizes until the line
// fits, then blends the glyphs in; textWidth measures through the same layout. One Fonts object,
// created on first use, serves every call, and layout changes the pixel size of its faces, so
// calls from several threads at once would disturb each other.
constexpr const char* kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kLatinFontFallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kJapaneseFont = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";

class Fonts {
public:
    Fonts()
    {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            return;
        }
        // The fallback is opened only when the bold face fails. A missing font is no error here:
        // its pointer stays null and the methods below work around it.
        if (FT_New_Face(library_, kLatinFont, 0, &latin_) != 0
            && FT_New_Face(library_, kLatinFontFallback, 0, &latin_) != 0)
            latin_ = nullptr;
        if (FT_New_Face(library_, kJapaneseFont, 0, &japanese_) != 0)
            japanese_ = nullptr;
    }
    ~Fonts()
    {
        if (latin_)
            FT_Done_Face(latin_);
        if (japanese_)
            FT_Done_Face(japanese_);
        if (library_)
            FT_Done_FreeType(library_);
    }
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // The face that has a glyph for the character, and the glyph index.
    FT_Face faceFor(char32_t ch, FT_UInt& glyph) const
    {
        // Latin is asked first, so a character both fonts hold comes from it. Index 0 means the
        // font lacks the character; when both do, the caller gets glyph 0, the font's
        // missing-character shape, or a null face if no font opened.
        for (FT_Face face : {latin_, japanese_}) {
            if (!face)
                continue;
            glyph = FT_Get_Char_Index(face, ch);
            if (glyph != 0)
                return face;
        }
        glyph = 0;
        return latin_ ? latin_ : japanese_;
    }
    bool hasJapanese() const { return japanese_ != nullptr; }

private:
    FT_Library library_ = nullptr;
    FT_Face latin_ = nullptr;
    FT_Face japanese_ = nullptr;
};

Fonts& fonts()
{
    static Fonts instance;
    return instance;
}

std::u32string decodeUtf8(const std::string& text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits tell how many bytes follow, with -1 for a byte that can't lead.
        // For E3 81 82, 0xE3 gives 2, the mask keeps its low four bits, 3, and the two following
        // bytes add six bits each, making U+3042.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            out += U'?';
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= text.size()) {
                ok = false;
                break;
            }
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Only the lead byte is skipped, so decoding picks up at the very next one: a string cut
        // off after E3 81 yields two question marks.
        if (!ok) {
            out += U'?';
            ++i;
            continue;
        }
        out += cp;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

struct Glyph {
    std::vector<std::uint8_t> bitmap;
    int width = 0, rows = 0, left = 0, top = 0;
    double advance = 0;
};

// Renders one line of text at the pixel size; returns its glyphs and width.
std::vector<Glyph> layout(const std::u32string& text, int pixelSize, double& width, double& ascent, double& descent)
{
    std::vector<Glyph> glyphs;
    width = 0;
    ascent = 0;
    descent = 0;
    for (char32_t ch : text) {
        FT_UInt index = 0;
        FT_Face face = fonts().faceFor(ch, index);
        Glyph g;
        if (face && FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) == 0
            && FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            g.width = static_cast<int>(slot->bitmap.width);
            g.rows = static_cast<int>(slot->bitmap.rows);
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.advance = slot->advance.x / 64.0;
            g.bitmap.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.rows));
            // Copied because the face reuses its slot for the next glyph, and row by row because
            // pitch can exceed the width.
            for (int y = 0; y < g.rows; ++y)
                for (int x = 0; x < g.width; ++x)
                    g.bitmap[static_cast<std::size_t>(y * g.width + x)]
                        = slot->bitmap.buffer[y * slot->bitmap.pitch + x];
            // Taken from the face, not the glyph, so the line's height does not hang on how tall
            // its letters are. FreeType gives the descender as a negative number, in 1/64 pixel.
            ascent = std::max(ascent, face->size->metrics.ascender / 64.0);
            descent = std::max(descent, -face->size->metrics.descender / 64.0);
        } else {
            g.advance = pixelSize * 0.5;
        }
        width += g.advance;
        glyphs.push_back(std::move(g));
    }
    return glyphs;
}

} // namespace

bool hasJapaneseFont()
{
    return fonts().hasJapanese();
}

double textWidth(const std::string& text, int pixelSize)
{
    double width = 0, ascent = 0, descent = 0;
    layout(decodeUtf8(text), pixelSize, width, ascent, descent);
    return width;
}

void drawText(Image& image, Rect rect, const std::string& text, Rgba colour, double maxHeight, bool outline,
              Align align)
{
    const std::u32string chars = decodeUtf8(text);
    if (chars.empty() || rect.w < 2 || rect.h < 2)
        return;
    const double pad = outline ? 2.0 : 0.0;
    int size = static_cast<int>(std::floor(rect.h * 0.8));
    if (maxHeight > 0)
        size = std::min(size, static_cast<int>(maxHeight));
    size = std::max(size, 4);
    double width = 0, ascent = 0, descent = 0;
    std::vector<Glyph> glyphs;
    // Shrink until the line fits the rectangle.
    for (; size >= 4; --size) {
        glyphs = layout(chars, size, width, ascent, descent);
        // An outlined line in a rectangle 100 wide may take 90 pixels: 94 less 2 for the outline
        // on each side. If even size 4 is too big, the loop ends with the glyphs of size 4, which
        // are drawn anyway.
        if (width + 2 * pad <= rect.w * 0.94 && ascent + descent <= rect.h + 0.5 * size)
            break;
    }
    const double margin = pad + rect.w * 0.03;
    double originX = rect.x + (rect.w - width) / 2.0;
    if (align == Align::Left)
        originX = rect.x + margin;
    else if (align == Align::Right)
        originX = rect.x + rect.w - margin - width;
    const double baseline = rect.y + (rect.h - (ascent + descent)) / 2.0 + ascent;
    // A dark outline round light text, a light one round dark text.
    const bool darkText = colour.r * 0.3f + colour.g * 0.59f + colour.b * 0.11f < 0.4f;
    const Rgba shadow = darkText ? Rgba{1.0f, 1.0f, 1.0f, colour.a * 0.8f} : Rgba{0.05f, 0.05f, 0.08f, colour.a};
    // Stamps the whole line shifted by dx and dy. pen keeps its fraction and is rounded per glyph,
    // so rounding errors don't add up along the line.
    auto stamp = [&](double dx, double dy, Rgba c) {
        double pen = originX + dx;
        for (const Glyph& g : glyphs) {
            const int gx = static_cast<int>(std::lround(pen)) + g.left;
            const int gy = static_cast<int>(std::lround(baseline + dy)) - g.top;
            for (int y = 0; y < g.rows; ++y)
                for (int x = 0; x < g.width; ++x) {
                    const int v = g.bitmap[static_cast<std::size_t>(y * g.width + x)];
                    if (v)
                        blendPixel(image, gx + x, gy + y, c, v / 255.0);
                }
            pen += g.advance;
        }
    };
    if (outline) {
        const int r = size >= 24 ? 2 : 1;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (dx != 0 || dy != 0)
                    stamp(dx, dy, shadow);
    }
    // Comes last so that the text covers the outline copies, which also overlap the inside of the
    // letters.
    stamp(0, 0, colour);
}

} // namespace datagen
