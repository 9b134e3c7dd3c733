// The graphics object's life, the device and swap chain, the views and
// viewports, the draw calls and the present.
#include <kestrix/direct3d11_wrapper.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include <platform/d3d11_held_binds.h>
#include <platform/frame_log.h>

#include "loaded_frame_log.h"

namespace Kestrix {

// Leaves the device, swap chain and context null. setViews, clearViews, drawIndexed and
// presentBackBuffer test these pointers, so such calls made before init reach no Direct3D object.
Direct3D11Wrapper::Direct3D11Wrapper()
    : device(nullptr)
    , swapChain(nullptr)
    , deviceContext(nullptr)
    , screenWidth(0)
    , screenHeight(0)
    , screenScaleX(0.0)
    , screenScaleY(0.0)
{
}

Direct3D11Wrapper::~Direct3D11Wrapper()
{
    // The COM interfaces are held as raw pointers, so their references are given back here and not
    // by member destructors.
    release();
}

// Returns false only when the device and swap chain cannot be made. The view steps return nothing
// and report their own failures in a message, so a true result speaks for the device, context and
// swap chain alone.
bool Direct3D11Wrapper::init(double width, double height, int refreshRate, HWND window, bool fullscreen, std::string shaderModelSuffix)
{
    // The cast drops any fraction, so 1280.5 becomes 1280, while the scales below are taken from
    // the untruncated values.
    screenWidth = static_cast<std::int32_t>(width);
    screenHeight = static_cast<std::int32_t>(height);
    // Factors from a 640 by 480 layout to the screen. 1280 by 960 gives 2.0 on both axes; 1920 by
    // 1080 gives 3.0 and 2.25, so the two must not be swapped.
    screenScaleX = width / 640.0;
    screenScaleY = height / 480.0;
    shaderModel = std::move(shaderModelSuffix);

    if (!createDeviceAndSwapChain(refreshRate, window, fullscreen))
        return false;

    // From here each object is created before it is set, because the set calls find objects by the
    // name under which creation registered them.
    createDefaultViews();
    setViews("DEFAULT");
    createViewport("DEFAULT", 0.0f, 0.0f, static_cast<float>(screenWidth), static_cast<float>(screenHeight), 0.0f, 1.0f);
    setViewport("DEFAULT");
    createRasterizerState();
    setRasterizerState("SOLID_CULL_NONE");
    createDepthStencilState();
    setDepthStencilState("DEPTH_ONLY");
    createBlendState();
    setBlendState("NOTHING");
    // Creating views does not bind them, so DEFAULT stays bound after init. Both are made at
    // screen size because setViews pairs them with the DEFAULT target and its depth view, and
    // targets bound together must match in size.
    createViews("SECOND", static_cast<unsigned>(screenWidth), static_cast<unsigned>(screenHeight));
    createViews("THIRD", static_cast<unsigned>(screenWidth), static_cast<unsigned>(screenHeight));
    return true;
}

// Gives back one reference for each entry, then empties the registry so that no name can still
// lead to a released object. An empty registry passes through unchanged.
template <class T>
void Direct3D11Wrapper::releaseAll(Registry<T*>& registry)
{
    for (auto& entry : registry)
        platform::safeRelease(entry.second);
    registry.clear();
}

bool Direct3D11Wrapper::release()
{
    dropPrefetchedTextures();
    dropPrefetchedShaders();
    releaseAll(constantBuffers);
    releaseAll(vertexShaders);
    releaseAll(pixelShaders);
    releaseAll(geometryShaders);
    releaseAll(vertexBuffers);
    releaseAll(indexBuffers);
    releaseAll(inputLayouts);
    deleteModels();
    platform::safeRelease(swapChain);
    releaseAll(renderTargetViews);
    platform::safeRelease(deviceContext);
    releaseAll(depthStencilViews);
    // This gives up only the wrapper's own reference. Direct3D objects are reference counted and
    // hold their device, so the states and textures released below may still keep it alive until
    // their turn.
    platform::safeRelease(device);
    releaseAll(rasterizerStates);
    // Viewports are plain structures behind shared pointers, not COM objects. The names stay in
    // the registry with empty pointers, which setViewport ignores.
    for (auto& entry : viewports)
        entry.second.reset();
    releaseAll(blendStates);
    releaseAll(depthStencilStates);
    releaseAll(samplerStates);
    releaseAll(textures);
    // The record compares addresses. If it outlived the objects, a new object placed at an old
    // address would look already bound and its bind would be skipped.
    bound_ = BoundStates{};
    return true;
}

bool Direct3D11Wrapper::createDeviceAndSwapChain(int refreshRate, HWND window, bool fullscreen)
{
    // Listed from most to least wanted: Direct3D takes the first level that the hardware supports.
    // The count passed to the create call must equal the length of this array.
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0};

