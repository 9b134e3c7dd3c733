// Memory layouts shared with the HLSL shaders: the vertex formats of the
// vertex buffers and the constant buffers, in rows of 16 bytes. Every
// scalar, float2 and float3 field starts a row of its own; the rest of the
// row is never written. Matrices marked "transposed" are written transposed
// because the shaders read them column by column.
#pragma once

#include <cstddef>
#include <cstdint>

#include <platform/d3dx.h>

namespace Kestrix {

struct POSITION_VERTEX {
    D3DXVECTOR3 position;
    POSITION_VERTEX() {}
};

// Every 2D sprite quad is four of these, in triangle-strip order.
struct POSITION_TEXTURE_VERTEX {
    D3DXVECTOR3 position;
    D3DXVECTOR2 texcoord;
    POSITION_TEXTURE_VERTEX() {}
};

struct NORMAL_ONLY_VERTEX {
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
    NORMAL_ONLY_VERTEX() {}
};

struct NORMAL_VERTEX {
    D3DXVECTOR3 position;
    D3DXVECTOR2 texcoord;
    D3DXVECTOR3 normal;
    NORMAL_VERTEX() {}
};

struct BUMP_VERTEX {
    D3DXVECTOR3 position;
    D3DXVECTOR2 texcoord;
    D3DXVECTOR3 normal;
    D3DXVECTOR4 tangent;
    BUMP_VERTEX() {}
};

static_assert(sizeof(POSITION_VERTEX) == 12);
static_assert(sizeof(POSITION_TEXTURE_VERTEX) == 20);
static_assert(sizeof(NORMAL_ONLY_VERTEX) == 24);
static_assert(sizeof(NORMAL_VERTEX) == 32);
static_assert(sizeof(BUMP_VERTEX) == 48);

// Each alignas(16) member opens a new 16-byte row.
#define KESTRIX_ROW alignas(16)

struct CB_VERTEX_2D {
    KESTRIX_ROW D3DXMATRIX world;
    KESTRIX_ROW float screenWidth;
    KESTRIX_ROW float screenHeight;
    CB_VERTEX_2D() {}
};

struct CB_VERTEX_3D {
    KESTRIX_ROW D3DXMATRIX worldViewProjection;
    CB_VERTEX_3D() {}
};

struct CB_VERTEX_3D_WORLD {
    KESTRIX_ROW D3DXMATRIX world;
    KESTRIX_ROW D3DXMATRIX worldViewProjection;
    CB_VERTEX_3D_WORLD() {}
};

struct CB_VERTEX_3D_WORLD_INV {
    KESTRIX_ROW D3DXMATRIX world;
    KESTRIX_ROW D3DXMATRIX worldInverse;
    KESTRIX_ROW D3DXMATRIX worldViewProjection;
    CB_VERTEX_3D_WORLD_INV() {}
};

struct CB_VERTEX_BUMP {
    KESTRIX_ROW D3DXVECTOR4 vector0;
    KESTRIX_ROW D3DXVECTOR4 vector1;
    CB_VERTEX_BUMP() {}
};

struct CB_GEOMETRY_POINT_SPRITE_2D {
    KESTRIX_ROW D3DXMATRIX world;
    KESTRIX_ROW float spriteWidth;
    KESTRIX_ROW float spriteHeight;
    KESTRIX_ROW float screenWidth;
    KESTRIX_ROW float screenHeight;
    CB_GEOMETRY_POINT_SPRITE_2D() {}
};

struct CB_GEOMETRY_POINT_SPRITE_3D {
    KESTRIX_ROW D3DXMATRIX worldViewProjection;
    KESTRIX_ROW float value0;
    KESTRIX_ROW float value1;
    CB_GEOMETRY_POINT_SPRITE_3D() {}
};

struct CB_PIXEL_ALPHA {
    KESTRIX_ROW float alpha;
    CB_PIXEL_ALPHA() {}
};

struct CB_PIXEL_2PARAM {
    KESTRIX_ROW float value0;
    KESTRIX_ROW float value1;
    CB_PIXEL_2PARAM() {}
};

struct CB_PIXEL_6PARAM {
    KESTRIX_ROW float value0;
    KESTRIX_ROW float value1;
    KESTRIX_ROW float value2;
    KESTRIX_ROW float value3;
    KESTRIX_ROW float value4;
    KESTRIX_ROW float value5;
    CB_PIXEL_6PARAM() {}
};

struct CB_PIXEL_COLOR {
    KESTRIX_ROW D3DXVECTOR4 color;
    CB_PIXEL_COLOR() {}
};

struct CB_PIXEL_COLOR_ALPHA {
    KESTRIX_ROW D3DXVECTOR4 color;
    KESTRIX_ROW float alpha;
    CB_PIXEL_COLOR_ALPHA() {}
};

struct CB_PIXEL_DIRECTIONAL_LIGHT {
    KESTRIX_ROW D3DXVECTOR4 vector;
    KESTRIX_ROW float value;
    CB_PIXEL_DIRECTIONAL_LIGHT() {}
};

struct CB_BOTH_PHONG_CAMERA {
    KESTRIX_ROW D3DXVECTOR4 cameraPosition;
    CB_BOTH_PHONG_CAMERA() {}
};

struct CB_PIXEL_LIFE_GAUGE {
    KESTRIX_ROW float value0;
    KESTRIX_ROW float value1;
    KESTRIX_ROW float value2;
    KESTRIX_ROW D3DXVECTOR3 color;
    CB_PIXEL_LIFE_GAUGE() {}
};

struct CB_PIXEL_DISTORTION {
    KESTRIX_ROW float value0;
    KESTRIX_ROW float value1;
    KESTRIX_ROW float value2;
    KESTRIX_ROW D3DXVECTOR2 vector;
    KESTRIX_ROW float screenWidth;
    KESTRIX_ROW float screenHeight;
    CB_PIXEL_DISTORTION() {}
};

struct CB_PIXEL_CIRCLE {
    KESTRIX_ROW D3DXVECTOR2 center;
    KESTRIX_ROW float value0;
    KESTRIX_ROW float value1;
    KESTRIX_ROW float screenWidth;
    KESTRIX_ROW float screenHeight;
    KESTRIX_ROW std::int32_t intValue;
    CB_PIXEL_CIRCLE() {}
};

struct CB_PIXEL_LAMBERT_MATERIAL {
    KESTRIX_ROW D3DXVECTOR4 ambient;
    KESTRIX_ROW float value0;
    KESTRIX_ROW D3DXVECTOR4 diffuse;
    KESTRIX_ROW float value1;
    KESTRIX_ROW float value2;
    CB_PIXEL_LAMBERT_MATERIAL() {}
};

struct CB_PIXEL_PHONG_MATERIAL {
    KESTRIX_ROW D3DXVECTOR4 ambient;
    KESTRIX_ROW float value0;
    KESTRIX_ROW D3DXVECTOR4 diffuse;
    KESTRIX_ROW float value1;
    KESTRIX_ROW D3DXVECTOR4 specular;
    KESTRIX_ROW float value2;
    KESTRIX_ROW float value3;
    KESTRIX_ROW float value4;
    CB_PIXEL_PHONG_MATERIAL() {}
};

// Written by no operation; the rows only give the buffer its size.
struct CB_PIXEL_CIRCLE_SHADOW {
    KESTRIX_ROW D3DXVECTOR4 rows[5];
    CB_PIXEL_CIRCLE_SHADOW() {}
};

struct CB_PIXEL_SPOT_LIGHT {
    KESTRIX_ROW D3DXVECTOR4 rows[7];
    CB_PIXEL_SPOT_LIGHT() {}
};

#undef KESTRIX_ROW

} // namespace Kestrix
