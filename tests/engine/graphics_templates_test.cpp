// The typed buffer templates the game compiles from the wrapper's header,
// and the sprite quads cut from textures.
#include "tests/engine/graphics_fixture.h"

namespace graphics_test {
namespace {

using Kestrix::POSITION_TEXTURE_VERTEX;
using Kestrix::POSITION_VERTEX;

// Checks the buffers made by the wrapper's typed templates and the textured quads its 2D helpers
// cut. Contents are read back through the draw log: a buffer is bound by name, a draw is recorded,
// and the bytes and stride come from that record rather than from the wrapper's maps. quadOf wraps
// this path for the sprite tests. Expected positions depend on the back buffer size, which SetUp
// fixes at 640 by 480 and one test replaces.
class GraphicsTemplatesTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        initAt(640, 480);
    }

    // The four vertices of a bound quad buffer, read back through a draw.
    std::vector<POSITION_TEXTURE_VERTEX> quadOf(const std::string& name)
    {
        gfx.setVertexBuffer<POSITION_TEXTURE_VERTEX>(name);
        const platform::LoggedBuffer* buffer = drawOnce(4).vertexBuffer(0);
        std::vector<POSITION_TEXTURE_VERTEX> quad;
        // Four vertices of 20 bytes make 80. Any other size, or no buffer, gives an empty vector,
        // so callers assert a size of 4 before indexing.
        if (!buffer || buffer->bytes.size() != 80)
            return quad;
        for (std::size_t i = 0; i < 4; ++i)
            quad.push_back(buffer->as<POSITION_TEXTURE_VERTEX>(i * 20));
        return quad;
    }
};

TEST_F(GraphicsTemplatesTest, VertexBuffersHoldExactlyTheirVertices)
{
    POSITION_TEXTURE_VERTEX quad[4];
    for (int i = 0; i < 4; ++i) {
        // Each vertex carries its own index, so a value read back tells which vertex it came from.
        quad[i].position = D3DXVECTOR3(float(i), 0, 0);
        quad[i].texcoord = D3DXVECTOR2(0, float(i));
    }
    ASSERT_TRUE(gfx.createVertexBuffer(quad, 4, "2D_ALL_VB"));
    gfx.setVertexBuffer<POSITION_TEXTURE_VERTEX>("2D_ALL_VB");
    const platform::LoggedBuffer* bound = drawOnce(4).vertexBuffer(0);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->name, "2D_ALL_VB");
    EXPECT_EQ(bound->desc.ByteWidth, 80u);
    EXPECT_EQ(bound->desc.Usage, D3D11_USAGE_DEFAULT);
    EXPECT_EQ(bound->stride, 20u);
    // Offset 60 is 3 * 20, the start of the last vertex, so its 3 shows that the array was copied
    // to the end.
    EXPECT_FLOAT_EQ(bound->as<POSITION_TEXTURE_VERTEX>(60).texcoord.y, 3.0f);

    POSITION_VERTEX point;
    point.position = D3DXVECTOR3(0, 0, 0);
    ASSERT_TRUE(gfx.createVertexBuffer(&point, 1, "POINT_SPRITE_VB"));
    gfx.setVertexBuffer<POSITION_VERTEX>("POINT_SPRITE_VB");
    const platform::LoggedBuffer* single = drawOnce(1).vertexBuffer(0);
    ASSERT_NE(single, nullptr);
    // A single position of three floats: 3 * 4 = 12 bytes, and the same stride.
    EXPECT_EQ(single->desc.ByteWidth, 12u);
    EXPECT_EQ(single->stride, 12u);

    gfx.setVertexBuffer<Kestrix::NORMAL_VERTEX>("NEVER_MADE");
    EXPECT_EQ(gfx.vertexBuffers.count("NEVER_MADE"), 0u);
    // Binding an unknown name clears the slot: the point buffer bound above is no longer seen by
    // the draw.
    EXPECT_EQ(drawOnce().vertexBuffer(0), nullptr);
}

TEST_F(GraphicsTemplatesTest, ConstantBuffersAreDynamicAndKeepTheFirst)
{
    ASSERT_TRUE(gfx.createConstantBuffer<Kestrix::CB_VERTEX_2D>("CB_VERTEX_2D"));
    ID3D11Buffer* first = gfx.constantBuffers["CB_VERTEX_2D"];
    D3D11_BUFFER_DESC desc{};
    first->GetDesc(&desc);
    // Direct3D 11 requires constant buffer sizes in multiples of 16, and 96 is 6 * 16.
    EXPECT_EQ(desc.ByteWidth, 96u);
    // Dynamic usage together with CPU write access lets the contents be rewritten by mapping the
    // buffer.
    EXPECT_EQ(desc.Usage, D3D11_USAGE_DYNAMIC);
    EXPECT_EQ(desc.BindFlags, static_cast<UINT>(D3D11_BIND_CONSTANT_BUFFER));
    EXPECT_EQ(desc.CPUAccessFlags, static_cast<UINT>(D3D11_CPU_ACCESS_WRITE));
    // A repeated create still returns true, so only the pointer comparison shows that the first
    // buffer was kept.
    EXPECT_TRUE(gfx.createConstantBuffer<Kestrix::CB_VERTEX_2D>("CB_VERTEX_2D"));
    EXPECT_EQ(gfx.constantBuffers["CB_VERTEX_2D"], first);
    EXPECT_TRUE(messages().empty());
}

