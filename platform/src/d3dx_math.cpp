// Matrix and vector maths in single precision, row vectors, left-handed.
#include "platform/d3dx.h"

#include <array>
#include <cmath>

namespace {

using Array16 = std::array<float, 16>;

// Takes a copy in memory order, so the element at (row, col) sits at row * 4 + col. This needs
// D3DXMATRIX to begin with its sixteen floats, row after row. Callers compute from the copy, which
// is what lets an output matrix be the same object as an input.
Array16 load(const D3DXMATRIX& m)
{
    Array16 a;
    std::memcpy(a.data(), static_cast<const void*>(&m), sizeof a);
    return a;
}

void store(D3DXMATRIX& m, const Array16& a) { std::memcpy(static_cast<void*>(&m), a.data(), sizeof a); }

// Each element is the dot product of a row of a and a column of b. As vectors are rows on the
// left, the product applies a first and b second.
Array16 multiply(const Array16& a, const Array16& b)
{
    Array16 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            r[row * 4 + col] = a[row * 4 + 0] * b[0 * 4 + col] + a[row * 4 + 1] * b[1 * 4 + col] +
                               a[row * 4 + 2] * b[2 * 4 + col] + a[row * 4 + 3] * b[3 * 4 + col];
    return r;
}

template <class Op>
D3DXMATRIX elementwise(const D3DXMATRIX& m, Op op)
{
    Array16 a = load(m);
    for (float& f : a)
        f = op(f);
    D3DXMATRIX r;
    store(r, a);
    return r;
}

// op receives the element of m1 first; subtraction depends on that order.
template <class Op>
D3DXMATRIX elementwise(const D3DXMATRIX& m1, const D3DXMATRIX& m2, Op op)
{
    Array16 a = load(m1);
    const Array16 b = load(m2);
    for (int i = 0; i < 16; ++i)
        a[i] = op(a[i], b[i]);
    D3DXMATRIX r;
    store(r, a);
    return r;
}

D3DXMATRIX* write(D3DXMATRIX* out, const Array16& a)
{
    store(*out, a);
    return out;
}

} // namespace

D3DXMATRIX::D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23, float f24,
                       float f31, float f32, float f33, float f34, float f41, float f42, float f43, float f44)
    : _11(f11), _12(f12), _13(f13), _14(f14), _21(f21), _22(f22), _23(f23), _24(f24), _31(f31), _32(f32),
      _33(f33), _34(f34), _41(f41), _42(f42), _43(f43), _44(f44)
{
}

float D3DXMATRIX::*D3DXMATRIX::element(UINT row, UINT col)
{
    static constexpr float D3DXMATRIX::*members[16] = {
        &D3DXMATRIX::_11, &D3DXMATRIX::_12, &D3DXMATRIX::_13, &D3DXMATRIX::_14,
        &D3DXMATRIX::_21, &D3DXMATRIX::_22, &D3DXMATRIX::_23, &D3DXMATRIX::_24,
        &D3DXMATRIX::_31, &D3DXMATRIX::_32, &D3DXMATRIX::_33, &D3DXMATRIX::_34,
        &D3DXMATRIX::_41, &D3DXMATRIX::_42, &D3DXMATRIX::_43, &D3DXMATRIX::_44,
    };
    // The masks wrap an index outside 0 to 3 instead of reading past the table: row 5, column 2
    // gives (1 << 2) | 2 = 6, which is _23.
    return members[((row & 3u) << 2) | (col & 3u)];
}

// The binary operator builds a separate result before the assignment, so m *= m reads only old
// values.
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& m) { return *this = *this * m; }
D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& m) { return *this = *this + m; }
D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& m) { return *this = *this - m; }
D3DXMATRIX& D3DXMATRIX::operator*=(float f) { return *this = *this * f; }
D3DXMATRIX& D3DXMATRIX::operator/=(float f) { return *this = *this / f; }

D3DXMATRIX D3DXMATRIX::operator-() const
{
    return elementwise(*this, [](float a) { return -a; });
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& m) const
{
    D3DXMATRIX r;
    store(r, multiply(load(*this), load(m)));
    return r;
}

D3DXMATRIX D3DXMATRIX::operator+(const D3DXMATRIX& m) const
{
    return elementwise(*this, m, [](float a, float b) { return a + b; });
}

D3DXMATRIX D3DXMATRIX::operator-(const D3DXMATRIX& m) const
{
    return elementwise(*this, m, [](float a, float b) { return a - b; });
}

D3DXMATRIX D3DXMATRIX::operator*(float f) const
{
    return elementwise(*this, [f](float a) { return a * f; });
}

D3DXMATRIX D3DXMATRIX::operator/(float f) const
{
    // One division and sixteen multiplications, so a result can differ in the last bit from
    // dividing each element. With f zero, inv is infinite and zero elements become NaN.
    const float inv = 1.0f / f;
    return elementwise(*this, [inv](float a) { return a * inv; });
}

