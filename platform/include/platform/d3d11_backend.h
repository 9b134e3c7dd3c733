// What a video backend sees of the Direct3D 11 front end. The front end
// validates every call, keeps each object's description and data, tracks
// the bound pipeline state and records the frame log; a backend turns the
// validated creations, clears, draws (with the whole pipeline state of the
// moment), buffer updates and presents into pixels, or into nothing at all.
//
// A backend registers a factory under its name ("gl", "null");
// D3D11CreateDeviceAndSwapChain makes the one named by
// platform::backendName(Family::Video) and fails with E_FAIL when no
// backend of that name exists.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/d3d11.h"
#include "platform/shader_binary.h"

namespace platform::d3d11 {

// ---------------------------------------------------------------------------
// Reference-holding pointer for front-end objects.

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* object) : object_(object) // NOLINT: implicit on purpose
    {
        if (object_)
            object_->AddRef();
    }
    Ref(const Ref& other) : Ref(other.object_) {}
    Ref(Ref&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    Ref& operator=(Ref other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Ref()
    {
        if (object_)
            object_->Release();
    }
    // Takes over a reference the caller already owns.
    static Ref adopt(T* object)
    {
        Ref r;
        r.object_ = object;
        return r;
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // Hands the reference to the caller.
    T* detach()
    {
        T* o = object_;
        object_ = nullptr;
        return o;
    }

private:
    T* object_ = nullptr;
};

// ---------------------------------------------------------------------------
// Front-end objects

class Texture2D;

// Frees the bytes on a thread of its own when they are many: handing
// megabytes back to the system (pages unmapped, every core told) takes a
// millisecond or more, which a frame that lets a stage's pictures go cannot
// spare. Small ones are freed on the spot. The vector is left empty.
void releaseInBackground(std::vector<std::uint8_t>& bytes);

// A backend's own counterpart of an object (a GL texture name, a program);
// destroyed with the object.
struct BackendData {
    virtual ~BackendData() = default;
    // RGBA8 rows, top first, of a texture as the backend holds it; false
    // when the backend keeps no pixels of its own.
    virtual bool heldPixels(const Texture2D&, std::vector<std::uint8_t>&) const { return false; }
};

// What every object of a device carries besides its interface.
class ObjectCore {
public:
    virtual ~ObjectCore() = default;
    std::string name;                     // debug name (SetPrivateData)
    std::uint64_t serial = 0;             // creation order, unique per process
    std::unique_ptr<BackendData> backend; // the backend's counterpart
};

// Implements the parts of ID3D11DeviceChild shared by every object: the
// reference to the owning device, QueryInterface, and the debug name.
template <class Interface>
class Child : public RefCounted<Interface>, public ObjectCore {
public:
    explicit Child(ID3D11Device* device);
    ~Child() override;
    HRESULT QueryInterface(REFIID riid, void** object) override;
    void GetDevice(ID3D11Device** device) override;
    HRESULT GetPrivateData(REFGUID guid, UINT* dataSize, void* data) override;
    HRESULT SetPrivateData(REFGUID guid, UINT dataSize, const void* data) override;
    ID3D11Device* device() const { return device_; }

private:
    ID3D11Device* device_;
};

class Buffer final : public Child<ID3D11Buffer> {
public:
    using Child::Child;
    void GetType(D3D11_RESOURCE_DIMENSION* dimension) override;
    void GetDesc(D3D11_BUFFER_DESC* out) override;

    D3D11_BUFFER_DESC desc{};
    std::vector<std::uint8_t> data; // ByteWidth bytes: initial data, then what Map/Unmap wrote
    bool mapped = false;
};

class Texture2D final : public Child<ID3D11Texture2D> {
public:
    using Child::Child;
    // Large pixels are given back to the system on another thread (see
    // releaseInBackground).
    ~Texture2D() override;
    void GetType(D3D11_RESOURCE_DIMENSION* dimension) override;
    void GetDesc(D3D11_TEXTURE2D_DESC* out) override;

    D3D11_TEXTURE2D_DESC desc{};
    // Top mip level of the first slice, rows packed tightly in the texture's
    // format; empty when the texture was made without data, or when a
    // backend that keeps the pixels itself has let this copy go.
    std::vector<std::uint8_t> pixels;
    // Set by a clear of a render-target view: the whole texture is that
    // colour (it stands for the pixels until they are written again). Also
    // set when a backend has let the copy above go: heldPixels then asks
    // the backend.
    std::optional<std::array<float, 4>> clearColor;
    bool backBuffer = false;
};

class RenderTargetView final : public Child<ID3D11RenderTargetView> {
public:
    using Child::Child;
    void GetResource(ID3D11Resource** resource) override;
    void GetDesc(D3D11_RENDER_TARGET_VIEW_DESC* out) override;

    Ref<Texture2D> texture;
    D3D11_RENDER_TARGET_VIEW_DESC desc{};
};

class DepthStencilView final : public Child<ID3D11DepthStencilView> {
public:
    using Child::Child;
    void GetResource(ID3D11Resource** resource) override;
    void GetDesc(D3D11_DEPTH_STENCIL_VIEW_DESC* out) override;

    Ref<Texture2D> texture;
    D3D11_DEPTH_STENCIL_VIEW_DESC desc{};
};

class ShaderResourceView final : public Child<ID3D11ShaderResourceView> {
public:
    using Child::Child;
    void GetResource(ID3D11Resource** resource) override;
    void GetDesc(D3D11_SHADER_RESOURCE_VIEW_DESC* out) override;

    Ref<Texture2D> texture;
    D3D11_SHADER_RESOURCE_VIEW_DESC desc{};
};

// The decoded blob of a shader of any stage.
struct ShaderCode {
    ShaderBinary binary;
};

class VertexShader final : public Child<ID3D11VertexShader>, public ShaderCode {
public:
    using Child::Child;
};

class PixelShader final : public Child<ID3D11PixelShader>, public ShaderCode {
public:
    using Child::Child;
};

class GeometryShader final : public Child<ID3D11GeometryShader>, public ShaderCode {
public:
    using Child::Child;
};

// One element of an input layout, with its offset resolved.
struct InputElement {
    std::string semanticName;
    UINT semanticIndex = 0;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    UINT inputSlot = 0;
    UINT byteOffset = 0;
    D3D11_INPUT_CLASSIFICATION inputSlotClass = D3D11_INPUT_PER_VERTEX_DATA;
    UINT instanceDataStepRate = 0;
    // Location of the matching vertex-shader input in the GLSL; none when
    // the shader does not read this element.
    std::optional<std::uint32_t> location;
};

class InputLayout final : public Child<ID3D11InputLayout> {
public:
    using Child::Child;
    std::vector<InputElement> elements;
};

class SamplerState final : public Child<ID3D11SamplerState> {
public:
    using Child::Child;
    void GetDesc(D3D11_SAMPLER_DESC* out) override;
    D3D11_SAMPLER_DESC desc{};
};

class BlendState final : public Child<ID3D11BlendState> {
public:
    using Child::Child;
    void GetDesc(D3D11_BLEND_DESC* out) override;
    D3D11_BLEND_DESC desc{};
};

class DepthStencilState final : public Child<ID3D11DepthStencilState> {
public:
    using Child::Child;
    void GetDesc(D3D11_DEPTH_STENCIL_DESC* out) override;
    D3D11_DEPTH_STENCIL_DESC desc{};
};

class RasterizerState final : public Child<ID3D11RasterizerState> {
public:
    using Child::Child;
    void GetDesc(D3D11_RASTERIZER_DESC* out) override;
    D3D11_RASTERIZER_DESC desc{};
};

// The states Direct3D uses while none is bound.
D3D11_BLEND_DESC defaultBlendDesc();
D3D11_DEPTH_STENCIL_DESC defaultDepthStencilDesc();
D3D11_RASTERIZER_DESC defaultRasterizerDesc();

// The front-end object behind an interface pointer made by this layer.
Buffer* asBuffer(ID3D11Resource* resource);
Texture2D* asTexture2D(ID3D11Resource* resource);

// ---------------------------------------------------------------------------
// Formats

struct FormatInfo {
    UINT bytesPerPixel = 0;  // 0 for formats a texture or vertex cannot have
    UINT components = 0;
    ComponentType type = ComponentType::Float;
    bool depth = false;      // D24_UNORM_S8_UINT, D32_FLOAT
    bool stencil = false;
    bool colour8 = false;    // R8G8B8A8_UNORM or B8G8R8A8_UNORM: readable as RGBA8
};
FormatInfo formatInfo(DXGI_FORMAT format);

// ---------------------------------------------------------------------------
// Pipeline state at a draw

enum StageIndex : int { VS = 0, GS = 1, PS = 2 };
constexpr int STAGE_COUNT = 3;

struct StageBindings {
    std::array<Ref<Buffer>, D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT> constantBuffers;
    std::array<Ref<ShaderResourceView>, D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT> shaderResources;
    std::array<Ref<SamplerState>, D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT> samplers;
    // One past the highest slot ever bound of each kind: the slots worth
    // looking at.
    UINT constantBufferSlots = 0;
    UINT shaderResourceSlots = 0;
    UINT samplerSlots = 0;
};

struct VertexBufferBinding {
    Ref<Buffer> buffer;
    UINT stride = 0;
    UINT offset = 0;
};

struct PipelineState {
    Ref<InputLayout> inputLayout;
    std::array<VertexBufferBinding, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> vertexBuffers;
    Ref<Buffer> indexBuffer;
    DXGI_FORMAT indexFormat = DXGI_FORMAT_UNKNOWN;
    UINT indexOffset = 0;
    D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;

    Ref<VertexShader> vertexShader;
    Ref<GeometryShader> geometryShader;
    Ref<PixelShader> pixelShader;
    std::array<StageBindings, STAGE_COUNT> stages; // indexed by StageIndex

    Ref<RasterizerState> rasterizerState; // null: defaultRasterizerDesc()
    std::vector<D3D11_VIEWPORT> viewports;
    std::vector<D3D11_RECT> scissorRects;

    std::vector<Ref<RenderTargetView>> renderTargets; // as bound, nulls kept
    Ref<DepthStencilView> depthStencilView;
    Ref<BlendState> blendState; // null: defaultBlendDesc()
    std::array<FLOAT, 4> blendFactor{1.0f, 1.0f, 1.0f, 1.0f}; // (1, 1, 1, 1) when none was given
    bool blendFactorGiven = false;
    UINT sampleMask = D3D11_DEFAULT_SAMPLE_MASK;
    Ref<DepthStencilState> depthStencilState; // null: defaultDepthStencilDesc()
    UINT stencilRef = 0;

    const D3D11_BLEND_DESC& blendDesc() const;
    const D3D11_DEPTH_STENCIL_DESC& depthStencilDesc() const;
    const D3D11_RASTERIZER_DESC& rasterizerDesc() const;
};

struct DrawCall {
    bool indexed = false;
    UINT count = 0;       // vertices, or indices when indexed
    UINT startVertex = 0; // Draw
    UINT startIndex = 0;  // DrawIndexed
    INT baseVertex = 0;   // DrawIndexed
};

// ---------------------------------------------------------------------------
// The backend interface

class VideoBackend {
public:
    virtual ~VideoBackend() = default;

    // Once, before anything else, when the device is made with a swap
    // chain: the description (OutputWindow is the game window) and the back
    // buffer, already described by the front end. A failure fails device
    // creation with the result. A device made without a swap chain skips
    // this call.
    virtual HRESULT initialize(const DXGI_SWAP_CHAIN_DESC& desc, Texture2D& backBuffer) = 0;

    // Creations, after the front end has validated and filled the object.
    // A failure fails the creating call with the result.
    virtual HRESULT createBuffer(Buffer&) { return S_OK; }
    virtual HRESULT createTexture2D(Texture2D&) { return S_OK; }
    virtual HRESULT createRenderTargetView(RenderTargetView&) { return S_OK; }
    virtual HRESULT createDepthStencilView(DepthStencilView&) { return S_OK; }
    virtual HRESULT createShaderResourceView(ShaderResourceView&) { return S_OK; }
    virtual HRESULT createVertexShader(VertexShader&) { return S_OK; }
    virtual HRESULT createPixelShader(PixelShader&) { return S_OK; }
    virtual HRESULT createGeometryShader(GeometryShader&) { return S_OK; }
    virtual HRESULT createInputLayout(InputLayout&) { return S_OK; }
    virtual HRESULT createSamplerState(SamplerState&) { return S_OK; }
    virtual HRESULT createBlendState(BlendState&) { return S_OK; }
    virtual HRESULT createDepthStencilState(DepthStencilState&) { return S_OK; }
    virtual HRESULT createRasterizerState(RasterizerState&) { return S_OK; }

    // Buffer bytes changed (Unmap, UpdateSubresource): `buffer.data` holds
    // them.
    virtual void bufferUpdated(Buffer&) {}
    // Texture pixels changed from the CPU (UpdateSubresource): `pixels`.
    virtual void textureUpdated(Texture2D&) {}
    // Same kind, same size, checked by the front end.
    virtual void copyResource(ID3D11Resource* destination, ID3D11Resource* source) = 0;

    virtual void clearRenderTargetView(RenderTargetView& view, const std::array<float, 4>& colour) = 0;
    virtual void clearDepthStencilView(DepthStencilView& view, UINT flags, float depth, UINT8 stencil) = 0;
    virtual void draw(const PipelineState& state, const DrawCall& call) = 0;
    virtual HRESULT present(UINT syncInterval, UINT flags) = 0;
    virtual HRESULT setFullscreenState(bool fullscreen) = 0;

    // RGBA8 rows, top first, of a colour texture (width × height × 4 bytes).
    virtual HRESULT readPixels(Texture2D& texture, std::vector<std::uint8_t>& rgba) = 0;

    // Whether the frame log records by default on this backend.
    virtual bool recordsByDefault() const { return false; }
    // Whether draws and buffer updates come to nothing here (a backend
    // with no pixels): the context then leaves out those calls, which a
    // frame of thousands of sprites would make for each.
    virtual bool ignoresDraws() const { return false; }

    // Pipelines drawn ahead (see platform::prefetchPipelines); a backend
    // that builds nothing at a first draw does nothing.
    virtual void prefetchPipelines(const std::string&) {}
    virtual void recordPipelinesFor(const std::string&) {}
    virtual bool prefetchedPipelinesReady() const { return true; }
};

// The pixels held for a texture, as RGBA8: the backend's own when it keeps
// them, else the front end's data or clear colour; black where nothing is
// known. What a backend without pixels of its own answers to read-back.
HRESULT heldPixels(const Texture2D& texture, std::vector<std::uint8_t>& rgba);

// Draws a backend has sent to the driver merged with their neighbours into
// one, since the program started; for tests (the null backend merges none).
std::uint64_t mergedDrawCount();

using VideoBackendFactory = std::function<std::unique_ptr<VideoBackend>()>;

// Makes a backend available under `name`; a second registration under the
// same name replaces the first, and an empty factory removes the name.
void registerVideoBackend(const std::string& name, VideoBackendFactory factory);

// Registers a backend from a static object of its source file.
struct VideoBackendRegistration {
    VideoBackendRegistration(const std::string& name, VideoBackendFactory factory)
    {
        registerVideoBackend(name, std::move(factory));
    }
};

} // namespace platform::d3d11
