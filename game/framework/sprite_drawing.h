// The one short sequence of pipeline bindings through which almost
// everything on screen is drawn: a named quad with named shaders, constant
// buffers and texture, or the same as a point sprite expanded by a
// geometry shader. The caller has set the views, the depth-stencil and
// blend states and the contents of the constant buffers.
//
// Objects drawn every frame in numbers (bullet feedback, zako, items) keep
// their keys spelled out once: the passes and key strips below are made
// once per run and handed to the draws by reference.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include <kestrix/name_registry.h>
#include <platform/d3d11.h>
#include <platform/d3dx.h>

// Keys every sprite draw of the shooting field names.
inline const std::string KEY_DEF_SEC = "DEF_SEC";
inline const std::string KEY_NOTHING = "NOTHING";
inline const std::string KEY_ADD = "ADD";
inline const std::string KEY_ALPHA = "ALPHA";
inline const std::string KEY_CB_VERTEX_2D = "CB_VERTEX_2D";
inline const std::string KEY_CB_PIXEL_ALPHA = "CB_PIXEL_ALPHA";
inline const std::string KEY_CB_PIXEL_COLOR = "CB_PIXEL_COLOR";
inline const std::string KEY_CB_PIXEL_COLOR_ALPHA = "CB_PIXEL_COLOR_ALPHA";

// What the shader, layout and constant-buffer names of a pass found in the
// registries, kept between draws. Every quad and field sprite draws through
// one pass, so the pass's seven names are checked by one epoch here rather
// than seven in each sprite's draw.
struct RememberedPass {
    Kestrix::RememberedName<ID3D11VertexShader*> vertexShader;
    Kestrix::RememberedName<ID3D11PixelShader*> pixelShader;
    Kestrix::RememberedName<ID3D11InputLayout*> inputLayout;
    Kestrix::RememberedName<ID3D11Buffer*> vertexConstantBuffer;
    Kestrix::RememberedName<ID3D11Buffer*> pixelConstantBuffer;

    // What the whole pass found, its quads' empty geometry names with it,
    // while no registry anywhere has changed since namesEpoch: a sprite
    // then checks that one epoch, not one for each name. The vertex
    // shader's epoch above says whose registries they were. Never null
    // once filled: an absent name points at an empty object.
    struct Found {
        ID3D11VertexShader* const* vertexShader = nullptr;
        ID3D11GeometryShader* const* geometryShader = nullptr;
        ID3D11PixelShader* const* pixelShader = nullptr;
        ID3D11Buffer* const* vertexConstantBuffer = nullptr;
        ID3D11Buffer* const* geometryConstantBuffer = nullptr;
        ID3D11Buffer* const* pixelConstantBuffer = nullptr;
        ID3D11InputLayout* const* inputLayout = nullptr;
    };
    Found found;
    std::uint64_t namesEpoch = 0;
};

// What a sprite's quad name and texture name found, kept by the object
// that draws with them: one per name.
using RememberedQuad = Kestrix::RememberedName<ID3D11Buffer*>;
using RememberedTexture = Kestrix::RememberedName<ID3D11ShaderResourceView*>;

// The shaders, input layout and constant buffers of one kind of quad draw,
// their names built from the bases once.
struct SpritePass {
    SpritePass(std::string_view vertexShaderBase, std::string_view pixelShaderBase,
        std::string_view vertexConstantBuffer, std::string_view pixelConstantBuffer);

    std::string vertexShader; // base + "_VS"
    std::string pixelShader;  // base + "_PS"
    std::string inputLayout;  // vertex base + "_LAYOUT"
    std::string vertexConstantBuffer;
    std::string pixelConstantBuffer;
    // Filled by the draws; the names above never change.
    mutable RememberedPass remembered;
};

// The 2D passes of the field: plain, with opacity, tinted, tinted with
// opacity. Made as the program starts and asked for by the draws, every
// one of them: found by the accessors with nothing to check.
namespace sprite_passes {
extern const SpritePass simple;
extern const SpritePass alpha;
extern const SpritePass colour;
extern const SpritePass colourAlpha;
} // namespace sprite_passes

inline const SpritePass& simpleSpritePass()
{
    return sprite_passes::simple;
}
inline const SpritePass& alphaSpritePass()
{
    return sprite_passes::alpha;
}
inline const SpritePass& colourSpritePass()
{
    return sprite_passes::colour;
}
inline const SpritePass& colourAlphaSpritePass()
{
    return sprite_passes::colourAlpha;
}

// The keys prefix + "0", prefix + "1", ... of an animation strip, built on
// first use and kept, so a draw picks its cell's key without making it.
class KeyStrip {
public:
    explicit KeyStrip(std::string prefix);
    // The cells point into the strip's own keys.
    KeyStrip(const KeyStrip&) = delete;
    KeyStrip& operator=(const KeyStrip&) = delete;

