// The D3DX helpers the engine uses: the HLSL compiler with its blobs, image
// loading into shader-resource views, JPEG saving, and the maths types with
// Direct3D's row-vector, left-handed conventions. Only what the game calls
// is here.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/com.h"
#include "platform/d3d11.h"
#include "platform/win32.h"

// ---------------------------------------------------------------------------
// Blobs
// ---------------------------------------------------------------------------

// A read-only block of bytes handed out by the compiler: the compiled shader
// or the compiler's messages (text ending in a NUL).
struct ID3D10Blob : IUnknown {
    virtual void* GetBufferPointer() = 0;
    virtual SIZE_T GetBufferSize() = 0;
};
using ID3DBlob = ID3D10Blob;
using LPD3D10BLOB = ID3D10Blob*;

namespace platform {

// Makes a blob holding a copy of `size` bytes; one reference, owned by the
// caller.
ID3D10Blob* createBlob(const void* bytes, std::size_t size);

} // namespace platform

// ---------------------------------------------------------------------------
// HLSL compiler
// ---------------------------------------------------------------------------

// The game passes no macros, no include handler and no thread pump; these
// types only name the parameters.
struct D3D10_SHADER_MACRO;
struct ID3D10Include;
using LPD3D10INCLUDE = ID3D10Include*;
struct ID3DX11ThreadPump;

// Compiles HLSL source text for one entry point and profile ("vs_4_0",
// "ps_5_0", "gs_5_0", ...). On success *ppShader receives the compiled
// shader (the bytes CreateVertexShader and its siblings take) and
// *ppErrorMsgs the warnings, if there were any. On failure the result fails
// and *ppErrorMsgs holds the compiler's error text. Flags1 0 means
// column-major matrix packing in constant buffers.
HRESULT D3DX11CompileFromMemory(LPCSTR pSrcData, SIZE_T SrcDataLen, LPCSTR pFileName,
                                const D3D10_SHADER_MACRO* pDefines, LPD3D10INCLUDE pInclude, LPCSTR pFunctionName,
                                LPCSTR pProfile, UINT Flags1, UINT Flags2, ID3DX11ThreadPump* pPump,
                                ID3D10Blob** ppShader, ID3D10Blob** ppErrorMsgs, HRESULT* pHResult);

// The same for a loose source file; the path is a game path with backslashes.
HRESULT D3DX11CompileFromFileA(LPCSTR pSrcFile, const D3D10_SHADER_MACRO* pDefines, LPD3D10INCLUDE pInclude,
                               LPCSTR pFunctionName, LPCSTR pProfile, UINT Flags1, UINT Flags2,
                               ID3DX11ThreadPump* pPump, ID3D10Blob** ppShader, ID3D10Blob** ppErrorMsgs,
                               HRESULT* pHResult);

// ---------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------

// The game loads every image with the default load settings and no thread
// pump; this type only names the parameter.
struct D3DX11_IMAGE_LOAD_INFO;

enum D3DX11_IMAGE_FILE_FORMAT : UINT {
    D3DX11_IFF_JPG = 1,
};

// Decodes a PNG, JPEG, BMP or TGA image held in memory into an R8G8B8A8
// texture of the image's size (one mip level, shader-resource binding) and
// makes its shader-resource view. Fails for bytes that are no such image or
// an image larger than a texture can be; *ppShaderResourceView is then null.
HRESULT D3DX11CreateShaderResourceViewFromMemory(ID3D11Device* pDevice, LPCVOID pSrcData, SIZE_T SrcDataSize,
                                                 D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3DX11ThreadPump* pPump,
                                                 ID3D11ShaderResourceView** ppShaderResourceView,
                                                 HRESULT* pHResult);

// The same for a loose image file; the path is a game path with backslashes.
HRESULT D3DX11CreateShaderResourceViewFromFileA(ID3D11Device* pDevice, LPCSTR pSrcFile,
                                                D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3DX11ThreadPump* pPump,
                                                ID3D11ShaderResourceView** ppShaderResourceView,
                                                HRESULT* pHResult);

// Writes a 2D texture to a file; JPEG is the one format offered. The path is
// a game path with backslashes; its folder must exist.
HRESULT D3DX11SaveTextureToFileA(ID3D11DeviceContext* pContext, ID3D11Resource* pSrcTexture,
                                 D3DX11_IMAGE_FILE_FORMAT DestFormat, LPCSTR pDestFile);

