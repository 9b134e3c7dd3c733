// The whole set of common shaders on the OpenGL backend: every source
// compiles and links with its vertex shader, point sprites grow from the
// single point, and the lit shaders read their constant buffers where the
// engine writes them.
#include "gl_fixture.h"

#include <kestrix/obj_model.h>

namespace gl_test {
namespace {

const Rgba RED{255, 0, 0, 255};
const Rgba GREEN{0, 255, 0, 255};
const Rgba BLUE{0, 0, 255, 255};
const Rgba WHITE{255, 255, 255, 255};
const Rgba BLACK{0, 0, 0, 255};

class GlPipeline : public GlSpriteTest {
protected:
    void prepare() override
    {
        addTexture("QUAD", 2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
        addFlatTexture("WHITE", WHITE);
        gfx.setDepthStencilState("NOTHING");
        gfx.clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
        gfx.setViews("SECOND");
    }
};

TEST_F(GlPipeline, EveryCommonShaderCompilesAndEverySpriteShaderDraws)
{
    const std::string vs = "GAMEDATA\\line_hlsl\\VertexShader\\common\\";
    D3D11_INPUT_ELEMENT_DESC model[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TANGENT", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    EXPECT_TRUE(gfx.createVertexShader(vs + "Draw3D_Lambert.hlsl", "3D_LAMBERT_VS", "3D_LAMBERT_LAYOUT", model, 3));
    EXPECT_TRUE(gfx.createVertexShader(vs + "Draw3D_Phong.hlsl", "3D_PHONG_VS", "3D_PHONG_LAYOUT", model, 3));
    EXPECT_TRUE(gfx.createVertexShader(vs + "BumpMapping.hlsl", "BUMP_VS", "BUMP_LAYOUT", model, 4));
    const char* sprites[] = {"Simple", "Simple_Single", "Simple_Alpha", "Simple_Color", "Simple_Color_Alpha",
                             "Number", "Number_Alpha", "Number_Color", "Number_Color_Alpha", "Simple_Strict",
                             "Simple_Alpha_Strict", "Simple_Color_Alpha_Strict", "Simple3DAlpha_Strict"};
    for (const char* name : sprites)
        EXPECT_TRUE(gfx.createPixelShader(std::string("GAMEDATA\\line_hlsl\\PixelShader\\common\\") + name + ".hlsl",
                                          std::string(name) + "_TEST"))
            << name;
    for (const char* name : {"Simple_Lambert", "Simple_Phong", "BumpMapping"})
        EXPECT_TRUE(gfx.createPixelShader(std::string("GAMEDATA\\line_hlsl\\PixelShader\\common\\") + name + ".hlsl",
                                          std::string(name) + "_TEST"))
            << name;
    EXPECT_TRUE(messages().empty()) << messages().front();

    // With their constant buffers still zero, every sprite shader shows an
    // opaque white texture unchanged (alpha aside): each one links with the
    // sprite vertex shader and runs.
    gfx.createConstantBuffer<Kestrix::CB_PIXEL_2PARAM>("ZEROS");
    int x = 20;
    for (const char* name : sprites) {
        drawSprite(std::string(name) + "_TEST", "ZEROS", "WHITE", x, 100, 16, 16);
        const Rgba drawn = at(targetPixels("SECOND"), x, 100);
        EXPECT_TRUE(near({drawn[0], drawn[1], drawn[2], 255}, WHITE)) << name;
        x += 30;
    }
    // No constant buffer at all reads as zeros too.
    drawSprite("SIMPLE_COLOR", "", "WHITE", 20, 200, 16, 16);
    EXPECT_TRUE(near(at(targetPixels("SECOND"), 20, 200), WHITE));
}

TEST_F(GlPipeline, PointSprite2DIsTheSpriteQuadDrawnOnce)
{
    // A 32 x 52 sprite centred at (320, 240): x 304..336, y 214..266.
    D3DXMATRIX world;
    gfx.createWorldMatrix2D(&world, 320, 240, 32, 52, 1.0, 1.0, 0.0);
    gfx.prepareCBGeometryPointSprite2D("CB_GEOMETRY_POINT_SPRITE_2D", &world, 32, 52);
    drawPointSprite("POINT_SPRITE_2D", "CB_GEOMETRY_POINT_SPRITE_2D", "SIMPLE", "", "QUAD");
    auto pixels = targetPixels("SECOND");
    EXPECT_TRUE(near(at(pixels, 306, 216), RED));
    EXPECT_TRUE(near(at(pixels, 334, 216), GREEN));
    EXPECT_TRUE(near(at(pixels, 306, 264), BLUE));
    EXPECT_TRUE(near(at(pixels, 334, 264), WHITE));
    EXPECT_TRUE(near(at(pixels, 302, 240), BLACK));
    EXPECT_TRUE(near(at(pixels, 320, 268), BLACK));

    // Half alpha over black: one blend gives half the colour, two would give
    // three quarters.
    gfx.setBlendState("ALPHA");
    gfx.createWorldMatrix2D(&world, 100, 100, 16, 16, 1.0, 1.0, 0.0);
    gfx.prepareCBGeometryPointSprite2D("CB_GEOMETRY_POINT_SPRITE_2D", &world, 16, 16);
    gfx.prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.5);
    drawPointSprite("POINT_SPRITE_2D", "CB_GEOMETRY_POINT_SPRITE_2D", "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "WHITE");
    gfx.setBlendState("NOTHING");
    const Rgba blended = at(targetPixels("SECOND"), 100, 100);
    EXPECT_TRUE(near({blended[0], blended[1], blended[2], 0}, {128, 128, 128, 0}));
}

TEST_F(GlPipeline, PointSprite3DIsABillboardAroundThePoint)
{
    // Identity matrices: a 1 x 1 quad spans half the screen each way, the
    // texture's top towards +y, the top of the screen.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    gfx.prepareCBGeometryPointSprite3D("CB_GEOMETRY_POINT_SPRITE_3D", &identity, &identity, &identity, 1.0, 1.0);
    drawPointSprite("POINT_SPRITE_3D", "CB_GEOMETRY_POINT_SPRITE_3D", "SIMPLE", "", "QUAD");
    const auto pixels = targetPixels("SECOND");
    EXPECT_TRUE(near(at(pixels, 170, 130), RED));
    EXPECT_TRUE(near(at(pixels, 470, 130), GREEN));
    EXPECT_TRUE(near(at(pixels, 170, 350), BLUE));
    EXPECT_TRUE(near(at(pixels, 470, 350), WHITE));
    EXPECT_TRUE(near(at(pixels, 150, 240), BLACK));
}

TEST_F(GlPipeline, LitModelsReadLightAndMaterial)
{
    const std::string vs = "GAMEDATA\\line_hlsl\\VertexShader\\common\\";
    const std::string ps = "GAMEDATA\\line_hlsl\\PixelShader\\common\\";
    D3D11_INPUT_ELEMENT_DESC model[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TANGENT", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    ASSERT_TRUE(gfx.createVertexShader(vs + "Draw3D_Lambert.hlsl", "3D_LAMBERT_VS", "3D_LAMBERT_LAYOUT", model, 3));
    ASSERT_TRUE(gfx.createVertexShader(vs + "Draw3D_Phong.hlsl", "3D_PHONG_VS", "3D_PHONG_LAYOUT", model, 3));
    ASSERT_TRUE(gfx.createVertexShader(vs + "BumpMapping.hlsl", "BUMP_VS", "BUMP_LAYOUT", model, 4));
    ASSERT_TRUE(gfx.createPixelShader(ps + "Simple_Lambert.hlsl", "SIMPLE_LAMBERT_PS"));
    ASSERT_TRUE(gfx.createPixelShader(ps + "Simple_Phong.hlsl", "SIMPLE_PHONG_PS"));
    ASSERT_TRUE(gfx.createPixelShader(ps + "BumpMapping.hlsl", "BUMP_PS"));
    gfx.createConstantBuffer<Kestrix::CB_VERTEX_3D_WORLD>("CB_VERTEX_3D_WORLD");
    gfx.createConstantBuffer<Kestrix::CB_VERTEX_3D_WORLD_INV>("CB_VERTEX_3D_WORLD_INV");
    gfx.createConstantBuffer<Kestrix::CB_VERTEX_BUMP>("CB_VERTEX_BUMP");
    gfx.createConstantBuffer<Kestrix::CB_BOTH_PHONG_CAMERA>("CB_BOTH_PHONG_CAMERA");
    gfx.createConstantBuffer<Kestrix::CB_PIXEL_DIRECTIONAL_LIGHT>("CB_PIXEL_DIRECTIONAL_LIGHT");
    gfx.createConstantBuffer<Kestrix::CB_PIXEL_LAMBERT_MATERIAL>("CB_PIXEL_LAMBERT_MATERIAL");
    gfx.createConstantBuffer<Kestrix::CB_PIXEL_PHONG_MATERIAL>("CB_PIXEL_PHONG_MATERIAL");

    // Two quads side by side in clip space (identity matrices), as triangle
    // lists: the left one faces the light, the right one faces away.
    Kestrix::NORMAL_VERTEX v[12];
    const float quads[2][3] = {{-1.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 1.0f}};
    const float corners[6][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (int q = 0; q < 2; ++q)
        for (int i = 0; i < 6; ++i) {
            Kestrix::NORMAL_VERTEX& n = v[q * 6 + i];
            const float x = quads[q][corners[i][0] ? 1 : 0];
            const float y = corners[i][1] ? -1.0f : 1.0f;
            n.position = D3DXVECTOR3(x, y, 0.5f);
            n.texcoord = D3DXVECTOR2(corners[i][0], corners[i][1]);
            n.normal = D3DXVECTOR3(0.0f, 0.0f, quads[q][2]);
        }
    gfx.createVertexBuffer<Kestrix::NORMAL_VERTEX>(v, 12, "MODEL_VB");
    gfx.setVertexBuffer<Kestrix::NORMAL_VERTEX>("MODEL_VB");
    gfx.setGeometryShader("");
    gfx.setPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    gfx.textureToPixelShader("WHITE", 0);

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    Kestrix::OBJModel::MATERIAL_TYPE material;
    material.Ka = D3DXVECTOR4(0.25f, 0.25f, 0.25f, 1.0f);
    material.Kd = D3DXVECTOR4(0.5f, 0.5f, 0.5f, 1.0f);
    material.Ks = D3DXVECTOR4(1.0f, 1.0f, 1.0f, 1.0f);
    // The light travels towards +z: it falls on the quad whose normal is -z.
    gfx.prepareCBPixelDirectionalLight("CB_PIXEL_DIRECTIONAL_LIGHT", D3DXVECTOR4(0.0f, 0.0f, 1.0f, 0.0f), 1.0);

    // Lambert: ambient x 1 + diffuse x 1 x light 1 facing, ambient alone
    // turned away: 0.75 and 0.25 of white.
    gfx.prepareCBVertex3DWorld("CB_VERTEX_3D_WORLD", &identity, &identity, &identity);
    gfx.prepareCBPixelLambertMaterial("CB_PIXEL_LAMBERT_MATERIAL", &material, 1.0, 1.0, 1.0, false,
                                      D3DXVECTOR4(0, 0, 0, 0));
    gfx.setVertexShader("3D_LAMBERT_VS");
    gfx.setPixelShader("SIMPLE_LAMBERT_PS");
    gfx.setInputLayout("3D_LAMBERT_LAYOUT");
    gfx.constantBufferToVertexShader("CB_VERTEX_3D_WORLD", 0);
    gfx.constantBufferToPixelShader("CB_PIXEL_DIRECTIONAL_LIGHT", 0);
    gfx.constantBufferToAllShader("CB_PIXEL_LAMBERT_MATERIAL", 1, false);
    gfx.draw(12);
    auto pixels = targetPixels("SECOND");
    EXPECT_TRUE(near(at(pixels, 160, 240), {191, 191, 191, 255}));
    EXPECT_TRUE(near(at(pixels, 480, 240), {64, 64, 64, 255}));

    // Phong with no highlight reads the same numbers from its own layout.
    gfx.prepareCBBothCamera("CB_BOTH_PHONG_CAMERA", D3DXVECTOR4(0.0f, 0.0f, -2.0f, 1.0f));
    gfx.prepareCBPixelPhongMaterial("CB_PIXEL_PHONG_MATERIAL", &material, 1.0, 1.0, 0.0, 5.0, 1.0, false,
                                    D3DXVECTOR4(0, 0, 0, 0));
    gfx.setVertexShader("3D_PHONG_VS");
    gfx.setPixelShader("SIMPLE_PHONG_PS");
    gfx.setInputLayout("3D_PHONG_LAYOUT");
    gfx.constantBufferToAllShader("CB_BOTH_PHONG_CAMERA", 0, false);
    gfx.constantBufferToVertexShader("CB_VERTEX_3D_WORLD", 1);
    gfx.constantBufferToPixelShader("CB_PIXEL_DIRECTIONAL_LIGHT", 1);
    gfx.constantBufferToPixelShader("CB_PIXEL_PHONG_MATERIAL", 2);
    gfx.clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    gfx.draw(12);
    pixels = targetPixels("SECOND");
    EXPECT_TRUE(near(at(pixels, 160, 240), {191, 191, 191, 255}));
    EXPECT_TRUE(near(at(pixels, 480, 240), {64, 64, 64, 255}));

    // The bump pass draws model vertices (32 bytes) through a layout that
    // also reads a tangent past each one: the last vertex's tangent lies
    // beyond the buffer and reads as zeros. A flat height map (normal +z)
    // lit from the front gives ambient x 1 + diffuse x 2 = 1.25, white.
    addFlatTexture("FLAT_HEIGHT", {128, 128, 255, 128});
    gfx.prepareCBVertexBump("CB_VERTEX_BUMP", D3DXVECTOR4(0.0f, 0.0f, -2.0f, 1.0f),
                            D3DXVECTOR4(0.0f, 0.0f, 1.0f, 0.0f));
    gfx.prepareCBVertex3DWorldInverse("CB_VERTEX_3D_WORLD_INV", &identity, &identity, &identity);
    gfx.prepareCBPixelPhongMaterial("CB_PIXEL_PHONG_MATERIAL", &material, 1.0, 2.0, 0.0, 0.0, 1.0, false,
                                    D3DXVECTOR4(0, 0, 0, 0));
    gfx.setVertexShader("BUMP_VS");
    gfx.setPixelShader("BUMP_PS");
    gfx.setInputLayout("BUMP_LAYOUT");
    gfx.constantBufferToVertexShader("CB_VERTEX_BUMP", 0);
    gfx.constantBufferToVertexShader("CB_VERTEX_3D_WORLD_INV", 1);
    gfx.constantBufferToPixelShader("CB_PIXEL_PHONG_MATERIAL", 0);
    gfx.textureToPixelShader("FLAT_HEIGHT", 1);
    gfx.clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    gfx.draw(12);
    pixels = targetPixels("SECOND");
    const Rgba lit = at(pixels, 160, 240);
    EXPECT_GT(lit[0], 200);
    EXPECT_TRUE(near(at(pixels, 160, 240), at(pixels, 100, 300), 8));
}

} // namespace
} // namespace gl_test
