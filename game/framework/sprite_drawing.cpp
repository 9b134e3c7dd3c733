#include "game/framework/sprite_drawing.h"

#include <array>
#include <bit>
#include <cstdint>
#include <unordered_map>

#include "game/framework/globals.h"

namespace {

const std::string NO_KEY;

std::string joined(std::string_view base, std::string_view suffix)
{
    std::string key;
    key.reserve(base.size() + suffix.size());
    key.append(base).append(suffix);
    return key;
}

// Lets the strips be found by a string_view without making a string.
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

} // namespace

SpritePass::SpritePass(std::string_view vertexShaderBase, std::string_view pixelShaderBase,
    std::string_view vertexConstantBuffer, std::string_view pixelConstantBuffer)
    : vertexShader(joined(vertexShaderBase, "_VS"))
    , pixelShader(joined(pixelShaderBase, "_PS"))
    , inputLayout(joined(vertexShaderBase, "_LAYOUT"))
    , vertexConstantBuffer(vertexConstantBuffer)
    , pixelConstantBuffer(pixelConstantBuffer)
{
}

namespace sprite_passes {
const SpritePass simple("2D", "SIMPLE", "CB_VERTEX_2D", "");
const SpritePass alpha("2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA");
const SpritePass colour("2D", "SIMPLE_COLOR", "CB_VERTEX_2D", "CB_PIXEL_COLOR");
const SpritePass colourAlpha("2D", "SIMPLE_COLOR_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA");
} // namespace sprite_passes

KeyStrip::KeyStrip(std::string prefix)
    : prefix_(std::move(prefix))
{
}

const std::string& KeyStrip::operator[](int index)
{
    if (index < 0) {
        scratch_ = prefix_ + std::to_string(index);
        return scratch_;
    }
    // A deque keeps the keys already handed out where they are.
    while (keys_.size() <= static_cast<std::size_t>(index)) {
        keys_.push_back(prefix_ + std::to_string(keys_.size()));
        found_.emplace_back();
        cells_.push_back({&keys_.back(), &found_.back()});
    }
    return keys_[static_cast<std::size_t>(index)];
}

RememberedQuad& KeyStrip::found(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= found_.size()) {
        scratchFound_ = RememberedQuad{};
        return scratchFound_;
    }
    return found_[static_cast<std::size_t>(index)];
}

KeyStrip& keyStrip(std::string_view head, std::string_view tail)
{
    static std::unordered_map<std::string, KeyStrip, KeyHash, std::equal_to<>> strips;
    // The prefix is put together in one reused buffer, so finding a strip
    // that exists allocates nothing.
    static std::string prefix;
    prefix.assign(head).append(tail);
    auto found = strips.find(std::string_view(prefix));
    if (found == strips.end())
        found = strips.try_emplace(prefix, prefix).first;
    return found->second;
}

namespace {

// What the fixed names of the field's sprite draws found, kept for the run.
struct FieldDrawNames {
    Kestrix::Direct3D11Wrapper::RememberedViews views;
    Kestrix::RememberedName<ID3D11DepthStencilState*> noDepth;
    Kestrix::RememberedName<ID3D11BlendState*> noBlend;
    Kestrix::RememberedName<ID3D11BlendState*> alphaBlend;
    Kestrix::RememberedName<ID3D11BlendState*> addBlend;
    Kestrix::RememberedName<ID3D11Buffer*> vertex2D;
    Kestrix::RememberedName<ID3D11Buffer*> pixelAlpha;
    Kestrix::RememberedName<ID3D11Buffer*> pixelColorAlpha;
};

// Filled as the program is loaded, so that finding it needs no guard.
constinit FieldDrawNames fieldNames;

FieldDrawNames& fieldDrawNames()
{
    return fieldNames;
}

} // namespace

namespace {

// The bodies of the calls below, folded into drawFieldSprite: the field's
// sprites come by the thousand in a frame, and a call for each step would
// cost more than its work.
[[gnu::always_inline]] inline void bindFieldViews()
{
    FieldDrawNames& names = fieldDrawNames();
    g_graphics->setViewsAndDepthStencilState(KEY_DEF_SEC, names.views, KEY_NOTHING, names.noDepth);
}

} // namespace

void setFieldViews()
{
    bindFieldViews();
}

