// The graphics object's start-up: device and swap chain, the built-in views,
// viewport and state tables, view creation and its failures, release.
#include "tests/engine/graphics_fixture.h"

namespace graphics_test {
namespace {

// Reads the description of the texture behind a render target, depth stencil or shader resource
// view. GetResource and QueryInterface each add a reference, and both are given back before
// returning, so the view's own lifetime is unchanged. A resource that is no 2D texture yields a
// zeroed description, which fails the callers' format checks. The view itself must not be null.
template <class View>
D3D11_TEXTURE2D_DESC resourceDesc(View* view)
{
    D3D11_TEXTURE2D_DESC desc{};
    ID3D11Resource* resource = nullptr;
    view->GetResource(&resource);
    ID3D11Texture2D* texture = nullptr;
    if (resource && SUCCEEDED(resource->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&texture)))) {
        texture->GetDesc(&desc);
        texture->Release();
    }
    if (resource)
        resource->Release();
    return desc;
}

using GraphicsDeviceTest = GraphicsTest;

TEST_F(GraphicsDeviceTest, InitMakesTheBuiltInViewsAndScale)
{
    initAt(960, 720);
    EXPECT_EQ(gfx.screenWidth, 960);
    EXPECT_EQ(gfx.screenHeight, 720);
    // The scale is the target size over the logical 640x480: 960 / 640 and 720 / 480 are both 1.5.
    EXPECT_DOUBLE_EQ(gfx.screenScaleX, 1.5);
    EXPECT_DOUBLE_EQ(gfx.screenScaleY, 1.5);
    EXPECT_EQ(gfx.shaderModel, "5_0");
    EXPECT_TRUE(messages().empty());

    DXGI_SWAP_CHAIN_DESC chain{};
    ASSERT_NE(gfx.swapChain, nullptr);
    gfx.swapChain->GetDesc(&chain);
    EXPECT_EQ(chain.BufferDesc.Width, 960u);
    EXPECT_EQ(chain.BufferDesc.Height, 720u);
    EXPECT_EQ(chain.BufferDesc.RefreshRate.Numerator, 60u);
    EXPECT_EQ(chain.BufferDesc.RefreshRate.Denominator, 1u);
    EXPECT_EQ(chain.BufferDesc.Format, DXGI_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(chain.BufferCount, 1u);
    EXPECT_EQ(chain.Windowed, TRUE);
    EXPECT_EQ(chain.SwapEffect, DXGI_SWAP_EFFECT_SEQUENTIAL);

    // operator[] adds a null entry for a missing name, so a view that was not made fails the
    // comparison instead of stopping the test with an exception.
    for (const char* name : {"DEFAULT", "SECOND", "THIRD"}) {
        EXPECT_NE(gfx.renderTargetViews[name], nullptr) << name;
        EXPECT_NE(gfx.depthStencilViews[name], nullptr) << name;
    }
    // count is used because operator[] would create the very entry whose absence is being checked.
    // DEFAULT draws to the swap chain's buffer and has no texture registered for shaders to
    // sample.
    EXPECT_EQ(gfx.textures.count("DEFAULT"), 0u);
    for (const char* name : {"SECOND", "THIRD"}) {
        // A fatal check is needed because resourceDesc calls into the view without testing it for
        // null.
        ASSERT_NE(gfx.textures[name], nullptr) << name;
        const D3D11_TEXTURE2D_DESC color = resourceDesc(gfx.textures[name]);
        EXPECT_EQ(color.Width, 960u);
        EXPECT_EQ(color.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        // Both bind flags are required, as these two targets are drawn to first and then read as
        // textures.
        EXPECT_EQ(color.BindFlags, static_cast<UINT>(D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE));
        EXPECT_EQ(resourceDesc(gfx.depthStencilViews[name]).Format, DXGI_FORMAT_D32_FLOAT);
    }
    // Only the default depth buffer has a stencil part, 8 bits beside 24 of depth. SECOND and
    // THIRD use 32-bit depth alone, so the stencil states have nothing to work on there.
    EXPECT_EQ(resourceDesc(gfx.depthStencilViews["DEFAULT"]).Format, DXGI_FORMAT_D24_UNORM_S8_UINT);

    const auto viewport = gfx.viewports["DEFAULT"];
    ASSERT_TRUE(viewport);
    EXPECT_FLOAT_EQ(viewport->Width, 960.0f);
    EXPECT_FLOAT_EQ(viewport->Height, 720.0f);
    EXPECT_FLOAT_EQ(viewport->MaxDepth, 1.0f);
}

TEST_F(GraphicsDeviceTest, FullscreenSwitchesTheSwapChain)
{
    // The fifth argument asks for full screen. The flag has to show in both the swap chain's
    // description and the state it reports.
    ASSERT_TRUE(gfx.init(640, 480, 60, nullptr, true, "4_0"));
    DXGI_SWAP_CHAIN_DESC chain{};
    gfx.swapChain->GetDesc(&chain);
    EXPECT_EQ(chain.Windowed, FALSE);
    BOOL fullscreen = FALSE;
    gfx.swapChain->GetFullscreenState(&fullscreen, nullptr);
    EXPECT_EQ(fullscreen, TRUE);
}

TEST_F(GraphicsDeviceTest, DeviceFailureEndsInitWithItsMessage)
{
    // The fault is armed before init, so the device call itself fails. Init must then stop at
    // once: one message, no device, and none of the later tables started.
    platform::fault::failNext("D3D11CreateDeviceAndSwapChain");
    EXPECT_FALSE(gfx.init(640, 480, 60, nullptr, false, "5_0"));
    EXPECT_EQ(messages(), std::vector<std::string>{"Direct3D11デバイスおよび、\nスワップチェーンの生成に失敗しました。"});
    EXPECT_EQ(gfx.device, nullptr);
    EXPECT_TRUE(gfx.renderTargetViews.empty());
    EXPECT_TRUE(gfx.blendStates.empty());
}

TEST_F(GraphicsDeviceTest, RasterizerTable)
{
    initAt(640, 480);
    struct Row {
        const char* name;
        D3D11_FILL_MODE fill;
        D3D11_CULL_MODE cull;
    };
    const Row rows[] = {
        {"SOLID_CULL_NONE", D3D11_FILL_SOLID, D3D11_CULL_NONE},
        {"SOLID_CULL_FRONT", D3D11_FILL_SOLID, D3D11_CULL_FRONT},
        {"SOLID_CULL_BACK", D3D11_FILL_SOLID, D3D11_CULL_BACK},
        {"WIRE_CULL_NONE", D3D11_FILL_WIREFRAME, D3D11_CULL_NONE},
        {"WIRE_CULL_FRONT", D3D11_FILL_WIREFRAME, D3D11_CULL_FRONT},
        {"WIRE_CULL_BACK", D3D11_FILL_WIREFRAME, D3D11_CULL_BACK},
    };
    // Each row also has a twin that limits draws to the scissor rectangle.
    EXPECT_EQ(gfx.rasterizerStates.size(), 12u);
    for (const Row& row : rows) {
        // The suffix is the only difference in the name and ScissorEnable the only one in the
        // state, so drawing code can switch to the twin by appending "_SCISSOR".
        for (const BOOL scissor : {FALSE, TRUE}) {
            const std::string name = std::string(row.name) + (scissor ? "_SCISSOR" : "");
            ID3D11RasterizerState* state = gfx.rasterizerStates[name];
            ASSERT_NE(state, nullptr) << name;
            D3D11_RASTERIZER_DESC desc{};
            state->GetDesc(&desc);
            EXPECT_EQ(desc.FillMode, row.fill) << name;
            EXPECT_EQ(desc.CullMode, row.cull) << name;
            EXPECT_EQ(desc.DepthClipEnable, FALSE) << name;
            EXPECT_EQ(desc.FrontCounterClockwise, FALSE) << name;
            EXPECT_EQ(desc.ScissorEnable, scissor) << name;
        }
    }
}

TEST_F(GraphicsDeviceTest, DepthStencilTable)
{
    initAt(640, 480);
    struct Row {
        const char* name;
        BOOL depth;
        BOOL stencil;
        UINT8 writeMask;
        D3D11_STENCIL_OP fail;
        D3D11_STENCIL_OP pass;
        D3D11_COMPARISON_FUNC func;
    };
    // STENCIL_WRITE passes for every pixel and adds one to the stencil where it draws. The rows
    // that compare with EQUAL or NOT_EQUAL have a write mask of 0, so their ZERO operation cannot
    // alter the stored mask. In DEPTH_ONLY and NOTHING the stencil test is off and the operations
    // are just recorded values.
    const Row rows[] = {
        {"DEPTH_ONLY", TRUE, FALSE, 0xFF, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_INCR, D3D11_COMPARISON_ALWAYS},
        {"STENCIL_WRITE", FALSE, TRUE, 0xFF, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_INCR, D3D11_COMPARISON_ALWAYS},
        {"STENCIL_ONLY", FALSE, TRUE, 0x00, D3D11_STENCIL_OP_ZERO, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_EQUAL},
        {"STENCIL_ONLY_INV", FALSE, TRUE, 0x00, D3D11_STENCIL_OP_ZERO, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_NOT_EQUAL},
        {"DEPTH_STENCIL", TRUE, TRUE, 0x00, D3D11_STENCIL_OP_ZERO, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_EQUAL},
        {"DEPTH_STENCIL_INV", TRUE, TRUE, 0x00, D3D11_STENCIL_OP_ZERO, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_NOT_EQUAL},
        {"NOTHING", FALSE, FALSE, 0x00, D3D11_STENCIL_OP_ZERO, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_NOT_EQUAL},
    };
    EXPECT_EQ(gfx.depthStencilStates.size(), 7u);
    for (const Row& row : rows) {
        ID3D11DepthStencilState* state = gfx.depthStencilStates[row.name];
        ASSERT_NE(state, nullptr) << row.name;
        D3D11_DEPTH_STENCIL_DESC desc{};
        state->GetDesc(&desc);
        EXPECT_EQ(desc.DepthEnable, row.depth) << row.name;
        // The depth mask and the LESS comparison are the same in all seven rows, even where
        // DepthEnable is false and they have no effect.
        EXPECT_EQ(desc.DepthWriteMask, D3D11_DEPTH_WRITE_MASK_ALL) << row.name;
        EXPECT_EQ(desc.DepthFunc, D3D11_COMPARISON_LESS) << row.name;
        EXPECT_EQ(desc.StencilEnable, row.stencil) << row.name;
        EXPECT_EQ(desc.StencilReadMask, 0xFF) << row.name;
        EXPECT_EQ(desc.StencilWriteMask, row.writeMask) << row.name;
        // Front and back faces must carry the same operations, so that the direction in which a
        // sprite's triangles wind, which mirroring reverses, does not change the stencil result.
        for (const D3D11_DEPTH_STENCILOP_DESC& face : {desc.FrontFace, desc.BackFace}) {
            EXPECT_EQ(face.StencilFailOp, row.fail) << row.name;
            EXPECT_EQ(face.StencilDepthFailOp, D3D11_STENCIL_OP_KEEP) << row.name;
            EXPECT_EQ(face.StencilPassOp, row.pass) << row.name;
            EXPECT_EQ(face.StencilFunc, row.func) << row.name;
        }
    }
}

TEST_F(GraphicsDeviceTest, BlendTableAndASecondCreateKeepsIt)
{
    initAt(640, 480);
    struct Row {
        const char* name;
        BOOL enable;
        D3D11_BLEND source;
        D3D11_BLEND destination;
        D3D11_BLEND_OP op;
    };
    // The colour result is source * first factor, combined with target * second factor. ALPHA at
    // 0.25 gives a quarter of the source and three quarters of the target. SUB takes the source
    // from the target, because the operation is the reversed one. MUL gives target * source, BURN
    // the target squared, INV source * (1 - target), and SCREEN adds the target to that.
    const Row rows[] = {
        {"NOTHING", FALSE, D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD},
        {"ALPHA", TRUE, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_OP_ADD},
        {"ADD", TRUE, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_ONE, D3D11_BLEND_OP_ADD},
        {"SUB", TRUE, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_ONE, D3D11_BLEND_OP_REV_SUBTRACT},
        {"MUL", TRUE, D3D11_BLEND_ZERO, D3D11_BLEND_SRC_COLOR, D3D11_BLEND_OP_ADD},
        {"BURN", TRUE, D3D11_BLEND_ZERO, D3D11_BLEND_DEST_COLOR, D3D11_BLEND_OP_ADD},
        {"INV", TRUE, D3D11_BLEND_INV_DEST_COLOR, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD},
        {"SCREEN", TRUE, D3D11_BLEND_INV_DEST_COLOR, D3D11_BLEND_ONE, D3D11_BLEND_OP_ADD},
    };
    // The copy holds the pointers, so equality after the second call means that the same state
    // objects are still registered, not merely equal ones under the same names.
    const auto before = gfx.blendStates;
    gfx.createBlendState();
    EXPECT_EQ(gfx.blendStates, before);
    EXPECT_EQ(gfx.blendStates.size(), 8u);
    for (const Row& row : rows) {
        ID3D11BlendState* state = gfx.blendStates[row.name];
        ASSERT_NE(state, nullptr) << row.name;
        D3D11_BLEND_DESC desc{};
        state->GetDesc(&desc);
        const D3D11_RENDER_TARGET_BLEND_DESC& target = desc.RenderTarget[0];
        EXPECT_EQ(desc.IndependentBlendEnable, FALSE);
        EXPECT_EQ(target.BlendEnable, row.enable) << row.name;
        EXPECT_EQ(target.SrcBlend, row.source) << row.name;
        EXPECT_EQ(target.DestBlend, row.destination) << row.name;
        EXPECT_EQ(target.BlendOp, row.op) << row.name;
        // The alpha channel does not follow the colour factors: the source alpha counts in full
        // and the target's not at all, in every mode.
        EXPECT_EQ(target.SrcBlendAlpha, D3D11_BLEND_ONE) << row.name;
        EXPECT_EQ(target.DestBlendAlpha, D3D11_BLEND_ZERO) << row.name;
        EXPECT_EQ(target.RenderTargetWriteMask, 0x0F) << row.name;
    }
}

TEST_F(GraphicsDeviceTest, StateFailuresRegisterNullSilently)
{
    initAt(640, 480);
    // The table holds plain pointers, and clearing it drops them without releasing. Each reference
    // is therefore given up first. The table must then be empty, since a second create keeps the
    // states it finds.
    for (auto& entry : gfx.blendStates)
        platform::safeRelease(entry.second);
    gfx.blendStates.clear();
    // One failure after two calls that succeed: NOTHING and ALPHA are made, and the third state,
    // ADD, is the one that fails.
    platform::fault::failNext("CreateBlendState", 1, 2);
    gfx.createBlendState();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(gfx.blendStates.size(), 8u);
    // at throws for a missing key, so this shows that the name is present with a null value. The
    // states after the failed one are still made.
    EXPECT_EQ(gfx.blendStates.at("ADD"), nullptr);
    EXPECT_NE(gfx.blendStates.at("ALPHA"), nullptr);
    EXPECT_NE(gfx.blendStates.at("SUB"), nullptr);
}

TEST_F(GraphicsDeviceTest, ViewFailuresShowTheirMessagesAndKeepWhatWasMade)
{
    initAt(640, 480);
    struct Case {
        const char* call;
        int skip;
        const char* message;
        bool target;
        bool depth;
    };
    // The table follows the order of creation: colour texture, its target view, depth texture,
    // depth view, shader view. Skipping one CreateTexture2D call therefore reaches the depth
    // texture. Each failure ends the work, but views registered before it stay, as the two flags
    // tell.
    const Case cases[] = {
        {"CreateTexture2D", 0, "レンダリングテクスチャの作成に失敗しました。", false, false},
        {"CreateRenderTargetView", 0, "レンダーターゲットビューの作成に失敗しました。", false, false},
        {"CreateTexture2D", 1, "深度ステンシルテクスチャの作成に失敗しました。", true, false},
        {"CreateDepthStencilView", 0, "深度ステンシルビューの作成に失敗しました。", true, false},
        {"CreateShaderResourceView", 0, "シェーダリソースビューの作成に失敗しました。", true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new name per case is needed because the views kept by an earlier case would otherwise
        // be counted for this one.
        const std::string name = "VIEW" + std::to_string(n++);
        platform::clearRecordedMessageBoxes();
        platform::fault::reset();
        platform::fault::failNext(c.call, 1, c.skip);
        gfx.createViews(name, 64, 32);
        EXPECT_EQ(messages(), std::vector<std::string>{c.message}) << c.call;
        EXPECT_EQ(gfx.renderTargetViews.count(name), c.target ? 1u : 0u) << c.call;
        EXPECT_EQ(gfx.depthStencilViews.count(name), c.depth ? 1u : 0u) << c.call;
        EXPECT_EQ(gfx.textures.count(name), 0u) << c.call;
    }
}

TEST_F(GraphicsDeviceTest, DefaultViewFailuresShowTheirMessages)
{
    struct Case {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        {"CreateRenderTargetView", "デフォルトレンダーターゲットビューの生成に失敗しました。"},
        {"CreateTexture2D", "デフォルト深度ステンシルテクスチャの生成に失敗しました。"},
        {"CreateDepthStencilView", "デフォルト深度ステンシルビューの生成に失敗しました。"},
    };
    for (const Case& c : cases) {
        // Every case starts from its own wrapper, since the default views are made inside init. A
        // missing default view does not make init fail: it returns true and the trouble shows only
        // in the message.
        Kestrix::Direct3D11Wrapper local;
        platform::fault::reset();
        platform::fault::failNext(c.call);
        platform::clearRecordedMessageBoxes();
        EXPECT_TRUE(local.init(640, 480, 60, nullptr, false, "5_0")) << c.call;
        ASSERT_FALSE(messages().empty()) << c.call;
        // Only the first message is compared, as a failed step may be followed by further ones.
        // CreateTexture2D without a skip hits the depth texture, because the default colour buffer
        // comes from the swap chain.
        EXPECT_EQ(messages().front(), c.message) << c.call;
    }
}

TEST_F(GraphicsDeviceTest, SamplerCreationAndFailure)
{
    initAt(640, 480);
    EXPECT_TRUE(gfx.createSamplerState("LINEAR", D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_CLAMP));
    D3D11_SAMPLER_DESC desc{};
    gfx.samplerStates["LINEAR"]->GetDesc(&desc);
    EXPECT_EQ(desc.Filter, D3D11_FILTER_MIN_MAG_MIP_LINEAR);
    EXPECT_EQ(desc.AddressU, D3D11_TEXTURE_ADDRESS_CLAMP);
    EXPECT_EQ(desc.AddressW, D3D11_TEXTURE_ADDRESS_CLAMP);
    // A maximum level of 0 holds sampling to the largest mip level, whatever smaller levels a
    // texture has.
    EXPECT_FLOAT_EQ(desc.MaxLOD, 0.0f);

    platform::fault::failNext("CreateSamplerState");
    EXPECT_FALSE(gfx.createSamplerState("WRAP", D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_WRAP));
    EXPECT_EQ(messages(), std::vector<std::string>{"サンプラーの作成に失敗しました。"});
    // Unlike the blend states, a sampler that cannot be made leaves no entry under its name, and
    // the failure is reported by both the return value and a message.
    EXPECT_EQ(gfx.samplerStates.count("WRAP"), 0u);
}

TEST_F(GraphicsDeviceTest, ReleaseIsSafeBeforeInitAndTwice)
{
    Kestrix::Direct3D11Wrapper fresh;
    EXPECT_TRUE(fresh.release());
    initAt(640, 480);
    // Choosing an unregistered viewport must not add its name. Release keeps the names of
    // viewports, so an entry made here would still be counted afterwards.
    gfx.setViewport("NOWHERE");
    EXPECT_TRUE(gfx.release());
    EXPECT_EQ(gfx.device, nullptr);
    EXPECT_TRUE(gfx.textures.empty());
    EXPECT_EQ(gfx.viewports.count("NOWHERE"), 0u);
    EXPECT_FALSE(gfx.viewports["DEFAULT"]); // viewport names stay, emptied
    // The first call set the pointers to null and emptied the tables, so the second has nothing
    // left to release and must still report success.
    EXPECT_TRUE(gfx.release());
}

} // namespace
} // namespace graphics_test