    DXGI_SWAP_CHAIN_DESC desc{};
    desc.BufferDesc.Width = static_cast<UINT>(screenWidth);
    desc.BufferDesc.Height = static_cast<UINT>(screenHeight);
    // The rate is a fraction over 1, so a refreshRate of 60 asks for 60/1 Hz.
    desc.BufferDesc.RefreshRate.Numerator = static_cast<UINT>(refreshRate);
    desc.BufferDesc.RefreshRate.Denominator = 1;
    // A BGRA back buffer, matched by the BGRA support flag in the device creation below. The
    // offscreen colour textures in createViews use RGBA order instead.
    desc.BufferDesc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.BufferDesc.ScanlineOrdering = DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED;
    desc.BufferDesc.Scaling = DXGI_MODE_SCALING_UNSPECIFIED;
    desc.SampleDesc.Count = 1;
    desc.SampleDesc.Quality = 0;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 1;
    desc.OutputWindow = window;
    desc.Windowed = fullscreen ? FALSE : TRUE;
    // With this copying swap effect the back buffer stays bound across Present. The record in
    // bound_ depends on that, as presentBackBuffer does not clear it; the flip effects unbind the
    // back buffer at each present, so a change of effect would need a change there too.
    desc.SwapEffect = DXGI_SWAP_EFFECT_SEQUENTIAL;
    desc.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;

    // The single-threaded flag turns off Direct3D's own locking, so the device and everything made
    // from it must be used from one thread at a time. The feature level obtained is not asked for.
    const HRESULT hr = D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr,
        D3D11_CREATE_DEVICE_SINGLETHREADED | D3D11_CREATE_DEVICE_BGRA_SUPPORT, levels, 3, D3D11_SDK_VERSION,
        &desc, &swapChain, &device, nullptr, &deviceContext);
    if (FAILED(hr)) {
        // Gives up whatever the failed call may have left behind, so that init returns false
        // without a partly made device.
        platform::safeRelease(swapChain);
        platform::safeRelease(deviceContext);
        platform::safeRelease(device);
        showGraphicsError("Direct3D11デバイスおよび、\nスワップチェーンの生成に失敗しました。");
        return false;
    }
    if (fullscreen)
        swapChain->SetFullscreenState(TRUE, nullptr);
    return true;
}

// Files the back buffer's target and a depth buffer of screen size under DEFAULT. A failure ends
// the method there, and what was registered before it stays: without a depth texture, for example,
// the colour target is still registered.
void Direct3D11Wrapper::createDefaultViews()
{
    if (!device || !swapChain)
        return;

    ID3D11Texture2D* backBuffer = nullptr;
    if (FAILED(swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backBuffer)))) {
        showGraphicsError("デフォルトレンダーターゲットビューの生成に失敗しました。");
        return;
    }
    ID3D11RenderTargetView* target = nullptr;
    const HRESULT targetResult = device->CreateRenderTargetView(backBuffer, nullptr, &target);
    // The view holds its own reference to the buffer, so the local one goes at once. Doing this
    // before the result is tested covers both success and failure.
    backBuffer->Release();
    if (FAILED(targetResult)) {
        showGraphicsError("デフォルトレンダーターゲットビューの生成に失敗しました。");
        return;
    }
    nameGraphicsObject(target, "DEFAULT");
    registerObject(renderTargetViews, "DEFAULT", target);

    D3D11_TEXTURE2D_DESC depthDesc{};
    // Size and sample count repeat those of the swap chain, since Direct3D requires a depth view
    // to match the target it is bound with.
    depthDesc.Width = static_cast<UINT>(screenWidth);
    depthDesc.Height = static_cast<UINT>(screenHeight);
    depthDesc.MipLevels = 1;
    depthDesc.ArraySize = 1;
    // This depth buffer has 8 stencil bits; the ones made by createViews have depth only. Pairs of
    // targets use this one.
    depthDesc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
    depthDesc.SampleDesc.Count = 1;
    depthDesc.SampleDesc.Quality = 0;
    depthDesc.Usage = D3D11_USAGE_DEFAULT;
    depthDesc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
    depthDesc.CPUAccessFlags = 0;
    depthDesc.MiscFlags = 0;
    ID3D11Texture2D* depthTexture = nullptr;
    if (FAILED(device->CreateTexture2D(&depthDesc, nullptr, &depthTexture))) {
        showGraphicsError("デフォルト深度ステンシルテクスチャの生成に失敗しました。");
        return;
    }
    ID3D11DepthStencilView* depthView = nullptr;
    const HRESULT depthResult = device->CreateDepthStencilView(depthTexture, nullptr, &depthView);
    depthTexture->Release();
    if (FAILED(depthResult)) {
        showGraphicsError("デフォルト深度ステンシルビューの生成に失敗しました。");
        return;
    }
    nameGraphicsObject(depthView, "DEFAULT");
    registerObject(depthStencilViews, "DEFAULT", depthView);
}

