// Named resources: the three registry rules, textures and sprite-sheet
// cells, shaders compiled by key, index-buffer keys, deletes and their
// failure messages.
#include <cstdlib>
#include <functional>
#include <string>

#include "tests/engine/graphics_fixture.h"

namespace graphics_test {
namespace {

// Drives the wrapper's named-resource maps through create, use and delete calls, then checks the
// map entries, the returned results and the recorded message boxes. SetUp gives each test a 640 by
// 480 device and an empty message list, so messages() holds only what the test's own calls caused.
// Failures come either from bad input or from failNext, which is armed just before the create it
// has to hit. Absence is checked with count(), because reading a missing key with operator[] would
// insert an empty entry and spoil the later checks.
class GraphicsResourcesTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        // Needs the base SetUp first, which selects the null backend and enters the temporary
        // folder. initAt asserts, and GoogleTest skips the test body after a fatal failure in
        // SetUp, so the tests can rely on a device.
        initAt(640, 480);
    }
};

TEST_F(GraphicsResourcesTest, CreateKeepsTheFirstAndDeleteReleases)
{
    ASSERT_TRUE(gfx.createTexture("PIC", dataFile("gfx_64x64.png")));
    // Kept only to compare addresses; the map still owns the object, so it is not released here.
    ID3D11ShaderResourceView* first = gfx.textures["PIC"];
    ASSERT_NE(first, nullptr);
    // The second object is not registered; the name still holds the first.
    EXPECT_TRUE(gfx.createTexture("PIC", dataFile("gfx_256x64.png")));
    EXPECT_EQ(gfx.textures["PIC"], first);

    gfx.deleteTexture("PIC");
    EXPECT_EQ(gfx.textures.count("PIC"), 0u);
    EXPECT_TRUE(gfx.createTexture("PIC", dataFile("gfx_256x64.png")));
    // Checks for an object rather than for a pointer other than first: the old texture is gone by
    // now, and its address may be used again.
    EXPECT_NE(gfx.textures["PIC"], nullptr);

    // Comparing the size before and after shows that deleting an unknown name neither removes
    // another entry nor inserts an empty one.
    const std::size_t before = gfx.textures.size();
    gfx.deleteTexture("NEVER");
    EXPECT_EQ(gfx.textures.size(), before);
    EXPECT_TRUE(messages().empty());
}

