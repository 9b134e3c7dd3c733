// The frame log: what the graphics device was asked to do, for tests. Every
// bind, clear, draw and present of the immediate context is recorded; each
// draw carries a snapshot of the whole pipeline it used (shaders, input
// layout, buffers with their bytes at that moment, textures, samplers,
// states with their descriptions, targets, viewport, topology, counts).
// Objects are identified by pointer and by the debug name the engine gives
// them (its registry key), so a test can say "the last draw used texture
// TITLE_BACK with pixel shader SIMPLE_PS".
//
// Recording is on by default with the null video backend. The log keeps
// the records of the frame being drawn and of the last few presented ones
// (setRetainedFrames), so long runs stay small.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/d3d11.h"
#include "platform/shader_binary.h"

namespace platform {

// An object as the log saw it. `object` is the interface pointer, kept only
// to compare identities (the object may be gone since); null for an empty
// slot or state.
struct LoggedObject {
    const void* object = nullptr;
    std::string name;

    explicit operator bool() const { return object != nullptr; }
    bool is(const void* other) const { return object == other; }
};

struct LoggedTexture : LoggedObject {
    D3D11_TEXTURE2D_DESC desc{};
};

// A render-target, depth-stencil or shader-resource view and its texture.
struct LoggedView : LoggedObject {
    UINT slot = 0;
    LoggedTexture texture;
};

struct LoggedBuffer : LoggedObject {
    UINT slot = 0;
    D3D11_BUFFER_DESC desc{};
    std::vector<std::uint8_t> bytes; // the whole buffer at the time
    UINT stride = 0;                 // vertex buffers
    UINT offset = 0;                 // vertex and index buffers

    // The bytes read as a T (a vertex or constant-buffer structure); what
    // lies past the buffer's end reads as zero.
    template <class T>
    T as(std::size_t byteOffset = 0) const
    {
        T value{};
        if (byteOffset < bytes.size()) {
            const std::size_t n = std::min(sizeof(T), bytes.size() - byteOffset);
            std::memcpy(static_cast<void*>(&value), bytes.data() + byteOffset, n);
        }
        return value;
    }
};

struct LoggedShader : LoggedObject {
    std::string entryPoint;
    std::string profile;
};

struct LoggedSampler : LoggedObject {
    UINT slot = 0;
    D3D11_SAMPLER_DESC desc{};
};

// What one shader stage had bound. Only filled slots are listed, in slot
// order.
struct LoggedStage {
    LoggedShader shader;
    std::vector<LoggedBuffer> constantBuffers;
    std::vector<LoggedView> shaderResources;
    std::vector<LoggedSampler> samplers;

    const LoggedBuffer* constantBuffer(UINT slot) const;
    const LoggedView* shaderResource(UINT slot) const;
    const LoggedSampler* sampler(UINT slot) const;
    // The name of the view in a slot, else of its texture; empty for none.
    std::string textureName(UINT slot = 0) const;
};

struct DrawRecord {
    std::uint64_t sequence = 0; // order among all records
    std::uint64_t frame = 0;    // presents before this draw
    bool indexed = false;
    UINT count = 0; // vertices, or indices when indexed
    UINT startVertex = 0;
    UINT startIndex = 0;
    INT baseVertex = 0;
    D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;

    LoggedObject inputLayout;
    std::vector<LoggedBuffer> vertexBuffers; // bound slots only
    LoggedBuffer indexBuffer;
    DXGI_FORMAT indexFormat = DXGI_FORMAT_UNKNOWN;

    LoggedStage vs, gs, ps;

    // States: the object (null when none was bound) and the description in
    // force, which for none is Direct3D's default.
    LoggedObject blendState;
    D3D11_BLEND_DESC blendDesc{};
    FLOAT blendFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // (1, 1, 1, 1) when none was given
    bool blendFactorGiven = false;
    UINT sampleMask = D3D11_DEFAULT_SAMPLE_MASK;
    LoggedObject depthStencilState;
    D3D11_DEPTH_STENCIL_DESC depthStencilDesc{};
    UINT stencilRef = 0;
    LoggedObject rasterizerState;
    D3D11_RASTERIZER_DESC rasterizerDesc{};

    std::vector<LoggedView> renderTargets; // as bound, empty entries kept
    LoggedView depthStencilView;
    std::vector<D3D11_VIEWPORT> viewports;
    std::vector<D3D11_RECT> scissorRects;

