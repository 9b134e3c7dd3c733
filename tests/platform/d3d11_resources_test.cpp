/*
 * Checks which descriptions a null-backend device accepts and refuses for buffers, textures,
 * views, states, shaders and input layouts. Tables pair a description with the expected HRESULT; a
 * loop passes each row to the device, and accepted objects are often read back with GetDesc while
 * refused calls have to leave the out-pointer null. The suite names are aliases of one fixture, so
 * each test starts with its own device and no planned failures. The last test plans a failure for
 * each creating call by name and checks that the calls before and after it still succeed.
 */
#include "d3d11_fixture.h"

#include <cstring>
#include <functional>

using namespace d3dtest;
using platform::ComponentType;
using platform::ShaderStage;

using D3D11Buffers = NullDeviceTest;
using D3D11Textures = NullDeviceTest;
using D3D11States = NullDeviceTest;
using D3D11Shaders = NullDeviceTest;
using D3D11InputLayouts = NullDeviceTest;
using D3D11Faults = NullDeviceTest;

TEST_F(D3D11Buffers, DescriptionsAreCheckedAsTheDeviceDoes)
{
    // 96 bytes cover the largest row that passes data, the quad with 80; a row with data and a
    // bigger size would make the device read past this array.
    const std::uint8_t bytes[96] = {};
    const D3D11_SUBRESOURCE_DATA init{bytes, 0, 0};
    // Apart from the accepted rows, each description breaks one rule, so a wrong result points to
    // that rule. For example, 20 bytes is refused for a constant buffer because 20 is not a
    // multiple of 16, while 96 is 6 rows of 16.
    struct Case {
        const char* what;
        D3D11_BUFFER_DESC desc;
        bool withData;
        HRESULT expected;
    } cases[] = {
        {"vertex buffer of a quad", bufferDesc(80, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER), true, S_OK},
        {"index buffer", bufferDesc(12, D3D11_USAGE_DEFAULT, D3D11_BIND_INDEX_BUFFER), true, S_OK},
        {"dynamic constant buffer",
         bufferDesc(96, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE), false, S_OK},
        {"zero bytes", bufferDesc(0, D3D11_USAGE_DEFAULT, D3D11_BIND_INDEX_BUFFER), true, E_INVALIDARG},
        {"constant buffer not in rows of 16",
         bufferDesc(20, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE), false, E_INVALIDARG},
        {"constant buffer bound as vertices too",
         bufferDesc(16, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER | D3D11_BIND_VERTEX_BUFFER,
                    D3D11_CPU_ACCESS_WRITE),
         false, E_INVALIDARG},
        {"default usage with CPU access",
         bufferDesc(16, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE), true, E_INVALIDARG},
        {"dynamic without CPU write", bufferDesc(16, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER), false,
         E_INVALIDARG},
        {"immutable without data", bufferDesc(16, D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER), false,
         E_INVALIDARG},
        {"no bind flags", bufferDesc(16, D3D11_USAGE_DEFAULT, 0), true, E_INVALIDARG},
        {"render-target bind", bufferDesc(16, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET), true, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at an invalid non-null address so that a refused call passes only if it writes
        // null itself; nothing may dereference it before the call.
        ID3D11Buffer* buffer = reinterpret_cast<ID3D11Buffer*>(1);
        EXPECT_EQ(device->CreateBuffer(&c.desc, c.withData ? &init : nullptr, &buffer), c.expected);
        if (SUCCEEDED(c.expected)) {
            ASSERT_NE(buffer, nullptr);
            D3D11_BUFFER_DESC back{};
            buffer->GetDesc(&back);
            // The description is six four-byte fields without padding, so comparing raw bytes
            // compares every field.
            EXPECT_EQ(std::memcmp(&back, &c.desc, sizeof back), 0);
            buffer->Release();
        } else {
            EXPECT_EQ(buffer, nullptr);
        }
    }
    ID3D11Buffer* none = nullptr;
    EXPECT_EQ(device->CreateBuffer(nullptr, nullptr, &none), E_INVALIDARG);
    // For a buffer of default usage the initial data may be left out altogether, but once the
    // structure is given its memory pointer has to be set.
    const D3D11_SUBRESOURCE_DATA noMemory{nullptr, 0, 0};
    const auto vb = bufferDesc(12, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER);
    EXPECT_EQ(device->CreateBuffer(&vb, &noMemory, &none), E_INVALIDARG);
    // A null out-pointer only validates.
    EXPECT_EQ(device->CreateBuffer(&vb, nullptr, nullptr), S_FALSE);
}

// Goes from textures to their views, back from a view to its texture, and then through view
// requests that have to be refused. Apart from the null resource, the refusals reuse the textures
// made at the start, so they come from the binding, format or mip range under test.
TEST_F(D3D11Textures, RenderTargetsDepthAndShaderViewsAsTheEngineMakesThem)
{
    // A named render target: colour texture with its render-target and
    // shader-resource views, a 32-bit depth texture with its depth view.
    const auto colourDesc =
        textureDesc(640, 480, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
    const auto depthDesc = textureDesc(640, 480, DXGI_FORMAT_D32_FLOAT, D3D11_BIND_DEPTH_STENCIL);
    const auto stencilDesc = textureDesc(640, 480, DXGI_FORMAT_D24_UNORM_S8_UINT, D3D11_BIND_DEPTH_STENCIL);
    Com<ID3D11Texture2D> colour, depth, stencil;
    ASSERT_EQ(device->CreateTexture2D(&colourDesc, nullptr, colour.put()), S_OK);
    ASSERT_EQ(device->CreateTexture2D(&depthDesc, nullptr, depth.put()), S_OK);
    ASSERT_EQ(device->CreateTexture2D(&stencilDesc, nullptr, stencil.put()), S_OK);

    Com<ID3D11RenderTargetView> rtv;
    Com<ID3D11DepthStencilView> dsv, stencilView;
    Com<ID3D11ShaderResourceView> srv;
    // A null view description asks for a view of the whole texture in the texture's own format.
    EXPECT_EQ(device->CreateRenderTargetView(colour.get(), nullptr, rtv.put()), S_OK);
    EXPECT_EQ(device->CreateDepthStencilView(depth.get(), nullptr, dsv.put()), S_OK);
    EXPECT_EQ(device->CreateDepthStencilView(stencil.get(), nullptr, stencilView.put()), S_OK);
    D3D11_SHADER_RESOURCE_VIEW_DESC srvDesc{};
    srvDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    srvDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    // First mip level 0 and a count of 1, which is all that this one-level texture has.
    srvDesc.Texture2D = {0, 1};
    ASSERT_EQ(device->CreateShaderResourceView(colour.get(), &srvDesc, srv.put()), S_OK);

    // The view leads back to its texture with a reference of its own.
    ID3D11Resource* resource = nullptr;
    srv->GetResource(&resource);
    ASSERT_NE(resource, nullptr);
    Com<ID3D11Texture2D> behind;
    // QueryInterface adds a second reference, held by behind, on top of the one from GetResource.
    ASSERT_EQ(static_cast<ID3D11DeviceChild*>(resource)->QueryInterface(
                  __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(behind.put())),
              S_OK);
    // Gives back only the reference from GetResource; behind keeps its own for the checks that
    // follow.
    resource->Release();
    EXPECT_EQ(behind.get(), colour.get());
    D3D11_TEXTURE2D_DESC desc{};
    behind->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 640u);
    EXPECT_EQ(desc.Height, 480u);

    // Views a texture's bindings or format do not allow.
    ID3D11RenderTargetView* badRtv = nullptr;
    ID3D11DepthStencilView* badDsv = nullptr;
    ID3D11ShaderResourceView* badSrv = nullptr;
    // depth was bound for depth-stencil use only and colour for render target and shader resource,
    // so each of these three views asks for a use its texture was not created with.
    EXPECT_EQ(device->CreateRenderTargetView(depth.get(), nullptr, &badRtv), E_INVALIDARG);
    EXPECT_EQ(device->CreateDepthStencilView(colour.get(), nullptr, &badDsv), E_INVALIDARG);
    EXPECT_EQ(device->CreateShaderResourceView(depth.get(), nullptr, &badSrv), E_INVALIDARG);
    EXPECT_EQ(device->CreateShaderResourceView(nullptr, nullptr, &badSrv), E_INVALIDARG);
    // The same size of texel but another channel order: a view cannot reinterpret a texture
    // created with a fully typed format.
    srvDesc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    EXPECT_EQ(device->CreateShaderResourceView(colour.get(), &srvDesc, &badSrv), E_INVALIDARG);
    // The format is put back to a valid one first, so that only the mip range can cause the
    // refusal: levels 0 and 1 are asked for and the texture has only level 0.
    srvDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    srvDesc.Texture2D = {0, 2};
    EXPECT_EQ(device->CreateShaderResourceView(colour.get(), &srvDesc, &badSrv), E_INVALIDARG);
    // These pointers began as null and were passed to the refused calls above, so one check each
    // at the end covers them all.
    EXPECT_EQ(badRtv, nullptr);
    EXPECT_EQ(badDsv, nullptr);
    EXPECT_EQ(badSrv, nullptr);
}

TEST_F(D3D11Textures, DescriptionsAreChecked)
{
    // Every row here is refused, which is why the loop can expect a null texture without looking
    // at the result; an accepted row would need a release. The width of 16385 is one more than the
    // Direct3D 11 limit of 16384.
    struct Case {
        const char* what;
        D3D11_TEXTURE2D_DESC desc;
        HRESULT expected;
    } cases[] = {
        {"zero width", textureDesc(0, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE), E_INVALIDARG},
        {"too wide", textureDesc(16385, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE), E_INVALIDARG},
        {"depth format read by shaders",
         textureDesc(4, 4, DXGI_FORMAT_D24_UNORM_S8_UINT, D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE),
         E_INVALIDARG},
        {"colour format as depth", textureDesc(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_DEPTH_STENCIL),
         E_INVALIDARG},
        {"unknown format", textureDesc(4, 4, DXGI_FORMAT_UNKNOWN, D3D11_BIND_SHADER_RESOURCE), E_INVALIDARG},
        {"vertex-buffer bind", textureDesc(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_VERTEX_BUFFER), E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ID3D11Texture2D* texture = nullptr;
        EXPECT_EQ(device->CreateTexture2D(&c.desc, nullptr, &texture), c.expected);
        EXPECT_EQ(texture, nullptr);
    }
    // textureDesc fixes the sample count at 1, so it is raised afterwards; the rest of the
    // description is valid, which leaves the count of 4 as the reason for the refusal.
    auto multisampled = textureDesc(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET);
    multisampled.SampleDesc.Count = 4;
    ID3D11Texture2D* texture = nullptr;
    EXPECT_EQ(device->CreateTexture2D(&multisampled, nullptr, &texture), E_INVALIDARG);

    // Initial data needs rows at least as long as the texture's.
    const std::uint8_t pixels[16] = {};
    // A row of two four-byte pixels takes 8 bytes, and this pitch says 4.
    const D3D11_SUBRESOURCE_DATA shortRows{pixels, 4, 0};
    const auto twoByTwo = textureDesc(2, 2, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE);
    EXPECT_EQ(device->CreateTexture2D(&twoByTwo, &shortRows, &texture), E_INVALIDARG);

    // Zero mip levels means the whole chain.
    auto chain = textureDesc(64, 16, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE);
    // 64×16 halves to 32×8, 16×4, 8×2, 4×1, 2×1 and 1×1, the short side staying at 1, which makes
    // 7 levels. The description read back reports that count, not the 0 that was asked for.
    chain.MipLevels = 0;
    Com<ID3D11Texture2D> full;
    ASSERT_EQ(device->CreateTexture2D(&chain, nullptr, full.put()), S_OK);
    D3D11_TEXTURE2D_DESC desc{};
    full->GetDesc(&desc);
    EXPECT_EQ(desc.MipLevels, 7u);
}

TEST_F(D3D11States, EngineStateTablesAreAcceptedAndKeptAsGiven)
{
    // Blend rows: NOTHING, ALPHA, ADD, SUB, MUL, BURN, INV, SCREEN.
    const struct {
        BOOL enable;
        D3D11_BLEND src, dest;
        D3D11_BLEND_OP op;
    } blends[] = {
        {FALSE, D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD},
        {TRUE, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_OP_ADD},
        {TRUE, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_ONE, D3D11_BLEND_OP_ADD},
        {TRUE, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_ONE, D3D11_BLEND_OP_REV_SUBTRACT},
        {TRUE, D3D11_BLEND_ZERO, D3D11_BLEND_SRC_COLOR, D3D11_BLEND_OP_ADD},
        {TRUE, D3D11_BLEND_ZERO, D3D11_BLEND_DEST_COLOR, D3D11_BLEND_OP_ADD},
        {TRUE, D3D11_BLEND_INV_DEST_COLOR, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD},
        {TRUE, D3D11_BLEND_INV_DEST_COLOR, D3D11_BLEND_ONE, D3D11_BLEND_OP_ADD},
    };
    for (const auto& row : blends) {
        // Zeroing leaves independent blending off, so only entry 0 counts and the zeros in the
        // other seven entries, which are no valid factors, are not held against the description.
        D3D11_BLEND_DESC d{};
        d.RenderTarget[0] = {row.enable, row.src, row.dest, row.op, D3D11_BLEND_ONE, D3D11_BLEND_ZERO,
                             D3D11_BLEND_OP_ADD, D3D11_COLOR_WRITE_ENABLE_ALL};
        Com<ID3D11BlendState> state;
        ASSERT_EQ(device->CreateBlendState(&d, state.put()), S_OK);
        D3D11_BLEND_DESC back{};
        state->GetDesc(&back);
        EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0);
    }

    // Depth-stencil rows, from DEPTH_ONLY to NOTHING.
    const struct {
        BOOL depth, stencil;
        // Both extremes of the mask occur, so a device that replaced 0x00 with a default would be
        // caught by the check below.
        UINT8 writeMask;
        D3D11_STENCIL_OP fail, depthFail, pass;
        D3D11_COMPARISON_FUNC func;
    } depths[] = {
        {TRUE, FALSE, 0xFF, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_INCR, D3D11_COMPARISON_ALWAYS},
        {FALSE, TRUE, 0xFF, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_INCR, D3D11_COMPARISON_ALWAYS},
        {FALSE, TRUE, 0x00, D3D11_STENCIL_OP_ZERO, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_EQUAL},
        {TRUE, TRUE, 0x00, D3D11_STENCIL_OP_ZERO, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP,
         D3D11_COMPARISON_NOT_EQUAL},
        {FALSE, FALSE, 0x00, D3D11_STENCIL_OP_ZERO, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP,
         D3D11_COMPARISON_NOT_EQUAL},
    };
    for (const auto& row : depths) {
        // One set of operations serves both faces. It is filled in even for rows with stencil off,
        // since the device also refuses zero operations then, as ImpossibleDescriptionsFail shows.
        const D3D11_DEPTH_STENCILOP_DESC face{row.fail, row.depthFail, row.pass, row.func};
        const D3D11_DEPTH_STENCIL_DESC d{row.depth, D3D11_DEPTH_WRITE_MASK_ALL, D3D11_COMPARISON_LESS, row.stencil,
                                         0xFF, row.writeMask, face, face};
        Com<ID3D11DepthStencilState> state;
        ASSERT_EQ(device->CreateDepthStencilState(&d, state.put()), S_OK);
        D3D11_DEPTH_STENCIL_DESC back{};
        state->GetDesc(&back);
        EXPECT_EQ(back.StencilWriteMask, row.writeMask);
        EXPECT_EQ(back.BackFace.StencilFunc, row.func);
    }

    for (D3D11_FILL_MODE fill : {D3D11_FILL_SOLID, D3D11_FILL_WIREFRAME})
        for (D3D11_CULL_MODE cull : {D3D11_CULL_NONE, D3D11_CULL_FRONT, D3D11_CULL_BACK}) {
            const D3D11_RASTERIZER_DESC d{fill, cull, FALSE, 0, 0.0f, 0.0f, FALSE, FALSE, FALSE, FALSE};
            Com<ID3D11RasterizerState> state;
            EXPECT_EQ(device->CreateRasterizerState(&d, state.put()), S_OK);
        }

    // Samplers: all zero but the filter and the address modes.
    for (D3D11_FILTER filter : {D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT})
        for (D3D11_TEXTURE_ADDRESS_MODE mode : {D3D11_TEXTURE_ADDRESS_WRAP, D3D11_TEXTURE_ADDRESS_CLAMP}) {
            D3D11_SAMPLER_DESC d{};
            d.Filter = filter;
            d.AddressU = d.AddressV = d.AddressW = mode;
            Com<ID3D11SamplerState> state;
            ASSERT_EQ(device->CreateSamplerState(&d, state.put()), S_OK);
            D3D11_SAMPLER_DESC back{};
            state->GetDesc(&back);
            // A MaxLOD of 0 limits sampling to the most detailed level. It has to come back as 0
            // and not as some larger default.
            EXPECT_EQ(back.MaxLOD, 0.0f);
            EXPECT_EQ(back.AddressW, mode);
        }
}

TEST_F(D3D11States, ImpossibleDescriptionsFail)
{
    D3D11_BLEND_DESC blend{};
    blend.RenderTarget[0] = {TRUE, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_ONE, D3D11_BLEND_OP_ADD,
                             D3D11_BLEND_SRC_COLOR, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, 0x0F};
    ID3D11BlendState* blendState = nullptr;
    EXPECT_EQ(device->CreateBlendState(&blend, &blendState), E_INVALIDARG); // colour factor on alpha
    // Repairs the alpha factor before breaking the operation, so the second refusal cannot come
    // from the first fault. Direct3D numbers its blend operations from 1, so 0 names none.
    blend.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_ONE;
    blend.RenderTarget[0].BlendOp = static_cast<D3D11_BLEND_OP>(0);
    EXPECT_EQ(device->CreateBlendState(&blend, &blendState), E_INVALIDARG);
    EXPECT_EQ(device->CreateBlendState(nullptr, &blendState), E_INVALIDARG);

    // Cull modes start at 1 as well; D3D11_CULL_NONE is 1, not 0, so a zeroed rasterizer
    // description is not a usable one.
    D3D11_RASTERIZER_DESC raster{D3D11_FILL_SOLID, static_cast<D3D11_CULL_MODE>(0), FALSE, 0, 0, 0, 0, 0, 0, 0};
    ID3D11RasterizerState* rasterState = nullptr;
    EXPECT_EQ(device->CreateRasterizerState(&raster, &rasterState), E_INVALIDARG);

    D3D11_DEPTH_STENCIL_DESC depth{};
    depth.DepthFunc = D3D11_COMPARISON_LESS; // stencil ops left zero
    ID3D11DepthStencilState* depthState = nullptr;
    EXPECT_EQ(device->CreateDepthStencilState(&depth, &depthState), E_INVALIDARG);

    D3D11_SAMPLER_DESC sampler{};
    sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR; // address modes left zero
    ID3D11SamplerState* samplerState = nullptr;
    EXPECT_EQ(device->CreateSamplerState(&sampler, &samplerState), E_INVALIDARG);
    EXPECT_EQ(blendState, nullptr);
    EXPECT_EQ(rasterState, nullptr);
    EXPECT_EQ(depthState, nullptr);
    EXPECT_EQ(samplerState, nullptr);
}

TEST_F(D3D11Shaders, EachStageTakesOnlyItsOwnBlobs)
{
    const auto vs = shaderBlob(ShaderStage::Vertex);
    const auto ps = shaderBlob(ShaderStage::Pixel);
    const auto gs = shaderBlob(ShaderStage::Geometry);
    Com<ID3D11VertexShader> vertex;
    Com<ID3D11PixelShader> pixel;
    Com<ID3D11GeometryShader> geometry;
    EXPECT_EQ(device->CreateVertexShader(vs.data(), vs.size(), nullptr, vertex.put()), S_OK);
    EXPECT_EQ(device->CreatePixelShader(ps.data(), ps.size(), nullptr, pixel.put()), S_OK);
    EXPECT_EQ(device->CreateGeometryShader(gs.data(), gs.size(), nullptr, geometry.put()), S_OK);

    // put() releases the shader made above before the call, so the check after it sees what the
    // failed call left, not the earlier success.
    EXPECT_EQ(device->CreateVertexShader(ps.data(), ps.size(), nullptr, vertex.put()), E_INVALIDARG);
    EXPECT_FALSE(vertex);
    EXPECT_EQ(device->CreatePixelShader(gs.data(), gs.size(), nullptr, pixel.put()), E_INVALIDARG);
    EXPECT_EQ(device->CreateGeometryShader(vs.data(), vs.size(), nullptr, geometry.put()), E_INVALIDARG);

    // Bytes that are no compiled shader, whole or cut short.
    const char text[] = "float4 PS() : SV_Target { return 1; }";
    EXPECT_EQ(device->CreatePixelShader(text, sizeof text, nullptr, pixel.put()), E_INVALIDARG);
    // Half a blob still begins like a real one, so decoding has to check lengths and not just the
    // first bytes.
    EXPECT_EQ(device->CreatePixelShader(ps.data(), ps.size() / 2, nullptr, pixel.put()), E_INVALIDARG);
    EXPECT_EQ(device->CreatePixelShader(nullptr, 0, nullptr, pixel.put()), E_INVALIDARG);
    EXPECT_FALSE(pixel);
}

namespace {

// Describes one per-vertex element in input slot 0; the default offset places it straight after
// the element before it. The result keeps the semantic pointer, so pass a string that outlives it,
// such as a literal.
D3D11_INPUT_ELEMENT_DESC element(const char* semantic, DXGI_FORMAT format, UINT offset = D3D11_APPEND_ALIGNED_ELEMENT,
                                 UINT index = 0)
{
    return {semantic, index, format, 0, offset, D3D11_INPUT_PER_VERTEX_DATA, 0};
}

} // namespace

// The match runs from the shader to the layout: every non-system input needs an element with its
// semantic name and index and a compatible type, while extra elements are harmless.
TEST_F(D3D11InputLayouts, MatchTheVertexShaderInputs)
{
    const auto sprite = spriteVertexShader();
    const auto bump = shaderBlob(ShaderStage::Vertex, {input("POSITION", 0, 3), input("TEXCOORD", 1, 2),
                                                       input("NORMAL", 2, 3), input("TANGENT", 3, 4)});
    const auto withVertexId =
        shaderBlob(ShaderStage::Vertex, {input("POSITION", 0, 3), input("SV_VertexID", 1, 1, ComponentType::UInt)});
    const auto position = element("POSITION", DXGI_FORMAT_R32G32B32_FLOAT);
    const auto texcoord = element("TEXCOORD", DXGI_FORMAT_R32G32_FLOAT);
    const auto normal = element("NORMAL", DXGI_FORMAT_R32G32B32_FLOAT);
    // Three floats for a four-component input; the input assembler fills a missing fourth
    // component with 1.
    const auto tangent3 = element("TANGENT", DXGI_FORMAT_R32G32B32_FLOAT);

    // shader points to one of the blobs above, so these have to outlive the table. In the last row
    // the offset 13 is not a multiple of 4; 12 would be right after the three floats of the
    // position.
    struct Case {
        const char* what;
        const std::vector<std::uint8_t>* shader;
        std::vector<D3D11_INPUT_ELEMENT_DESC> elements;
        HRESULT expected;
    } cases[] = {
        {"sprite layout", &sprite, {position, texcoord}, S_OK},
        {"semantics compare without case", &sprite,
         {element("position", DXGI_FORMAT_R32G32B32_FLOAT), element("TexCoord", DXGI_FORMAT_R32G32_FLOAT)}, S_OK},
        {"elements the shader does not read", &sprite, {position, texcoord, normal}, S_OK},
        {"three tangent floats for a float4 input", &bump, {position, texcoord, normal, tangent3}, S_OK},
        {"system values need no element", &withVertexId, {position}, S_OK},
        {"texture coordinate missing", &sprite, {position}, E_INVALIDARG},
        {"other semantic index", &sprite,
         {position, element("TEXCOORD", DXGI_FORMAT_R32G32_FLOAT, D3D11_APPEND_ALIGNED_ELEMENT, 1)}, E_INVALIDARG},
        {"integers for a float input", &sprite, {position, element("TEXCOORD", DXGI_FORMAT_R32G32_UINT)},
         E_INVALIDARG},
        {"same semantic twice", &sprite, {position, texcoord, texcoord}, E_INVALIDARG},
        {"depth format", &sprite, {position, element("TEXCOORD", DXGI_FORMAT_D32_FLOAT)}, E_INVALIDARG},
        {"misaligned offset", &sprite, {position, element("TEXCOORD", DXGI_FORMAT_R32G32_FLOAT, 13)}, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ID3D11InputLayout* layout = nullptr;
        EXPECT_EQ(device->CreateInputLayout(c.elements.data(), static_cast<UINT>(c.elements.size()),
                                            c.shader->data(), c.shader->size(), &layout),
                  c.expected);
        // Checks both directions at once: a layout exists exactly when success is expected.
        EXPECT_EQ(layout != nullptr, SUCCEEDED(c.expected));
        platform::safeRelease(layout);
    }

    // A layout is matched against vertex-shader bytes only.
    const auto ps = shaderBlob(ShaderStage::Pixel, {input("TEXCOORD", 0, 2)});
    const D3D11_INPUT_ELEMENT_DESC both[] = {position, texcoord};
    ID3D11InputLayout* layout = nullptr;
    EXPECT_EQ(device->CreateInputLayout(both, 2, ps.data(), ps.size(), &layout), E_INVALIDARG);
    EXPECT_EQ(device->CreateInputLayout(both, 2, nullptr, 0, &layout), E_INVALIDARG);
}

TEST_F(D3D11Faults, EveryCreatingCallFailsWhenTold)
{
    const auto vs = spriteVertexShader();
    const auto ps = shaderBlob(ShaderStage::Pixel);
    const auto gs = shaderBlob(ShaderStage::Geometry);
    const auto cbDesc = bufferDesc(16, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE);
    const auto texDesc = textureDesc(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM,
                                     D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
    const auto depthDesc = textureDesc(8, 8, DXGI_FORMAT_D32_FLOAT, D3D11_BIND_DEPTH_STENCIL);
    // Made before any failure is planned, since the view calls in the table need them.
    Com<ID3D11Texture2D> texture, depth;
    ASSERT_EQ(device->CreateTexture2D(&texDesc, nullptr, texture.put()), S_OK);
    ASSERT_EQ(device->CreateTexture2D(&depthDesc, nullptr, depth.put()), S_OK);
    const D3D11_INPUT_ELEMENT_DESC elements[] = {element("POSITION", DXGI_FORMAT_R32G32B32_FLOAT),
                                                 element("TEXCOORD", DXGI_FORMAT_R32G32_FLOAT)};
    D3D11_BLEND_DESC blend{};
    blend.RenderTarget[0] = {FALSE, D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD,
                             D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, 0x0F};
    const D3D11_DEPTH_STENCILOP_DESC face{D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_INCR,
                                          D3D11_COMPARISON_ALWAYS};
    const D3D11_DEPTH_STENCIL_DESC depthState{TRUE, D3D11_DEPTH_WRITE_MASK_ALL, D3D11_COMPARISON_LESS, FALSE,
                                              0xFF, 0xFF, face, face};
    const D3D11_RASTERIZER_DESC raster{D3D11_FILL_SOLID, D3D11_CULL_NONE, FALSE, 0, 0, 0, 0, 0, 0, 0};
    D3D11_SAMPLER_DESC sampler{};
    sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;

    // Each call: its name, and a creation that yields an object or not.
    struct Call {
        // Also the key under which failNext plans the failure, so it has to match the name of the
        // call.
        const char* name;
        std::function<bool()> create;
    };
    // Releases the object at once and reports only whether there was one, so a call can be
    // repeated.
    auto made = [](auto* object) {
        const bool ok = object != nullptr;
        platform::safeRelease(object);
        return ok;
    };
    // The lambdas capture by reference, so the descriptions, blobs and textures above have to stay
    // alive through the loop. Each starts with a null pointer and ignores the HRESULT: success is
    // judged by the object alone.
    const Call calls[] = {
        {"CreateBuffer", [&] { ID3D11Buffer* o = nullptr; device->CreateBuffer(&cbDesc, nullptr, &o); return made(o); }},
        {"CreateTexture2D", [&] { ID3D11Texture2D* o = nullptr; device->CreateTexture2D(&texDesc, nullptr, &o); return made(o); }},
        {"CreateRenderTargetView", [&] { ID3D11RenderTargetView* o = nullptr; device->CreateRenderTargetView(texture.get(), nullptr, &o); return made(o); }},
        {"CreateDepthStencilView", [&] { ID3D11DepthStencilView* o = nullptr; device->CreateDepthStencilView(depth.get(), nullptr, &o); return made(o); }},
        {"CreateShaderResourceView", [&] { ID3D11ShaderResourceView* o = nullptr; device->CreateShaderResourceView(texture.get(), nullptr, &o); return made(o); }},
        {"CreateVertexShader", [&] { ID3D11VertexShader* o = nullptr; device->CreateVertexShader(vs.data(), vs.size(), nullptr, &o); return made(o); }},
        {"CreatePixelShader", [&] { ID3D11PixelShader* o = nullptr; device->CreatePixelShader(ps.data(), ps.size(), nullptr, &o); return made(o); }},
        {"CreateGeometryShader", [&] { ID3D11GeometryShader* o = nullptr; device->CreateGeometryShader(gs.data(), gs.size(), nullptr, &o); return made(o); }},
        {"CreateInputLayout", [&] { ID3D11InputLayout* o = nullptr; device->CreateInputLayout(elements, 2, vs.data(), vs.size(), &o); return made(o); }},
        {"CreateBlendState", [&] { ID3D11BlendState* o = nullptr; device->CreateBlendState(&blend, &o); return made(o); }},
        {"CreateDepthStencilState", [&] { ID3D11DepthStencilState* o = nullptr; device->CreateDepthStencilState(&depthState, &o); return made(o); }},
        {"CreateRasterizerState", [&] { ID3D11RasterizerState* o = nullptr; device->CreateRasterizerState(&raster, &o); return made(o); }},
        {"CreateSamplerState", [&] { ID3D11SamplerState* o = nullptr; device->CreateSamplerState(&sampler, &o); return made(o); }},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.name);
        // Lets one call pass and fails one, so the three calls below give object, none, object.
        // The plan is then used up, and the next row starts without a leftover.
        platform::fault::failNext(call.name, 1, 1);
        EXPECT_TRUE(call.create());  // skipped
        EXPECT_FALSE(call.create()); // failed
        EXPECT_TRUE(call.create());  // planned failures used up
    }
}
