// Device creation and the device's creating calls: every description is
// checked as Direct3D checks it before the backend sees the object.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

#include "d3d11_internal.h"
#include "platform/backend.h"
#include "platform/fault.h"
#include "platform/shader_compiler.h"

namespace platform::d3d11 {

// Reached by name: backendRegistry files it under "null", the one entry present from the start.
std::unique_ptr<VideoBackend> makeNullBackend();

namespace {

// The mutex guards the map; registerVideoBackend and makeBackend both hold it while they touch the
// factories.
struct BackendRegistry {
    std::mutex mutex;
    std::map<std::string, VideoBackendFactory> factories;
};

BackendRegistry& backendRegistry()
{
    // Built on first use, so a backend may register from a static initializer in any order, and
    // the language makes that first use thread-safe. The registry is not deleted, so it can still
    // be reached while other statics are being destroyed.
    static BackendRegistry* registry = [] {
        auto* r = new BackendRegistry;
        r->factories["null"] = [] { return makeNullBackend(); };
        return r;
    }();
    return *registry;
}

std::unique_ptr<VideoBackend> makeBackend(const std::string& name)
{
    // The factory is copied out under the lock and called after the lock is released. A factory
    // that itself registers a backend would otherwise block on the mutex its own caller holds.
    VideoBackendFactory factory;
    {
        BackendRegistry& registry = backendRegistry();
        std::lock_guard lock(registry.mutex);
        auto it = registry.factories.find(name);
        if (it == registry.factories.end())
            return nullptr;
        factory = it->second;
    }
    // An empty factory can be registered too; it gives null, as an unknown name does, and device
    // creation then fails with E_FAIL.
    return factory ? factory() : nullptr;
}

// Hands a new object to the caller, or keeps it for a validation-only call
// (null out-pointer), as Direct3D does.
template <class T, class Interface>
HRESULT handOut(Ref<T>& object, Interface** out)
{
    // The object stays in the caller's Ref and is released when the creating call returns. The
    // description has been checked and the backend has made its object by then, so S_FALSE means
    // that creation would have worked.
    if (!out)
        return S_FALSE;
    *out = object.detach();
    return S_OK;
}

// The creating calls run this before their checks, so a failure leaves the caller a null pointer
// and not an old one.
template <class Interface>
void clearOut(Interface** out)
{
    if (out)
        *out = nullptr;
}

// Counts the levels down to one pixel, led by the longer side. 256 by 64 halves eight times and
// gives 9; 5 by 3 goes 5, 2, 1 and gives 3, since the division rounds down.
UINT fullMipCount(UINT width, UINT height)
{
    UINT levels = 1;
    for (UINT size = std::max(width, height); size > 1; size /= 2)
        ++levels;
    return levels;
}

// The rules tying usage to CPU access. Default and immutable resources take no CPU access, and an
// immutable one must bring its data, as it cannot be filled later. A dynamic one is written but
// not read by the CPU. A staging one needs some CPU access and cannot be bound.
bool validUsageAccess(D3D11_USAGE usage, UINT cpuAccess, UINT bindFlags, bool hasData)
{
    constexpr UINT ALL_CPU = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;
    if (cpuAccess & ~ALL_CPU)
        return false;
    switch (usage) {
    case D3D11_USAGE_DEFAULT: return cpuAccess == 0;
    case D3D11_USAGE_IMMUTABLE: return cpuAccess == 0 && hasData;
    case D3D11_USAGE_DYNAMIC: return cpuAccess == D3D11_CPU_ACCESS_WRITE;
    case D3D11_USAGE_STAGING: return bindFlags == 0 && cpuAccess != 0;
    default: return false;
    }
}

// Compares without regard to case, as semantic names are matched in HLSL: "Position" equals
// "POSITION".
bool upperEquals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char above 127 may become.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The valid factors form two ranges with a gap between them, so a single test of lowest and
// highest would let the values in the gap through.
bool validBlend(D3D11_BLEND b) { return (b >= D3D11_BLEND_ZERO && b <= D3D11_BLEND_SRC_ALPHA_SAT) || (b >= 14 && b <= 19); }
// These factors are valid for the colour channels but not for alpha; CreateBlendState refuses them
// in SrcBlendAlpha and DestBlendAlpha.
bool colourBlend(D3D11_BLEND b) { return b == 3 || b == 4 || b == 9 || b == 10 || b == 16 || b == 17; }
bool validBlendOp(D3D11_BLEND_OP op) { return op >= D3D11_BLEND_OP_ADD && op <= D3D11_BLEND_OP_MAX; }
bool validComparison(D3D11_COMPARISON_FUNC f) { return f >= D3D11_COMPARISON_NEVER && f <= D3D11_COMPARISON_ALWAYS; }
bool validStencilOp(D3D11_STENCIL_OP op) { return op >= D3D11_STENCIL_OP_KEEP && op <= D3D11_STENCIL_OP_DECR; }
bool validStencilFace(const D3D11_DEPTH_STENCILOP_DESC& f)
{
    return validStencilOp(f.StencilFailOp) && validStencilOp(f.StencilDepthFailOp) && validStencilOp(f.StencilPassOp) &&
           validComparison(f.StencilFunc);
}
bool validAddress(D3D11_TEXTURE_ADDRESS_MODE m)
{
    return m >= D3D11_TEXTURE_ADDRESS_WRAP && m <= D3D11_TEXTURE_ADDRESS_MIRROR_ONCE;
}
// The filter values do not follow one another without gaps, so they are listed instead of tested
// as a range. Filters outside the list, the comparison filters among them, are refused.
bool validFilter(D3D11_FILTER f)
{
    switch (f) {
    case D3D11_FILTER_MIN_MAG_MIP_POINT:
    case D3D11_FILTER_MIN_MAG_POINT_MIP_LINEAR:
    case D3D11_FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT:
    case D3D11_FILTER_MIN_POINT_MAG_MIP_LINEAR:
    case D3D11_FILTER_MIN_LINEAR_MAG_MIP_POINT:
    case D3D11_FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR:
    case D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT:
    case D3D11_FILTER_MIN_MAG_MIP_LINEAR:
    case D3D11_FILTER_ANISOTROPIC: return true;
    default: return false;
    }
}

// Decodes shader bytes of one stage; nothing for bytes that are no shader
// binary or one of another stage.
std::optional<ShaderBinary> decodeStage(const void* bytes, SIZE_T length, ShaderStage stage)
{
    if (!bytes || length == 0)
        return std::nullopt;
    auto binary = decodeShaderBinary(bytes, length);
    // A valid binary of the wrong stage is treated like unreadable bytes, so a pixel shader passed
    // to CreateVertexShader ends in E_INVALIDARG.
    if (!binary || binary->stage != stage)
        return std::nullopt;
    return binary;
}

} // namespace

// Registering a name again replaces its factory, "null" included, because backendRegistry files
// the built-in entry before this one is stored. Only devices created afterwards are affected.
void registerVideoBackend(const std::string& name, VideoBackendFactory factory)
{
    BackendRegistry& registry = backendRegistry();
    std::lock_guard lock(registry.mutex);
    registry.factories[name] = std::move(factory);
}

// The device owns its backend from here on; the context and the swap chain reach it through the
// device.
Device::Device(std::unique_ptr<VideoBackend> backend, D3D_FEATURE_LEVEL level)
    : backend_(std::move(backend)), level_(level)
{
}

Device::~Device() = default;

HRESULT Device::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!(riid == ID3D11Device::iid))
        return E_NOINTERFACE;
    // The returned pointer is a new reference that the caller has to release. Other interfaces are
    // not offered: an identifier other than that of ID3D11Device gets E_NOINTERFACE and a null
    // pointer.
    AddRef();
    *object = static_cast<ID3D11Device*>(this);
    return S_OK;
}