TEST_F(GraphicsTemplatesTest, CreationFailuresShowTheirMessages)
{
    POSITION_VERTEX point;
    point.position = D3DXVECTOR3(0, 0, 0);
    platform::fault::failNext("CreateBuffer");
    EXPECT_FALSE(gfx.createVertexBuffer(&point, 1, "VB"));
    platform::fault::failNext("CreateBuffer");
    EXPECT_FALSE(gfx.createConstantBuffer<Kestrix::CB_PIXEL_ALPHA>("CB_PIXEL_ALPHA"));
    // A count too large for one buffer never reads past the vertices.
    EXPECT_FALSE(gfx.createVertexBuffer(&point, 0x40000000, "HUGE"));
    EXPECT_EQ(messages(), (std::vector<std::string>{"頂点バッファの作成に失敗しました。", "コンスタントバッファの作成に失敗しました。",
                              "頂点バッファの作成に失敗しました。"}));
    EXPECT_TRUE(gfx.vertexBuffers.empty());
    EXPECT_TRUE(gfx.constantBuffers.empty());
}

TEST_F(GraphicsTemplatesTest, SpriteQuadIsScaledToTheBackBuffer)
{
    // SetUp has already made a 640 by 480 device, so it is released before another is made at the
    // new size.
    gfx.release();
    initAt(1280, 960);
    addTexture("PIC", 64, 64);
    gfx.createVertexBuffer2DHelper("PIC", "PIC_VB");
    const auto quad = quadOf("PIC_VB");
    ASSERT_EQ(quad.size(), 4u);
    // Columns are x, y, u, v; rows run top left, bottom left, top right, bottom right. Positions
    // scale from a 640 by 480 base: 1280 / 640 = 2, so 64 texels become 128.
    const float expected[4][4] = {{0, 0, 0, 0}, {0, 128, 0, 1}, {128, 0, 1, 0}, {128, 128, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(quad[i].position.x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(quad[i].position.y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(quad[i].position.z, 0.0f) << i;
        EXPECT_FLOAT_EQ(quad[i].texcoord.x, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(quad[i].texcoord.y, expected[i][3]) << i;
    }

    // No texture under the name: nothing is made.
    gfx.createVertexBuffer2DHelper("NO_PIC", "NO_PIC_VB");
    EXPECT_EQ(gfx.vertexBuffers.count("NO_PIC_VB"), 0u);
}

TEST_F(GraphicsTemplatesTest, SheetCellsAreNamedByTheirOwnIndex)
{
    addTexture("SHEET", 256, 64);
    struct Case {
        double uStep;
        float width;
    };
    // With a step of 0 the cell width comes from the column count, 1 / 4 = 0.25; a step of 0.2
    // replaces it, and the four cells end at 0.8.
    for (const Case& c : {Case{0.0, 0.25f}, Case{0.2, 0.2f}}) {
        const std::string base = "SHEET_VB_" + std::to_string(c.width) + "_";
        gfx.createVertexBuffer2DHelper_Array("SHEET", base, 0, 0, 1, 4, true, -1, c.uStep, 0.0);
        for (int i = 0; i < 4; ++i) {
            const auto quad = quadOf(base + std::to_string(i));
            ASSERT_EQ(quad.size(), 4u) << i;
            // The drawn size follows the column count, 256 / 4 = 64, even when the step narrows
            // the texture range.
            EXPECT_FLOAT_EQ(quad[3].position.x, 64.0f);
            EXPECT_FLOAT_EQ(quad[3].position.y, 64.0f);
            EXPECT_FLOAT_EQ(quad[0].texcoord.x, i * c.width) << i;
            EXPECT_FLOAT_EQ(quad[3].texcoord.x, (i + 1) * c.width) << i;
            EXPECT_FLOAT_EQ(quad[3].texcoord.y, 1.0f);
        }
        EXPECT_EQ(gfx.vertexBuffers.count(base + "4"), 0u);
    }

    // A vertical walk from row 3 names its first cell after row 3.
    addTexture("LINES", 32, 90);
    // The 5 is an end bound, not a count: the walk makes rows 3 and 4, so neither "LINE_2" nor
    // "LINE_5" exists.
    gfx.createVertexBuffer2DHelper_Array("LINES", "LINE_", 3, 0, 9, 1, false, 5, 0.0, 0.0);
    EXPECT_EQ(gfx.vertexBuffers.count("LINE_2"), 0u);
    EXPECT_EQ(gfx.vertexBuffers.count("LINE_5"), 0u);
    const auto line = quadOf("LINE_4");
    ASSERT_EQ(line.size(), 4u);
    // Nine rows in 90 texels give cells 10 high, and row 4 starts at 4 / 9 of the texture.
    EXPECT_FLOAT_EQ(line[3].position.y, 10.0f);
    EXPECT_FLOAT_EQ(line[0].texcoord.y, 4.0f / 9.0f);

    // A sheet without cells cuts nothing.
    gfx.createVertexBuffer2DHelper_Array("SHEET", "EMPTY_", 0, 0, 0, 0, true, -1, 0.0, 0.0);
    EXPECT_EQ(gfx.vertexBuffers.count("EMPTY_0"), 0u);
}

} // namespace
} // namespace graphics_test
