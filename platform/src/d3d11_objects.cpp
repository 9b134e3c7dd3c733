// The objects a device makes: reference counting, debug names, interface
// queries, descriptions; the format table; pixel read-back.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

#include "d3d11_internal.h"

namespace platform::d3d11 {

// The behaviour common to everything a device makes: each object takes a serial and a reference on
// its device, answers interface queries and carries a debug name, and gives the reference back
// when it goes. Large texture storage is handed to a background thread to be freed. Null pipeline
// states are answered with Direct3D's defaults. Read-back asks the device's backend, and
// heldPixels rebuilds an image from the backend's counterpart, the last clear colour or the stored
// bytes. The free functions at the end offer names, pipeline prefetching and read-back to callers
// that know only the public interfaces.
std::uint64_t nextSerial()
{
    // Atomic, so objects made on several threads at once still get different numbers. The first is
    // 1, so 0 is never given out.
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

template <class Interface>
Child<Interface>::Child(ID3D11Device* device) : device_(device)
{
    serial = nextSerial();
    // A child may be made without a device. The same test in the destructor keeps AddRef and
    // Release in balance.
    if (device_)
        device_->AddRef();
}

template <class Interface>
Child<Interface>::~Child()
{
    // The backend's counterpart goes while the device (and its backend)
    // still lives.
    backend.reset();
    // This may be the last reference and destroy the device with its backend, so nothing after it
    // may use either.
    if (device_)
        device_->Release();
}

template <class Interface>
HRESULT Child<Interface>::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Holds the pointer already converted to the interface asked for. The caller reads the void*
    // back as that interface, so a plain `this` could be the wrong address.
    void* found = nullptr;
    if (riid == Interface::iid || riid == ID3D11DeviceChild::iid)
        found = static_cast<Interface*>(this);
    // The test is made at compile time because the cast would not compile for an interface without
    // this base: a buffer answers to ID3D11Resource, a blend state does not.
    if constexpr (std::is_base_of_v<ID3D11Resource, Interface>) {
        if (riid == ID3D11Resource::iid)
            found = static_cast<ID3D11Resource*>(this);
    }
    if constexpr (std::is_base_of_v<ID3D11View, Interface>) {
        if (riid == ID3D11View::iid)
            found = static_cast<ID3D11View*>(this);
    }
    if (!found)
        return E_NOINTERFACE;
    // The reference belongs to the caller, who must release it. It is taken only on success.
    this->AddRef();
    *object = found;
    return S_OK;
}

// Hands the caller a reference to release. A child without a device gives null.
template <class Interface>
void Child<Interface>::GetDevice(ID3D11Device** device)
{
    if (!device)
        return;
    *device = device_;
    if (device_)
        device_->AddRef();
}

// The debug name is the only private data kept. Callers ask twice: once with null data for the
// size, then with room for the bytes.
template <class Interface>
HRESULT Child<Interface>::GetPrivateData(REFGUID guid, UINT* dataSize, void* data)
{
    if (!dataSize)
        return E_INVALIDARG;
    if (!(guid == WKPDID_D3DDebugObjectName)) {
        *dataSize = 0;
        return DXGI_ERROR_INVALID_CALL;
    }
    // No terminator is counted. For the name "sky", null data reports 3, a room of 2 fails but
    // still reports 3, and a room of 8 copies 3 bytes and reports 3.
    const UINT size = static_cast<UINT>(name.size());
    if (!data) {
        *dataSize = size;
        return S_OK;
    }
    if (*dataSize < size) {
        *dataSize = size;
        return DXGI_ERROR_INVALID_CALL;
    }
    std::memcpy(data, name.data(), size);
    *dataSize = size;
    return S_OK;
}

template <class Interface>
HRESULT Child<Interface>::SetPrivateData(REFGUID guid, UINT dataSize, const void* data)
{
    if (!(guid == WKPDID_D3DDebugObjectName))
        return E_INVALIDARG;
    if (dataSize > 0 && !data)
        return E_INVALIDARG;
    // Copied by length, so the caller's memory may go afterwards. A size of 0 clears the name.
    name.assign(static_cast<const char*>(data), dataSize);
    return S_OK;
}

// The bodies of Child are in this source file, so every interface used with it needs a line here;
// without one the program does not link.
template class Child<ID3D11Buffer>;
template class Child<ID3D11Texture2D>;
template class Child<ID3D11RenderTargetView>;
template class Child<ID3D11DepthStencilView>;
template class Child<ID3D11ShaderResourceView>;
template class Child<ID3D11VertexShader>;
template class Child<ID3D11PixelShader>;
template class Child<ID3D11GeometryShader>;
template class Child<ID3D11InputLayout>;
template class Child<ID3D11SamplerState>;
template class Child<ID3D11BlendState>;
template class Child<ID3D11DepthStencilState>;
template class Child<ID3D11RasterizerState>;
template class Child<ID3D11DeviceContext>;

void Buffer::GetType(D3D11_RESOURCE_DIMENSION* dimension)
{
    if (dimension)
        *dimension = D3D11_RESOURCE_DIMENSION_BUFFER;
}

void Buffer::GetDesc(D3D11_BUFFER_DESC* out)
{
    if (out)
        *out = desc;
}

namespace {

// Below this many bytes a free stays inside the allocator and costs
// nothing worth moving.
constexpr std::size_t BACKGROUND_FREE_BYTES = 256 * 1024;

// The buffers waiting to be freed, and the thread that frees them.
struct BackgroundFree {
    // Guards all the fields below; `wake` is waited on with it.
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::vector<std::uint8_t>> waiting;
    bool started = false;
    // Once set it stays set, so a process that could not get the thread does not try again for
    // every texture.
    bool failed = false;
};

// Never destroyed: textures may still go while the process exits.
BackgroundFree& backgroundFree()
{
    static auto* state = new BackgroundFree;
    return *state;
}

// Runs detached for the rest of the process and never returns, so it must use nothing but the
// state that is never destroyed.
void freeWaiting(BackgroundFree& state)
{
    // Kept outside the loop because clear() leaves its capacity: each swap gives the emptied list
    // back to `waiting`, and the two take turns without new allocations.
    std::vector<std::vector<std::uint8_t>> batch;
    for (;;) {
        {
            std::unique_lock lock(state.mutex);
            // The condition covers both a wake-up without cause and a buffer that was added before
            // this thread began to wait.
            state.wake.wait(lock, [&] { return !state.waiting.empty(); });
            batch.swap(state.waiting);
        }
        // The slow part, done with the lock released, so a thread that hands over a buffer does
        // not wait for the frees.
        batch.clear();
    }
}

} // namespace

void releaseInBackground(std::vector<std::uint8_t>& bytes)
{
    // Capacity counts, not size, as that is what the allocator gets back. A 128x128 image of 4
    // bytes a pixel (65536) is freed here; a 256x256 one (262144) just reaches the limit and goes
    // to the thread.
    if (bytes.capacity() < BACKGROUND_FREE_BYTES) {
        std::vector<std::uint8_t>().swap(bytes);
        return;
    }
    BackgroundFree& state = backgroundFree();
    bool handed = false;
    {
        std::lock_guard lock(state.mutex);
        if (!state.started && !state.failed) {
            try {
                std::thread(freeWaiting, std::ref(state)).detach();
                state.started = true;
            } catch (const std::system_error&) {
                // No thread to be had: freed on the spot from now on.
                state.failed = true;
            }
        }
        if (state.started) {
            try {
                // If the list cannot grow, the exception comes before the move, so `bytes` still
                // owns its storage and is freed below.
                state.waiting.push_back(std::move(bytes));
                handed = true;
            } catch (const std::bad_alloc&) {
                // No room in the list: freed on the spot.
            }
        }
    }
    // Notified after the lock is released, so the woken thread does not run straight into a held
    // mutex.
    if (handed)
        state.wake.notify_one();
    // Empty either way.
    std::vector<std::uint8_t>().swap(bytes);
}

// This body runs before the base destructor, so `pixels` is already empty when the backend's
// counterpart is dropped.
Texture2D::~Texture2D()
{
    releaseInBackground(pixels);
}

void Texture2D::GetType(D3D11_RESOURCE_DIMENSION* dimension)
{
    if (dimension)
        *dimension = D3D11_RESOURCE_DIMENSION_TEXTURE2D;
}

void Texture2D::GetDesc(D3D11_TEXTURE2D_DESC* out)
{
    if (out)
        *out = desc;
}

namespace {

// The pointer handed out carries a reference for the caller. A view without a texture gives null.
void handOut(Texture2D* texture, ID3D11Resource** resource)
{
    if (!resource)
        return;
    *resource = texture;
    if (texture)
        texture->AddRef();
}

} // namespace

void RenderTargetView::GetResource(ID3D11Resource** resource) { handOut(texture.get(), resource); }
void DepthStencilView::GetResource(ID3D11Resource** resource) { handOut(texture.get(), resource); }
void ShaderResourceView::GetResource(ID3D11Resource** resource) { handOut(texture.get(), resource); }

void RenderTargetView::GetDesc(D3D11_RENDER_TARGET_VIEW_DESC* out)
{
    if (out)
        *out = desc;
}

void DepthStencilView::GetDesc(D3D11_DEPTH_STENCIL_VIEW_DESC* out)
{
    if (out)
        *out = desc;
}

void ShaderResourceView::GetDesc(D3D11_SHADER_RESOURCE_VIEW_DESC* out)
{
    if (out)
        *out = desc;
}

void SamplerState::GetDesc(D3D11_SAMPLER_DESC* out)
{
    if (out)
        *out = desc;
}

void BlendState::GetDesc(D3D11_BLEND_DESC* out)
{
    if (out)
        *out = desc;
}

void DepthStencilState::GetDesc(D3D11_DEPTH_STENCIL_DESC* out)
{
    if (out)
        *out = desc;
}

void RasterizerState::GetDesc(D3D11_RASTERIZER_DESC* out)
{
    if (out)
        *out = desc;
}

D3D11_BLEND_DESC defaultBlendDesc()
{
    D3D11_BLEND_DESC d{};
    for (auto& rt : d.RenderTarget)
        rt = {FALSE,
              D3D11_BLEND_ONE,
              D3D11_BLEND_ZERO,
              D3D11_BLEND_OP_ADD,
              D3D11_BLEND_ONE,
              D3D11_BLEND_ZERO,
              D3D11_BLEND_OP_ADD,
              D3D11_COLOR_WRITE_ENABLE_ALL};
    return d;
}

// LESS lets a depth of 0.4 pass over 0.5 but refuses an equal one. The stencil test is off, so the
// masks and face operations count only once it is turned on.
D3D11_DEPTH_STENCIL_DESC defaultDepthStencilDesc()
{
    const D3D11_DEPTH_STENCILOP_DESC face{D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP,
                                          D3D11_COMPARISON_ALWAYS};
    return {TRUE, D3D11_DEPTH_WRITE_MASK_ALL, D3D11_COMPARISON_LESS, FALSE, 0xFF, 0xFF, face, face};
}

// The values go by position in the structure: the TRUE is depth clipping, and the three FALSE
// after it are scissor, multisampling and line antialiasing.
D3D11_RASTERIZER_DESC defaultRasterizerDesc()
{
    return {D3D11_FILL_SOLID, D3D11_CULL_BACK, FALSE, 0, 0.0f, 0.0f, TRUE, FALSE, FALSE, FALSE};
}

// Returns a reference, so the fallback has to be static to outlive the call. With a state bound,
// the reference is good only as long as that state.
const D3D11_BLEND_DESC& PipelineState::blendDesc() const
{
    static const D3D11_BLEND_DESC fallback = defaultBlendDesc();
    return blendState ? blendState->desc : fallback;
}

const D3D11_DEPTH_STENCIL_DESC& PipelineState::depthStencilDesc() const
{
    static const D3D11_DEPTH_STENCIL_DESC fallback = defaultDepthStencilDesc();
    return depthStencilState ? depthStencilState->desc : fallback;
}

const D3D11_RASTERIZER_DESC& PipelineState::rasterizerDesc() const
{
    static const D3D11_RASTERIZER_DESC fallback = defaultRasterizerDesc();
    return rasterizerState ? rasterizerState->desc : fallback;
}

// Goes by the dimension the resource reports. The casts then take for granted that a buffer is
// this front end's own Buffer; another implementation of the interface must not be passed in.
Buffer* asBuffer(ID3D11Resource* resource)
{
    if (!resource)
        return nullptr;
    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    resource->GetType(&dimension);
    if (dimension != D3D11_RESOURCE_DIMENSION_BUFFER)
        return nullptr;
    return static_cast<Buffer*>(static_cast<ID3D11Buffer*>(resource));
}

Texture2D* asTexture2D(ID3D11Resource* resource)
{
    if (!resource)
        return nullptr;
    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    resource->GetType(&dimension);
    if (dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D)
        return nullptr;
    return static_cast<Texture2D*>(static_cast<ID3D11Texture2D*>(resource));
}

// Each row gives bytes per element, number of components and the type a shader reads, then flags
// for depth, stencil and 8-bit colour. A format not listed gives a default FormatInfo, so callers
// must expect that.
FormatInfo formatInfo(DXGI_FORMAT format)
{
    using CT = ComponentType;
    switch (format) {
    case DXGI_FORMAT_R32G32B32A32_FLOAT: return {16, 4, CT::Float};
    case DXGI_FORMAT_R32G32B32A32_UINT: return {16, 4, CT::UInt};
    case DXGI_FORMAT_R32G32B32A32_SINT: return {16, 4, CT::Int};
    case DXGI_FORMAT_R32G32B32_FLOAT: return {12, 3, CT::Float};
    case DXGI_FORMAT_R32G32B32_UINT: return {12, 3, CT::UInt};
    case DXGI_FORMAT_R32G32B32_SINT: return {12, 3, CT::Int};
    case DXGI_FORMAT_R32G32_FLOAT: return {8, 2, CT::Float};
    case DXGI_FORMAT_R32G32_UINT: return {8, 2, CT::UInt};
    case DXGI_FORMAT_R32G32_SINT: return {8, 2, CT::Int};
    // UNORM is stored as bytes but read as Float, from 0 to 1. The last flag admits the format to
    // read-back; the UINT format of the same layout lacks it.
    case DXGI_FORMAT_R8G8B8A8_UNORM: return {4, 4, CT::Float, false, false, true};
    case DXGI_FORMAT_R8G8B8A8_UINT: return {4, 4, CT::UInt};
    case DXGI_FORMAT_B8G8R8A8_UNORM: return {4, 4, CT::Float, false, false, true};
    case DXGI_FORMAT_D32_FLOAT: return {4, 1, CT::Float, true, false};
    case DXGI_FORMAT_D24_UNORM_S8_UINT: return {4, 2, CT::Float, true, true};
    case DXGI_FORMAT_R32_FLOAT: return {4, 1, CT::Float};
    case DXGI_FORMAT_R32_UINT: return {4, 1, CT::UInt};
    case DXGI_FORMAT_R32_SINT: return {4, 1, CT::Int};
    case DXGI_FORMAT_R16_UINT: return {2, 1, CT::UInt};
    default: return {};
    }
}

// Tries the sources in order: the backend's counterpart, the clear colour, the stored bytes. With
// none of them the image is all zero and the call still succeeds.
HRESULT heldPixels(const Texture2D& texture, std::vector<std::uint8_t>& rgba)
{
    const FormatInfo info = formatInfo(texture.desc.Format);
    if (!info.colour8)
        return E_INVALIDARG;
    if (texture.backend && texture.backend->heldPixels(texture, rgba))
        return S_OK;
    // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits.
    const std::size_t count = static_cast<std::size_t>(texture.desc.Width) * texture.desc.Height;
    rgba.assign(count * 4, 0);
    const bool bgra = texture.desc.Format == DXGI_FORMAT_B8G8R8A8_UNORM;
    if (texture.clearColor) {
        std::uint8_t px[4];
        for (int c = 0; c < 4; ++c) {
            // The order of the arguments matters: a NaN compares false against 0 and comes out as
            // 0, so the conversion below always gets a value from 0 to 1.
            const float v = std::min(1.0f, std::max(0.0f, (*texture.clearColor)[static_cast<std::size_t>(c)]));
            // Adding a half rounds to the nearest: 0.5 gives 128, and 1.0 gives 255.5, cut to 255.
            // Clear colours are already in RGBA order, so no swap is needed.
            px[c] = static_cast<std::uint8_t>(v * 255.0f + 0.5f);
        }
        for (std::size_t i = 0; i < count; ++i)
            std::memcpy(&rgba[i * 4], px, 4);
        return S_OK;
    }
    // Fewer bytes than the top level needs are not used at all, and the zeros stay. Bytes beyond
    // it are ignored.
    if (texture.pixels.size() >= count * 4) {
        std::memcpy(rgba.data(), texture.pixels.data(), count * 4);
        // Stored B, G, R = 10, 20, 30 becomes 30, 20, 10; green and alpha keep their places.
        if (bgra)
            for (std::size_t i = 0; i < count; ++i)
                std::swap(rgba[i * 4], rgba[i * 4 + 2]);
    }
    return S_OK;
}

// `core` decides: when it is null the entry stays empty, whatever `object` is.
LoggedObject loggedObject(const ObjectCore* core, const void* object)
{
    LoggedObject o;
    if (core) {
        o.object = object;
        o.name = core->name;
    }
    return o;
}

LoggedTexture loggedTexture(const Texture2D* texture)
{
    LoggedTexture t;
    if (texture) {
        t.object = static_cast<const ID3D11Texture2D*>(texture);
        t.name = texture->name;
        t.desc = texture->desc;
    }
    return t;
}

} // namespace platform::d3d11