void Device::GetImmediateContext(ID3D11DeviceContext** context)
{
    if (!context)
        return;
    // One context exists at a time. A further call adds a reference to it; the first call, or the
    // first after the context was destroyed, makes a new one whose initial reference goes to the
    // caller. The device keeps no reference of its own: the context holds the device, and a
    // reference each way would keep both alive for good.
    if (context_) {
        context_->AddRef();
    } else {
        context_ = new Context(this);
    }
    *context = context_;
}

void Device::contextGone(Context* context)
{
    // Clearing the pointer lets the next GetImmediateContext make a fresh context instead of
    // touching a destroyed one.
    if (context_ == context)
        context_ = nullptr;
}

HRESULT Device::CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                             ID3D11Buffer** out)
{
    clearOut(out);
    // The fault test comes before the argument checks, so a forced failure gives E_FAIL even for a
    // bad description. The other creating calls keep this order.
    if (fault::shouldFail("CreateBuffer"))
        return E_FAIL;
    if (!desc || desc->ByteWidth == 0 || desc->MiscFlags != 0)
        return E_INVALIDARG;
    if (initialData && !initialData->pSysMem)
        return E_INVALIDARG;
    constexpr UINT BUFFER_BINDS = D3D11_BIND_VERTEX_BUFFER | D3D11_BIND_INDEX_BUFFER | D3D11_BIND_CONSTANT_BUFFER |
                                  D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_STREAM_OUTPUT;
    if (desc->BindFlags & ~BUFFER_BINDS)
        return E_INVALIDARG;
    // A buffer with no bind flags has a use only as a staging buffer; validUsageAccess below holds
    // the reverse, that a staging buffer has none.
    if (desc->BindFlags == 0 && desc->Usage != D3D11_USAGE_STAGING)
        return E_INVALIDARG;
    if (!validUsageAccess(desc->Usage, desc->CPUAccessFlags, desc->BindFlags, initialData != nullptr))
        return E_INVALIDARG;
    // The size rule in numbers: 100 bytes are refused because 100 % 16 is 4, while 112 pass. With
    // 4096 rows of 16 bytes the upper limit is 65536.
    if (desc->BindFlags & D3D11_BIND_CONSTANT_BUFFER) {
        // A constant buffer is bound alone, in whole rows of 16 bytes.
        if (desc->BindFlags != D3D11_BIND_CONSTANT_BUFFER || desc->ByteWidth % 16 != 0 ||
            desc->ByteWidth > D3D11_REQ_CONSTANT_BUFFER_ELEMENT_COUNT * 16)
            return E_INVALIDARG;
    }

    Ref<Buffer> buffer = Ref<Buffer>::adopt(new Buffer(this));
    buffer->desc = *desc;
    // Without initial data the buffer starts as zeros. The vector has its full size from here, so
    // Map and the update calls can write to it without growing it.
    buffer->data.assign(desc->ByteWidth, 0);
    // Copies ByteWidth bytes, so the caller's memory must hold at least that many; the pitches in
    // initialData play no part for a buffer.
    if (initialData)
        std::memcpy(buffer->data.data(), initialData->pSysMem, desc->ByteWidth);
    // On failure the Ref releases the half-made object as it goes out of scope, and the caller
    // keeps the null from clearOut.
    if (const HRESULT hr = backend_->createBuffer(*buffer); FAILED(hr))
        return hr;
    return handOut(buffer, out);
}