namespace {

// The name and what it found of a field blend state.
struct FieldBlendName {
    const std::string& key;
    Kestrix::RememberedName<ID3D11BlendState*>& found;
};

FieldBlendName fieldBlendName(FieldBlend blend)
{
    FieldDrawNames& names = fieldDrawNames();
    switch (blend) {
    case FieldBlend::Alpha:
        return {KEY_ALPHA, names.alphaBlend};
    case FieldBlend::Add:
        return {KEY_ADD, names.addBlend};
    case FieldBlend::Nothing:
        break;
    }
    return {KEY_NOTHING, names.noBlend};
}

} // namespace

namespace {

[[gnu::always_inline]] inline void bindFieldBlend(FieldBlend blend)
{
    const FieldBlendName name = fieldBlendName(blend);
    g_graphics->setBlendState(name.key, name.found);
}

[[gnu::always_inline]] inline void fillWorld2D(D3DXMATRIX* world)
{
    g_graphics->prepareCBVertex2D(KEY_CB_VERTEX_2D, world, fieldDrawNames().vertex2D);
}

} // namespace

void setFieldBlend(FieldBlend blend)
{
    bindFieldBlend(blend);
}

void fillPixelAlpha(double alpha)
{
    g_graphics->prepareCBPixelAlpha(KEY_CB_PIXEL_ALPHA, alpha, fieldDrawNames().pixelAlpha);
}

void fillPixelColorAlpha(const D3DXVECTOR4& colour, double alpha)
{
    g_graphics->prepareCBPixelColorAlpha(KEY_CB_PIXEL_COLOR_ALPHA, colour, alpha, fieldDrawNames().pixelColorAlpha);
}

void placeWorld2D(D3DXMATRIX* world)
{
    fillWorld2D(world);
}

void placeSprite2D(double x, double y, double width, double height, double scaleX, double scaleY, double angle)
{
    D3DXMATRIX world;
    g_graphics->createWorldMatrix2D(&world, x, y, width, height, scaleX, scaleY, angle);
    placeWorld2D(&world);
}

namespace {

// A shape made again, then put in place: out of SpriteShape2D::make, whose
// usual way, the shape kept, then passes straight on to placing it.
[[gnu::noinline]] void remakeAndPlace(Kestrix::Direct3D11Wrapper& graphics, D3DXMATRIX& shape,
    std::array<double, 7>& made, bool& valid, D3DXMATRIX* world, double x, double y, double width, double height,
    double scaleX, double scaleY, double angle)
{
    graphics.createSpriteShape2D(&shape, width, height, scaleX, scaleY, angle);
    made = {width, height, scaleX, scaleY, angle, graphics.screenScaleX, graphics.screenScaleY};
    valid = true;
    graphics.placeSpriteShape2D(world, shape, x, y);
}

} // namespace

void SpriteShape2D::make(
    D3DXMATRIX* world, double x, double y, double width, double height, double scaleX, double scaleY, double angle)
{
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    // Bit by bit, word by word, in line: seven words cost less than a call
    // to compare bytes, and every sprite asks this at every draw.
    const auto differs = [this](std::size_t i, double now) {
        return std::bit_cast<std::uint64_t>(now) ^ std::bit_cast<std::uint64_t>(made_[i]);
    };
    const std::uint64_t changed = differs(0, width) | differs(1, height) | differs(2, scaleX) | differs(3, scaleY) |
        differs(4, angle) | differs(5, graphics.screenScaleX) | differs(6, graphics.screenScaleY);
    if (changed != 0 || !valid_) [[unlikely]] {
        remakeAndPlace(graphics, shape_, made_, valid_, world, x, y, width, height, scaleX, scaleY, angle);
        return;
    }
    graphics.placeSpriteShape2D(world, shape_, x, y);
}

void SpriteShape2D::place(double x, double y, double width, double height, double scaleX, double scaleY, double angle)
{
    D3DXMATRIX world;
    make(&world, x, y, width, height, scaleX, scaleY, angle);
    placeWorld2D(&world);
}

void placeWholeScreen2D()
{
    placeSprite2D(SCREEN_CENTER_X, 240.0, 640.0, 480.0);
}

