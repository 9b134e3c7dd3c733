// The device, immediate context and swap chain of the Direct3D 11 front end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d11.h"
#include "platform/d3d11_backend.h"
#include "platform/d3d11_held_binds.h"
#include "platform/frame_log.h"

namespace platform::d3d11 {

// The device checks and creates the Direct3D objects, the context keeps what is bound and sends
// draws to the video backend, and the swap chain ties a back buffer to its device. Ownership runs
// one way: the swap chain and the context hold counted references on the device, the device alone
// owns the backend, and its pointer back to the context is uncounted, so that the two do not keep
// each other alive. A draw is logged first if the frame log is on, then goes to the backend
// together with the whole bound state.
class Context;

class Device final : public RefCounted<ID3D11Device> {
public:
    Device(std::unique_ptr<VideoBackend> backend, D3D_FEATURE_LEVEL level);
    ~Device() override;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    HRESULT CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                         ID3D11Buffer** buffer) override;
    HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                            ID3D11Texture2D** texture) override;
    // CreateTexture2D with `pixels` as the initial data of the top level,
    // rows packed: they are taken over, not copied, and left empty once the
    // description has passed its checks. Pixels of another size than the
    // top level's are refused.
    HRESULT createTexture2DFromPixels(const D3D11_TEXTURE2D_DESC* desc, std::vector<std::uint8_t>& pixels,
                                      ID3D11Texture2D** texture);
    HRESULT CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                     ID3D11ShaderResourceView** view) override;
    HRESULT CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                   ID3D11RenderTargetView** view) override;
    HRESULT CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                   ID3D11DepthStencilView** view) override;
    HRESULT CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT numElements, const void* shaderBytecode,
                              SIZE_T bytecodeLength, ID3D11InputLayout** inputLayout) override;
    HRESULT CreateVertexShader(const void* shaderBytecode, SIZE_T bytecodeLength, ID3D11ClassLinkage* classLinkage,
                               ID3D11VertexShader** shader) override;
    HRESULT CreateGeometryShader(const void* shaderBytecode, SIZE_T bytecodeLength, ID3D11ClassLinkage* classLinkage,
                                 ID3D11GeometryShader** shader) override;
    HRESULT CreatePixelShader(const void* shaderBytecode, SIZE_T bytecodeLength, ID3D11ClassLinkage* classLinkage,
                              ID3D11PixelShader** shader) override;
    HRESULT CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state) override;
    HRESULT CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state) override;
    HRESULT CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** state) override;
    HRESULT CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** state) override;
    D3D_FEATURE_LEVEL GetFeatureLevel() override { return level_; }
    void GetImmediateContext(ID3D11DeviceContext** context) override;

    // Dereferenced without a test, so the device must be built with a backend. The reference is
    // good only while the device lives.
    VideoBackend& backend() { return *backend_; }
    // context_ carries no reference and cannot tell whether the context still lives. A context
    // that goes has to be taken out of it, or the pointer would dangle.
    void contextGone(Context* context);

private:
    // The two sources of first contents come in different forms: initialData points at memory that
    // stays the caller's, while packedPixels is a vector whose storage can be taken over. Both are
    // pointers, so that either can be left out.
    HRESULT makeTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                          std::vector<std::uint8_t>* packedPixels, ID3D11Texture2D** texture);

    // The only owner of the backend. Objects made by the device may have counterparts in it, which
    // is why each child drops its counterpart before it gives up its reference on the device.
    std::unique_ptr<VideoBackend> backend_;
    D3D_FEATURE_LEVEL level_;
    Context* context_ = nullptr; // not owned: the context holds the device
};

// Being a Child, the context takes its reference on the device in the base class, and the base is
// destroyed after the members here. The references held in state_ are therefore let go while the
// device still lives.
class Context final : public Child<ID3D11DeviceContext> {
public:
    explicit Context(Device* device);
    ~Context() override;