HRESULT Device::CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                ID3D11Texture2D** out)
{
    return makeTexture2D(desc, initialData, nullptr, out);
}

// Like CreateTexture2D, but takes the pixels over instead of copying them. After success the
// vector is empty. If a check refuses the description it is untouched, but if the backend fails
// later the pixels are gone with the texture.
HRESULT Device::createTexture2DFromPixels(const D3D11_TEXTURE2D_DESC* desc, std::vector<std::uint8_t>& pixels,
                                          ID3D11Texture2D** out)
{
    const std::size_t rowBytes = desc ? static_cast<std::size_t>(desc->Width) * formatInfo(desc->Format).bytesPerPixel : 0;
    // A row size of 0 covers both a width of 0 and a format that formatInfo gives no bytes for.
    // The vector must match exactly: 64 by 32 pixels at 4 bytes need 256 * 32 = 8192 bytes.
    if (!desc || rowBytes == 0 || pixels.size() != rowBytes * desc->Height) {
        clearOut(out);
        return E_INVALIDARG;
    }
    // The description of the data is still filled in, so that the shared checks on pitch and on
    // immutable textures treat this path like any other.
    D3D11_SUBRESOURCE_DATA initial{};
    initial.pSysMem = pixels.data();
    initial.SysMemPitch = static_cast<UINT>(rowBytes);
    return makeTexture2D(desc, &initial, &pixels, out);
}

HRESULT Device::makeTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                              std::vector<std::uint8_t>* packedPixels, ID3D11Texture2D** out)
{
    clearOut(out);
    if (fault::shouldFail("CreateTexture2D"))
        return E_FAIL;
    if (!desc || desc->Width == 0 || desc->Height == 0 || desc->Width > D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION ||
        desc->Height > D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION || desc->ArraySize == 0 || desc->ArraySize > 2048 ||
        desc->MiscFlags != 0)
        return E_INVALIDARG;
    if (desc->SampleDesc.Count != 1 || desc->SampleDesc.Quality != 0)
        return E_INVALIDARG;
    // MipLevels may be 0, which asks for the full chain and is replaced by this count further
    // down. A 256 by 64 texture takes up to 9 levels; 10 are refused.
    const UINT maxMips = fullMipCount(desc->Width, desc->Height);
    if (desc->MipLevels > maxMips)
        return E_INVALIDARG;
    const FormatInfo info = formatInfo(desc->Format);
    if (info.bytesPerPixel == 0)
        return E_INVALIDARG;
    constexpr UINT TEXTURE_BINDS = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET | D3D11_BIND_DEPTH_STENCIL;
    const UINT binds = desc->BindFlags;
    if (binds & ~TEXTURE_BINDS)
        return E_INVALIDARG;
    if (info.depth) {
        // Depth formats serve only as depth-stencil buffers.
        if (binds != D3D11_BIND_DEPTH_STENCIL)
            return E_INVALIDARG;
    } else if (binds & D3D11_BIND_DEPTH_STENCIL) {
        return E_INVALIDARG;
    }
    if (!validUsageAccess(desc->Usage, desc->CPUAccessFlags, binds, initialData != nullptr))
        return E_INVALIDARG;
    // A dynamic texture is limited to one level and one slice, and the GPU may not render to it.
    if (desc->Usage == D3D11_USAGE_DYNAMIC &&
        (desc->MipLevels != 1 || desc->ArraySize != 1 || (binds & (D3D11_BIND_RENDER_TARGET | D3D11_BIND_DEPTH_STENCIL))))
        return E_INVALIDARG;
    const std::size_t rowBytes = static_cast<std::size_t>(desc->Width) * info.bytesPerPixel;
    // A pitch larger than a row is fine, for padded rows. A smaller one would make the rows
    // overlap, or run past the data at the last one.
    if (initialData && (!initialData->pSysMem || initialData->SysMemPitch < rowBytes))
        return E_INVALIDARG;

    Ref<Texture2D> texture = Ref<Texture2D>::adopt(new Texture2D(this));
    texture->desc = *desc;
    // Written into the stored description, not the caller's, so the view calls and the backend see
    // the real number of levels.
    if (texture->desc.MipLevels == 0)
        texture->desc.MipLevels = maxMips;
    if (packedPixels) {
        // Already the top level of the first slice, rows packed: taken over
        // as it is, which spares a copy into fresh memory.
        texture->pixels = std::move(*packedPixels);
        // A moved-from vector is only promised to be valid, not empty; clearing it gives the
        // caller a definite state.
        packedPixels->clear();
    } else if (initialData) {
        // Keep the top level of the first slice, rows packed.
        texture->pixels.resize(rowBytes * desc->Height);
        const auto* source = static_cast<const std::uint8_t*>(initialData->pSysMem);
        // Copies row by row because the source may be padded. With 100 pixels at 4 bytes and a
        // pitch of 512, row 2 is read at 1024 and stored at 800.
        for (UINT y = 0; y < desc->Height; ++y)
            std::memcpy(texture->pixels.data() + rowBytes * y,
                        source + static_cast<std::size_t>(initialData->SysMemPitch) * y, rowBytes);
    }
    if (const HRESULT hr = backend_->createTexture2D(*texture); FAILED(hr))
        return hr;
    return handOut(texture, out);
}