// Makes an offscreen colour target that can later be drawn as a texture. On full success one name
// leads to three objects: a target, a depth view and a shader resource view, each in its own
// registry. After a failure, those registered earlier remain.
void Direct3D11Wrapper::createViews(const std::string& name, unsigned width, unsigned height)
{
    if (!device)
        return;

    D3D11_TEXTURE2D_DESC colorDesc{};
    colorDesc.Width = width;
    colorDesc.Height = height;
    colorDesc.MipLevels = 1;
    colorDesc.ArraySize = 1;
    colorDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    colorDesc.SampleDesc.Count = 1;
    colorDesc.SampleDesc.Quality = 0;
    colorDesc.Usage = D3D11_USAGE_DEFAULT;
    // Both flags are needed: the first lets the texture be drawn into, the second lets a shader
    // read the result.
    colorDesc.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    colorDesc.CPUAccessFlags = 0;
    colorDesc.MiscFlags = 0;
    ID3D11Texture2D* colorTexture = nullptr;
    if (FAILED(device->CreateTexture2D(&colorDesc, nullptr, &colorTexture))) {
        showGraphicsError("レンダリングテクスチャの作成に失敗しました。");
        return;
    }
    nameGraphicsObject(colorTexture, name);

    ID3D11RenderTargetView* target = nullptr;
    if (FAILED(device->CreateRenderTargetView(colorTexture, nullptr, &target))) {
        // The local reference to the colour texture is kept until the shader resource view has
        // been made from it, so each early return after its creation must release it.
        colorTexture->Release();
        showGraphicsError("レンダーターゲットビューの作成に失敗しました。");
        return;
    }
    nameGraphicsObject(target, name);
    registerObject(renderTargetViews, name, target);

    // Copying the colour description keeps size, mip count and sample count equal for the two.
    // Only the format and the bind flags differ, and the flags must be replaced, as a depth
    // texture cannot also be a render target.
    D3D11_TEXTURE2D_DESC depthDesc = colorDesc;
    depthDesc.Format = DXGI_FORMAT_D32_FLOAT;
    depthDesc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
    ID3D11Texture2D* depthTexture = nullptr;
    if (FAILED(device->CreateTexture2D(&depthDesc, nullptr, &depthTexture))) {
        colorTexture->Release();
        showGraphicsError("深度ステンシルテクスチャの作成に失敗しました。");
        return;
    }
    ID3D11DepthStencilView* depthView = nullptr;
    const HRESULT depthResult = device->CreateDepthStencilView(depthTexture, nullptr, &depthView);
    depthTexture->Release();
    if (FAILED(depthResult)) {
        colorTexture->Release();
        showGraphicsError("深度ステンシルビューの作成に失敗しました。");
        return;
    }
    nameGraphicsObject(depthView, name);
    registerObject(depthStencilViews, name, depthView);

    D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc{};
    viewDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    viewDesc.Texture2D.MostDetailedMip = 0;
    viewDesc.Texture2D.MipLevels = 1;
    ID3D11ShaderResourceView* resourceView = nullptr;
    const HRESULT viewResult = device->CreateShaderResourceView(colorTexture, &viewDesc, &resourceView);
    colorTexture->Release();
    if (FAILED(viewResult)) {
        showGraphicsError("シェーダリソースビューの作成に失敗しました。");
        return;
    }
    nameGraphicsObject(resourceView, name);
    // Registered among the ordinary textures, so textureToPixelShader finds the rendered picture
    // by the same name that setViews uses to draw into it.
    registerObject(textures, name, resourceView);
}