namespace platform {

// The length goes along, so the view needs no terminator.
void setDebugName(ID3D11DeviceChild* object, std::string_view name)
{
    if (object)
        object->SetPrivateData(WKPDID_D3DDebugObjectName, static_cast<UINT>(name.size()), name.data());
}

std::string debugName(ID3D11DeviceChild* object)
{
    if (!object)
        return {};
    UINT size = 0;
    if (FAILED(object->GetPrivateData(WKPDID_D3DDebugObjectName, &size, nullptr)))
        return {};
    std::string name(size, '\0');
    if (FAILED(object->GetPrivateData(WKPDID_D3DDebugObjectName, &size, name.data())))
        return {};
    // The second call reports the size again; the string is cut to what was really written.
    name.resize(size);
    return name;
}

void prefetchPipelines(ID3D11Device* device, const std::string& scene)
{
    if (device)
        static_cast<d3d11::Device*>(device)->backend().prefetchPipelines(scene);
}

void recordPipelinesFor(ID3D11Device* device, const std::string& scene)
{
    if (device)
        static_cast<d3d11::Device*>(device)->backend().recordPipelinesFor(scene);
}

// True without a device, so a caller that waits for readiness does not wait forever.
bool prefetchedPipelinesReady(ID3D11Device* device)
{
    return !device || static_cast<d3d11::Device*>(device)->backend().prefetchedPipelinesReady();
}

// Width and height are written only on success and keep their old values on failure.
HRESULT readTexturePixels(ID3D11Resource* resource, std::vector<std::uint8_t>& rgba, UINT& width, UINT& height)
{
    d3d11::Texture2D* texture = d3d11::asTexture2D(resource);
    if (!texture || !d3d11::formatInfo(texture->desc.Format).colour8)
        return E_INVALIDARG;
    auto* device = static_cast<d3d11::Device*>(texture->device());
    // The backend answers if there is a device, since it may hold newer pixels than the front end.
    // Without one only the held pixels are left.
    const HRESULT hr = device ? device->backend().readPixels(*texture, rgba) : d3d11::heldPixels(*texture, rgba);
    if (FAILED(hr))
        return hr;
    width = texture->desc.Width;
    height = texture->desc.Height;
    return S_OK;
}

} // namespace platform