HRESULT Device::CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                         ID3D11ShaderResourceView** out)
{
    clearOut(out);
    if (fault::shouldFail("CreateShaderResourceView"))
        return E_FAIL;
    Texture2D* texture = asTexture2D(resource);
    if (!texture || !(texture->desc.BindFlags & D3D11_BIND_SHADER_RESOURCE))
        return E_INVALIDARG;
    // Starts as a view of all levels in the texture's own format; that is the result when no
    // description is given.
    D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc{};
    viewDesc.Format = texture->desc.Format;
    viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    viewDesc.Texture2D = {0, texture->desc.MipLevels};
    if (desc) {
        const UINT mips = texture->desc.MipLevels;
        if (desc->ViewDimension != D3D11_SRV_DIMENSION_TEXTURE2D)
            return E_INVALIDARG;
        // DXGI_FORMAT_UNKNOWN means the texture's format, which viewDesc already holds. Another
        // format is refused rather than reinterpreted.
        if (desc->Format != DXGI_FORMAT_UNKNOWN && desc->Format != texture->desc.Format)
            return E_INVALIDARG;
        const UINT first = desc->Texture2D.MostDetailedMip;
        UINT count = desc->Texture2D.MipLevels;
        // Has to come before the subtraction below: with first not less than mips, mips - first
        // would be 0 or wrap to a huge number.
        if (first >= mips)
            return E_INVALIDARG;
        // A count of -1 asks for all levels from first on. With 5 levels and first at 2 it becomes
        // 3; an explicit 4 would be refused, as only 3 remain.
        if (count == static_cast<UINT>(-1))
            count = mips - first;
        if (count == 0 || count > mips - first)
            return E_INVALIDARG;
        viewDesc.Texture2D = {first, count};
    }
    Ref<ShaderResourceView> view = Ref<ShaderResourceView>::adopt(new ShaderResourceView(this));
    // The view keeps its texture; binding checks and the log read it from here.
    view->texture = texture;
    view->desc = viewDesc;
    if (const HRESULT hr = backend_->createShaderResourceView(*view); FAILED(hr))
        return hr;
    return handOut(view, out);
}

HRESULT Device::CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                       ID3D11RenderTargetView** out)
{
    clearOut(out);
    if (fault::shouldFail("CreateRenderTargetView"))
        return E_FAIL;
    Texture2D* texture = asTexture2D(resource);
    if (!texture || !(texture->desc.BindFlags & D3D11_BIND_RENDER_TARGET))
        return E_INVALIDARG;
    // Defaults to the top level in the texture's format. A description can change only the mip
    // level; its format must be the texture's or DXGI_FORMAT_UNKNOWN.
    D3D11_RENDER_TARGET_VIEW_DESC viewDesc{};
    viewDesc.Format = texture->desc.Format;
    viewDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
    viewDesc.Texture2D.MipSlice = 0;
    if (desc) {
        if (desc->ViewDimension != D3D11_RTV_DIMENSION_TEXTURE2D ||
            (desc->Format != DXGI_FORMAT_UNKNOWN && desc->Format != texture->desc.Format) ||
            desc->Texture2D.MipSlice >= texture->desc.MipLevels)
            return E_INVALIDARG;
        viewDesc.Texture2D.MipSlice = desc->Texture2D.MipSlice;
    }
    Ref<RenderTargetView> view = Ref<RenderTargetView>::adopt(new RenderTargetView(this));
    view->texture = texture;
    view->desc = viewDesc;
    if (const HRESULT hr = backend_->createRenderTargetView(*view); FAILED(hr))
        return hr;
    return handOut(view, out);
}

HRESULT Device::CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                       ID3D11DepthStencilView** out)
{
    clearOut(out);
    if (fault::shouldFail("CreateDepthStencilView"))
        return E_FAIL;
    Texture2D* texture = asTexture2D(resource);
    // Only textures in a depth format carry this flag, as makeTexture2D sees to it, so the format
    // needs no test of its own here.
    if (!texture || !(texture->desc.BindFlags & D3D11_BIND_DEPTH_STENCIL))
        return E_INVALIDARG;
    D3D11_DEPTH_STENCIL_VIEW_DESC viewDesc{};
    viewDesc.Format = texture->desc.Format;
    viewDesc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
    viewDesc.Texture2D.MipSlice = 0;
    if (desc) {
        // Flags other than 0, which in Direct3D ask for read-only depth or stencil, are refused.
        if (desc->ViewDimension != D3D11_DSV_DIMENSION_TEXTURE2D || desc->Flags != 0 ||
            (desc->Format != DXGI_FORMAT_UNKNOWN && desc->Format != texture->desc.Format) ||
            desc->Texture2D.MipSlice >= texture->desc.MipLevels)
            return E_INVALIDARG;
        viewDesc.Texture2D.MipSlice = desc->Texture2D.MipSlice;
    }
    Ref<DepthStencilView> view = Ref<DepthStencilView>::adopt(new DepthStencilView(this));
    view->texture = texture;
    view->desc = viewDesc;
    if (const HRESULT hr = backend_->createDepthStencilView(*view); FAILED(hr))
        return hr;
    return handOut(view, out);
}