namespace {

// The names that bind two targets at once, with the default depth view;
// 0 stands for a name that binds its own views.
struct ViewPair {
    // The name that callers ask for; first and second are keys in renderTargetViews and become
    // targets 0 and 1 in that order.
    std::string name;
    std::string first;
    std::string second;
};

// Entry 0 is a placeholder that keeps index 0 free to mean that the name is no pair. New pairs go
// after it.
const ViewPair VIEW_PAIRS[] = {
    {"", "", ""},
    {"DEF_SEC", "DEFAULT", "SECOND"},
    {"DEF_THI", "DEFAULT", "THIRD"},
    {"SAVETEXPAIR", "SAVED", "SAVED2"},
};

int viewPairOf(const std::string& name)
{
    // Starts at 1 to pass over the placeholder. DEF_THI gives 2, while SECOND matches no entry and
    // gives 0.
    for (int i = 1; i < static_cast<int>(std::size(VIEW_PAIRS)); ++i)
        if (sameName(name, VIEW_PAIRS[i].name))
            return i;
    return 0;
}

const std::string DEFAULT_VIEWS = "DEFAULT";

} // namespace

void Direct3D11Wrapper::setViews(const std::string& name)
{
    if (!deviceContext)
        return;
    // The pair index doubles as the condition: 0 falls through to the lookup of the name itself. A
    // pair name is therefore never looked up as a view of its own.
    if (const int pair = viewPairOf(name)) {
        ID3D11RenderTargetView* targets[2] = {getHashTableValue(renderTargetViews, VIEW_PAIRS[pair].first),
            getHashTableValue(renderTargetViews, VIEW_PAIRS[pair].second)};
        bindViews(2, targets, getHashTableValue(depthStencilViews, DEFAULT_VIEWS));
        return;
    }
    ID3D11RenderTargetView* target = getHashTableValue(renderTargetViews, name);
    bindViews(1, &target, getHashTableValue(depthStencilViews, name));
}

// Does the work of the other setViews, but keeps what the lookups need in remembered. One such
// object must stay with one name: the pair is worked out once, so under another name the old pair
// would still decide.
void Direct3D11Wrapper::setViews(const std::string& name, RememberedViews& remembered)
{
    if (!deviceContext)
        return;
    // A negative pair means not yet worked out, which differs from 0, the answer for a name that
    // is no pair. Later calls skip the comparison of names.
    if (remembered.pair < 0)
        remembered.pair = viewPairOf(name);
    if (const int pair = remembered.pair) {
        ID3D11RenderTargetView* targets[2] = {getHashTableValue(renderTargetViews, VIEW_PAIRS[pair].first, remembered.first),
            getHashTableValue(renderTargetViews, VIEW_PAIRS[pair].second, remembered.second)};
        bindViews(2, targets, getHashTableValue(depthStencilViews, DEFAULT_VIEWS, remembered.depth));
        return;
    }
    // A name that is no pair uses only the first and depth parts of remembered; second stays
    // untouched.
    ID3D11RenderTargetView* target = getHashTableValue(renderTargetViews, name, remembered.first);
    bindViews(1, &target, getHashTableValue(depthStencilViews, name, remembered.depth));
}

// Both by name, as the two calls are made; then, when a context bound
// them, remembers what the names found as bound since boundEpoch.
void Direct3D11Wrapper::bindViewsAndDepthStencilStateByName(const std::string& views,
    RememberedViews& rememberedViews, const std::string& depthState,
    RememberedName<ID3D11DepthStencilState*>& rememberedDepth)
{
    setViews(views, rememberedViews);
    setDepthStencilState(depthState, rememberedDepth);
    // Both epochs are read after the two calls, because either bind may have moved viewsEpoch on.
    // Read earlier, boundEpoch would already be out of date.
    if (deviceContext) {
        rememberedViews.namesEpoch = latestNameRegistryEpoch();
        // While this still equals bound_.viewsEpoch, neither bindViews nor bindDepthStencilState
        // has made a new bind since, as each of them takes a fresh epoch when it does.
        rememberedViews.boundEpoch = bound_.viewsEpoch;
    }
}

// True when the last recorded bind had the same count, targets and depth view. With two targets
// recorded, asking for the first alone gives false through the count, even though that pointer
// matches.
bool Direct3D11Wrapper::viewsBound(UINT count, ID3D11RenderTargetView* const* targets, ID3D11DepthStencilView* depth) const
{
    // Pointer by pointer: at most two targets, where a call to compare
    // bytes would cost more than the words.
    bool same = bound_.viewsKnown & (bound_.targetCount == count) & (bound_.depthView == depth);
    for (UINT i = 0; i < count && i < std::size(bound_.targets); ++i)
        same &= targets[i] == bound_.targets[i];
    return same;
}