    // prefix + the decimal index; valid until the next call for a negative
    // index, else for the whole run.
    const std::string& operator[](int index);
    // What the quad of that key found, for an index asked for before (a
    // negative one keeps nothing).
    RememberedQuad& found(int index);
    // The prefix alone, itself a key where an object has one fixed sprite.
    const std::string& prefix() const { return prefix_; }

    // A cell's key and what its quad found, together: what an animated
    // sprite needs each time its cell changes.
    struct Cell {
        const std::string* key;
        RememberedQuad* found;
    };
    // The same as (*this)[index] and found(index); the cells made so far
    // are handed out without a search.
    Cell cell(int index)
    {
        if (static_cast<std::size_t>(index) < cells_.size())
            return cells_[static_cast<std::size_t>(index)];
        const std::string& key = (*this)[index];
        return {&key, &found(index)};
    }

private:
    std::string prefix_;
    std::deque<std::string> keys_;
    std::deque<RememberedQuad> found_;
    // Points into keys_ and found_, cell by cell.
    std::vector<Cell> cells_;
    std::string scratch_;
    RememberedQuad scratchFound_;
};

// The strip of the prefix head + tail, one per prefix for the whole run.
// Look it up when the drawing object is made, not at each draw.
KeyStrip& keyStrip(std::string_view head, std::string_view tail = {});

// The shooting field's own sprite draws, which come by the thousand in a
// frame: the views "DEF_SEC" with no depth test, the blend states "NOTHING",
// "ALPHA" and "ADD", and the opacity and tint buffers, every name looked up
// once for the run. What they bind is what the same calls by name bind.
enum class FieldBlend { Nothing, Alpha, Add };

// setViews("DEF_SEC") and setDepthStencilState("NOTHING").
void setFieldViews();
void setFieldBlend(FieldBlend blend);
// prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha).
void fillPixelAlpha(double alpha);
// prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", colour, alpha).
void fillPixelColorAlpha(const D3DXVECTOR4& colour, double alpha);
// A world matrix made beforehand into "CB_VERTEX_2D".
void placeWorld2D(D3DXMATRIX* world);

// Puts the world matrix of a 2D sprite centred on (x, y) of the logical
// 640x480 screen into "CB_VERTEX_2D".
void placeSprite2D(double x, double y, double width, double height, double scaleX = 1.0, double scaleY = 1.0,
    double angle = 0.0);

// placeSprite2D for a sprite drawn again and again with one size, scale and
// angle: the matrix of its shape is kept and made again only when one of
// them, or the screen's scale, has changed. Only where it stands is new
// work at each draw; the floats are the same to the bit.
class SpriteShape2D {
public:
    void place(double x, double y, double width, double height, double scaleX, double scaleY, double angle);
    // The world matrix alone, for a caller that keeps it.
    void make(D3DXMATRIX* world, double x, double y, double width, double height, double scaleX, double scaleY,
        double angle);

private:
    // width, height, scaleX, scaleY, angle and the screen's two scales,
    // compared by their bits: a turn of -0 is not one of +0.
    std::array<double, 7> made_{};
    bool valid_ = false;
    D3DXMATRIX shape_{};
};

// The same for a quad covering the whole logical screen.
void placeWholeScreen2D();

// Draws the quad of vertexBuffer count times; the shader names are bases to
// which "_VS", "_PS" and "_LAYOUT" are added.
void drawSprite(int count, const std::string& vertexShaderBase, const std::string& pixelShaderBase,
    const std::string& vertexConstantBuffer, const std::string& pixelConstantBuffer, const std::string& vertexBuffer,
    const std::string& texture);
void drawSprite(int count, const SpritePass& pass, const std::string& vertexBuffer, const std::string& texture);
// The same for a caller that draws the same quad and texture again and
// again and keeps what their names found.
void drawSprite(int count, const SpritePass& pass, const std::string& vertexBuffer, RememberedQuad& foundQuad,
    const std::string& texture, RememberedTexture& foundTexture);

// One sprite of the field with its world matrix made beforehand: the same
// as setFieldViews(), placeWorld2D(world), setFieldBlend(blend),
// drawSprite(1, pass, ...) and setFieldBlend(FieldBlend::Nothing), for the
// passes without a pixel constant buffer to fill.
void drawFieldSprite(const D3DXMATRIX& world, FieldBlend blend, const SpritePass& pass,
    const std::string& vertexBuffer, RememberedQuad& foundQuad, const std::string& texture,
    RememberedTexture& foundTexture);

// The same through the point-sprite geometry shaders: position and size
// come from the geometry constant buffer, the vertex buffer is the single
// point "POINT_SPRITE_VB".
void drawPointSprite(int count, const std::string& geometryShaderBase, const std::string& pixelShaderBase,
    const std::string& geometryConstantBuffer, const std::string& pixelConstantBuffer, const std::string& texture);