namespace {

// What an absent name finds: an empty object, so that what a pass found
// is never null.
template <class T>
const T* foundOrEmpty(const T* entry)
{
    static const T empty{};
    return entry ? entry : &empty;
}

// Looks up every name of the pass again, through its remembered names, and
// keeps where they are found until a registry changes. Out of the draws,
// which seldom need it.
[[gnu::noinline]] void findPass(Kestrix::Direct3D11Wrapper& graphics, const std::string& vertexShader,
    const std::string& pixelShader, const std::string& inputLayout, const std::string& vertexConstantBuffer,
    const std::string& pixelConstantBuffer, RememberedPass& pass)
{
    // Quads never use the geometry stage: its empty names are looked up
    // through names kept for every pass.
    static Kestrix::RememberedName<ID3D11GeometryShader*> noGeometryShader;
    static Kestrix::RememberedName<ID3D11Buffer*> noGeometryConstantBuffer;
    RememberedPass::Found& found = pass.found;
    found.vertexShader = foundOrEmpty(graphics.vertexShaders.lookup(vertexShader, pass.vertexShader));
    found.geometryShader = foundOrEmpty(graphics.geometryShaders.lookup(NO_KEY, noGeometryShader));
    found.pixelShader = foundOrEmpty(graphics.pixelShaders.lookup(pixelShader, pass.pixelShader));
    found.vertexConstantBuffer =
        foundOrEmpty(graphics.constantBuffers.lookup(vertexConstantBuffer, pass.vertexConstantBuffer));
    found.geometryConstantBuffer = foundOrEmpty(graphics.constantBuffers.lookup(NO_KEY, noGeometryConstantBuffer));
    found.pixelConstantBuffer =
        foundOrEmpty(graphics.constantBuffers.lookup(pixelConstantBuffer, pass.pixelConstantBuffer));
    found.inputLayout = foundOrEmpty(graphics.inputLayouts.lookup(inputLayout, pass.inputLayout));
    pass.namesEpoch = Kestrix::latestNameRegistryEpoch();
}

// The binds of one quad draw, by full key; pass and sprite keep what the
// names found where the caller draws with the same names again. While no
// registry has changed, the pass's seven names cost one compare; the quad
// and texture, which change from sprite to sprite, are kept by name. In
// line in each drawSprite, which then passes no eleven arguments on.
[[gnu::flatten, gnu::always_inline]] inline void bindAndDrawQuad(int count, const std::string& vertexShader, const std::string& pixelShader,
    const std::string& inputLayout, const std::string& vertexConstantBuffer, const std::string& pixelConstantBuffer,
    RememberedPass& pass, const std::string& vertexBuffer, RememberedQuad& foundQuad, const std::string& texture,
    RememberedTexture& foundTexture)
{
    using Kestrix::getHashTableValue;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    if (pass.namesEpoch != Kestrix::latestNameRegistryEpoch() ||
        pass.vertexShader.epoch != graphics.vertexShaders.epoch()) [[unlikely]]
        findPass(graphics, vertexShader, pixelShader, inputLayout, vertexConstantBuffer, pixelConstantBuffer, pass);
    const RememberedPass::Found& found = pass.found;
    // Found first, then put together: the binds are then written once,
    // with nothing cleared first only to be written over.
    ID3D11Buffer* const foundVertexBuffer = getHashTableValue(graphics.vertexBuffers, vertexBuffer, foundQuad);
    ID3D11ShaderResourceView* const foundView = getHashTableValue(graphics.textures, texture, foundTexture);
    const Kestrix::Direct3D11Wrapper::PipelineBinds binds{*found.vertexShader, *found.geometryShader,
        *found.pixelShader, *found.vertexConstantBuffer, *found.geometryConstantBuffer, *found.pixelConstantBuffer,
        foundVertexBuffer, *found.inputLayout, foundView, sizeof(Kestrix::POSITION_TEXTURE_VERTEX),
        D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP};
    graphics.bindPipeline(binds);
    for (int i = 0; i < count; ++i)
        graphics.draw(4);
}

// base + suffix put together in a buffer kept for the run, so that naming
// shaders by their bases allocates nothing once the buffer has grown.
const std::string& joinedInto(std::string& buffer, std::string_view base, std::string_view suffix)
{
    buffer.assign(base).append(suffix);
    return buffer;
}

} // namespace