// The caller must have tested deviceContext, as both forms of setViews do. The count may not
// exceed the room in bound_.targets; the callers pass 1 or 2.
void Direct3D11Wrapper::bindViews(UINT count, ID3D11RenderTargetView* const* targets, ID3D11DepthStencilView* depth)
{
    if (viewsBound(count, targets, depth)) {
        logHeld(platform::HeldBind::RenderTargets);
        return;
    }
    deviceContext->OMSetRenderTargets(count, targets, depth);
    // A fresh number marks views remembered under the earlier epoch as no longer the latest bind.
    bound_.viewsEpoch = freshNameRegistryEpoch();
    // Direct3D takes a texture off the shader inputs when it is bound as a target. The record for
    // slot 0 may then be wrong, so it is forgotten and the next texture bind is really made.
    bound_.pixelTexture = {};
    bound_.viewsKnown = true;
    bound_.targetCount = count;
    // Going from two targets to one leaves the second entry stale, which does no harm because
    // targetCount is compared as well.
    std::copy(targets, targets + count, bound_.targets);
    bound_.depthView = depth;
}

void Direct3D11Wrapper::bindDepthStencilState(ID3D11DepthStencilState* state)
{
    if (bound_.depthStencilKnown && bound_.depthStencil == state) {
        logHeld(platform::HeldBind::DepthStencilState);
        return;
    }
    deviceContext->OMSetDepthStencilState(state, 0);
    // Shares the epoch with the views, so one comparison tells whether either the views or the
    // depth state has been bound anew.
    bound_.viewsEpoch = freshNameRegistryEpoch();
    bound_.depthStencilKnown = true;
    bound_.depthStencil = state;
}

// Only notes the request; bindPendingStates makes the bind before a draw. The factor is kept as a
// pointer, not copied, so its array must stay alive and unchanged until then. Of several requests
// between two draws, only the last counts.
void Direct3D11Wrapper::bindBlendState(ID3D11BlendState* state, const float* factor)
{
    if (frameLogOn())
        platform::logBlendStateAsked(deviceContext, state);
    bound_.blendPending = true;
    bound_.pendingBlend = state;
    bound_.pendingBlendFactor = factor;
}

// Must run before each draw, as drawIndexed does, or the draw would blend with the state bound
// earlier.
void Direct3D11Wrapper::bindPendingStates()
{
    if (!bound_.blendPending)
        return;
    // Cleared before the comparison so that both ways out leave nothing pending.
    bound_.blendPending = false;
    // With A bound, requests for B and then A again end here without a Direct3D call. Factors are
    // compared by address, not by their four values.
    if (bound_.blendKnown && bound_.blend == bound_.pendingBlend && bound_.blendFactor == bound_.pendingBlendFactor)
        return;
    // Recorded when it was asked for.
    platform::bindBlendStateUnlogged(deviceContext, bound_.pendingBlend, bound_.pendingBlendFactor, 0xFFFFFFFFu);
    bound_.blendKnown = true;
    bound_.blend = bound_.pendingBlend;
    bound_.blendFactor = bound_.pendingBlendFactor;
}

// Clears by name whether or not the views are bound. Pair names are not split here, so the targets
// of a pair are cleared by calls with their own names. Depth goes to 1.0, the far end of the
// range.
void Direct3D11Wrapper::clearViews(const std::string& name, D3DXVECTOR4 color)
{
    if (!deviceContext)
        return;
    ID3D11RenderTargetView* target = getHashTableValue(renderTargetViews, name);
    ID3D11DepthStencilView* depthView = getHashTableValue(depthStencilViews, name);
    const float rgba[4] = {color.x, color.y, color.z, color.w};
    // A view that was never made has nothing to clear.
    if (target)
        deviceContext->ClearRenderTargetView(target, rgba);
    if (depthView)
        deviceContext->ClearDepthStencilView(depthView, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
}

// Only stores the values, so it needs no device; nothing changes on screen until setViewport is
// called with the name.
void Direct3D11Wrapper::createViewport(const std::string& name, float topLeftX, float topLeftY, float width, float height, float minDepth, float maxDepth)
{
    auto viewport = std::make_shared<D3D11_VIEWPORT>();
    viewport->TopLeftX = topLeftX;
    viewport->TopLeftY = topLeftY;
    viewport->Width = width;
    viewport->Height = height;
    viewport->MinDepth = minDepth;
    viewport->MaxDepth = maxDepth;
    registerObject(viewports, name, std::move(viewport));
}

void Direct3D11Wrapper::setViewport(const std::string& name)
{
    const std::shared_ptr<D3D11_VIEWPORT> viewport = getHashTableValue(viewports, name);
    // An unknown name binds nothing rather than hand Direct3D a missing viewport.
    if (viewport && deviceContext)
        deviceContext->RSSetViewports(1, viewport.get());
}

// Uses the same record as bindPipelineChanges, so a topology bound through one path is recognised
// by the other.
void Direct3D11Wrapper::setPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY topology)
{
    if (!deviceContext)
        return;
    if (bound_.topology.holds(topology)) {
        logHeld(platform::HeldBind::PrimitiveTopology);
        return;
    }
    deviceContext->IASetPrimitiveTopology(topology);
    bound_.topology.set(topology);
}

