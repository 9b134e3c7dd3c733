// Constant-buffer fills and the matrices of 2D sprites and 3D scenes.
#include <kestrix/direct3d11_wrapper.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <platform/d3d11_writes.h>

#include "loaded_frame_log.h"

namespace Kestrix {

namespace {

constexpr double kDegreesToRadians = 0.017453293;

// Every byte of a constant-buffer structure zero, padding included, before
// its fields are set: the whole structure is uploaded, and bytes the fields
// do not cover would otherwise carry whatever the stack held.
template <class T>
void clearBytes(T& cb)
{
    std::memset(static_cast<void*>(&cb), 0, sizeof cb);
}

D3DXMATRIX transposed(const D3DXMATRIX& m)
{
    D3DXMATRIX out;
    D3DXMatrixTranspose(&out, &m);
    return out;
}

D3DXMATRIX product(const D3DXMATRIX& a, const D3DXMATRIX& b)
{
    D3DXMATRIX out;
    D3DXMatrixMultiply(&out, &a, &b);
    return out;
}

// The 2D world matrices are made here from their parts rather than by the
// D3DX calls: the same products summed in the same order give the same
// floats to the bit, and with every part in view the compiler can drop the
// products by one and the calls. Rows first, as D3DXMATRIX holds them.
using Rows = std::array<float, 16>;

// Four floats worked on at once. Each lane takes the same products and
// sums in the same order as one element on its own would, so a row made
// four at a time holds the same floats to the bit.
using Lanes = float __attribute__((vector_size(16)));

inline Lanes rowOf(const Rows& m, int row)
{
    Lanes lanes;
    std::memcpy(&lanes, m.data() + row * 4, sizeof lanes);
    return lanes;
}

// Row `row` of a times b: the rows of b weighted by that row's elements,
// summed first to last.
inline Lanes rowTimes(const Rows& a, int row, Lanes b0, Lanes b1, Lanes b2, Lanes b3)
{
    return a[row * 4 + 0] * b0 + a[row * 4 + 1] * b1 + a[row * 4 + 2] * b2 + a[row * 4 + 3] * b3;
}

// Every sprite draw multiplies here: the four rows are written out, as a
// loop over them would be kept and cost more than its work.
inline Rows times(const Rows& a, const Rows& b)
{
    const Lanes b0 = rowOf(b, 0), b1 = rowOf(b, 1), b2 = rowOf(b, 2), b3 = rowOf(b, 3);
    const Lanes r0 = rowTimes(a, 0, b0, b1, b2, b3);
    const Lanes r1 = rowTimes(a, 1, b0, b1, b2, b3);
    const Lanes r2 = rowTimes(a, 2, b0, b1, b2, b3);
    const Lanes r3 = rowTimes(a, 3, b0, b1, b2, b3);
    Rows r;
    std::memcpy(r.data(), &r0, sizeof r0);
    std::memcpy(r.data() + 4, &r1, sizeof r1);
    std::memcpy(r.data() + 8, &r2, sizeof r2);
    std::memcpy(r.data() + 12, &r3, sizeof r3);
    return r;
}

inline Rows translation2D(float x, float y)
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
}

inline Rows scaling2D(float sx, float sy)
{
    return {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

inline Rows rotationZ(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

void store(D3DXMATRIX* out, const Rows& rows)
{
    std::memcpy(static_cast<void*>(out), rows.data(), sizeof rows);
}

D3DXMATRIX worldViewProjection(const D3DXMATRIX* world, const D3DXMATRIX* view, const D3DXMATRIX* projection)
{
    return product(product(*world, *view), *projection);
}

} // namespace

// Writes the structure into the named buffer as a map with discard, a copy
// and an unmap would, in one call to the context, never past the end of
// the buffer. A name without a buffer writes nothing.
template <class T>
void Direct3D11Wrapper::fill(const std::string& name, const T& data)
{
    fill(getHashTableValue(constantBuffers, name), data);
}

template <class T>
void Direct3D11Wrapper::fill(ID3D11Buffer* buffer, const T& data)
{
    if (!buffer || !deviceContext)
        return;
    platform::writeDiscardBuffer(deviceContext, buffer, &data, sizeof(T));
}

namespace {

// The fills that callers also make through a remembered buffer, built in
// place so that the cleared padding stays cleared.
void makeVertex2D(CB_VERTEX_2D& cb, const D3DXMATRIX& world, std::int32_t screenWidth, std::int32_t screenHeight)
{
    clearBytes(cb);
    // Transposed here, as every sprite draw fills this buffer: four rows
    // in, four shuffles of pairs, four shuffles of halves, four rows out.
    // The floats are only moved, never computed, so every bit stays.
    const auto* in = reinterpret_cast<const unsigned char*>(&world);
    Lanes w0, w1, w2, w3;
    std::memcpy(&w0, in, sizeof w0);
    std::memcpy(&w1, in + 16, sizeof w1);
    std::memcpy(&w2, in + 32, sizeof w2);
    std::memcpy(&w3, in + 48, sizeof w3);
    const Lanes low01 = __builtin_shufflevector(w0, w1, 0, 4, 1, 5);  // 11 21 12 22
    const Lanes high01 = __builtin_shufflevector(w0, w1, 2, 6, 3, 7); // 13 23 14 24
    const Lanes low23 = __builtin_shufflevector(w2, w3, 0, 4, 1, 5);  // 31 41 32 42
    const Lanes high23 = __builtin_shufflevector(w2, w3, 2, 6, 3, 7); // 33 43 34 44
    const Lanes t0 = __builtin_shufflevector(low01, low23, 0, 1, 4, 5);
    const Lanes t1 = __builtin_shufflevector(low01, low23, 2, 3, 6, 7);
    const Lanes t2 = __builtin_shufflevector(high01, high23, 0, 1, 4, 5);
    const Lanes t3 = __builtin_shufflevector(high01, high23, 2, 3, 6, 7);
    auto* out = reinterpret_cast<unsigned char*>(&cb.world);
    std::memcpy(out, &t0, sizeof t0);
    std::memcpy(out + 16, &t1, sizeof t1);
    std::memcpy(out + 32, &t2, sizeof t2);
    std::memcpy(out + 48, &t3, sizeof t3);
    cb.screenWidth = static_cast<float>(screenWidth);
    cb.screenHeight = static_cast<float>(screenHeight);
}

void makePixelAlpha(CB_PIXEL_ALPHA& cb, double alpha)
{
    clearBytes(cb);
    cb.alpha = static_cast<float>(alpha);
}

void makePixelColorAlpha(CB_PIXEL_COLOR_ALPHA& cb, D3DXVECTOR4 color, double alpha)
{
    clearBytes(cb);
    cb.color = color;
    cb.alpha = static_cast<float>(alpha);
}

} // namespace

void Direct3D11Wrapper::prepareCBVertex2D(const std::string& name, D3DXMATRIX* world)
{
    CB_VERTEX_2D cb;
    makeVertex2D(cb, *world, screenWidth, screenHeight);
    fill(name, cb);
}

void Direct3D11Wrapper::prepareCBVertex2D(const std::string& name, D3DXMATRIX* world, RememberedName<ID3D11Buffer*>& remembered)
{
    CB_VERTEX_2D cb;
    makeVertex2D(cb, *world, screenWidth, screenHeight);
    fill(getHashTableValue(constantBuffers, name, remembered), cb);
}

void Direct3D11Wrapper::fillVertex2D(ID3D11Buffer* buffer, const D3DXMATRIX& world)
{
    CB_VERTEX_2D cb;
    makeVertex2D(cb, world, screenWidth, screenHeight);
    fill(buffer, cb);
}

void Direct3D11Wrapper::prepareCBVertex3D(const std::string& name, D3DXMATRIX* world, D3DXMATRIX* view, D3DXMATRIX* projection)
{
    CB_VERTEX_3D cb;
    clearBytes(cb);
    cb.worldViewProjection = transposed(worldViewProjection(world, view, projection));
    fill(name, cb);
}

void Direct3D11Wrapper::prepareCBVertex3DWorld(const std::string& name, D3DXMATRIX* world, D3DXMATRIX* view, D3DXMATRIX* projection)
{
    CB_VERTEX_3D_WORLD cb;
    clearBytes(cb);
    cb.world = transposed(*world);
    cb.worldViewProjection = transposed(worldViewProjection(world, view, projection));
    fill(name, cb);
}

void Direct3D11Wrapper::prepareCBVertex3DWorldInverse(const std::string& name, D3DXMATRIX* world, D3DXMATRIX* view, D3DXMATRIX* projection)
{
    CB_VERTEX_3D_WORLD_INV cb;
    clearBytes(cb);
    cb.world = transposed(*world);
    D3DXMatrixInverse(&cb.worldInverse, nullptr, world);
    cb.worldViewProjection = transposed(worldViewProjection(world, view, projection));
    fill(name, cb);
}

void Direct3D11Wrapper::prepareCBVertexBump(const std::string& name, D3DXVECTOR4 a, D3DXVECTOR4 b)
{
    CB_VERTEX_BUMP cb;
    clearBytes(cb);
    cb.vector0 = a;
    cb.vector1 = b;
    fill(name, cb);
}

void Direct3D11Wrapper::prepareCBGeometryPointSprite2D(const std::string& name, D3DXMATRIX* world, double spriteWidth, double spriteHeight)
{
    CB_GEOMETRY_POINT_SPRITE_2D cb;
    clearBytes(cb);
    cb.world = transposed(*world);
    cb.spriteWidth = static_cast<float>(spriteWidth);
    cb.spriteHeight = static_cast<float>(spriteHeight);
    cb.screenWidth = static_cast<float>(screenWidth);
    cb.screenHeight = static_cast<float>(screenHeight);
    fill(name, cb);
}

void Direct3D11Wrapper::prepareCBGeometryPointSprite3D(const std::string& name, D3DXMATRIX* world, D3DXMATRIX* view, D3DXMATRIX* projection, double a, double b)
{
    CB_GEOMETRY_POINT_SPRITE_3D cb;
    clearBytes(cb);
    cb.worldViewProjection = transposed(worldViewProjection(world, view, projection));
    cb.value0 = static_cast<float>(a);
    cb.value1 = static_cast<float>(b);
    fill(name, cb);
}

void Direct3D11Wrapper::prepareCBPixelAlpha(const std::string& name, double alpha)
{
    CB_PIXEL_ALPHA cb;
    makePixelAlpha(cb, alpha);
    fill(name, cb);
}

void Direct3D11Wrapper::prepareCBPixelAlpha(const std::string& name, double alpha, RememberedName<ID3D11Buffer*>& remembered)
{
    CB_PIXEL_ALPHA cb;
    makePixelAlpha(cb, alpha);
    fill(getHashTableValue(constantBuffers, name, remembered), cb);
}

void Direct3D11Wrapper::prepareCBPixel2Param(const std::string& name, double a, double b)
{
    CB_PIXEL_2PARAM cb;
    clearBytes(cb);
    cb.value0 = static_cast<float>(a);
    cb.value1 = static_cast<float>(b);
    fill(name, cb);
}

void Direct3D11Wrapper::prepareCBPixel6Param(const std::string& name, double a, double b, double c, double d, double e, double f)
{
    CB_PIXEL_6PARAM cb;
    clearBytes(cb);
    cb.value0 = static_cast<float>(a);
    cb.value1 = static_cast<float>(b);
    cb.value2 = static_cast<float>(c);
    cb.value3 = static_cast<float>(d);
    cb.value4 = static_cast<float>(e);
    cb.value5 = static_cast<float>(f);
    fill(name, cb);
}

void Direct3D11Wrapper::prepareCBPixelColor(const std::string& name, D3DXVECTOR4 color)
{
    CB_PIXEL_COLOR cb;
    clearBytes(cb);
    cb.color = color;
    fill(name, cb);
}

void Direct3D11Wrapper::prepareCBBothCamera(const std::string& name, D3DXVECTOR4 position)
{
    CB_BOTH_PHONG_CAMERA cb;
    clearBytes(cb);
    cb.cameraPosition = position;
    fill(name, cb);
}

void Direct3D11Wrapper::prepareCBPixelColorAlpha(const std::string& name, D3DXVECTOR4 color, double alpha)
{
    CB_PIXEL_COLOR_ALPHA cb;
    makePixelColorAlpha(cb, color, alpha);
    fill(name, cb);
}

void Direct3D11Wrapper::prepareCBPixelColorAlpha(const std::string& name, D3DXVECTOR4 color, double alpha, RememberedName<ID3D11Buffer*>& remembered)
{
    CB_PIXEL_COLOR_ALPHA cb;
    makePixelColorAlpha(cb, color, alpha);
    fill(getHashTableValue(constantBuffers, name, remembered), cb);
}

void Direct3D11Wrapper::prepareCBPixelDirectionalLight(const std::string& name, D3DXVECTOR4 vector, double value)
{
    CB_PIXEL_DIRECTIONAL_LIGHT cb;
    clearBytes(cb);
    cb.vector = vector;
    cb.value = static_cast<float>(value);
    fill(name, cb);
}

void Direct3D11Wrapper::prepareCBPixelLifeGauge(const std::string& name, double a, double b, double c, D3DXVECTOR3 color)
{
    CB_PIXEL_LIFE_GAUGE cb;
    clearBytes(cb);
    cb.value0 = static_cast<float>(a);
    cb.value1 = static_cast<float>(b);
    cb.value2 = static_cast<float>(c);
    cb.color = color;
    fill(name, cb);
}

void Direct3D11Wrapper::prepareCBPixelDistortion(const std::string& name, double a, double b, double c, D3DXVECTOR2 vector)
{
    CB_PIXEL_DISTORTION cb;
    clearBytes(cb);
    cb.value0 = static_cast<float>(a);
    cb.value1 = static_cast<float>(b);
    cb.value2 = static_cast<float>(c);
    cb.vector = vector;
    cb.screenWidth = static_cast<float>(screenWidth);
    cb.screenHeight = static_cast<float>(screenHeight);
    fill(name, cb);
}

void Direct3D11Wrapper::prepareCBPixelCircle(const std::string& name, D3DXVECTOR2 center, double a, double b, int value)
{
    CB_PIXEL_CIRCLE cb;
    clearBytes(cb);
    cb.center = center;
    cb.value0 = static_cast<float>(a);
    cb.value1 = static_cast<float>(b);
    cb.screenWidth = static_cast<float>(screenWidth);
    cb.screenHeight = static_cast<float>(screenHeight);
    cb.intValue = static_cast<std::int32_t>(value);
    fill(name, cb);
}

// A subset without a material is filled as a material the file gave no
// colours for.
void Direct3D11Wrapper::prepareCBPixelLambertMaterial(const std::string& name, OBJModel::MATERIAL_TYPE* material, double a, double b, double c, bool useColor, D3DXVECTOR4 color)
{
    const OBJModel::MATERIAL_TYPE fallback;
    const OBJModel::MATERIAL_TYPE& source = material ? *material : fallback;
    CB_PIXEL_LAMBERT_MATERIAL cb;
    clearBytes(cb);
    cb.ambient = useColor ? color : source.Ka;
    cb.value0 = static_cast<float>(a);
    cb.diffuse = source.Kd;
    cb.value1 = static_cast<float>(b);
    cb.value2 = static_cast<float>(c);
    fill(name, cb);
}

void Direct3D11Wrapper::prepareCBPixelPhongMaterial(const std::string& name, OBJModel::MATERIAL_TYPE* material, double a, double b, double c, double d, double e, bool useColor, D3DXVECTOR4 color)
{
    const OBJModel::MATERIAL_TYPE fallback;
    const OBJModel::MATERIAL_TYPE& source = material ? *material : fallback;
    CB_PIXEL_PHONG_MATERIAL cb;
    clearBytes(cb);
    cb.ambient = useColor ? color : source.Ka;
    cb.value0 = static_cast<float>(a);
    cb.diffuse = source.Kd;
    cb.value1 = static_cast<float>(b);
    cb.specular = source.Ks;
    cb.value2 = static_cast<float>(c);
    cb.value3 = static_cast<float>(d);
    cb.value4 = static_cast<float>(e);
    fill(name, cb);
}

void Direct3D11Wrapper::createWorldMatrix2D(D3DXMATRIX* out, double x, double y, double width, double height, double scaleX, double scaleY, double angle)
{
    D3DXMATRIX shape;
    createSpriteShape2D(&shape, width, height, scaleX, scaleY, angle);
    placeSpriteShape2D(out, shape, x, y);
}

void Direct3D11Wrapper::createSpriteShape2D(D3DXMATRIX* out, double width, double height, double scaleX, double scaleY, double angle)
{
    const Rows centre = translation2D(static_cast<float>(-0.5 * screenScaleX * width), static_cast<float>(-0.5 * screenScaleY * height));
    const Rows scale = scaling2D(static_cast<float>(scaleX), static_cast<float>(scaleY));
    const Rows rotation = rotationZ(static_cast<float>(angle * kDegreesToRadians));
    store(out, times(times(centre, scale), rotation));
}

namespace {

using Words = std::uint32_t __attribute__((vector_size(16)));

constexpr std::uint32_t kFloatOne = 0x3F800000u;
constexpr std::uint32_t kFloatExponent = 0x7F800000u;

inline Words wordsOf(const unsigned char* bytes)
{
    Words words;
    std::memcpy(&words, bytes, sizeof words);
    return words;
}

// Whether the four rows have the form of a flat sprite's shape: (a b 0 0),
// (c d 0 0), (0 0 1 0), (e f 0 1), every element finite and every fixed 0
// a +0, and the place it goes to is finite. Whatever createSpriteShape2D
// makes from finite sizes, scales and angles has that form.
inline bool flatShapeToFinitePlace(Words r0, Words r1, Words r2, Words r3, Words place)
{
    const Words high = {0, 0, ~0u, ~0u};
    const Words off = ((r0 | r1) & high) | (r2 ^ Words{0, 0, kFloatOne, 0}) | ((r3 & high) ^ Words{0, 0, 0, kFloatOne});
    const Words exponent = {kFloatExponent, kFloatExponent, kFloatExponent, kFloatExponent};
    const auto infinite = ((r0 & exponent) == exponent) | ((r1 & exponent) == exponent) |
        ((r3 & exponent) == exponent) | ((place & exponent) == exponent);
    const Words any = off | std::bit_cast<Words>(infinite);
    std::uint64_t halves[2];
    std::memcpy(halves, &any, sizeof halves);
    return (halves[0] | halves[1]) == 0;
}

} // namespace

void Direct3D11Wrapper::placeSpriteShape2D(D3DXMATRIX* out, const D3DXMATRIX& shape, double x, double y)
{
    const float placeX = static_cast<float>(screenScaleX * x);
    const float placeY = static_cast<float>(screenScaleY * y);
    const Lanes place = {placeX, placeY, 0.0f, 0.0f};
    const auto* in = reinterpret_cast<const unsigned char*>(&shape);
    const Words r0 = wordsOf(in), r1 = wordsOf(in + 16), r2 = wordsOf(in + 32), r3 = wordsOf(in + 48);
    if (flatShapeToFinitePlace(r0, r1, r2, r3, std::bit_cast<Words>(place))) [[likely]] {
        // Every sprite draw moves its shape here. Times the translation, a
        // flat shape's element v of a fixed 1 or 0 sums v * 1 or v * 0 with
        // terms of +0 or -0: that is v for any v but a zero, which comes
        // out +0, so v + 0 to the bit; e and f then add x and y as the
        // product does. Anything else takes the whole product.
        const Lanes zero = {0.0f, 0.0f, 0.0f, 0.0f};
        const Lanes rows[4] = {std::bit_cast<Lanes>(r0) + zero, std::bit_cast<Lanes>(r1) + zero,
            std::bit_cast<Lanes>(r2) + zero, (std::bit_cast<Lanes>(r3) + zero) + place};
        std::memcpy(static_cast<void*>(out), rows, sizeof rows);
    } else {
        Rows rows;
        std::memcpy(rows.data(), static_cast<const void*>(&shape), sizeof rows);
        store(out, times(rows, translation2D(placeX, placeY)));
    }
    // The centre beside the matrix, for tests that read the recorded draws.
    if (frameLogOn()) [[unlikely]]
        platform::frameLog().noteSpritePlace(reinterpret_cast<const float*>(out), {placeX, placeY});
}

void Direct3D11Wrapper::createWorldMatrix2D_NotCentering(D3DXMATRIX* out, double x, double y, double scaleX, double scaleY, double angle)
{
    const Rows scale = scaling2D(static_cast<float>(scaleX), static_cast<float>(scaleY));
    const Rows rotation = rotationZ(static_cast<float>(angle * kDegreesToRadians));
    const Rows translation = translation2D(static_cast<float>(screenScaleX * x), static_cast<float>(screenScaleY * y));
    store(out, times(times(scale, rotation), translation));
}

void Direct3D11Wrapper::createWorldMatrix3D(D3DXMATRIX* out, double x, double y, double z, double scaleX, double scaleY, double scaleZ, double rotX, double rotY, double rotZ)
{
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, static_cast<float>(scaleX), static_cast<float>(scaleY), static_cast<float>(scaleZ));
    D3DXMATRIX rotation;
    D3DXMatrixRotationYawPitchRoll(&rotation, static_cast<float>(rotY * kDegreesToRadians), static_cast<float>(rotX * kDegreesToRadians), static_cast<float>(rotZ * kDegreesToRadians));
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, static_cast<float>(screenScaleX * x), static_cast<float>(screenScaleY * y), static_cast<float>(z));
    *out = product(product(scale, rotation), translation);
}

void Direct3D11Wrapper::createViewMatrix(D3DXMATRIX* out, D3DXVECTOR3 eye, D3DXVECTOR3 at, D3DXVECTOR3 up)
{
    D3DXMatrixLookAtLH(out, &eye, &at, &up);
}

void Direct3D11Wrapper::createProjectionMatrix(D3DXMATRIX* out, double fovY, double aspect, double nearZ, double farZ)
{
    D3DXMatrixPerspectiveFovLH(out, static_cast<float>(fovY), static_cast<float>(aspect), static_cast<float>(nearZ), static_cast<float>(farZ));
}

void Direct3D11Wrapper::createResultMatrix2D(D3DXMATRIX* out, D3DXMATRIX* world)
{
    *out = transposed(*world);
}

void Direct3D11Wrapper::createResultMatrix3D(D3DXMATRIX* out, D3DXMATRIX* world, D3DXMATRIX* view, D3DXMATRIX* projection)
{
    *out = transposed(worldViewProjection(world, view, projection));
}

} // namespace Kestrix