HRESULT Device::CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT numElements,
                                  const void* shaderBytecode, SIZE_T bytecodeLength, ID3D11InputLayout** out)
{
    clearOut(out);
    if (fault::shouldFail("CreateInputLayout"))
        return E_FAIL;
    if ((!elements && numElements > 0) || numElements > D3D11_IA_VERTEX_INPUT_STRUCTURE_ELEMENT_COUNT)
        return E_INVALIDARG;
    // The vertex shader is needed only for its list of inputs, which the end of this call checks
    // the elements against; the layout does not keep the shader.
    const auto shader = decodeStage(shaderBytecode, bytecodeLength, ShaderStage::Vertex);
    if (!shader)
        return E_INVALIDARG;

    // Resolve the offsets: an appended element starts where the previous
    // one of the same slot ended.
    std::vector<InputElement> resolved;
    // One running offset for each input slot. In slot 0, a 12-byte element followed by an appended
    // 4-byte one gives offsets 0 and 12 and leaves 16 for the next. An element in slot 1 starts
    // again at 0. An explicit offset moves the running one too.
    UINT nextOffset[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
    for (UINT i = 0; i < numElements; ++i) {
        const D3D11_INPUT_ELEMENT_DESC& e = elements[i];
        const FormatInfo info = formatInfo(e.Format);
        if (!e.SemanticName || !*e.SemanticName || info.bytesPerPixel == 0 || info.depth ||
            e.InputSlot >= D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT)
            return E_INVALIDARG;
        if (e.InputSlotClass == D3D11_INPUT_PER_VERTEX_DATA) {
            // A step rate makes sense only for data that advances once per instance, so per-vertex
            // elements must leave it at 0.
            if (e.InstanceDataStepRate != 0)
                return E_INVALIDARG;
        } else if (e.InputSlotClass != D3D11_INPUT_PER_INSTANCE_DATA) {
            return E_INVALIDARG;
        }
        InputElement element;
        element.semanticName = e.SemanticName;
        element.semanticIndex = e.SemanticIndex;
        element.format = e.Format;
        element.inputSlot = e.InputSlot;
        element.byteOffset = e.AlignedByteOffset == D3D11_APPEND_ALIGNED_ELEMENT ? nextOffset[e.InputSlot]
                                                                                   : e.AlignedByteOffset;
        if (element.byteOffset % 4 != 0 || element.byteOffset + info.bytesPerPixel > 2048)
            return E_INVALIDARG;
        element.inputSlotClass = e.InputSlotClass;
        element.instanceDataStepRate = e.InstanceDataStepRate;
        nextOffset[e.InputSlot] = element.byteOffset + info.bytesPerPixel;
        // Two elements with the same semantic name and index would leave the match with the
        // shader's inputs undecided, so the layout is refused. TEXCOORD0 and TEXCOORD1 may stand
        // side by side.
        for (const InputElement& earlier : resolved)
            if (earlier.semanticIndex == element.semanticIndex &&
                upperEquals(earlier.semanticName, element.semanticName))
                return E_INVALIDARG;
        resolved.push_back(std::move(element));
    }

    // Every input the vertex shader reads needs an element of the same
    // semantic with values of the same kind.
    for (const ShaderInput& input : shader->inputs) {
        // Inputs starting with SV_, such as SV_VertexID, get no element from the vertex buffers
        // and are skipped. The length test comes first so that a shorter name is not compared.
        if (input.semanticName.size() >= 3 && upperEquals(input.semanticName.substr(0, 3), "SV_"))
            continue;
        auto match = std::find_if(resolved.begin(), resolved.end(), [&](const InputElement& e) {
            return e.semanticIndex == input.semanticIndex && upperEquals(e.semanticName, input.semanticName);
        });
        // Only the kind of value has to agree, not the number of components or their width.
        if (match == resolved.end() || formatInfo(match->format).type != input.componentType)
            return E_INVALIDARG;
        // The shader's location is written into the element it belongs to, which ties vertex data
        // to shader input. Elements that the shader does not read stay in the layout, without a
        // location set here.
        match->location = input.location;
    }

    Ref<InputLayout> layout = Ref<InputLayout>::adopt(new InputLayout(this));
    layout->elements = std::move(resolved);
    if (const HRESULT hr = backend_->createInputLayout(*layout); FAILED(hr))
        return hr;
    return handOut(layout, out);
}

HRESULT Device::CreateVertexShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage*,
                                   ID3D11VertexShader** out)
{
    clearOut(out);
    if (fault::shouldFail("CreateVertexShader"))
        return E_FAIL;
    auto binary = decodeStage(bytecode, length, ShaderStage::Vertex);
    // Covers null or empty bytes, unreadable ones and a binary of another stage. The calls for
    // geometry and pixel shaders run the same steps with their own stage, and all three ignore the
    // class linkage.
    if (!binary)
        return E_INVALIDARG;
    Ref<VertexShader> shader = Ref<VertexShader>::adopt(new VertexShader(this));
    shader->binary = std::move(*binary);
    if (const HRESULT hr = backend_->createVertexShader(*shader); FAILED(hr))
        return hr;
    return handOut(shader, out);
}