namespace {

// Whether a slot kept holds object, without a branch.
template <class Slot, class T>
bool keeps(const Slot& kept, T object)
{
    // The known flag separates a slot that holds null from one whose content is not known. A null
    // object is thus still bound the first time.
    return kept.known & (kept.object == object);
}

// Binds what differs from what the slots kept hold, in the order of the
// calls by name; with the log on, a slot that holds its object already is
// recorded as that call. Reached only when bindPipeline, in line in the
// caller, finds something to bind or the log on: sprites that alternate
// two kinds come here at every draw, so the slots are tested in line.
template <class Bound>
[[gnu::noinline]] void bindPipelineChanges(
    Bound& b, ID3D11DeviceContext& context, const Direct3D11Wrapper::PipelineBinds& binds, bool logOn)
{
    using platform::HeldBind;
    const auto held = [&](HeldBind bind) {
        if (logOn)
            platform::logHeldBind(&context, bind);
    };
    if (keeps(b.vertexShader, binds.vertexShader))
        held(HeldBind::VertexShader);
    else {
        context.VSSetShader(binds.vertexShader, nullptr, 0);
        b.vertexShader.set(binds.vertexShader);
    }
    // Null is an ordinary value here: binding it switches the geometry stage off, and the slot
    // then remembers null.
    if (keeps(b.geometryShader, binds.geometryShader))
        held(HeldBind::GeometryShader);
    else {
        context.GSSetShader(binds.geometryShader, nullptr, 0);
        b.geometryShader.set(binds.geometryShader);
    }
    if (keeps(b.pixelShader, binds.pixelShader))
        held(HeldBind::PixelShader);
    else {
        context.PSSetShader(binds.pixelShader, nullptr, 0);
        b.pixelShader.set(binds.pixelShader);
    }
    // The index follows ShaderKind as bindConstantBuffer uses it: 0 for vertex, 1 for pixel, 2 for
    // geometry. The geometry buffer comes before the pixel buffer here, so the indices run 0, 2,
    // 1.
    if (keeps(b.constantBuffers[0], binds.vertexConstantBuffer))
        held(HeldBind::VertexConstantBuffer);
    else {
        context.VSSetConstantBuffers(0, 1, &binds.vertexConstantBuffer);
        b.constantBuffers[0].set(binds.vertexConstantBuffer);
    }
    if (keeps(b.constantBuffers[2], binds.geometryConstantBuffer))
        held(HeldBind::GeometryConstantBuffer);
    else {
        context.GSSetConstantBuffers(0, 1, &binds.geometryConstantBuffer);
        b.constantBuffers[2].set(binds.geometryConstantBuffer);
    }
    if (keeps(b.constantBuffers[1], binds.pixelConstantBuffer))
        held(HeldBind::PixelConstantBuffer);
    else {
        context.PSSetConstantBuffers(0, 1, &binds.pixelConstantBuffer);
        b.constantBuffers[1].set(binds.pixelConstantBuffer);
    }
    // The stride is part of the bind: the same buffer read with another stride yields other
    // vertices, so a change in either one binds again.
    if (keeps(b.vertexBuffer, binds.vertexBuffer) & (b.vertexStride == binds.vertexStride))
        held(HeldBind::VertexBuffer);
    else {
        const UINT offset = 0;
        context.IASetVertexBuffers(0, 1, &binds.vertexBuffer, &binds.vertexStride, &offset);
        b.vertexBuffer.set(binds.vertexBuffer);
        b.vertexStride = binds.vertexStride;
    }
    if (keeps(b.inputLayout, binds.inputLayout))
        held(HeldBind::InputLayout);
    else {
        context.IASetInputLayout(binds.inputLayout);
        b.inputLayout.set(binds.inputLayout);
    }
    if (keeps(b.topology, binds.topology))
        held(HeldBind::PrimitiveTopology);
    else {
        context.IASetPrimitiveTopology(binds.topology);
        b.topology.set(binds.topology);
    }
    // Only slot 0 is handled. Views should be bound before this, since bindViews forgets the
    // texture recorded here.
    if (keeps(b.pixelTexture, binds.texture))
        held(HeldBind::PixelTexture);
    else {
        context.PSSetShaderResources(0, 1, &binds.texture);
        b.pixelTexture.set(binds.texture);
    }
}

} // namespace

