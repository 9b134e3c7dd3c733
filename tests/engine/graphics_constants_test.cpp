// Constant-buffer layouts and fills, vertex formats, and the matrices built
// from the logical 640x480 screen.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "tests/engine/graphics_fixture.h"

namespace graphics_test {
namespace {

using namespace Kestrix;

// The byte layouts the shaders read: every scalar, float2 and float3 starts
// a 16-byte row of its own.
static_assert(sizeof(CB_VERTEX_2D) == 96 && offsetof(CB_VERTEX_2D, screenWidth) == 64 && offsetof(CB_VERTEX_2D, screenHeight) == 80);
static_assert(sizeof(CB_VERTEX_3D) == 64);
static_assert(sizeof(CB_VERTEX_3D_WORLD) == 128 && offsetof(CB_VERTEX_3D_WORLD, worldViewProjection) == 64);
static_assert(sizeof(CB_VERTEX_3D_WORLD_INV) == 192 && offsetof(CB_VERTEX_3D_WORLD_INV, worldInverse) == 64 &&
    offsetof(CB_VERTEX_3D_WORLD_INV, worldViewProjection) == 128);
static_assert(sizeof(CB_VERTEX_BUMP) == 32 && offsetof(CB_VERTEX_BUMP, vector1) == 16);
static_assert(sizeof(CB_GEOMETRY_POINT_SPRITE_2D) == 128 && offsetof(CB_GEOMETRY_POINT_SPRITE_2D, spriteWidth) == 64 &&
    offsetof(CB_GEOMETRY_POINT_SPRITE_2D, spriteHeight) == 80 && offsetof(CB_GEOMETRY_POINT_SPRITE_2D, screenWidth) == 96 &&
    offsetof(CB_GEOMETRY_POINT_SPRITE_2D, screenHeight) == 112);
static_assert(sizeof(CB_GEOMETRY_POINT_SPRITE_3D) == 96 && offsetof(CB_GEOMETRY_POINT_SPRITE_3D, value0) == 64 &&
    offsetof(CB_GEOMETRY_POINT_SPRITE_3D, value1) == 80);
static_assert(sizeof(CB_PIXEL_ALPHA) == 16);
static_assert(sizeof(CB_PIXEL_2PARAM) == 32 && offsetof(CB_PIXEL_2PARAM, value1) == 16);
static_assert(sizeof(CB_PIXEL_6PARAM) == 96 && offsetof(CB_PIXEL_6PARAM, value5) == 80);
static_assert(sizeof(CB_PIXEL_COLOR) == 16);
static_assert(sizeof(CB_PIXEL_COLOR_ALPHA) == 32 && offsetof(CB_PIXEL_COLOR_ALPHA, alpha) == 16);
static_assert(sizeof(CB_PIXEL_DIRECTIONAL_LIGHT) == 32 && offsetof(CB_PIXEL_DIRECTIONAL_LIGHT, value) == 16);
static_assert(sizeof(CB_BOTH_PHONG_CAMERA) == 16);
static_assert(sizeof(CB_PIXEL_LIFE_GAUGE) == 64 && offsetof(CB_PIXEL_LIFE_GAUGE, color) == 48);
static_assert(sizeof(CB_PIXEL_DISTORTION) == 96 && offsetof(CB_PIXEL_DISTORTION, vector) == 48 &&
    offsetof(CB_PIXEL_DISTORTION, screenWidth) == 64 && offsetof(CB_PIXEL_DISTORTION, screenHeight) == 80);
static_assert(sizeof(CB_PIXEL_CIRCLE) == 96 && offsetof(CB_PIXEL_CIRCLE, value0) == 16 && offsetof(CB_PIXEL_CIRCLE, screenWidth) == 48 &&
    offsetof(CB_PIXEL_CIRCLE, intValue) == 80);
static_assert(sizeof(CB_PIXEL_LAMBERT_MATERIAL) == 80 && offsetof(CB_PIXEL_LAMBERT_MATERIAL, diffuse) == 32 &&
    offsetof(CB_PIXEL_LAMBERT_MATERIAL, value2) == 64);
static_assert(sizeof(CB_PIXEL_PHONG_MATERIAL) == 128 && offsetof(CB_PIXEL_PHONG_MATERIAL, specular) == 64 &&
    offsetof(CB_PIXEL_PHONG_MATERIAL, value2) == 80 && offsetof(CB_PIXEL_PHONG_MATERIAL, value4) == 112);
static_assert(sizeof(CB_PIXEL_CIRCLE_SHADOW) == 80);
static_assert(sizeof(CB_PIXEL_SPOT_LIGHT) == 112);
static_assert(offsetof(NORMAL_VERTEX, normal) == 20 && offsetof(BUMP_VERTEX, tangent) == 32);

// A point through a matrix, as a row vector (x, y, z, 1).
D3DXVECTOR3 transform(const D3DXMATRIX& m, float x, float y, float z)
{
    return D3DXVECTOR3(x * m._11 + y * m._21 + z * m._31 + m._41, x * m._12 + y * m._22 + z * m._32 + m._42,
        x * m._13 + y * m._23 + z * m._33 + m._43);
}

void expectPoint(const D3DXVECTOR3& p, float x, float y, float z)
{
    EXPECT_NEAR(p.x, x, 1e-3f);
    EXPECT_NEAR(p.y, y, 1e-3f);
    EXPECT_NEAR(p.z, z, 1e-3f);
}

D3DXMATRIX identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

D3DXMATRIX translation(float x, float y, float z)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
}

using GraphicsConstantsTest = GraphicsTest;

TEST_F(GraphicsConstantsTest, WorldMatrix2DCentresScalesAndTurns)
{
    initAt(960, 720);
    D3DXMATRIX world;
    gfx.createWorldMatrix2D(&world, 320, 240, 640, 480, 1, 1, 0);
    expectPoint(transform(world, 0, 0, 0), 0, 0, 0);
    expectPoint(transform(world, 960, 720, 0), 960, 720, 0);

    // A 20x10 sprite at (100, 50): its centre lands there, scaled by 1.5.
    gfx.createWorldMatrix2D(&world, 100, 50, 20, 10, 2, 1, 0);
    expectPoint(transform(world, 15, 7.5f, 0), 150, 75, 0);
    expectPoint(transform(world, 0, 0, 0), 150 - 30, 75 - 7.5f, 0);

    // A quarter turn about the centre, in RotationZ's sense.
    gfx.createWorldMatrix2D(&world, 100, 50, 20, 10, 1, 1, 90);
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, static_cast<float>(90 * 0.017453293));
    const D3DXVECTOR3 corner = transform(turn, -15, -7.5f, 0);
    expectPoint(transform(world, 0, 0, 0), 150 + corner.x, 75 + corner.y, 0);

