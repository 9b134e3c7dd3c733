/*
 * Runs the D3D11 front end through its ordinary COM calls and checks the result codes,
 * descriptions and pointers that come back. Creation goes to a video backend picked by name
 * through a process-wide override, so each test first builds a scope object that sets the override
 * and the fault state and puts them back at the end. One test registers its own backend, which
 * copies the pipeline state at draw time into a struct on the test's stack, where the test reads
 * it afterwards. The name must be registered and selected before the device is created.
 */
#include "d3d11_fixture.h"

#include <platform/d3d11_backend.h>

using namespace d3dtest;

namespace {

class NullBackendScope {
public:
    // Resetting the fault state here matters to tests that count calls: the failure test expects
    // exactly four, so calls from earlier tests must not be included.
    NullBackendScope()
    {
        platform::setBackendOverride(platform::Family::Video, "null");
        platform::fault::reset();
    }
    // Runs even when a failed ASSERT_ returns from the test early, so a backend name set halfway
    // through a test does not stay selected for the next one.
    ~NullBackendScope()
    {
        platform::fault::reset();
        platform::setBackendOverride(platform::Family::Video, "");
    }
};

} // namespace

TEST(D3D11Device, GameCallMakesWindowSizedBackBuffer)
{
    // Declared first so that it is destroyed last: the swap chain, device and context wrappers
    // below go while the null backend is still selected.
    NullBackendScope scope;
    Com<IDXGISwapChain> swapChain;
    Com<ID3D11Device> device;
    Com<ID3D11DeviceContext> context;
    // Starts at zero, so the check for 11_0 passes only if creation really wrote the level.
    D3D_FEATURE_LEVEL level{};
    ASSERT_EQ(createDevice(swapChainDesc(960, 720), swapChain.put(), device.put(), context.put(), &level), S_OK);
    EXPECT_EQ(level, D3D_FEATURE_LEVEL_11_0);
    EXPECT_EQ(device->GetFeatureLevel(), D3D_FEATURE_LEVEL_11_0);

    Com<ID3D11Texture2D> backBuffer;
    ASSERT_EQ(swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(backBuffer.put())), S_OK);
    D3D11_TEXTURE2D_DESC desc{};
    backBuffer->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 960u);
    EXPECT_EQ(desc.Height, 720u);
    EXPECT_EQ(desc.Format, DXGI_FORMAT_B8G8R8A8_UNORM);
    // Compares the whole mask, so an additional bind flag would fail as well as a missing one.
    EXPECT_EQ(desc.BindFlags, static_cast<UINT>(D3D11_BIND_RENDER_TARGET));

    // The back buffer takes a render-target view without a description.
    Com<ID3D11RenderTargetView> view;
    EXPECT_EQ(device->CreateRenderTargetView(backBuffer.get(), nullptr, view.put()), S_OK);

    // Seeded with the opposite of the expected answer, so a call that leaves it untouched fails
    // the check.
    BOOL fullscreen = TRUE;
    swapChain->GetFullscreenState(&fullscreen, nullptr);
    EXPECT_FALSE(fullscreen);
    EXPECT_EQ(swapChain->Present(0, 0), S_OK);

    // The context handed out is the device's immediate context.
    Com<ID3D11DeviceContext> again;
    // Comparing raw pointers demands the very same object, not just another context with equal
    // behaviour.
    device->GetImmediateContext(again.put());
    EXPECT_EQ(again.get(), context.get());
}

TEST(D3D11Device, FullscreenChainStartsFullscreenAndSwitches)
{
    NullBackendScope scope;
    Com<IDXGISwapChain> swapChain;
    Com<ID3D11Device> device;
    Com<ID3D11DeviceContext> context;
    ASSERT_EQ(createDevice(swapChainDesc(640, 480, true), swapChain.put(), device.put(), context.put()), S_OK);
    BOOL fullscreen = FALSE;
    swapChain->GetFullscreenState(&fullscreen, nullptr);
    EXPECT_TRUE(fullscreen);
    EXPECT_EQ(swapChain->SetFullscreenState(FALSE, nullptr), S_OK);
    DXGI_SWAP_CHAIN_DESC desc{};
    ASSERT_EQ(swapChain->GetDesc(&desc), S_OK);
    // Windowed is the inverse of the fullscreen flag. The description was zeroed, so TRUE must
    // come from GetDesc after the switch.
    EXPECT_TRUE(desc.Windowed);
}