// Binds the whole set in one call and does nothing without a context. The log switch is read once
// and passed down for all ten binds.
void Direct3D11Wrapper::bindPipelineAsAsked(const PipelineBinds& binds)
{
    if (deviceContext)
        bindPipelineChanges(bound_, *deviceContext, binds, frameLogOn());
}

// Records a bind that was skipped because its object was already in place, so the frame log still
// shows what was asked for.
void Direct3D11Wrapper::logHeld(platform::HeldBind bind)
{
    if (frameLogOn())
        platform::logHeldBind(deviceContext, bind);
}

// Makes a bind unless the slot kept holds its object already; the slot then
// keeps what was bound.
template <class Slot, class T, class Bind>
void Direct3D11Wrapper::bindUnlessHeld(Slot& kept, T object, platform::HeldBind held, Bind bind)
{
    // A slot whose content is unknown does not count as holding the object, so the first bind goes
    // through.
    if (kept.holds(object)) {
        logHeld(held);
        return;
    }
    bind();
    kept.set(object);
}

// Like the other bind methods for single objects, this uses deviceContext without a test; the set
// methods further down test it first.
void Direct3D11Wrapper::bindVertexShader(ID3D11VertexShader* shader)
{
    bindUnlessHeld(bound_.vertexShader, shader, platform::HeldBind::VertexShader,
        [&] { deviceContext->VSSetShader(shader, nullptr, 0); });
}

void Direct3D11Wrapper::bindPixelShader(ID3D11PixelShader* shader)
{
    bindUnlessHeld(bound_.pixelShader, shader, platform::HeldBind::PixelShader,
        [&] { deviceContext->PSSetShader(shader, nullptr, 0); });
}

void Direct3D11Wrapper::bindGeometryShader(ID3D11GeometryShader* shader)
{
    bindUnlessHeld(bound_.geometryShader, shader, platform::HeldBind::GeometryShader,
        [&] { deviceContext->GSSetShader(shader, nullptr, 0); });
}

void Direct3D11Wrapper::bindInputLayout(ID3D11InputLayout* layout)
{
    bindUnlessHeld(bound_.inputLayout, layout, platform::HeldBind::InputLayout,
        [&] { deviceContext->IASetInputLayout(layout); });
}

// Only slot 0 of each stage is recorded. Binds to other slots go to Direct3D each time, even when
// the buffer has not changed.
void Direct3D11Wrapper::bindConstantBuffer(ShaderKind stage, int slot, ID3D11Buffer* buffer)
{
    auto& kept = bound_.constantBuffers[static_cast<int>(stage)];
    if (slot == 0 && kept.holds(buffer)) {
        // Indexed by the stage, so the order must follow the values of ShaderKind: vertex, pixel,
        // geometry.
        constexpr platform::HeldBind HELD[] = {platform::HeldBind::VertexConstantBuffer,
            platform::HeldBind::PixelConstantBuffer, platform::HeldBind::GeometryConstantBuffer};
        logHeld(HELD[static_cast<int>(stage)]);
        return;
    }
    const UINT at = static_cast<UINT>(slot);
    switch (stage) {
    case ShaderKind::Vertex:
        deviceContext->VSSetConstantBuffers(at, 1, &buffer);
        break;
    case ShaderKind::Pixel:
        deviceContext->PSSetConstantBuffers(at, 1, &buffer);
        break;
    case ShaderKind::Geometry:
        deviceContext->GSSetConstantBuffers(at, 1, &buffer);
        break;
    }
    // Without this test, a buffer bound to slot 1 would be recorded as the one in slot 0, and a
    // later bind of it to slot 0 would be wrongly skipped.
    if (slot == 0)
        kept.set(buffer);
}

// Follows the same rule as the constant buffers: slot 0 is recorded and may be skipped, other
// slots are bound at each call.
void Direct3D11Wrapper::bindTexture(int slot, ID3D11ShaderResourceView* view)
{
    if (slot == 0 && bound_.pixelTexture.holds(view)) {
        logHeld(platform::HeldBind::PixelTexture);
        return;
    }
    deviceContext->PSSetShaderResources(static_cast<UINT>(slot), 1, &view);
    if (slot == 0)
        bound_.pixelTexture.set(view);
}