namespace platform {

// An image decoded ahead of making its texture: R8G8B8A8 rows, top row
// first. `decoded` is false for bytes that are no usable image.
struct DecodedImage {
    bool decoded = false;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Decodes image bytes exactly as D3DX11CreateShaderResourceViewFromMemory
// does, refusing the same ones, without a device; safe on any thread.
DecodedImage decodeImage(const void* bytes, std::size_t size);

// The texture and view of an image decoded by decodeImage: what
// D3DX11CreateShaderResourceViewFromMemory makes of its bytes, with the same
// failures (a failure planned for that call included). The texture may take
// the image's pixels over, leaving `image` empty.
HRESULT createShaderResourceViewFromDecoded(ID3D11Device* device, DecodedImage&& image,
                                            ID3D11ShaderResourceView** view);

} // namespace platform

// ---------------------------------------------------------------------------
// Maths
// ---------------------------------------------------------------------------

#define D3DX_PI (3.14159265358979323846f)
#define D3DXToRadian(degree) ((degree) * (D3DX_PI / 180.0f))
#define D3DXToDegree(radian) ((radian) * (180.0f / D3DX_PI))

struct D3DXVECTOR2 {
    float x = 0.0f, y = 0.0f;

    D3DXVECTOR2() = default;
    D3DXVECTOR2(float x_, float y_) : x(x_), y(y_) {}
    explicit D3DXVECTOR2(const float* f) : x(f[0]), y(f[1]) {}

    operator float*() { return &x; }
    operator const float*() const { return &x; }

    D3DXVECTOR2& operator+=(const D3DXVECTOR2& v) { x += v.x; y += v.y; return *this; }
    D3DXVECTOR2& operator-=(const D3DXVECTOR2& v) { x -= v.x; y -= v.y; return *this; }
    D3DXVECTOR2& operator*=(float f) { x *= f; y *= f; return *this; }
    D3DXVECTOR2& operator/=(float f) { x /= f; y /= f; return *this; }

    D3DXVECTOR2 operator+() const { return *this; }
    D3DXVECTOR2 operator-() const { return {-x, -y}; }
    D3DXVECTOR2 operator+(const D3DXVECTOR2& v) const { return {x + v.x, y + v.y}; }
    D3DXVECTOR2 operator-(const D3DXVECTOR2& v) const { return {x - v.x, y - v.y}; }
    D3DXVECTOR2 operator*(float f) const { return {x * f, y * f}; }
    D3DXVECTOR2 operator/(float f) const { return {x / f, y / f}; }
    friend D3DXVECTOR2 operator*(float f, const D3DXVECTOR2& v) { return v * f; }

    bool operator==(const D3DXVECTOR2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const D3DXVECTOR2& v) const { return !(*this == v); }
};

struct D3DXVECTOR3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    D3DXVECTOR3() = default;
    D3DXVECTOR3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    explicit D3DXVECTOR3(const float* f) : x(f[0]), y(f[1]), z(f[2]) {}

    operator float*() { return &x; }
    operator const float*() const { return &x; }