// Each row spoils one thing in an otherwise valid request, so the expected code can be tied to
// that one cause.
TEST(D3D11Device, CreationFailuresLeaveEveryOutputNull)
{
    NullBackendScope scope;
    struct Case {
        const char* what;
        const char* backend;
        bool inject;
        UINT sdk;
        UINT width;
        HRESULT expected;
    } cases[] = {
        {"injected failure", "null", true, D3D11_SDK_VERSION, 640, E_FAIL},
        {"unknown backend", "no-such-backend", false, D3D11_SDK_VERSION, 640, E_FAIL},
        {"wrong SDK version", "null", false, 6, 640, E_INVALIDARG},
        {"zero-width back buffer", "null", false, D3D11_SDK_VERSION, 0, DXGI_ERROR_INVALID_CALL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again for each row, because row two selects an unknown name and rows three and four
        // need the null backend back to reach their own errors.
        platform::setBackendOverride(platform::Family::Video, c.backend);
        // Armed just before the call it should hit. Rows three and four expect other codes, so the
        // fault must not linger past row one.
        if (c.inject)
            platform::fault::failNext("D3D11CreateDeviceAndSwapChain");
        const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0};
        const DXGI_SWAP_CHAIN_DESC desc = swapChainDesc(c.width, 480);
        // Address 1 is a non-null marker that is never dereferenced. Starting from null would hide
        // a call that forgets to clear its outputs. Raw pointers are used because a smart pointer
        // might try to release the marker.
        IDXGISwapChain* swapChain = reinterpret_cast<IDXGISwapChain*>(1);
        ID3D11Device* device = reinterpret_cast<ID3D11Device*>(1);
        ID3D11DeviceContext* context = reinterpret_cast<ID3D11DeviceContext*>(1);
        EXPECT_EQ(D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 1, c.sdk,
                                                &desc, &swapChain, &device, nullptr, &context),
                  c.expected);
        EXPECT_EQ(swapChain, nullptr);
        EXPECT_EQ(device, nullptr);
        EXPECT_EQ(context, nullptr);
    }
    // Failed calls count too: one injected, one unknown backend, one wrong version and one zero
    // width make 4. A new row needs this number raised.
    EXPECT_EQ(platform::fault::callCount("D3D11CreateDeviceAndSwapChain"), 4);
}

TEST(D3D11Device, PicksFirstReachableFeatureLevel)
{
    NullBackendScope scope;
    const DXGI_SWAP_CHAIN_DESC desc = swapChainDesc(640, 480);
    // Order is preference. The first entry cannot be had, so the second is taken: the result is
    // 10_1 even though the first test gets 11_0 from the same backend.
    const D3D_FEATURE_LEVEL levels[] = {static_cast<D3D_FEATURE_LEVEL>(0xc000), D3D_FEATURE_LEVEL_10_1};
    Com<IDXGISwapChain> swapChain;
    Com<ID3D11Device> device;
    D3D_FEATURE_LEVEL level{};
    // The last argument is null, so this also shows that a caller may decline the immediate
    // context and still get S_OK.
    ASSERT_EQ(D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 2,
                                            D3D11_SDK_VERSION, &desc, swapChain.put(), device.put(), &level, nullptr),
              S_OK);
    EXPECT_EQ(level, D3D_FEATURE_LEVEL_10_1);
}