HRESULT Device::CreateGeometryShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage*,
                                     ID3D11GeometryShader** out)
{
    clearOut(out);
    if (fault::shouldFail("CreateGeometryShader"))
        return E_FAIL;
    auto binary = decodeStage(bytecode, length, ShaderStage::Geometry);
    if (!binary)
        return E_INVALIDARG;
    Ref<GeometryShader> shader = Ref<GeometryShader>::adopt(new GeometryShader(this));
    shader->binary = std::move(*binary);
    if (const HRESULT hr = backend_->createGeometryShader(*shader); FAILED(hr))
        return hr;
    return handOut(shader, out);
}

HRESULT Device::CreatePixelShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage*,
                                  ID3D11PixelShader** out)
{
    clearOut(out);
    if (fault::shouldFail("CreatePixelShader"))
        return E_FAIL;
    auto binary = decodeStage(bytecode, length, ShaderStage::Pixel);
    if (!binary)
        return E_INVALIDARG;
    Ref<PixelShader> shader = Ref<PixelShader>::adopt(new PixelShader(this));
    shader->binary = std::move(*binary);
    if (const HRESULT hr = backend_->createPixelShader(*shader); FAILED(hr))
        return hr;
    return handOut(shader, out);
}

HRESULT Device::CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** out)
{
    clearOut(out);
    if (fault::shouldFail("CreateBlendState"))
        return E_FAIL;
    if (!desc)
        return E_INVALIDARG;
    // Without independent blending only the first target's settings count.
    const int checked = desc->IndependentBlendEnable ? 8 : 1;
    for (int i = 0; i < checked; ++i) {
        const D3D11_RENDER_TARGET_BLEND_DESC& rt = desc->RenderTarget[i];
        // The write mask is checked even when blending is off, since it applies to plain writes as
        // well.
        if (rt.RenderTargetWriteMask > D3D11_COLOR_WRITE_ENABLE_ALL)
            return E_INVALIDARG;
        // With blending off the factors and operations go unused, so they may hold anything, zeros
        // included.
        if (!rt.BlendEnable)
            continue;
        if (!validBlend(rt.SrcBlend) || !validBlend(rt.DestBlend) || !validBlendOp(rt.BlendOp) ||
            !validBlend(rt.SrcBlendAlpha) || !validBlend(rt.DestBlendAlpha) || !validBlendOp(rt.BlendOpAlpha) ||
            colourBlend(rt.SrcBlendAlpha) || colourBlend(rt.DestBlendAlpha))
            return E_INVALIDARG;
    }
    Ref<BlendState> state = Ref<BlendState>::adopt(new BlendState(this));
    // The whole description is kept, including targets that were not checked; whoever reads it has
    // to look at IndependentBlendEnable first.
    state->desc = *desc;
    if (const HRESULT hr = backend_->createBlendState(*state); FAILED(hr))
        return hr;
    return handOut(state, out);
}

HRESULT Device::CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** out)
{
    clearOut(out);
    if (fault::shouldFail("CreateDepthStencilState"))
        return E_FAIL;
    // The comparison and both stencil faces must be valid even if depth or stencil testing is
    // switched off, so a zeroed description is refused.
    if (!desc || desc->DepthWriteMask > D3D11_DEPTH_WRITE_MASK_ALL || !validComparison(desc->DepthFunc) ||
        !validStencilFace(desc->FrontFace) || !validStencilFace(desc->BackFace))
        return E_INVALIDARG;
    Ref<DepthStencilState> state = Ref<DepthStencilState>::adopt(new DepthStencilState(this));
    state->desc = *desc;
    if (const HRESULT hr = backend_->createDepthStencilState(*state); FAILED(hr))
        return hr;
    return handOut(state, out);
}

HRESULT Device::CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** out)
{
    clearOut(out);
    if (fault::shouldFail("CreateRasterizerState"))
        return E_FAIL;
    // Only the fill and cull modes can be wrong; the remaining fields are stored as given.
    if (!desc || (desc->FillMode != D3D11_FILL_SOLID && desc->FillMode != D3D11_FILL_WIREFRAME) ||
        desc->CullMode < D3D11_CULL_NONE || desc->CullMode > D3D11_CULL_BACK)
        return E_INVALIDARG;
    Ref<RasterizerState> state = Ref<RasterizerState>::adopt(new RasterizerState(this));
    state->desc = *desc;
    if (const HRESULT hr = backend_->createRasterizerState(*state); FAILED(hr))
        return hr;
    return handOut(state, out);
}

HRESULT Device::CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** out)
{
    clearOut(out);
    if (fault::shouldFail("CreateSamplerState"))
        return E_FAIL;
    if (!desc || !validFilter(desc->Filter) || !validAddress(desc->AddressU) || !validAddress(desc->AddressV) ||
        !validAddress(desc->AddressW) || desc->MipLODBias < -16.0f || desc->MipLODBias > 15.99f)
        return E_INVALIDARG;
    // MaxAnisotropy counts only with the anisotropic filter, so other filters may leave it at 0.
    if (desc->Filter == D3D11_FILTER_ANISOTROPIC && (desc->MaxAnisotropy < 1 || desc->MaxAnisotropy > 16))
        return E_INVALIDARG;
    Ref<SamplerState> state = Ref<SamplerState>::adopt(new SamplerState(this));
    state->desc = *desc;
    if (const HRESULT hr = backend_->createSamplerState(*state); FAILED(hr))
        return hr;
    return handOut(state, out);
}