    gfx.createWorldMatrix2D_NotCentering(&world, 100, 50, 2, 2, 0);
    expectPoint(transform(world, 0, 0, 0), 150, 75, 0);
    expectPoint(transform(world, 10, 10, 0), 170, 95, 0);
}

TEST_F(GraphicsConstantsTest, WorldMatrix3DScalesOnlyXAndY)
{
    initAt(960, 720);
    D3DXMATRIX world;
    gfx.createWorldMatrix3D(&world, 100, 50, 10, 1, 1, 1, 0, 0, 0);
    expectPoint(transform(world, 0, 0, 0), 150, 75, 10);
    // Pitch 90 (rotation about x) and a scale of 2 on y.
    gfx.createWorldMatrix3D(&world, 0, 0, 0, 1, 2, 1, 90, 0, 0);
    D3DXMATRIX expected;
    D3DXMatrixRotationYawPitchRoll(&expected, 0.0f, static_cast<float>(90 * 0.017453293), 0.0f);
    const D3DXVECTOR3 p = transform(expected, 0, 2, 0);
    expectPoint(transform(world, 0, 1, 0), p.x, p.y, p.z);
}

TEST_F(GraphicsConstantsTest, ViewProjectionAndResultMatrices)
{
    D3DXMATRIX view;
    gfx.createViewMatrix(&view, D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
    expectPoint(transform(view, 0, 0, 0), 0, 0, 10);

    D3DXMATRIX projection;
    Direct3D11Wrapper::createProjectionMatrix(&projection, 3.14159265 / 2, 1.0, 1.0, 100.0);
    D3DXMATRIX expected;
    D3DXMatrixPerspectiveFovLH(&expected, 3.14159265f / 2, 1.0f, 1.0f, 100.0f);
    EXPECT_EQ(std::memcmp(&projection, &expected, sizeof(D3DXMATRIX)), 0);

    D3DXMATRIX world = translation(1, 2, 3);
    D3DXMATRIX result;
    Direct3D11Wrapper::createResultMatrix2D(&result, &world);
    EXPECT_FLOAT_EQ(result._14, 1.0f);
    EXPECT_FLOAT_EQ(result._34, 3.0f);
    D3DXMATRIX one = identity();
    Direct3D11Wrapper::createResultMatrix3D(&result, &world, &one, &one);
    EXPECT_FLOAT_EQ(result._24, 2.0f);
    EXPECT_FLOAT_EQ(result._41, 0.0f);
}

} // namespace
} // namespace graphics_test
