// Named resources: the three registry rules, textures and sprite-sheet
// cells, shaders compiled by key, index-buffer keys, deletes and their
// failure messages.
#include <cstdlib>

#include "tests/engine/graphics_fixture.h"

namespace graphics_test {
namespace {

class GraphicsResourcesTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        initAt(640, 480);
    }
};

TEST_F(GraphicsResourcesTest, CreateKeepsTheFirstAndDeleteReleases)
{
    ASSERT_TRUE(gfx.createTexture("PIC", dataFile("gfx_64x64.png")));
    ID3D11ShaderResourceView* first = gfx.textures["PIC"];
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(gfx.createTexture("PIC", dataFile("gfx_256x64.png")));
    EXPECT_EQ(gfx.textures["PIC"], first);

    gfx.deleteTexture("PIC");
    EXPECT_EQ(gfx.textures.count("PIC"), 0u);
    EXPECT_TRUE(gfx.createTexture("PIC", dataFile("gfx_256x64.png")));
    EXPECT_NE(gfx.textures["PIC"], nullptr);

    const std::size_t before = gfx.textures.size();
    gfx.deleteTexture("NEVER");
    EXPECT_EQ(gfx.textures.size(), before);
    EXPECT_TRUE(messages().empty());
}

TEST_F(GraphicsResourcesTest, BindingAnUnknownNameLeavesAnEmptyEntryThatBlocksCreation)
{
    gfx.textureToPixelShader("LATE", 0);
    ASSERT_EQ(gfx.textures.count("LATE"), 1u);
    EXPECT_EQ(gfx.textures["LATE"], nullptr);
    EXPECT_TRUE(gfx.createTexture("LATE", dataFile("gfx_64x64.png")));
    EXPECT_EQ(gfx.textures["LATE"], nullptr);
    gfx.deleteTexture("LATE");
    EXPECT_TRUE(gfx.createTexture("LATE", dataFile("gfx_64x64.png")));
    EXPECT_NE(gfx.textures["LATE"], nullptr);

    gfx.setGeometryShader("");
    gfx.setGeometryShader("");
    EXPECT_EQ(gfx.geometryShaders.size(), 1u);
    EXPECT_EQ(gfx.geometryShaders[""], nullptr);
    gfx.setDepthStencilState("");
    gfx.setBlendState("mul");
    EXPECT_EQ(gfx.blendStates["mul"], nullptr);
    EXPECT_EQ(gfx.depthStencilStates[""], nullptr);
}

TEST_F(GraphicsResourcesTest, TextureFailureIsReported)
{
    EXPECT_FALSE(gfx.createTexture("GONE", "GAMEDATA\\img\\nothing.png"));
    EXPECT_EQ(messages(), std::vector<std::string>{"テクスチャの作成に失敗しました。"});
    EXPECT_EQ(gfx.textures.count("GONE"), 0u);
}

TEST_F(GraphicsResourcesTest, IndexBufferKeysAndFailure)
{
    int indices[6] = {0, 1, 2, 2, 1, 3};
    EXPECT_TRUE(gfx.createIndexBuffer("IB", 2, indices, 0));
    EXPECT_TRUE(gfx.createIndexBuffer("IB", 1, indices, -1));
    EXPECT_TRUE(gfx.createIndexBuffer("IB", 1, indices, 12));
    for (const char* key : {"IB0", "IB", "IB12"})
        EXPECT_NE(gfx.indexBuffers[key], nullptr) << key;
    D3D11_BUFFER_DESC desc{};
    gfx.indexBuffers["IB0"]->GetDesc(&desc);
    EXPECT_EQ(desc.ByteWidth, 24u);
    EXPECT_EQ(desc.Usage, D3D11_USAGE_DEFAULT);

    EXPECT_FALSE(gfx.createIndexBuffer("NONE", 0, indices, -1));
    platform::fault::failNext("CreateBuffer");
    EXPECT_FALSE(gfx.createIndexBuffer("FAIL", 1, indices, -1));
    EXPECT_EQ(messages(), std::vector<std::string>(2, "インデックスバッファの作成に失敗しました。"));
    EXPECT_EQ(gfx.indexBuffers.count("NONE") + gfx.indexBuffers.count("FAIL"), 0u);
}

TEST_F(GraphicsResourcesTest, ShadersCompileByKeyWithTheConfiguredModel)
{
    const std::string path = dataFile("gfx_sprite.hlsl");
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

    gfx.deleteVertexShader("2D", "2D_LAYOUT");
    gfx.deletePixelShader("SIMPLE");
    gfx.deleteGeometryShader("POINT_GS");
    EXPECT_TRUE(gfx.vertexShaders.empty());
    EXPECT_TRUE(gfx.inputLayouts.empty());
    EXPECT_TRUE(gfx.pixelShaders.empty());
    EXPECT_TRUE(gfx.geometryShaders.empty());
}

TEST_F(GraphicsResourcesTest, CompileErrorShowsTheCompilerText)
{
    EXPECT_FALSE(gfx.createPixelShader(dataFile("gfx_broken.hlsl"), "BROKEN"));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_FALSE(messages()[0].empty());
    EXPECT_EQ(platform::recordedMessageBoxes()[0].caption, "Error");
    EXPECT_EQ(platform::recordedMessageBoxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(gfx.pixelShaders.count("BROKEN"), 0u);

    platform::clearRecordedMessageBoxes();
    EXPECT_FALSE(gfx.createPixelShader("GAMEDATA\\hlsl\\missing.hlsl", "MISSING"));
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(GraphicsResourcesTest, LayoutMismatchKeepsTheShaderButNoLayout)
{
    D3D11_INPUT_ELEMENT_DESC elements[] = {
        {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    EXPECT_FALSE(gfx.createVertexShader(dataFile("gfx_sprite.hlsl"), "VS", "LAYOUT", elements, 1));
    EXPECT_EQ(messages(), std::vector<std::string>{"インプットレイアウトの作成に失敗しました。"});
    EXPECT_NE(gfx.vertexShaders["VS"], nullptr);
    EXPECT_EQ(gfx.inputLayouts.count("LAYOUT"), 0u);
}

TEST_F(GraphicsResourcesTest, ShaderObjectFailuresShowTheirMessages)
{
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
    EXPECT_TRUE(gfx.vertexShaders.empty());
    EXPECT_TRUE(gfx.pixelShaders.empty());
    EXPECT_TRUE(gfx.geometryShaders.empty());
}

} // namespace
} // namespace graphics_test