// ---------------------------------------------------------------------------
// Swap chain

SwapChain::SwapChain(Device* device, const DXGI_SWAP_CHAIN_DESC& desc, Texture2D* backBuffer)
    : device_(device), desc_(desc), backBuffer_(backBuffer), fullscreen_(!desc.Windowed)
{
}

// No release is written out here; what the members hold goes with them.
SwapChain::~SwapChain() = default;

HRESULT SwapChain::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Answers only to IDXGISwapChain's own identifier. The result was set to null before this
    // test, so a refusal leaves no old pointer.
    if (!(riid == IDXGISwapChain::iid))
        return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IDXGISwapChain*>(this);
    return S_OK;
}

HRESULT SwapChain::GetBuffer(UINT buffer, REFIID riid, void** surface)
{
    if (!surface)
        return E_INVALIDARG;
    *surface = nullptr;
    // Buffer 0 is the only one that can be had, whatever BufferCount the description named.
    if (buffer != 0)
        return DXGI_ERROR_INVALID_CALL;
    // The texture decides whether it supports the asked interface, and on success the caller gets
    // a reference to release.
    return backBuffer_->QueryInterface(riid, surface);
}

HRESULT SwapChain::Present(UINT syncInterval, UINT flags)
{
    if (syncInterval > 4)
        return DXGI_ERROR_INVALID_CALL;
    // A test present only asks whether presenting would work, so it returns before the log and the
    // backend hear of it. The interval is still checked first.
    if (flags & DXGI_PRESENT_TEST)
        return S_OK;
    FrameLog& log = frameLog();
    // Logged before the backend presents, so the record is there even if the present fails.
    if (log.enabled()) {
        PresentRecord& record = log.addPresent();
        record.syncInterval = syncInterval;
        record.flags = flags;
    }
    return device_->backend().present(syncInterval, flags);
}

HRESULT SwapChain::SetFullscreenState(BOOL fullscreen, IDXGIOutput*)
{
    const HRESULT hr = device_->backend().setFullscreenState(fullscreen != FALSE);
    // The held mode follows only a change that worked, so GetFullscreenState and GetDesc keep
    // reporting the old one after a failure. The comparison with FALSE turns any nonzero BOOL into
    // true. The output parameter is ignored.
    if (SUCCEEDED(hr))
        fullscreen_ = fullscreen != FALSE;
    return hr;
}

HRESULT SwapChain::GetFullscreenState(BOOL* fullscreen, IDXGIOutput** target)
{
    if (fullscreen)
        *fullscreen = fullscreen_ ? TRUE : FALSE;
    // No output is ever named, in fullscreen mode either; null is the answer the caller gets.
    if (target)
        *target = nullptr;
    return S_OK;
}

HRESULT SwapChain::GetDesc(DXGI_SWAP_CHAIN_DESC* desc)
{
    if (!desc)
        return E_INVALIDARG;
    *desc = desc_;
    // The stored description keeps the Windowed value from creation, so the copy is corrected to
    // the present mode.
    desc->Windowed = fullscreen_ ? FALSE : TRUE;
    return S_OK;
}

} // namespace platform::d3d11

using namespace platform::d3d11;

