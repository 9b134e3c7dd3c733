// Every texture, vertex buffer, pixel shader and sound effect of play, and
// the two bullet-kind tables, registered once per run on the first entry
// into the shooting scene. Nothing registered here is released before exit.
#pragma once

#include <array>
#include <string_view>

#include <kestrix/constant_buffers.h>

using Kestrix::POSITION_TEXTURE_VERTEX;

// A registry key and the file it is made from.
struct AssetFile {
    std::string_view key;
    std::string_view path;
};

// Width, height and hit radius of a bullet kind (radius < 0: none).
struct BulletKindSize {
    std::string_view kind;
    double width;
    double height;
    double radius;
};

// The twenty bullet kinds in table order, then the three laser kinds.
extern const std::array<BulletKindSize, 23> BULLET_KIND_SIZES;
// The ten bullet colours; the index selects a sheet's column or row.
extern const std::array<std::string_view, 10> BULLET_COLOURS;

extern const std::array<AssetFile, 89> STG_SYSTEM_TEXTURES;
extern const std::array<AssetFile, 9> STG_NUMBER_TEXTURES;
extern const std::array<AssetFile, 7> ZAKO_TEXTURES;
extern const std::array<AssetFile, 23> BULLET_TEXTURES;
extern const std::array<AssetFile, 23> STG_PIXEL_SHADERS;
extern const std::array<AssetFile, 32> STG_SOUND_EFFECTS;

// The eleven registration steps, in the order they run.
void registerSTGSystemTextures();
void registerSTGNumberTextures();
void registerZakoTextures();
void registerBulletTextures();
void registerSTGVertexBuffers();
void registerNumberVertexBuffers();
void registerZakoVertexBuffers();
void registerBulletVertexBuffers();
void registerSTGPixelShaders();
void registerSTGSoundEffects();
void registerBulletKinds();
// All eleven in order.
void registerSTGAssets();

// One vertex of a sprite quad.
POSITION_TEXTURE_VERTEX makeTexturedVertex(float x, float y, float z, float u, float v);
// A sprite-sheet cell of width x height logical pixels, scaled to the
// window, in triangle-strip order: top-left, bottom-left, top-right,
// bottom-right.
void buildCellQuad(POSITION_TEXTURE_VERTEX (&quad)[4], float width, float height, float uLeft, float vTop,
    float cellWidth, float cellHeight);
// The same cell on the unscaled unit square (-1..1), drawn with 3D matrices.
void buildUnitQuad(POSITION_TEXTURE_VERTEX (&quad)[4], float uLeft, float vTop, float cellWidth, float cellHeight);