void drawSprite(int count, const std::string& vertexShaderBase, const std::string& pixelShaderBase,
    const std::string& vertexConstantBuffer, const std::string& pixelConstantBuffer, const std::string& vertexBuffer,
    const std::string& texture)
{
    static std::string vertexShader;
    static std::string pixelShader;
    static std::string inputLayout;
    // Names that may differ from one call to the next: nothing is kept.
    RememberedPass pass;
    RememberedQuad foundQuad;
    RememberedTexture foundTexture;
    bindAndDrawQuad(count, joinedInto(vertexShader, vertexShaderBase, "_VS"),
        joinedInto(pixelShader, pixelShaderBase, "_PS"), joinedInto(inputLayout, vertexShaderBase, "_LAYOUT"),
        vertexConstantBuffer, pixelConstantBuffer, pass, vertexBuffer, foundQuad, texture, foundTexture);
}

void drawSprite(int count, const SpritePass& pass, const std::string& vertexBuffer, const std::string& texture)
{
    RememberedQuad foundQuad;
    RememberedTexture foundTexture;
    drawSprite(count, pass, vertexBuffer, foundQuad, texture, foundTexture);
}

void drawSprite(int count, const SpritePass& pass, const std::string& vertexBuffer, RememberedQuad& foundQuad,
    const std::string& texture, RememberedTexture& foundTexture)
{
    bindAndDrawQuad(count, pass.vertexShader, pass.pixelShader, pass.inputLayout, pass.vertexConstantBuffer,
        pass.pixelConstantBuffer, pass.remembered, vertexBuffer, foundQuad, texture, foundTexture);
}

void drawFieldSprite(const D3DXMATRIX& world, FieldBlend blend, const SpritePass& pass,
    const std::string& vertexBuffer, RememberedQuad& foundQuad, const std::string& texture,
    RememberedTexture& foundTexture)
{
    bindFieldViews();
    D3DXMATRIX placed = world;
    fillWorld2D(&placed);
    bindFieldBlend(blend);
    bindAndDrawQuad(1, pass.vertexShader, pass.pixelShader, pass.inputLayout, pass.vertexConstantBuffer,
        pass.pixelConstantBuffer, pass.remembered, vertexBuffer, foundQuad, texture, foundTexture);
    bindFieldBlend(FieldBlend::Nothing);
}

void drawPointSprite(int count, const std::string& geometryShaderBase, const std::string& pixelShaderBase,
    const std::string& geometryConstantBuffer, const std::string& pixelConstantBuffer, const std::string& texture)
{
    static const std::string POINT_VERTEX_SHADER = "NOT_VS";
    static const std::string POINT_VERTEX_BUFFER = "POINT_SPRITE_VB";
    static const std::string POINT_INPUT_LAYOUT = "NOT_LAYOUT";
    static std::string geometryShader;
    static std::string pixelShader;
    // The fixed names of the point draw are looked up once.
    static Kestrix::RememberedName<ID3D11VertexShader*> pointVertexShader;
    static Kestrix::RememberedName<ID3D11Buffer*> noVertexConstantBuffer;
    static Kestrix::RememberedName<ID3D11Buffer*> pointVertexBuffer;
    static Kestrix::RememberedName<ID3D11InputLayout*> pointInputLayout;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.setVertexShader(POINT_VERTEX_SHADER, pointVertexShader);
    graphics.setGeometryShader(joinedInto(geometryShader, geometryShaderBase, "_GS"));
    graphics.setPixelShader(joinedInto(pixelShader, pixelShaderBase, "_PS"));
    graphics.constantBufferToVertexShader(NO_KEY, 0, noVertexConstantBuffer);
    graphics.constantBufferToGeometryShader(geometryConstantBuffer, 0);
    graphics.constantBufferToPixelShader(pixelConstantBuffer, 0);
    graphics.setVertexBuffer<Kestrix::POSITION_VERTEX>(POINT_VERTEX_BUFFER, pointVertexBuffer);
    graphics.setInputLayout(POINT_INPUT_LAYOUT, pointInputLayout);
    graphics.setPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    graphics.textureToPixelShader(texture, 0);
    for (int i = 0; i < count; ++i)
        graphics.draw(4);
}