namespace {

// A backend that remembers what reached it, to show what the front end
// hands over.
struct SeenByBackend {
    // Counts buffer and texture requests, including refused ones. The back buffer arrives through
    // initialize and is not counted.
    int creations = 0;
    int clears = 0;
    int draws = 0;
    int presents = 0;
    int bufferUpdates = 0;
    std::string lastPixelShader;
    std::string lastTexture;
    D3D11_PRIMITIVE_TOPOLOGY lastTopology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
    // A copy of the bytes as they stood at the last draw, so it stays readable whatever later
    // happens to the buffer.
    std::vector<std::uint8_t> lastConstants;
    bool blendEnabled = false;
};

// Holds only a reference to the record. The factory hands the backend over as a unique_ptr, so the
// record has to live outside it and outlast it.
class RecordingBackend final : public platform::d3d11::VideoBackend {
public:
    explicit RecordingBackend(SeenByBackend& seen) : seen_(seen) {}
    HRESULT initialize(const DXGI_SWAP_CHAIN_DESC&, platform::d3d11::Texture2D&) override { return S_OK; }
    HRESULT createBuffer(platform::d3d11::Buffer&) override { return ++seen_.creations, S_OK; }
    HRESULT createTexture2D(platform::d3d11::Texture2D& t) override
    {
        // Counted before the size check, so a refused texture still shows up in the total.
        ++seen_.creations;
        // A backend may refuse what it cannot make.
        return t.desc.Width == 4096 ? E_OUTOFMEMORY : S_OK;
    }
    void bufferUpdated(platform::d3d11::Buffer&) override { ++seen_.bufferUpdates; }
    void copyResource(ID3D11Resource*, ID3D11Resource*) override {}
    void clearRenderTargetView(platform::d3d11::RenderTargetView&, const std::array<float, 4>&) override
    {
        ++seen_.clears;
    }
    void clearDepthStencilView(platform::d3d11::DepthStencilView&, UINT, float, UINT8) override {}
    // Looks only at slot 0 of the pixel shader's resources and the vertex shader's constant
    // buffers, the slots the test binds. Each may be unbound, hence the null checks.
    void draw(const platform::d3d11::PipelineState& state, const platform::d3d11::DrawCall&) override
    {
        ++seen_.draws;
        seen_.lastPixelShader = state.pixelShader ? state.pixelShader->name : "";
        const auto& srv = state.stages[platform::d3d11::PS].shaderResources[0];
        seen_.lastTexture = srv ? srv->texture->name : "";
        seen_.lastTopology = state.topology;
        const auto& cb = state.stages[platform::d3d11::VS].constantBuffers[0];
        seen_.lastConstants = cb ? cb->data : std::vector<std::uint8_t>{};
        // Asks for the effective description, not a bound object, since the test draws without
        // setting a blend state.
        seen_.blendEnabled = state.blendDesc().RenderTarget[0].BlendEnable;
    }
    HRESULT present(UINT, UINT) override { return ++seen_.presents, S_OK; }
    HRESULT setFullscreenState(bool) override { return S_OK; }
    HRESULT readPixels(platform::d3d11::Texture2D& t, std::vector<std::uint8_t>& rgba) override
    {
        return platform::d3d11::heldPixels(t, rgba);
    }

private:
    SeenByBackend& seen_;
};

} // namespace