    D3DXVECTOR3& operator+=(const D3DXVECTOR3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    D3DXVECTOR3& operator-=(const D3DXVECTOR3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    D3DXVECTOR3& operator*=(float f) { x *= f; y *= f; z *= f; return *this; }
    D3DXVECTOR3& operator/=(float f) { x /= f; y /= f; z /= f; return *this; }

    D3DXVECTOR3 operator+() const { return *this; }
    D3DXVECTOR3 operator-() const { return {-x, -y, -z}; }
    D3DXVECTOR3 operator+(const D3DXVECTOR3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    D3DXVECTOR3 operator-(const D3DXVECTOR3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    D3DXVECTOR3 operator*(float f) const { return {x * f, y * f, z * f}; }
    D3DXVECTOR3 operator/(float f) const { return {x / f, y / f, z / f}; }
    friend D3DXVECTOR3 operator*(float f, const D3DXVECTOR3& v) { return v * f; }

    bool operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }
};

struct D3DXVECTOR4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    D3DXVECTOR4() = default;
    D3DXVECTOR4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    D3DXVECTOR4(const D3DXVECTOR3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    explicit D3DXVECTOR4(const float* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}

    operator float*() { return &x; }
    operator const float*() const { return &x; }

    D3DXVECTOR4& operator+=(const D3DXVECTOR4& v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
    D3DXVECTOR4& operator-=(const D3DXVECTOR4& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
    D3DXVECTOR4& operator*=(float f) { x *= f; y *= f; z *= f; w *= f; return *this; }
    D3DXVECTOR4& operator/=(float f) { x /= f; y /= f; z /= f; w /= f; return *this; }

    D3DXVECTOR4 operator+() const { return *this; }
    D3DXVECTOR4 operator-() const { return {-x, -y, -z, -w}; }
    D3DXVECTOR4 operator+(const D3DXVECTOR4& v) const { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
    D3DXVECTOR4 operator-(const D3DXVECTOR4& v) const { return {x - v.x, y - v.y, z - v.z, w - v.w}; }
    D3DXVECTOR4 operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
    D3DXVECTOR4 operator/(float f) const { return {x / f, y / f, z / f, w / f}; }
    friend D3DXVECTOR4 operator*(float f, const D3DXVECTOR4& v) { return v * f; }

    bool operator==(const D3DXVECTOR4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const D3DXVECTOR4& v) const { return !(*this == v); }
};

// A 4x4 matrix stored row by row (_11 _12 _13 _14, _21, ...). Points are row
// vectors multiplied on the left, so A * B applies A first.
struct D3DXMATRIX {
    float _11 = 0.0f, _12 = 0.0f, _13 = 0.0f, _14 = 0.0f;
    float _21 = 0.0f, _22 = 0.0f, _23 = 0.0f, _24 = 0.0f;
    float _31 = 0.0f, _32 = 0.0f, _33 = 0.0f, _34 = 0.0f;
    float _41 = 0.0f, _42 = 0.0f, _43 = 0.0f, _44 = 0.0f;

    D3DXMATRIX() = default;
    D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23, float f24, float f31,
               float f32, float f33, float f34, float f41, float f42, float f43, float f44);
    explicit D3DXMATRIX(const float* f) { std::memcpy(static_cast<void*>(this), f, sizeof(D3DXMATRIX)); }

    // Element of row `row` and column `col`, both from 0.
    float& operator()(UINT row, UINT col) { return this->*element(row, col); }
    float operator()(UINT row, UINT col) const { return this->*element(row, col); }

    // The sixteen floats in memory order, for copies into constant buffers.
    operator float*() { return &_11; }
    operator const float*() const { return &_11; }

    D3DXMATRIX& operator*=(const D3DXMATRIX& m);
    D3DXMATRIX& operator+=(const D3DXMATRIX& m);
    D3DXMATRIX& operator-=(const D3DXMATRIX& m);
    D3DXMATRIX& operator*=(float f);
    D3DXMATRIX& operator/=(float f);

    D3DXMATRIX operator+() const { return *this; }
    D3DXMATRIX operator-() const;
    D3DXMATRIX operator*(const D3DXMATRIX& m) const;
    D3DXMATRIX operator+(const D3DXMATRIX& m) const;
    D3DXMATRIX operator-(const D3DXMATRIX& m) const;
    D3DXMATRIX operator*(float f) const;
    D3DXMATRIX operator/(float f) const;
    friend D3DXMATRIX operator*(float f, const D3DXMATRIX& m) { return m * f; }

    bool operator==(const D3DXMATRIX& m) const;
    bool operator!=(const D3DXMATRIX& m) const { return !(*this == m); }

private:
    static float D3DXMATRIX::*element(UINT row, UINT col);
};

static_assert(sizeof(D3DXVECTOR2) == 8 && sizeof(D3DXVECTOR3) == 12 && sizeof(D3DXVECTOR4) == 16);
static_assert(sizeof(D3DXMATRIX) == 64);

// Matrix builders. Each writes *pOut and returns pOut. Angles are radians.
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, float sx, float sy, float sz);
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* pOut, float angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* pOut, float angle);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* pOut, float angle);
// Roll about z first, then pitch about x, then yaw about y.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, float yaw, float pitch, float roll);
// pOut = pM1 * pM2; pOut may be either input.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2);
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM);
// Writes the determinant to *pDeterminant when it is given. A singular
// matrix leaves *pOut unchanged and returns null.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, float* pDeterminant, const D3DXMATRIX* pM);
// Left-handed view and projection matrices (depth 0 at the near plane, 1 at
// the far plane).
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp);
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, float fovY, float aspect, float zNear, float zFar);
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* pOut, float width, float height, float zNear, float zFar);
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, float left, float right, float bottom, float top,
                                       float zNear, float zFar);

// Vector helpers. A zero vector normalises to zero.
float D3DXVec2Length(const D3DXVECTOR2* pV);
float D3DXVec2Dot(const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2);
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV);
float D3DXVec3Length(const D3DXVECTOR3* pV);
float D3DXVec3Dot(const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2);
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2);
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV);
// (x, y, z, 1) * M, divided by the resulting w.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM);
// (x, y, z, 0) * M: directions, without the translation.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM);