    void IASetInputLayout(ID3D11InputLayout* inputLayout) override;
    void IASetVertexBuffers(UINT startSlot, UINT numBuffers, ID3D11Buffer* const* buffers, const UINT* strides,
                            const UINT* offsets) override;
    void IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset) override;
    void IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology) override;
    void VSSetShader(ID3D11VertexShader* shader, ID3D11ClassInstance* const* classInstances,
                     UINT numClassInstances) override;
    void VSSetConstantBuffers(UINT startSlot, UINT numBuffers, ID3D11Buffer* const* buffers) override;
    void VSSetShaderResources(UINT startSlot, UINT numViews, ID3D11ShaderResourceView* const* views) override;
    void VSSetSamplers(UINT startSlot, UINT numSamplers, ID3D11SamplerState* const* samplers) override;
    void GSSetShader(ID3D11GeometryShader* shader, ID3D11ClassInstance* const* classInstances,
                     UINT numClassInstances) override;
    void GSSetConstantBuffers(UINT startSlot, UINT numBuffers, ID3D11Buffer* const* buffers) override;
    void GSSetShaderResources(UINT startSlot, UINT numViews, ID3D11ShaderResourceView* const* views) override;
    void GSSetSamplers(UINT startSlot, UINT numSamplers, ID3D11SamplerState* const* samplers) override;
    void PSSetShader(ID3D11PixelShader* shader, ID3D11ClassInstance* const* classInstances,
                     UINT numClassInstances) override;
    void PSSetConstantBuffers(UINT startSlot, UINT numBuffers, ID3D11Buffer* const* buffers) override;
    void PSSetShaderResources(UINT startSlot, UINT numViews, ID3D11ShaderResourceView* const* views) override;
    void PSSetSamplers(UINT startSlot, UINT numSamplers, ID3D11SamplerState* const* samplers) override;
    void RSSetState(ID3D11RasterizerState* state) override;
    void RSSetViewports(UINT numViewports, const D3D11_VIEWPORT* viewports) override;
    void RSSetScissorRects(UINT numRects, const D3D11_RECT* rects) override;
    void OMSetRenderTargets(UINT numViews, ID3D11RenderTargetView* const* renderTargetViews,
                            ID3D11DepthStencilView* depthStencilView) override;
    void OMSetBlendState(ID3D11BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) override;
    void OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef) override;
    void ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT colorRGBA[4]) override;
    void ClearDepthStencilView(ID3D11DepthStencilView* view, UINT clearFlags, FLOAT depth, UINT8 stencil) override;
    void Draw(UINT vertexCount, UINT startVertexLocation) override;
    void DrawIndexed(UINT indexCount, UINT startIndexLocation, INT baseVertexLocation) override;
    HRESULT Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP mapType, UINT mapFlags,
                D3D11_MAPPED_SUBRESOURCE* mapped) override;
    void Unmap(ID3D11Resource* resource, UINT subresource) override;
    void UpdateSubresource(ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box, const void* data,
                           UINT rowPitch, UINT depthPitch) override;
    void CopyResource(ID3D11Resource* destination, ID3D11Resource* source) override;
    void ClearState() override;
    // Empty because draws and buffer updates are passed on as they are made: there is no batch on
    // this side to push out.
    void Flush() override {}

    // This is the live state, not a snapshot: a reference kept across a later bind shows the new
    // bindings. Copy it to compare before and after.
    const PipelineState& state() const { return state_; }

    // See platform/d3d11_held_binds.h.
    void logHeldBind(HeldBind bind);
    void logBlendStateAsked(ID3D11BlendState* state);
    void setBlendState(ID3D11BlendState* state, const FLOAT blendFactor[4], UINT sampleMask);

    // Map with D3D11_MAP_WRITE_DISCARD, a copy of at most the buffer's size
    // and Unmap in one: the same checks, the same bytes, one word to the
    // backend. False where Map would fail.
    bool writeDiscard(Buffer* buffer, const void* data, std::size_t size);