TEST(D3D11Device, RegisteredBackendReceivesCreationsAndWholePipelineAtDraw)
{
    NullBackendScope scope;
    SeenByBackend seen;
    // The factory captures a local by reference, so it must not be called once this test has
    // returned.
    platform::d3d11::registerVideoBackend("recording", [&seen] { return std::make_unique<RecordingBackend>(seen); });
    platform::setBackendOverride(platform::Family::Video, "recording");

    Com<IDXGISwapChain> swapChain;
    Com<ID3D11Device> device;
    Com<ID3D11DeviceContext> context;
    ASSERT_EQ(createDevice(swapChainDesc(640, 480), swapChain.put(), device.put(), context.put()), S_OK);

    const auto psBytes = shaderBlob(platform::ShaderStage::Pixel);
    Com<ID3D11PixelShader> ps;
    ASSERT_EQ(device->CreatePixelShader(psBytes.data(), psBytes.size(), nullptr, ps.put()), S_OK);
    // The debug name is how the test recognises the object later: draw reads it from the bound
    // shader.
    platform::setDebugName(ps.get(), "SIMPLE_PS");

    const std::uint8_t texel[4] = {1, 2, 3, 4};
    // Row pitch is 4 because one texel of four bytes makes a row; the slice pitch has no meaning
    // for a 2D texture.
    const D3D11_SUBRESOURCE_DATA init{texel, 4, 0};
    const auto texDesc = textureDesc(1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE);
    Com<ID3D11Texture2D> texture;
    ASSERT_EQ(device->CreateTexture2D(&texDesc, &init, texture.put()), S_OK);
    platform::setDebugName(texture.get(), "TITLE_BACK");
    Com<ID3D11ShaderResourceView> srv;
    ASSERT_EQ(device->CreateShaderResourceView(texture.get(), nullptr, srv.put()), S_OK);

    // Width 4096 is the one RecordingBackend refuses. Its error must reach the caller unchanged,
    // with no texture handed out.
    const auto hugeDesc = textureDesc(4096, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE);
    Com<ID3D11Texture2D> refused;
    EXPECT_EQ(device->CreateTexture2D(&hugeDesc, nullptr, refused.put()), E_OUTOFMEMORY);
    EXPECT_FALSE(refused);

    // Constant buffer sizes go in multiples of 16 bytes, and Map with WRITE_DISCARD needs dynamic
    // usage with CPU write access.
    const auto cbDesc = bufferDesc(16, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE);
    Com<ID3D11Buffer> cb;
    ASSERT_EQ(device->CreateBuffer(&cbDesc, nullptr, cb.put()), S_OK);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    ASSERT_EQ(context->Map(cb.get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    // Only byte 0 is written. A discarding map leaves the other 15 undefined, so the later check
    // looks at this byte alone.
    static_cast<std::uint8_t*>(mapped.pData)[0] = 0x5A;
    context->Unmap(cb.get(), 0);

    ID3D11Buffer* cbs[] = {cb.get()};
    ID3D11ShaderResourceView* views[] = {srv.get()};
    context->PSSetShader(ps.get(), nullptr, 0);
    context->VSSetConstantBuffers(0, 1, cbs);
    context->PSSetShaderResources(0, 1, views);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    context->Draw(4, 0);
    context->Draw(0, 0); // nothing to draw: the backend is not asked
    EXPECT_EQ(swapChain->Present(0, 0), S_OK);

    // The 1x1 texture, the refused 4096x4 texture and the constant buffer make 3; shaders and
    // views do not reach a counting method.
    EXPECT_EQ(seen.creations, 3);
    EXPECT_EQ(seen.bufferUpdates, 1);
    EXPECT_EQ(seen.draws, 1);
    EXPECT_EQ(seen.presents, 1);
    EXPECT_EQ(seen.lastPixelShader, "SIMPLE_PS");
    EXPECT_EQ(seen.lastTexture, "TITLE_BACK");
    EXPECT_EQ(seen.lastTopology, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    // Stops the test on a wrong size, since reading element 0 of an empty vector would be
    // undefined.
    ASSERT_EQ(seen.lastConstants.size(), 16u);
    EXPECT_EQ(seen.lastConstants[0], 0x5A);
    EXPECT_FALSE(seen.blendEnabled);

    // Registering nothing under a name takes the backend away again.
    platform::d3d11::registerVideoBackend("recording", nullptr);
    // The override still says "recording", so creation now fails just like the unknown name in the
    // failure table.
    Com<IDXGISwapChain> noChain;
    Com<ID3D11Device> noDevice;
    Com<ID3D11DeviceContext> noContext;
    EXPECT_EQ(createDevice(swapChainDesc(640, 480), noChain.put(), noDevice.put(), noContext.put()), E_FAIL);
}

TEST(D3D11Device, ObjectsOutliveTheDeviceReference)
{
    // The engine releases the device before its states and textures; each
    // object keeps what it needs alive until it goes itself.
    NullBackendScope scope;
    Com<IDXGISwapChain> swapChain;
    // Raw pointers, so that each reference is dropped at a chosen point and not at the end of the
    // scope.
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    ASSERT_EQ(createDevice(swapChainDesc(64, 64), swapChain.put(), &device, &context), S_OK);
    const D3D11_RASTERIZER_DESC desc{D3D11_FILL_SOLID, D3D11_CULL_NONE, FALSE, 0, 0, 0, 0, 0, 0, 0};
    ID3D11RasterizerState* state = nullptr;
    ASSERT_EQ(device->CreateRasterizerState(&desc, &state), S_OK);
    context->RSSetState(state);
    context->Release();
    device->Release();
    ID3D11Device* owner = nullptr;
    // GetDevice adds a reference to what it returns, so owner needs its own release below.
    state->GetDevice(&owner);
    EXPECT_NE(owner, nullptr);
    platform::safeRelease(owner);
    // The creation reference is the only one the caller holds, so the count goes from 1 to 0.
    // Having been bound with RSSetState must not show in it.
    EXPECT_EQ(state->Release(), 0u);
}
