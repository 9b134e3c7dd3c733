/*
 * Checks the D3DX matrix and vector functions against values worked out by hand. Most matrices are
 * judged by where they send a point: a test fills a matrix through its out pointer, transform
 * carries a point through it and expectVector compares the landing place. expectMatrix compares
 * whole matrices where two ways of building one must agree. The tests share no state and can run
 * in any order. Exact comparison is kept for stored values and small whole numbers, which floats
 * hold without rounding; a tolerance serves for the rest.
 */
#include <gtest/gtest.h>

#include <platform/d3dx.h>

#include <cmath>

namespace {

// An absolute tolerance, fit for results of up to a few tens: neighbouring floats near 33 already
// lie about 4e-6 apart, so much larger values would need a wider one.
constexpr float EPS = 1e-5f;

// Compares cell by cell with a check that does not stop the test, so one run reports each wrong
// cell by row and column.
void expectMatrix(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float eps = EPS)
{
    for (UINT r = 0; r < 4; ++r)
        for (UINT c = 0; c < 4; ++c)
            EXPECT_NEAR(actual(r, c), expected(r, c), eps) << "row " << r << " column " << c;
}

void expectVector(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float eps = EPS)
{
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// A point as a row vector times the matrix.
D3DXVECTOR3 transform(float x, float y, float z, const D3DXMATRIX& m)
{
    D3DXVECTOR3 out;
    const D3DXVECTOR3 in(x, y, z);
    // The point enters with w = 1, so translations count, and the result is divided by the w that
    // comes out. Scalings, rotations and moves leave w at 1; the perspective test relies on the
    // division.
    D3DXVec3TransformCoord(&out, &in, &m);
    return out;
}

TEST(D3DXMath, MatrixLayoutIsRowByRow)
{
    // Cell (r, c) holds 4r + c + 1, so no two cells are alike and a swapped index shows. Named
    // members count from one and the call operator from zero: _43 and m(3, 2) are the same cell, 4
    // * 3 + 2 + 1 = 15.
    const D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ(m._12, 2.0f);
    EXPECT_EQ(m._21, 5.0f);
    EXPECT_EQ(m._43, 15.0f);
    EXPECT_EQ(m(3, 2), 15.0f);
    const float* f = m;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(f[i], float(i + 1));
    EXPECT_EQ(D3DXMATRIX(f), m);

    D3DXMATRIX t;
    // The returned pointer must be the output itself, which lets a call stand as an argument of
    // another.
    EXPECT_EQ(D3DXMatrixTranspose(&t, &m), &t);
    EXPECT_EQ(t, D3DXMATRIX(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
}

TEST(D3DXMath, BuildersMoveRowVectorsAsHandComputed)
{
    D3DXMATRIX m;
    EXPECT_EQ(D3DXMatrixIdentity(&m), &m);
    expectVector(transform(1, 2, 3, m), {1, 2, 3});
    D3DXMatrixTranslation(&m, 10, -20, 30);
    expectVector(transform(1, 2, 3, m), {11, -18, 33});
    EXPECT_EQ(m._41, 10.0f) << "the translation sits in the fourth row";
    D3DXMatrixScaling(&m, 2, 3, 4);
    expectVector(transform(1, 1, 1, m), {2, 3, 4});

    // Left-handed rotations by a quarter turn.
    const float quarter = D3DX_PI / 2;
    D3DXMatrixRotationZ(&m, quarter);
    expectVector(transform(1, 0, 0, m), {0, 1, 0});
    // With row vectors the x axis picks out the first row, so a turn from x to y needs +1 in _12.
    // A matrix built for column vectors would have the two signs the other way round.
    EXPECT_NEAR(m._12, 1.0f, EPS);
    EXPECT_NEAR(m._21, -1.0f, EPS);
    D3DXMatrixRotationX(&m, quarter);
    expectVector(transform(0, 1, 0, m), {0, 0, 1});
    D3DXMatrixRotationY(&m, quarter);
    expectVector(transform(0, 0, 1, m), {1, 0, 0});

    EXPECT_NEAR(D3DXToRadian(180.0f), D3DX_PI, EPS);
}

TEST(D3DXMath, ProductsApplyTheLeftMatrixFirst)
{
    D3DXMATRIX scale, move, product;
    D3DXMatrixScaling(&scale, 2, 2, 2);
    D3DXMatrixTranslation(&move, 5, 0, 0);
    EXPECT_EQ(D3DXMatrixMultiply(&product, &scale, &move), &product);
    expectVector(transform(1, 0, 0, product), {7, 0, 0}); // scaled, then moved
    expectMatrix(scale * move, product);
    // In the other order the move comes first: (1 + 5) * 2 = 12, against 1 * 2 + 5 = 7 above.
    expectVector(transform(1, 0, 0, move * scale), {12, 0, 0});

    // The output may be one of the inputs.
    D3DXMATRIX inPlace = scale;
    // Writing cells straight into the output would spoil the left factor while later cells still
    // need it, so the product must be complete before it is stored.
    D3DXMatrixMultiply(&inPlace, &inPlace, &move);
    expectMatrix(inPlace, product);
    D3DXMATRIX accumulated = scale;
    accumulated *= move;
    expectMatrix(accumulated, product);
}

TEST(D3DXMath, YawPitchRollTurnsRollFirstThenPitchThenYaw)
{
    // Three unequal angles, none of them zero, so that a swapped argument or a wrong order of
    // turns gives a different matrix.
    const float yaw = 0.3f, pitch = -0.7f, roll = 1.1f;
    D3DXMATRIX m, z, x, y;
    D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, roll);
    D3DXMatrixRotationZ(&z, roll);
    D3DXMatrixRotationX(&x, pitch);
    D3DXMatrixRotationY(&y, yaw);
    expectMatrix(m, z * x * y);
    // A pitch of 90 degrees lays the y axis along z.
    D3DXMatrixRotationYawPitchRoll(&m, 0, D3DXToRadian(90.0f), 0);
    expectVector(transform(0, 1, 0, m), {0, 0, 1});
}

TEST(D3DXMath, InverseUndoesTheMatrixAndRefusesSingularOnes)
{
    D3DXMATRIX move;
    D3DXMatrixTranslation(&move, 1, 2, 3);
    D3DXMATRIX inverse;
    float determinant = 0;
    ASSERT_EQ(D3DXMatrixInverse(&inverse, &determinant, &move), &inverse);
    EXPECT_NEAR(determinant, 1.0f, EPS);
    D3DXMATRIX expected;
    D3DXMatrixTranslation(&expected, -1, -2, -3);
    expectMatrix(inverse, expected);

    D3DXMATRIX s, r, t;
    // The scaling alone sets the determinant of the product, 2 * 0.5 * 4 = 4, since rotations and
    // translations have determinant 1.
    D3DXMatrixScaling(&s, 2, 0.5f, 4);
    D3DXMatrixRotationYawPitchRoll(&r, 0.4f, 1.2f, -0.3f);
    D3DXMatrixTranslation(&t, 7, -3, 2);
    const D3DXMATRIX m = s * r * t;
    ASSERT_NE(D3DXMatrixInverse(&inverse, &determinant, &m), nullptr);
    EXPECT_NEAR(determinant, 4.0f, 1e-4f);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    expectMatrix(m * inverse, identity, 1e-5f);
    expectMatrix(inverse * m, identity, 1e-5f);
    ASSERT_NE(D3DXMatrixInverse(&inverse, nullptr, &m), nullptr) << "the determinant is optional";

    D3DXMATRIX flat;
    // A zero scale on y flattens space, so the determinant is exactly 0 and no inverse exists. The
    // call must still report that determinant, return null and leave the output as it was.
    D3DXMatrixScaling(&flat, 1, 0, 1);
    D3DXMATRIX untouched = identity;
    EXPECT_EQ(D3DXMatrixInverse(&untouched, &determinant, &flat), nullptr);
    EXPECT_EQ(determinant, 0.0f);
    EXPECT_EQ(untouched, identity);
}

TEST(D3DXMath, LookAtAndPerspectiveAreLeftHanded)
{
    // The stage camera: eye at z = -2 looking at the origin, y up.
    const D3DXVECTOR3 eye(0, 0, -2), at(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX view;
    EXPECT_EQ(D3DXMatrixLookAtLH(&view, &eye, &at, &up), &view);
    D3DXMATRIX expected;
    // The camera's axes match the world's here, so the view only shifts depth: the origin ends up
    // 2 in front of the eye.
    D3DXMatrixTranslation(&expected, 0, 0, 2);
    expectMatrix(view, expected);
    // Looking down +x from the origin, +z of the world lies to the left.
    const D3DXVECTOR3 origin(0, 0, 0), east(1, 0, 0);
    D3DXMatrixLookAtLH(&view, &origin, &east, &up);
    // The camera's right is up x forward = (0, 1, 0) x (1, 0, 0) = (0, 0, -1), so a point at world
    // z = +1 gets x = -1.
    expectVector(transform(0, 0, 1, view), {-1, 0, 0});
    expectVector(transform(5, 0, 0, view), {0, 0, 5});

    // Field of view 90 degrees, aspect 384/448, planes 0.1 and 100.
    D3DXMATRIX projection;
    const float aspect = 384.0f / 448.0f, zn = 0.1f, zf = 100.0f;
    EXPECT_EQ(D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, aspect, zn, zf), &projection);
    // After the division by w = z the depth is q - zn * q / z, which gives 0 at z = zn and 1 at z
    // = zf.
    const float q = zf / (zf - zn);
    // Half the field of view is 45 degrees, whose cotangent is 1; that is the y scale, and x gets
    // it divided by the aspect. The 1 that ends the third row copies z into w.
    expectMatrix(projection, D3DXMATRIX(1 / aspect, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0));
    EXPECT_NEAR(transform(0, 0, zn, projection).z, 0.0f, EPS);
    EXPECT_NEAR(transform(0, 0, zf, projection).z, 1.0f, EPS);
    expectVector(transform(2, 2, 2, projection), {1 / aspect, 1, q - zn * q / 2});
}

TEST(D3DXMath, OrthographicProjectionsMapTheBoxToClipSpace)
{
    D3DXMATRIX m;
    D3DXMatrixOrthoLH(&m, 640, 480, 0, 1);
    expectVector(transform(320, 240, 1, m), {1, 1, 1});
    expectVector(transform(-320, -240, 0, m), {-1, -1, 0});
    // Bottom is 480 and top is 0, which turns y over: the corner (0, 0) lands at the upper left of
    // clip space, as pixel coordinates expect.
    D3DXMatrixOrthoOffCenterLH(&m, 0, 640, 480, 0, 0, 1);
    expectVector(transform(0, 0, 0, m), {-1, 1, 0});
    expectVector(transform(640, 480, 1, m), {1, -1, 1});
    expectVector(transform(320, 240, 0.5f, m), {0, 0, 0.5f});
}

TEST(D3DXMath, VectorHelpers)
{
    const D3DXVECTOR3 a(1, 2, 3), b(-4, 5, 0.5f);
    EXPECT_FLOAT_EQ(D3DXVec3Dot(&a, &b), -4 + 10 + 1.5f);
    D3DXVECTOR3 c;
    EXPECT_EQ(D3DXVec3Cross(&c, &a, &b), &c);
    expectVector(c, {2 * 0.5f - 3 * 5, 3 * -4 - 1 * 0.5f, 1 * 5 - 2 * -4});
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
    D3DXVec3Cross(&c, &x, &y);
    expectVector(c, {0, 0, 1});
    // The output may alias an input.
    c = a;
    // By hand this is again (1 - 15, -12 - 0.5, 5 + 8). Storing x before y and z are worked out
    // would change those two.
    D3DXVec3Cross(&c, &c, &b);
    expectVector(c, {-14, -12.5f, 13});

    const D3DXVECTOR3 v(3, 0, 4);
    EXPECT_FLOAT_EQ(D3DXVec3Length(&v), 5);
    D3DXVECTOR3 n;
    EXPECT_EQ(D3DXVec3Normalize(&n, &v), &n);
    expectVector(n, {0.6f, 0, 0.8f});
    const D3DXVECTOR3 zero3;
    // A zero vector has no direction. The result must be zero, not the NaN of a division by zero
    // length, and a NaN would fail the comparison.
    D3DXVec3Normalize(&n, &zero3);
    expectVector(n, {0, 0, 0});

    const D3DXVECTOR2 u(-6, 8), zero2;
    D3DXVECTOR2 m;
    EXPECT_FLOAT_EQ(D3DXVec2Length(&u), 10);
    D3DXVec2Normalize(&m, &u);
    EXPECT_FLOAT_EQ(m.x, -0.6f);
    EXPECT_FLOAT_EQ(m.y, 0.8f);
    D3DXVec2Normalize(&m, &zero2);
    EXPECT_EQ(m, D3DXVECTOR2(0, 0));

    // Coordinates divide by w; normals ignore the translation.
    D3DXMATRIX move;
    D3DXMatrixTranslation(&move, 1, 2, 3);
    D3DXVec3TransformNormal(&n, &x, &move);
    expectVector(n, {1, 0, 0});
    D3DXMATRIX halve;
    D3DXMatrixIdentity(&halve);
    // This makes w come out as 2, so the division halves the point.
    halve._44 = 2;
    expectVector(transform(2, 4, 6, halve), {1, 2, 3});
}

TEST(D3DXMath, VectorOperators)
{
    const D3DXVECTOR4 colour(0.349f, 0.349f, 1.0f, 0.25f);
    const float* f = colour;
    EXPECT_EQ(f[2], 1.0f);
    EXPECT_EQ(f[3], 0.25f);
    EXPECT_EQ(D3DXVECTOR4(1, 2, 3, 4) + D3DXVECTOR4(1, 1, 1, 1), D3DXVECTOR4(2, 3, 4, 5));
    EXPECT_EQ(D3DXVECTOR4(D3DXVECTOR3(1, 2, 3), 0), D3DXVECTOR4(1, 2, 3, 0));
    EXPECT_EQ(D3DXVECTOR3(1, 2, 3) - D3DXVECTOR3(1, 1, 1), D3DXVECTOR3(0, 1, 2));
    EXPECT_EQ(2.0f * D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(2, 4, 6));
    EXPECT_EQ(D3DXVECTOR2(4, 6) / 2.0f, D3DXVECTOR2(2, 3));
    EXPECT_EQ(-D3DXVECTOR2(1, -1), D3DXVECTOR2(-1, 1));
    EXPECT_EQ(D3DXVECTOR3(), D3DXVECTOR3(0, 0, 0));
}

} // namespace