// Uses input slot 0 with no offset, so vertex 0 is at the start of the buffer. Buffer and stride
// must both match for the bind to be skipped.
void Direct3D11Wrapper::bindVertexBuffer(ID3D11Buffer* buffer, UINT stride)
{
    if (bound_.vertexBuffer.holds(buffer) && bound_.vertexStride == stride) {
        logHeld(platform::HeldBind::VertexBuffer);
        return;
    }
    const UINT offset = 0;
    deviceContext->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    bound_.vertexBuffer.set(buffer);
    bound_.vertexStride = stride;
}

// The lookup runs even without a context; only the bind depends on one. The other set methods that
// take a remembered name work the same way.
void Direct3D11Wrapper::setVertexShader(const std::string& name, RememberedName<ID3D11VertexShader*>& remembered)
{
    ID3D11VertexShader* shader = getHashTableValue(vertexShaders, name, remembered);
    if (deviceContext)
        bindVertexShader(shader);
}

void Direct3D11Wrapper::setPixelShader(const std::string& name, RememberedName<ID3D11PixelShader*>& remembered)
{
    ID3D11PixelShader* shader = getHashTableValue(pixelShaders, name, remembered);
    if (deviceContext)
        bindPixelShader(shader);
}

void Direct3D11Wrapper::setGeometryShader(const std::string& name, RememberedName<ID3D11GeometryShader*>& remembered)
{
    ID3D11GeometryShader* shader = getHashTableValue(geometryShaders, name, remembered);
    if (deviceContext)
        bindGeometryShader(shader);
}

void Direct3D11Wrapper::setInputLayout(const std::string& name, RememberedName<ID3D11InputLayout*>& remembered)
{
    ID3D11InputLayout* layout = getHashTableValue(inputLayouts, name, remembered);
    if (deviceContext)
        bindInputLayout(layout);
}

void Direct3D11Wrapper::constantBufferToVertexShader(
    const std::string& name, int slot, RememberedName<ID3D11Buffer*>& remembered)
{
    ID3D11Buffer* buffer = getHashTableValue(constantBuffers, name, remembered);
    if (deviceContext)
        bindConstantBuffer(ShaderKind::Vertex, slot, buffer);
}

void Direct3D11Wrapper::constantBufferToPixelShader(
    const std::string& name, int slot, RememberedName<ID3D11Buffer*>& remembered)
{
    ID3D11Buffer* buffer = getHashTableValue(constantBuffers, name, remembered);
    if (deviceContext)
        bindConstantBuffer(ShaderKind::Pixel, slot, buffer);
}

void Direct3D11Wrapper::constantBufferToGeometryShader(
    const std::string& name, int slot, RememberedName<ID3D11Buffer*>& remembered)
{
    ID3D11Buffer* buffer = getHashTableValue(constantBuffers, name, remembered);
    if (deviceContext)
        bindConstantBuffer(ShaderKind::Geometry, slot, buffer);
}

// The name may be one filed by createViews, such as SECOND. Bind other views first in that case,
// because Direct3D does not let a texture be read while it is bound as a target.
void Direct3D11Wrapper::textureToPixelShader(
    const std::string& name, int slot, RememberedName<ID3D11ShaderResourceView*>& remembered)
{
    ID3D11ShaderResourceView* view = getHashTableValue(textures, name, remembered);
    if (deviceContext)
        bindTexture(slot, view);
}

void Direct3D11Wrapper::drawIndexed(int indexCount)
{
    // A negative count must stop here: cast to unsigned, -1 would ask for 4294967295 indices.
    if (!deviceContext || indexCount <= 0)
        return;
    // Blend requests wait until this point, so this must come before the draw. The draw then
    // starts at index 0 with no offset added to the vertices.
    bindPendingStates();
    deviceContext->DrawIndexed(static_cast<UINT>(indexCount), 0, 0);
}

void Direct3D11Wrapper::presentBackBuffer()
{
    // A sync interval of 0 presents without waiting for the vertical blank, so this call does not
    // hold the frame rate to the display.
    if (swapChain)
        swapChain->Present(0, 0);
    // A shader is made ahead only at a present that made no texture: the
    // driver's check of one takes a few milliseconds by itself.
    const bool madeTextures = makePrefetchedTextures();
    // Called at each present, with false when textures were just made, so that the two costs do
    // not fall on the same frame.
    makePrefetchedShader(!madeTextures);
}

} // namespace Kestrix