    const LoggedStage& stage(ShaderStage which) const;
    const LoggedBuffer* vertexBuffer(UINT slot = 0) const;
    // The texture name bound to pixel-shader slot `slot` (view name, else
    // texture name).
    std::string texture(UINT slot = 0) const { return ps.textureName(slot); }
    // One line for test failure messages.
    std::string summary() const;
};

struct ClearRecord {
    enum class Kind { RenderTarget, DepthStencil };
    std::uint64_t sequence = 0;
    std::uint64_t frame = 0;
    Kind kind = Kind::RenderTarget;
    LoggedView view;
    FLOAT colour[4] = {0, 0, 0, 0}; // render target
    UINT flags = 0;                 // depth-stencil: D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL
    FLOAT depth = 0.0f;
    UINT8 stencil = 0;
};

struct PresentRecord {
    std::uint64_t sequence = 0;
    std::uint64_t frame = 0; // the frame this present ends
    UINT syncInterval = 0;
    UINT flags = 0;
};

// One slot of one bind call ("PSSetShaderResources" slot 0, ...). Calls
// without slots (IASetInputLayout, OMSetBlendState...) use slot 0, except
// IASetPrimitiveTopology (the topology), RSSetViewports and
// RSSetScissorRects (the count);
// OMSetRenderTargets gives one record per target, then the depth view as
// slot D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT.
struct BindRecord {
    std::uint64_t sequence = 0;
    std::uint64_t frame = 0;
    std::string_view call; // the call's name, a literal of the device
    UINT slot = 0;
    LoggedObject object;
};

// The centre, in target pixels, at which the engine placed a 2D sprite.
struct SpritePlace {
    float x = 0.0f;
    float y = 0.0f;
};

class FrameLog {
public:
    // Oldest first; indexable like vectors.
    const std::deque<DrawRecord>& draws() const { return draws_; }
    const std::deque<ClearRecord>& clears() const { return clears_; }
    const std::deque<PresentRecord>& presents() const { return presents_; }
    const std::deque<BindRecord>& binds() const { return binds_; }

    // The newest draw; null when there is none.
    const DrawRecord* lastDraw() const;
    // Draws of one frame (frames count presents from the last reset).
    std::vector<const DrawRecord*> drawsOfFrame(std::uint64_t frame) const;
    // Draws of the most recently presented frame; of the current frame
    // while nothing was presented.
    std::vector<const DrawRecord*> lastFrameDraws() const;
    std::vector<const DrawRecord*> drawsWhere(const std::function<bool(const DrawRecord&)>& test) const;
    // Draws whose pixel shader, vertex shader or geometry shader has this name.
    std::vector<const DrawRecord*> drawsWithShader(std::string_view name) const;
    // Draws with a view or texture of this name in a pixel-shader slot.
    std::vector<const DrawRecord*> drawsWithTexture(std::string_view name) const;
    // Draws with a render target of this name bound.
    std::vector<const DrawRecord*> drawsInto(std::string_view targetName) const;

    std::vector<const ClearRecord*> clearsOf(const ID3D11View* view) const;
    std::vector<const ClearRecord*> clearsOf(std::string_view viewName) const;
    std::vector<const BindRecord*> bindsOf(std::string_view call) const;

    // The frame being drawn: the number of presents since the last reset.
    std::uint64_t frame() const { return frame_; }

    // Forgets every record and restarts the frame count.
    void reset();

    // Recording on or off; until set, each device decides by its backend.
    void setEnabled(bool enabled);
    bool enabled() const { return enabled_; }
    bool enabledExplicitly() const { return explicit_; }
    void enableByDefault(bool enabled);

    // How many presented frames stay besides the current one (8 unless
    // set); 0 keeps everything.
    void setRetainedFrames(std::size_t frames);

    // The engine notes each 2D sprite's world matrix (its sixteen floats as
    // made, row by row) with the centre it placed the sprite at, while the
    // log is on: with the translation of a draw's world matrix, the centre
    // tells the width and height the sprite was laid out for. Notes last
    // for the frame being drawn and the one presented last.
    void noteSpritePlace(const float* world, SpritePlace place);
    // The centre noted for a world matrix; null when none was.
    const SpritePlace* spritePlace(const float* world) const;

    // Recording, for the device: each call appends a record with its
    // sequence and frame set, for the caller to fill in.
    DrawRecord& addDraw();
    ClearRecord& addClear();
    BindRecord& addBind();
    // Ends the current frame.
    PresentRecord& addPresent();

private:
    void dropOldFrames();

    template <class Record>
    Record& append(std::deque<Record>& records);

    std::deque<DrawRecord> draws_;
    std::deque<ClearRecord> clears_;
    std::deque<PresentRecord> presents_;
    std::deque<BindRecord> binds_;
    // Sprite centres by the bytes of their world matrix: this frame's and
    // the last presented frame's.
    std::unordered_map<std::string, SpritePlace> spritePlaces_;
    std::unordered_map<std::string, SpritePlace> lastSpritePlaces_;
    std::uint64_t frame_ = 0;
    std::uint64_t sequence_ = 0;
    std::size_t retainedFrames_ = 8;
    bool enabled_ = false;
    bool explicit_ = false;
};

// The process's frame log, shared by every device.
FrameLog& frameLog();

// Shorthand for frameLog().reset().
void resetFrameLog();

} // namespace platform