private:
    VideoBackend& backend() { return *backend_; }
    // Asked afresh at every call, unlike backendIgnoresDraws_, so a log switched on or off takes
    // effect at the next bind or draw.
    bool recording() const { return log_.enabled(); }
    // The stage is a parameter here and in the two functions below, so that the vertex, geometry
    // and pixel calls need no bodies of their own. `call` is the name for the log, as in
    // recordBind.
    void setConstantBuffers(StageIndex stage, const char* call, UINT startSlot, UINT numBuffers,
                            ID3D11Buffer* const* buffers);
    void setShaderResources(StageIndex stage, const char* call, UINT startSlot, UINT numViews,
                            ID3D11ShaderResourceView* const* views);
    void setSamplers(StageIndex stage, const char* call, UINT startSlot, UINT numSamplers,
                     ID3D11SamplerState* const* samplers);
    // Records a bind while the log is on; the test is inline, as binds are
    // made many times a frame with the log off.
    void recordBind(const char* call, UINT slot, const ObjectCore* core, const void* object)
    {
        if (recording())
            logBind(call, slot, core, object);
    }
    // The out-of-line half of recordBind, which has already tested the log before coming here.
    // `core` and `object` describe the same object: the first gives its name, the second the
    // address to show.
    void logBind(const char* call, UINT slot, const ObjectCore* core, const void* object);
    void drawWith(const DrawCall& call)
    {
        // The log comes before the tests below, so it also records draws that never reach the
        // backend.
        if (recording())
            logDraw(call);
        // With the log on, a draw of 0 vertices gives one log entry and no backend call. The same
        // holds for a draw of 36 vertices on the null backend, whose ignoresDraws answers true.
        if (call.count > 0 && !backendIgnoresDraws_)
            backend_->draw(state_, call);
    }
    // To be called after the buffer's bytes have changed, so that a backend with its own copy can
    // follow. A backend that ignores draws has no use for the new bytes and is not told.
    void bufferChanged(Buffer& buffer)
    {
        if (!backendIgnoresDraws_)
            backend_->bufferUpdated(buffer);
    }
    void logDraw(const DrawCall& call);

    // The same device the base class holds, kept with its full type so that Device's own methods
    // can be reached without a cast. It adds no reference: the base's keeps it alive.
    Device* owner_;
    // The device's backend, asked for every draw; the context holds the
    // device, and the device its backend, for the context's whole life.
    VideoBackend* backend_;
    // Asked once: whether draws and buffer updates are left out.
    bool backendIgnoresDraws_;
    // The process's one frame log, looked up once: every bind asks it.
    FrameLog& log_ = frameLog();
    // Passed to the backend by reference at each draw, which thus sees the bindings as they stand
    // at that moment. Blend, depth-stencil and rasterizer states may be null here; PipelineState
    // then answers with the defaults.
    PipelineState state_;
};

class SwapChain final : public RefCounted<IDXGISwapChain> {
public:
    SwapChain(Device* device, const DXGI_SWAP_CHAIN_DESC& desc, Texture2D* backBuffer);
    ~SwapChain() override;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    HRESULT GetBuffer(UINT buffer, REFIID riid, void** surface) override;
    HRESULT Present(UINT syncInterval, UINT flags) override;
    HRESULT SetFullscreenState(BOOL fullscreen, IDXGIOutput* target) override;
    HRESULT GetFullscreenState(BOOL* fullscreen, IDXGIOutput** target) override;
    HRESULT GetDesc(DXGI_SWAP_CHAIN_DESC* desc) override;

private:
    // Declared before backBuffer_, and so released after it: members are destroyed in reverse
    // order, and the texture goes while this reference still keeps the device and its backend
    // alive.
    Ref<Device> device_;
    DXGI_SWAP_CHAIN_DESC desc_;
    Ref<Texture2D> backBuffer_;
    bool fullscreen_;
};

// The log's picture of an object.
LoggedObject loggedObject(const ObjectCore* core, const void* object);
// Unlike loggedObject, this also takes a copy of the description, so the entry stays readable
// after the texture is gone.
LoggedTexture loggedTexture(const Texture2D* texture);

// One sequence for the whole process, shared by all devices, so a serial tells two objects apart
// even when the second was given the address of the first.
std::uint64_t nextSerial();

} // namespace platform::d3d11