HRESULT D3D11CreateDeviceAndSwapChain(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, HMODULE software,
                                      UINT flags, const D3D_FEATURE_LEVEL* featureLevels, UINT numFeatureLevels,
                                      UINT sdkVersion, const DXGI_SWAP_CHAIN_DESC* swapChainDesc,
                                      IDXGISwapChain** swapChainOut, ID3D11Device** deviceOut,
                                      D3D_FEATURE_LEVEL* featureLevelOut, ID3D11DeviceContext** contextOut)
{
    // All three object pointers are cleared before the first check, so any failure below leaves
    // them null.
    if (swapChainOut)
        *swapChainOut = nullptr;
    if (deviceOut)
        *deviceOut = nullptr;
    if (contextOut)
        *contextOut = nullptr;
    if (platform::fault::shouldFail("D3D11CreateDeviceAndSwapChain"))
        return E_FAIL;

    if (sdkVersion != D3D11_SDK_VERSION)
        return E_INVALIDARG;
    // Adapters are not supported, and D3D_DRIVER_TYPE_UNKNOWN goes with an adapter in Direct3D, so
    // it is refused as well.
    if (adapter != nullptr || driverType == D3D_DRIVER_TYPE_UNKNOWN || driverType > D3D_DRIVER_TYPE_WARP)
        return E_INVALIDARG;
    // Compares two truths: a software module must be given exactly when the software driver type
    // is asked for.
    if ((driverType == D3D_DRIVER_TYPE_SOFTWARE) != (software != nullptr))
        return E_INVALIDARG;
    constexpr UINT KNOWN_FLAGS =
        D3D11_CREATE_DEVICE_SINGLETHREADED | D3D11_CREATE_DEVICE_DEBUG | D3D11_CREATE_DEVICE_BGRA_SUPPORT;
    if (flags & ~KNOWN_FLAGS)
        return E_INVALIDARG;

    // The first requested level the device reaches (it reaches 11_0).
    static constexpr D3D_FEATURE_LEVEL DEFAULT_LEVELS[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                                           D3D_FEATURE_LEVEL_10_0};
    // A list that is given but empty is an error, whereas a null list means the defaults, whatever
    // count comes with it.
    if (featureLevels && numFeatureLevels == 0)
        return E_INVALIDARG;
    const D3D_FEATURE_LEVEL* levels = featureLevels ? featureLevels : DEFAULT_LEVELS;
    const UINT levelCount = featureLevels ? numFeatureLevels : 3;
    std::optional<D3D_FEATURE_LEVEL> level;
    // Takes the first known level in the caller's order and passes over unknown ones. A list of an
    // unknown level, 10_0 and 11_0 gives 10_0, not the highest.
    for (UINT i = 0; i < levelCount && !level; ++i) {
        switch (levels[i]) {
        case D3D_FEATURE_LEVEL_11_0:
        case D3D_FEATURE_LEVEL_10_1:
        case D3D_FEATURE_LEVEL_10_0:
        case D3D_FEATURE_LEVEL_9_3:
        case D3D_FEATURE_LEVEL_9_2:
        case D3D_FEATURE_LEVEL_9_1: level = levels[i]; break;
        default: break;
        }
    }
    if (!level)
        return E_INVALIDARG;

    if (swapChainOut && !swapChainDesc)
        return E_INVALIDARG;
    // Checked before a backend is made, so a bad description costs nothing to refuse. A
    // description without swapChainOut is valid: the backend is still initialized with it, but no
    // swap chain object is made.
    if (swapChainDesc) {
        const DXGI_SWAP_CHAIN_DESC& d = *swapChainDesc;
        const DXGI_FORMAT format = d.BufferDesc.Format;
        if (d.BufferDesc.Width == 0 || d.BufferDesc.Height == 0 ||
            d.BufferDesc.Width > D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION ||
            d.BufferDesc.Height > D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION)
            return DXGI_ERROR_INVALID_CALL;
        if (format != DXGI_FORMAT_B8G8R8A8_UNORM && format != DXGI_FORMAT_R8G8B8A8_UNORM)
            return DXGI_ERROR_INVALID_CALL;
        if (d.SampleDesc.Count != 1 || d.SampleDesc.Quality != 0 || d.BufferCount == 0 || d.BufferCount > 16 ||
            !(d.BufferUsage & DXGI_USAGE_RENDER_TARGET_OUTPUT) || d.SwapEffect > DXGI_SWAP_EFFECT_SEQUENTIAL)
            return DXGI_ERROR_INVALID_CALL;
    }

    const std::string videoBackend = platform::backendName(platform::Family::Video);
    std::unique_ptr<VideoBackend> backend = makeBackend(videoBackend);
    if (!backend)
        return E_FAIL;
    // A device that draws for real will compile its shaders next: the
    // compiler process loads while the driver makes the context.
    if (videoBackend != "null")
        platform::startShaderCompiler();
    // Has to be read here, because the next step moves the backend into the device and leaves this
    // pointer null.
    const bool records = backend->recordsByDefault();

    Ref<Device> device = Ref<Device>::adopt(new Device(std::move(backend), *level));
    Ref<Texture2D> backBuffer;
    DXGI_SWAP_CHAIN_DESC desc{};
    if (swapChainDesc) {
        desc = *swapChainDesc;
        // The back buffer bypasses makeTexture2D: its size and format were checked above, and the
        // backend learns of it through initialize instead of createTexture2D.
        backBuffer = Ref<Texture2D>::adopt(new Texture2D(device.get()));
        D3D11_TEXTURE2D_DESC& t = backBuffer->desc;
        t.Width = desc.BufferDesc.Width;
        t.Height = desc.BufferDesc.Height;
        t.MipLevels = 1;
        t.ArraySize = 1;
        t.Format = desc.BufferDesc.Format;
        t.SampleDesc = {1, 0};
        t.Usage = D3D11_USAGE_DEFAULT;
        t.BindFlags = D3D11_BIND_RENDER_TARGET;
        // Shaders may read the back buffer only if the swap chain asked for it; without this flag
        // CreateShaderResourceView refuses it.
        if (desc.BufferUsage & DXGI_USAGE_SHADER_INPUT)
            t.BindFlags |= D3D11_BIND_SHADER_RESOURCE;
        backBuffer->backBuffer = true;
        // On failure the Refs let go of the back buffer, the device and with it the backend, and
        // the caller's pointers are still null.
        if (const HRESULT hr = device->backend().initialize(desc, *backBuffer); FAILED(hr))
            return hr;
    }
    // Comes only after initialization has worked, so a failed device does not change the log's
    // default.
    platform::frameLog().enableByDefault(records);

    if (featureLevelOut)
        *featureLevelOut = *level;
    // The swap chain and the context are made while the Ref still holds the device. The detach
    // further down must stay last, since device.get() gives null after it.
    if (swapChainOut)
        *swapChainOut = new SwapChain(device.get(), desc, backBuffer.get());
    if (contextOut)
        device->GetImmediateContext(contextOut);
    // Passes the Ref's own reference to the caller. If no device is asked for, the Ref releases it
    // on return, and the device lives on only through the objects that hold it.
    if (deviceOut)
        *deviceOut = device.detach();
    return S_OK;
}