// Compares exactly, with no tolerance, and as floats rather than bytes: 0 equals -0, and a matrix
// holding a NaN is not equal even to itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& m) const
{
    const Array16 a = load(*this), b = load(m);
    for (int i = 0; i < 16; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut)
{
    return write(pOut, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, float x, float y, float z)
{
    // The offset belongs in the fourth row, where the w of 1 of a row vector (x, y, z, 1) picks it
    // up.
    return write(pOut, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1});
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, float sx, float sy, float sz)
{
    return write(pOut, {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1});
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* pOut, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    // Angles are in radians. A positive one turns +y towards +z: at a quarter turn the second row
    // becomes (0, 0, 1, 0).
    return write(pOut, {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1});
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* pOut, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    // The minus sign is in the first row here, so a positive angle turns +z towards +x.
    return write(pOut, {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1});
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* pOut, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return write(pOut, {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

// With row vectors the leftmost factor acts first, so roll is applied, then pitch, then yaw.
// Changing the order of the product changes the result.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, float yaw, float pitch, float roll)
{
    D3DXMATRIX z, x, y;
    D3DXMatrixRotationZ(&z, roll);
    D3DXMatrixRotationX(&x, pitch);
    D3DXMatrixRotationY(&y, yaw);
    *pOut = z * x * y;
    return pOut;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2)
{
    return write(pOut, multiply(load(*pM1), load(*pM2)));
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM)
{
    // The copy allows pOut to equal pM; swapping in place would overwrite elements still to be
    // read.
    const Array16 a = load(*pM);
    Array16 t;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            t[col * 4 + row] = a[row * 4 + col];
    return write(pOut, t);
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, float* pDeterminant, const D3DXMATRIX* pM)
{
    // Cofactor expansion through the 2x2 minors of the top and bottom halves.
    const Array16 m = load(*pM);
    // s0 to s5 are minors of the first two rows, c0 to c5 of the last two. Each s pairs with the c
    // over the other two columns: s0 covers columns 1 and 2, c5 columns 3 and 4.
    const float s0 = m[0] * m[5] - m[4] * m[1];
    const float s1 = m[0] * m[6] - m[4] * m[2];
    const float s2 = m[0] * m[7] - m[4] * m[3];
    const float s3 = m[1] * m[6] - m[5] * m[2];
    const float s4 = m[1] * m[7] - m[5] * m[3];
    const float s5 = m[2] * m[7] - m[6] * m[3];
    const float c5 = m[10] * m[15] - m[14] * m[11];
    const float c4 = m[9] * m[15] - m[13] * m[11];
    const float c3 = m[9] * m[14] - m[13] * m[10];
    const float c2 = m[8] * m[15] - m[12] * m[11];
    const float c1 = m[8] * m[14] - m[12] * m[10];
    const float c0 = m[8] * m[13] - m[12] * m[9];
    // For a scaling by 2, 3, 4 only s0 = 6 and c5 = 4 * 1 = 4 are non-zero, so det is 24.
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Stored before the check below, so the caller gets the determinant even when there is no
    // inverse.
    if (pDeterminant)
        *pDeterminant = det;
    // On this path *pOut is left untouched, so callers must test the returned pointer. The second
    // test catches overflow and NaN.
    if (det == 0.0f || !std::isfinite(det))
        return nullptr;
    const float inv = 1.0f / det;
    // The transposed cofactors divided by det. In the scaling example the first element is 3 * 4 /
    // 24 = 0.5, the inverse of 2.
    const Array16 r = {
        (m[5] * c5 - m[6] * c4 + m[7] * c3) * inv,
        (-m[1] * c5 + m[2] * c4 - m[3] * c3) * inv,
        (m[13] * s5 - m[14] * s4 + m[15] * s3) * inv,
        (-m[9] * s5 + m[10] * s4 - m[11] * s3) * inv,

        (-m[4] * c5 + m[6] * c2 - m[7] * c1) * inv,
        (m[0] * c5 - m[2] * c2 + m[3] * c1) * inv,
        (-m[12] * s5 + m[14] * s2 - m[15] * s1) * inv,
        (m[8] * s5 - m[10] * s2 + m[11] * s1) * inv,

        (m[4] * c4 - m[5] * c2 + m[7] * c0) * inv,
        (-m[0] * c4 + m[1] * c2 - m[3] * c0) * inv,
        (m[12] * s4 - m[13] * s2 + m[15] * s0) * inv,
        (-m[8] * s4 + m[9] * s2 - m[11] * s0) * inv,

        (-m[4] * c3 + m[5] * c1 - m[6] * c0) * inv,
        (m[0] * c3 - m[1] * c1 + m[2] * c0) * inv,
        (-m[12] * s3 + m[13] * s1 - m[14] * s0) * inv,
        (m[8] * s3 - m[9] * s1 + m[10] * s0) * inv,
    };
    return write(pOut, r);
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp)
{
    D3DXVECTOR3 zAxis = *pAt - *pEye;
    D3DXVec3Normalize(&zAxis, &zAxis);
    D3DXVECTOR3 xAxis;
    // The order sets the handedness: up (0, 1, 0) crossed with forward (0, 0, 1) gives right (1,
    // 0, 0). If the cross product is zero, as when the eye equals the target, the axis stays zero.
    D3DXVec3Cross(&xAxis, pUp, &zAxis);
    D3DXVec3Normalize(&xAxis, &xAxis);
    D3DXVECTOR3 yAxis;
    // Needs no normalising, since both inputs are perpendicular unit vectors.
    D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
    // The axes go into the columns, which inverts the camera's rotation, and the dot products in
    // the last row move the eye to the origin.
    return write(pOut, {xAxis.x, yAxis.x, zAxis.x, 0, xAxis.y, yAxis.y, zAxis.y, 0, xAxis.z, yAxis.z, zAxis.z, 0,
                        -D3DXVec3Dot(&xAxis, pEye), -D3DXVec3Dot(&yAxis, pEye), -D3DXVec3Dot(&zAxis, pEye), 1});
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, float fovY, float aspect, float zNear, float zFar)
{
    // fovY is the full vertical angle in radians. At 90 degrees yScale is 1, and an aspect of 2
    // makes xScale 0.5.
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    // Maps depth to 0 at zNear and 1 at zFar after the divide by w, which the 1 in the third row
    // sets to the view z. With planes 1 and 101, q is 1.01; at z = 101 the result is (102.01 -
    // 1.01) / 101 = 1.
    const float q = zFar / (zFar - zNear);
    return write(pOut, {xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, 1, 0, 0, -zNear * q, 0});
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* pOut, float width, float height, float zNear, float zFar)
{
    // w stays 1 here, so depth runs linearly from 0 at zNear to 1 at zFar.
    const float d = 1.0f / (zFar - zNear);
    return write(pOut, {2.0f / width, 0, 0, 0, 0, 2.0f / height, 0, 0, 0, 0, d, 0, 0, 0, -zNear * d, 1});
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, float left, float right, float bottom, float top,
                                       float zNear, float zFar)
{
    const float d = 1.0f / (zFar - zNear);
    // The last row shifts the box's centre to the origin. With left 0 and right 800, x = 0 gives
    // -1 and x = 800 gives 2 - 1 = 1. Passing bottom 600 and top 0 flips y, so y = 0 lands at 1.
    return write(pOut, {2.0f / (right - left), 0, 0, 0, 0, 2.0f / (top - bottom), 0, 0, 0, 0, d, 0,
                        (left + right) / (left - right), (top + bottom) / (bottom - top), -zNear * d, 1});
}

float D3DXVec2Length(const D3DXVECTOR2* pV) { return std::sqrt(pV->x * pV->x + pV->y * pV->y); }

float D3DXVec2Dot(const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2) { return pV1->x * pV2->x + pV1->y * pV2->y; }

D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV)
{
    // A zero vector yields zero instead of a division by zero; a NaN length fails the comparison
    // too and also yields zero.
    const float length = D3DXVec2Length(pV);
    *pOut = length > 0.0f ? *pV / length : D3DXVECTOR2(0.0f, 0.0f);
    return pOut;
}

float D3DXVec3Length(const D3DXVECTOR3* pV) { return std::sqrt(D3DXVec3Dot(pV, pV)); }

float D3DXVec3Dot(const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z;
}

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    // Built in full before the write, so pOut may be either input.
    const D3DXVECTOR3 r(pV1->y * pV2->z - pV1->z * pV2->y, pV1->z * pV2->x - pV1->x * pV2->z,
                        pV1->x * pV2->y - pV1->y * pV2->x);
    *pOut = r;
    return pOut;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV)
{
    // The length is taken before *pOut changes, which the in-place calls in D3DXMatrixLookAtLH
    // need.
    const float length = D3DXVec3Length(pV);
    *pOut = length > 0.0f ? *pV / length : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return pOut;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    const D3DXMATRIX& m = *pM;
    const float x = pV->x, y = pV->y, z = pV->z;
    // Treats the input as (x, y, z, 1). The result is divided by w to undo a projection; a w of
    // zero gives the zero vector rather than infinities.
    const float w = x * m._14 + y * m._24 + z * m._34 + m._44;
    const float inv = w != 0.0f ? 1.0f / w : 0.0f;
    *pOut = D3DXVECTOR3((x * m._11 + y * m._21 + z * m._31 + m._41) * inv,
                        (x * m._12 + y * m._22 + z * m._32 + m._42) * inv,
                        (x * m._13 + y * m._23 + z * m._33 + m._43) * inv);
    return pOut;
}

// Leaves out the fourth row, so translation has no effect. The result is not normalised: a scaling
// by 2 doubles its length. Normals under uneven scaling need the inverse transpose passed as pM.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    const D3DXMATRIX& m = *pM;
    const float x = pV->x, y = pV->y, z = pV->z;
    *pOut = D3DXVECTOR3(x * m._11 + y * m._21 + z * m._31, x * m._12 + y * m._22 + z * m._32,
                        x * m._13 + y * m._23 + z * m._33);
    return pOut;
}