// Every registry: using a name before it is created leaves nothing behind,
// so the create that follows registers its object and says so; a second
// create under the same name keeps the first, and the name still holds it.
TEST_F(GraphicsResourcesTest, LookupsLeaveNoEntryAndCreatesTellWhetherTheyRegistered)
{
    const std::string hlsl = dataFile("gfx_sprite.hlsl");
    D3D11_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    // The vertices stay zero because this test looks only at registration, never at buffer
    // contents.
    Kestrix::POSITION_TEXTURE_VERTEX quad[4] = {};
    int indices[3] = {0, 1, 2};
    // Written below the temporary working folder, where the models row loads it. OBJ indices count
    // from 1, so the face joins positions 1, 2 and 3, and all three corners share the single
    // texture coordinate.
    writeFile("model\\tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/1\n");
    const D3DXVECTOR4 black(0, 0, 0, 1);

    using Step = std::function<void(const std::string&)>;
    // One row for each kind of resource, so a single loop applies the same rules to them all.
    // Where a create fills several maps, entries adds up their counts, so 0 means that none of
    // them has the name, and held requires an object in every one. The index buffer row looks up n
    // + "3" because the last argument of its create, 3, becomes part of the key.
    const struct {
        const char* registry;
        Step use;                                      // every lookup of the name there is
        std::function<bool(const std::string&)> make;  // the create; a create without a result gives true
        std::function<std::size_t(const std::string&)> entries;
        std::function<bool(const std::string&)> held;  // an object stands under the name
        bool reportsSecond;                            // the create returns a result
    } rows[] = {
        {"textures", [&](const std::string& n) { gfx.textureToPixelShader(n, 0); gfx.saveTextureAsFile(n, "x.jpg");
             // The quad helper looks the texture up as well, so it belongs to the uses. The delete
             // then names a buffer that should not have been made, which must also pass quietly.
             gfx.createVertexBuffer2DHelper(n, n + "_VB"); gfx.deleteVertexBuffer(n + "_VB"); },
         [&](const std::string& n) { return gfx.createTexture(n, dataFile("gfx_64x64.png")); },
         [&](const std::string& n) { return gfx.textures.count(n); },
         [&](const std::string& n) { return gfx.textures.count(n) && gfx.textures.at(n); }, true},
        {"vertex shaders and layouts", [&](const std::string& n) { gfx.setVertexShader(n); gfx.setInputLayout(n + "_LAYOUT"); },
         [&](const std::string& n) { return gfx.createVertexShader(hlsl, n, n + "_LAYOUT", elements, 2); },
         [&](const std::string& n) { return gfx.vertexShaders.count(n) + gfx.inputLayouts.count(n + "_LAYOUT"); },
         [&](const std::string& n) { return gfx.vertexShaders.count(n) && gfx.vertexShaders.at(n) &&
             gfx.inputLayouts.count(n + "_LAYOUT") && gfx.inputLayouts.at(n + "_LAYOUT"); }, true},
        {"pixel shaders", [&](const std::string& n) { gfx.setPixelShader(n); },
         [&](const std::string& n) { return gfx.createPixelShader(hlsl, n); },
         [&](const std::string& n) { return gfx.pixelShaders.count(n); },
         [&](const std::string& n) { return gfx.pixelShaders.count(n) && gfx.pixelShaders.at(n); }, true},
        {"geometry shaders", [&](const std::string& n) { gfx.setGeometryShader(n); },
         [&](const std::string& n) { return gfx.createGeometryShader(hlsl, n); },
         [&](const std::string& n) { return gfx.geometryShaders.count(n); },
         [&](const std::string& n) { return gfx.geometryShaders.count(n) && gfx.geometryShaders.at(n); }, true},
        {"constant buffers", [&](const std::string& n) { gfx.constantBufferToAllShader(n, 0, true); gfx.prepareCBPixelAlpha(n, 0.5); },
         [&](const std::string& n) { return gfx.createConstantBuffer<Kestrix::CB_PIXEL_ALPHA>(n); },
         [&](const std::string& n) { return gfx.constantBuffers.count(n); },
         [&](const std::string& n) { return gfx.constantBuffers.count(n) && gfx.constantBuffers.at(n); }, true},
        {"vertex buffers", [&](const std::string& n) { gfx.setVertexBuffer<Kestrix::POSITION_TEXTURE_VERTEX>(n); },
         [&](const std::string& n) { return gfx.createVertexBuffer(quad, 4, n); },
         [&](const std::string& n) { return gfx.vertexBuffers.count(n); },
         [&](const std::string& n) { return gfx.vertexBuffers.count(n) && gfx.vertexBuffers.at(n); }, true},
        {"index buffers", [&](const std::string& n) { gfx.setIndexBuffer(n, 3); },
         [&](const std::string& n) { return gfx.createIndexBuffer(n, 1, indices, 3); },
         [&](const std::string& n) { return gfx.indexBuffers.count(n + "3"); },
         [&](const std::string& n) { return gfx.indexBuffers.count(n + "3") && gfx.indexBuffers.at(n + "3"); }, true},
        {"samplers", [&](const std::string& n) { gfx.samplerStateToPixelShader(n); },
         [&](const std::string& n) { return gfx.createSamplerState(n, D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_WRAP); },
         [&](const std::string& n) { return gfx.samplerStates.count(n); },
         [&](const std::string& n) { return gfx.samplerStates.count(n) && gfx.samplerStates.at(n); }, true},
        {"views", [&](const std::string& n) { gfx.setViews(n); gfx.clearViews(n, black); gfx.setViews("DEFAULT"); },
         [&](const std::string& n) { gfx.createViews(n, 16, 16); return true; },
         [&](const std::string& n) { return gfx.renderTargetViews.count(n) + gfx.depthStencilViews.count(n) + gfx.textures.count(n); },
         [&](const std::string& n) { return gfx.renderTargetViews.count(n) && gfx.renderTargetViews.at(n) &&
             gfx.depthStencilViews.count(n) && gfx.depthStencilViews.at(n) && gfx.textures.count(n) && gfx.textures.at(n); }, false},
        {"viewports", [&](const std::string& n) { gfx.setViewport(n); },
         [&](const std::string& n) { gfx.createViewport(n, 0, 0, 16, 16, 0, 1); return true; },
         [&](const std::string& n) { return gfx.viewports.count(n); },
         [&](const std::string& n) { return gfx.viewports.count(n) && gfx.viewports.at(n); }, false},
        {"models", [&](const std::string& n) { EXPECT_EQ(gfx.getOBJModel(n), nullptr); },
         [&](const std::string& n) { gfx.createMeshFromOBJ_Texture("model\\tri.obj", n); return true; },
         [&](const std::string& n) { return gfx.objModels.count(n); },
         [&](const std::string& n) { return gfx.objModels.count(n) && gfx.objModels.at(n); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.registry);
        // The name differs for each row because rows can share a map: views also register a
        // texture, and "LATE_views" must not meet the "LATE_textures" entry left by the first row.
        const std::string name = std::string("LATE_") + row.registry;
        // The use has to come before the first create; afterwards the name exists and a lookup
        // could no longer show whether it leaves an entry behind.
        row.use(name);
        EXPECT_EQ(row.entries(name), 0u);
        EXPECT_TRUE(row.make(name));
        EXPECT_TRUE(row.held(name));
        // The second create runs for every row, but its result is checked only where the wrapper
        // returns one. The other rows return a fixed true, which would prove nothing.
        const bool second = row.make(name);
        if (row.reportsSecond) {
            EXPECT_TRUE(second);
        }
        EXPECT_TRUE(row.held(name));
    }
    // Covers the whole table: neither a lookup of a missing name nor a repeated create may show a
    // message box.
    EXPECT_TRUE(messages().empty());
}

// The states come with the device: an entry emptied by a failed creation is
// filled by the next creation of the table.
TEST_F(GraphicsResourcesTest, AStateCreationFillsAnEmptyEntry)
{
    // The key "ADD" stays in the map with no object behind it, which is the state a failed
    // creation leaves. Erasing the key would test a different case.
    platform::safeRelease(gfx.blendStates.at("ADD"));
    // Selecting a state whose entry is empty has to be harmless; there is no result to check, only
    // that the test goes on.
    gfx.setBlendState("ADD");
    // A second, still filled entry, remembered to show that the next creation fills gaps without
    // replacing states that exist.
    ID3D11BlendState* kept = gfx.blendStates.at("ALPHA");
    gfx.createBlendState();
    EXPECT_NE(gfx.blendStates.at("ADD"), nullptr);
    EXPECT_EQ(gfx.blendStates.at("ALPHA"), kept);
    // Refilling adds no key: the table has eight entries with "ADD" restored.
    EXPECT_EQ(gfx.blendStates.size(), 8u);
}

// A recorded draw names the key of its texture and, on the texture itself,
// the file it was loaded from.
TEST_F(GraphicsResourcesTest, ATextureCarriesTheFileItCameFrom)
{
    initAt(640, 480);
    ASSERT_TRUE(gfx.createTexture("PIC", dataFile("gfx_64x64.png")));
    // The draw record describes what is bound at the moment of the draw, so the texture must be
    // bound before drawOnce.
    gfx.textureToPixelShader("PIC", 0);
    const platform::LoggedView* view = drawOnce().ps.shaderResource(0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->name, "PIC");
    EXPECT_EQ(view->texture.name, dataFile("gfx_64x64.png"));
}

TEST_F(GraphicsResourcesTest, TextureFailureIsReported)
{
    // The working folder starts empty and no archive is open, so this path cannot be found and the
    // load fails.
    EXPECT_FALSE(gfx.createTexture("GONE", "GAMEDATA\\img\\nothing.png"));
    // Comparing the whole list also catches a message that is shown twice.
    EXPECT_EQ(messages(), std::vector<std::string>{"テクスチャの作成に失敗しました。"});
    EXPECT_EQ(gfx.textures.count("GONE"), 0u);
}

TEST_F(GraphicsResourcesTest, IndexBufferKeysAndFailure)
{
    int indices[6] = {0, 1, 2, 2, 1, 3};
    // The second argument counts triangles: 2 triangles are 6 indices of 4 bytes, the 24 bytes
    // checked below. The last argument is appended to the key, giving "IB0".
    EXPECT_TRUE(gfx.createIndexBuffer("IB", 2, indices, 0));
    // With -1 nothing is appended and the key is the plain name "IB".
    EXPECT_TRUE(gfx.createIndexBuffer("IB", 1, indices, -1));
    // The 12 affects only the key, "IB12"; the buffer still takes one triangle, 3 indices.
    EXPECT_TRUE(gfx.createIndexBuffer("IB", 1, indices, 12));
    for (const char* key : {"IB0", "IB", "IB12"})
        EXPECT_NE(gfx.indexBuffers[key], nullptr) << key;
    D3D11_BUFFER_DESC desc{};
    gfx.indexBuffers["IB0"]->GetDesc(&desc);
    EXPECT_EQ(desc.ByteWidth, 24u);
    EXPECT_EQ(desc.Usage, D3D11_USAGE_DEFAULT);

    // Zero triangles is refused with the same message as a failing device call.
    EXPECT_FALSE(gfx.createIndexBuffer("NONE", 0, indices, -1));
    platform::fault::failNext("CreateBuffer");
    EXPECT_FALSE(gfx.createIndexBuffer("FAIL", 1, indices, -1));
    // Two copies of the text, one for the empty buffer and one for the injected failure.
    EXPECT_EQ(messages(), std::vector<std::string>(2, "インデックスバッファの作成に失敗しました。"));
    EXPECT_EQ(gfx.indexBuffers.count("NONE") + gfx.indexBuffers.count("FAIL"), 0u);
}

TEST_F(GraphicsResourcesTest, ShadersCompileByKeyWithTheConfiguredModel)
{
    const std::string path = dataFile("gfx_sprite.hlsl");
    // The append flag places TEXCOORD straight after the 12-byte position, at offset 12, so a
    // vertex takes 20 bytes.
    D3D11_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    EXPECT_TRUE(gfx.createVertexShader(path, "2D", "2D_LAYOUT", elements, 2));
    EXPECT_TRUE(gfx.createPixelShader(path, "SIMPLE"));
    EXPECT_TRUE(gfx.createGeometryShader(path, "POINT_GS"));
    EXPECT_TRUE(messages().empty());
    EXPECT_NE(gfx.vertexShaders["2D"], nullptr);
    EXPECT_NE(gfx.inputLayouts["2D_LAYOUT"], nullptr);
    EXPECT_NE(gfx.pixelShaders["SIMPLE"], nullptr);
    EXPECT_NE(gfx.geometryShaders["POINT_GS"], nullptr);

    // One call takes both keys, because createVertexShader registers the shader and its layout
    // together.
    gfx.deleteVertexShader("2D", "2D_LAYOUT");
    gfx.deletePixelShader("SIMPLE");
    gfx.deleteGeometryShader("POINT_GS");
    // Empty maps, not just missing keys: this also shows that device setup registers no shaders or
    // layouts of its own.
    EXPECT_TRUE(gfx.vertexShaders.empty());
    EXPECT_TRUE(gfx.inputLayouts.empty());
    EXPECT_TRUE(gfx.pixelShaders.empty());
    EXPECT_TRUE(gfx.geometryShaders.empty());
}

TEST_F(GraphicsResourcesTest, CompileErrorShowsTheCompilerText)
{
    EXPECT_FALSE(gfx.createPixelShader(dataFile("gfx_broken.hlsl"), "BROKEN"));
    // Must be fatal, since the next lines read element 0. The text itself depends on the compiler,
    // so it only has to be non-empty.
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_FALSE(messages()[0].empty());
    EXPECT_EQ(platform::recordedMessageBoxes()[0].caption, "Error");
    EXPECT_EQ(platform::recordedMessageBoxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(gfx.pixelShaders.count("BROKEN"), 0u);

    // Cleared so that the count below belongs to the missing source file alone.
    platform::clearRecordedMessageBoxes();
    EXPECT_FALSE(gfx.createPixelShader("GAMEDATA\\hlsl\\missing.hlsl", "MISSING"));
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(GraphicsResourcesTest, LayoutMismatchKeepsTheShaderButNoLayout)
{
    // Direct3D matches these semantics against the vertex shader's inputs. NORMAL alone does not
    // provide the POSITION and TEXCOORD that the other tests feed this shader, so the layout is
    // refused after the shader object already exists.
    D3D11_INPUT_ELEMENT_DESC elements[] = {
        {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    EXPECT_FALSE(gfx.createVertexShader(dataFile("gfx_sprite.hlsl"), "VS", "LAYOUT", elements, 1));
    EXPECT_EQ(messages(), std::vector<std::string>{"インプットレイアウトの作成に失敗しました。"});
    // A false result therefore does not mean that nothing was registered: the shader remains under
    // its name without a layout.
    EXPECT_NE(gfx.vertexShaders["VS"], nullptr);
    EXPECT_EQ(gfx.inputLayouts.count("LAYOUT"), 0u);
}

TEST_F(GraphicsResourcesTest, ShaderObjectFailuresShowTheirMessages)
{
    // call is the device method to fail, and kind selects the create that reaches it: 0 vertex, 1
    // pixel, 2 geometry.
    struct Case {
        const char* call;
        const char* message;
        int kind;
    };
    const Case cases[] = {
        {"CreateVertexShader", "頂点シェーダの作成に失敗しました。", 0},
        {"CreatePixelShader", "ピクセルシェーダの作成に失敗しました。", 1},
        {"CreateGeometryShader", "ジオメトリシェーダの作成に失敗しました。", 2},
    };
    D3D11_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    const std::string path = dataFile("gfx_sprite.hlsl");
    for (const Case& c : cases) {
        platform::clearRecordedMessageBoxes();
        // Armed right before the create. The same source compiles in the tests above, so the
        // failure comes from making the object, not from the compiler.
        platform::fault::failNext(c.call);
        bool made = true;
        if (c.kind == 0)
            made = gfx.createVertexShader(path, "S", "L", elements, 2);
        else if (c.kind == 1)
            made = gfx.createPixelShader(path, "S");
        else
            made = gfx.createGeometryShader(path, "S");
        EXPECT_FALSE(made) << c.call;
        EXPECT_EQ(messages(), std::vector<std::string>{c.message}) << c.call;
    }
    // The cases can share the key "S" because each kind has its own map, and none of them may keep
    // an entry after a failure.
    EXPECT_TRUE(gfx.vertexShaders.empty());
    EXPECT_TRUE(gfx.pixelShaders.empty());
    EXPECT_TRUE(gfx.geometryShaders.empty());
}

} // namespace
} // namespace graphics_test
