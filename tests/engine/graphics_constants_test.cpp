// Constant-buffer layouts and fills, vertex formats, and the matrices built
// from the logical 640x480 screen.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <utility>

#include "tests/engine/graphics_fixture.h"

namespace graphics_test {
namespace {

using namespace Kestrix;

// The byte layouts the shaders read: every scalar, float2 and float3 starts
// a 16-byte row of its own.
static_assert(sizeof(CB_VERTEX_2D) == 96 && offsetof(CB_VERTEX_2D, screenWidth) == 64 && offsetof(CB_VERTEX_2D, screenHeight) == 80);
// One 4x4 float matrix takes 16 * 4 = 64 bytes, so the second matrix of the structures below
// starts at byte 64 and the third at byte 128.
static_assert(sizeof(CB_VERTEX_3D) == 64);
static_assert(sizeof(CB_VERTEX_3D_WORLD) == 128 && offsetof(CB_VERTEX_3D_WORLD, worldViewProjection) == 64);
static_assert(sizeof(CB_VERTEX_3D_WORLD_INV) == 192 && offsetof(CB_VERTEX_3D_WORLD_INV, worldInverse) == 64 &&
    offsetof(CB_VERTEX_3D_WORLD_INV, worldViewProjection) == 128);
static_assert(sizeof(CB_VERTEX_BUMP) == 32 && offsetof(CB_VERTEX_BUMP, vector1) == 16);
// The matrix fills bytes 0 to 63. The four scalars then take a row each, at 64, 80, 96 and 112,
// which gives 128 bytes in all with 12 unused bytes after every scalar.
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
// Colours and scalars alternate here. Putting two scalars in one row would save space in C++ but
// would move every later field away from the offset that the material test reads.
static_assert(sizeof(CB_PIXEL_PHONG_MATERIAL) == 128 && offsetof(CB_PIXEL_PHONG_MATERIAL, specular) == 64 &&
    offsetof(CB_PIXEL_PHONG_MATERIAL, value2) == 80 && offsetof(CB_PIXEL_PHONG_MATERIAL, value4) == 112);
static_assert(sizeof(CB_PIXEL_CIRCLE_SHADOW) == 80);
static_assert(sizeof(CB_PIXEL_SPOT_LIGHT) == 112);
// Vertex structures do not follow the 16-byte rows of the constant buffers: a normal at byte 20
// sits directly behind the 20 bytes before it, where a constant-buffer field would have been moved
// on to 32.
static_assert(offsetof(NORMAL_VERTEX, normal) == 20 && offsetof(BUMP_VERTEX, tangent) == 32);

// A point through a matrix, as a row vector (x, y, z, 1).
D3DXVECTOR3 transform(const D3DXMATRIX& m, float x, float y, float z)
{
    // The translation is read from the fourth row (_41, _42, _43), which is why transposed
    // matrices in this file show it in _14, _24 and _34 instead. No division by w is made, so the
    // result is a position only for matrices whose fourth column is 0, 0, 0, 1, not for a
    // projection.
    return D3DXVECTOR3(x * m._11 + y * m._21 + z * m._31 + m._41, x * m._12 + y * m._22 + z * m._32 + m._42,
        x * m._13 + y * m._23 + z * m._33 + m._43);
}

// The tolerance is absolute. Neighbouring floats near 960 lie about 0.00006 apart, so 0.001 leaves
// room for several rounding steps and for a degree-to-radian factor that is not exact, yet still
// catches a point that is off by a visible fraction of a pixel.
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

// With a 960x720 target both screen scales are 1.5. A 640x480 sprite centred at (320, 240) is
// moved back by half its scaled size (480, 360) and then out to (480, 360), so the matrix must
// leave points where they are.
TEST_F(GraphicsConstantsTest, WorldMatrix2DCentresScalesAndTurns)
{
    initAt(960, 720);
    D3DXMATRIX world;
    gfx.createWorldMatrix2D(&world, 320, 240, 640, 480, 1, 1, 0);
    expectPoint(transform(world, 0, 0, 0), 0, 0, 0);
    // The corner comes in as (960, 720), not (640, 480): the matrix scales position and size for
    // the centring, but expects the vertices themselves to be in target pixels already.
    expectPoint(transform(world, 960, 720, 0), 960, 720, 0);

    // A 20x10 sprite at (100, 50): its centre lands there, scaled by 1.5.
    gfx.createWorldMatrix2D(&world, 100, 50, 20, 10, 2, 1, 0);
    // The scaled sprite is 30x15, so its middle vertex is (15, 7.5), which centring takes to the
    // origin. The x scale of 2 cannot move it there, and it lands on (100 * 1.5, 50 * 1.5) = (150,
    // 75).
    expectPoint(transform(world, 15, 7.5f, 0), 150, 75, 0);
    // The vertex (0, 0) becomes (-15, -7.5) after centring, and the x scale then doubles -15 to
    // -30. Scaling before centring would give 150 - 15 instead.
    expectPoint(transform(world, 0, 0, 0), 150 - 30, 75 - 7.5f, 0);

    // A quarter turn about the centre, in RotationZ's sense.
    gfx.createWorldMatrix2D(&world, 100, 50, 20, 10, 1, 1, 90);
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, static_cast<float>(90 * 0.017453293));
    // The corner is turned relative to the centre, so it is rotated alone and the place added
    // afterwards. RotationZ by 90 degrees takes (-15, -7.5) to (7.5, -15), and the corner ends at
    // (157.5, 60).
    const D3DXVECTOR3 corner = transform(turn, -15, -7.5f, 0);
    expectPoint(transform(world, 0, 0, 0), 150 + corner.x, 75 + corner.y, 0);

    // Without centring the vertex (0, 0) is the pivot and lands on the place itself. The scale of
    // 2 is used as given, without the screen scale: 150 + 10 * 2 = 170 and 75 + 10 * 2 = 95.
    gfx.createWorldMatrix2D_NotCentering(&world, 100, 50, 2, 2, 0);
    expectPoint(transform(world, 0, 0, 0), 150, 75, 0);
    expectPoint(transform(world, 10, 10, 0), 170, 95, 0);
}

// While the frame log records, each sprite's world matrix is noted with the
// centre it was placed at (in target pixels), so that a test can tell the
// size the sprite was laid out for; with the log off nothing is kept.
TEST_F(GraphicsConstantsTest, SpritePlacesAreNotedWhileTheLogRecords)
{
    initAt(960, 720);
    D3DXMATRIX world;
    // The scale of 2 and the turn of 30 degrees are there to show that they have no part in the
    // noted centre, which is only the logical place times 1.5.
    gfx.createWorldMatrix2D(&world, 100, 50, 20, 10, 2, 1, 30);
    const platform::SpritePlace* place = platform::frameLog().spritePlace(static_cast<const float*>(world));
    ASSERT_NE(place, nullptr);
    EXPECT_FLOAT_EQ(place->x, 150.0f);
    EXPECT_FLOAT_EQ(place->y, 75.0f);

    platform::frameLog().setEnabled(false);
    // The same matrix object is filled again, so a null answer also shows that the place noted for
    // it earlier is not handed out for its new contents.
    gfx.createWorldMatrix2D(&world, 200, 60, 20, 10, 1, 1, 0);
    EXPECT_EQ(platform::frameLog().spritePlace(static_cast<const float*>(world)), nullptr);
    // The first lookup found a note, so the log was recording when the test began, and it is put
    // back in that state.
    platform::frameLog().setEnabled(true);
}

// The sprite matrices are the D3DX products of their parts to the bit
// (what the shaders get, and so every recorded draw, stays the same),
// including negative, zero and non-finite parts.
// Every element the same to the bit, except that a NaN matches any NaN: the
// sign and payload an invalid operation leaves depend on the order the
// compiler gives its operands, and nothing downstream can tell them apart.
void expectSameBits(const D3DXMATRIX& actual, const D3DXMATRIX& expected)
{
    // The sixteen floats are walked as one array from _11, row by row: element i is row i / 4,
    // column i % 4, so element 12 is _41.
    const float* a = &actual._11;
    const float* e = &expected._11;
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(testing::Message() << "element " << i << ": " << a[i] << " against " << e[i]);
        // memcmp is used because == would accept 0 for -0. It would also demand one particular NaN
        // pattern, so NaNs are sorted out first. Only the expected value picks the branch: a NaN
        // where a number is expected still fails the byte comparison.
        if (std::isnan(e[i]))
            EXPECT_TRUE(std::isnan(a[i]));
        else
            EXPECT_EQ(std::memcmp(&a[i], &e[i], sizeof(float)), 0);
    }
}

// The reference is built from four D3DX matrices and compared with the one-call builder, with the
// two-step shape and place calls, and with the uncentred builder, all for the same arguments.
TEST_F(GraphicsConstantsTest, WorldMatrix2DIsTheD3DXProductToTheBit)
{
    initAt(960, 720);
    const double inf = INFINITY;
    struct Case {
        double x, y, width, height, scaleX, scaleY, angle;
    };
    // The finite rows cover mirroring, zero size, zero scale, -0 and sizes far apart. The last
    // three carry an infinity or NaN through the position, the scale and the angle. In a full
    // product 0 * infinity is NaN, so an infinite x reaches more than _41: it also spoils the
    // first column of rows whose fourth element is 0.
    const Case cases[] = {
        {100.25, 50.5, 20, 10, 1, 1, 0},
        {-3.7, 481.2, 64, 32, 1.75, 0.5, 123.4},
        {0, 0, 0, 0, -1, -2.5, -270},
        {320, 240, 16, 16, 0, 0, 90},
        {12.5, -0.0, 8, 8, -0.0, 1, 180},
        {1e30, -1e30, 1e-30, 3, 2, 2, 45.5},
        {inf, 5, 10, 10, 1, 1, 30},
        {5, 5, 10, 10, NAN, 1, 30},
        {5, 5, 10, 10, 1, 1, inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.scaleX << " " << c.angle);
        D3DXMATRIX centre, scale, turn, place;
        // The products are formed in double and narrowed to float once at the end. Narrowing a
        // factor earlier, or multiplying in another order, can change the last bit. For a width of
        // 20 the offset is -0.5 * 1.5 * 20 = -15.
        D3DXMatrixTranslation(&centre, static_cast<float>(-0.5 * gfx.screenScaleX * c.width),
            static_cast<float>(-0.5 * gfx.screenScaleY * c.height), 0.0f);
        D3DXMatrixScaling(&scale, static_cast<float>(c.scaleX), static_cast<float>(c.scaleY), 1.0f);
        D3DXMatrixRotationZ(&turn, static_cast<float>(c.angle * 0.017453293));
        D3DXMatrixTranslation(&place, static_cast<float>(gfx.screenScaleX * c.x),
            static_cast<float>(gfx.screenScaleY * c.y), 0.0f);
        // With row vectors the leftmost matrix acts first: centre, scale, turn, place. The
        // products are also grouped from the left, and since float products round at every step,
        // another grouping would be equal on paper but not to the bit.
        const D3DXMATRIX expected = centre * scale * turn * place;
        const D3DXMATRIX expectedUncentred = scale * turn * place;
        D3DXMATRIX world;
        gfx.createWorldMatrix2D(&world, c.x, c.y, c.width, c.height, c.scaleX, c.scaleY, c.angle);
        expectSameBits(world, expected);
        // A shape made once and put in place later gives the same bits.
        D3DXMATRIX shape;
        // The shape holds the first three parts, centre * scale * turn, and knows no position. The
        // left-to-right grouping of the expected product is what lets the place be multiplied in
        // last without changing a bit.
        gfx.createSpriteShape2D(&shape, c.width, c.height, c.scaleX, c.scaleY, c.angle);
        gfx.placeSpriteShape2D(&world, shape, c.x, c.y);
        expectSameBits(world, expected);
        // Width and height are not passed here, as they matter only to the centring step that this
        // builder leaves out.
        gfx.createWorldMatrix2D_NotCentering(&world, c.x, c.y, c.scaleX, c.scaleY, c.angle);
        expectSameBits(world, expectedUncentred);
    }
}

// Putting any shape in place is the D3DX product with the translation to
// the bit: flat shapes with signed zeros, zeros and tiny values where a
// sprite's elements go, and shapes just off the flat form (a -0, a 1 that
// is not quite 1, a value or a translation that is not finite).
TEST_F(GraphicsConstantsTest, PlacingAnyShapeIsTheD3DXProductToTheBit)
{
    initAt(960, 720);
    const float inf = INFINITY;
    // This is a subnormal float, below the smallest normal value of about 1.18e-38. Arithmetic
    // that flushes such values to zero would show up as a difference in bits.
    const float tiny = 1e-40f;
    struct Case {
        // a b / c d / e f: the free elements of a flat shape.
        float a, b, c, d, e, f;
        // element index and value to put in a fixed place, or -1.
        int fixedAt;
        float fixedValue;
        double x, y;
    };
    // The signed zeros matter because -0 + 0 is +0: the sign of a result depends on all the terms
    // added, including those that multiply by a fixed 0. The value 1e300 still fits a double after
    // scaling but exceeds the float range. 1.0000001f is the next float above 1, the smallest step
    // that makes _33 wrong for a flat shape.
    const Case cases[] = {
        {1, 0, 0, 1, -8, -8, -1, 0, 100.5, 50.25},
        {-0.0f, 0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -1, 0, -0.0, 0.0},
        {-0.0f, -0.0f, -0.0f, -0.0f, 0.0f, -0.0f, -1, 0, -0.0, -0.0},
        {0.5f, -0.25f, 0.25f, 0.5f, -0.0f, 3, -1, 0, -0.0, 7},
        {tiny, -tiny, -tiny, tiny, tiny, -tiny, -1, 0, -1e-45, 1e-45},
        {-1.5f, 2, -3, 4, 1e30f, -1e30f, -1, 0, 1e30, -1e30},
        {1, 2, 3, 4, 5, 6, -1, 0, 1e300, 0},
        {1, 2, 3, 4, 5, 6, -1, 0, 0, NAN},
        {inf, 0, 0, 1, 5, 6, -1, 0, 1, 1},
        {1, 0, 0, 1, 5, NAN, -1, 0, 1, 1},
        {1, 0, 0, 1, 5, 6, 2, -0.0f, 1, 1},
        {-1, 0, 0, -1, 5, 6, 7, -0.0f, 1, 1},
        {1, 0, 0, 1, 5, 6, 8, -0.0f, 1, 1},
        {1, 0, 0, 1, 5, 6, 10, 1.0000001f, 1, 1},
        {1, 0, 0, 1, 5, 6, 11, tiny, 1, 1},
        {1, 0, 0, 1, 5, 6, 14, inf, 1, 1},
        {1, 0, 0, 1, 5, 6, 15, -1, 1, 1},
        {1, 0, 0, 1, 5, 6, 3, NAN, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.e << " " << c.f << " fixed " << c.fixedAt
                                        << " " << c.fixedValue << " at " << c.x << " " << c.y);
        // The constructor takes the elements row by row, so a b and c d fill the upper left
        // corner, e f become the translation _41 and _42, and the third row and column stay those
        // of the identity.
        D3DXMATRIX shape(c.a, c.b, 0, 0, c.c, c.d, 0, 0, 0, 0, 1, 0, c.e, c.f, 0, 1);
        if (c.fixedAt >= 0)
            (&shape._11)[c.fixedAt] = c.fixedValue;
        D3DXMATRIX place;
        D3DXMatrixTranslation(&place, static_cast<float>(gfx.screenScaleX * c.x),
            static_cast<float>(gfx.screenScaleY * c.y), 0.0f);
        D3DXMATRIX expected;
        // The reference multiplies all sixteen elements without looking at the form of the shape,
        // so a shortcut for flat shapes has to agree with it or step aside when a fixed element
        // differs.
        D3DXMatrixMultiply(&expected, &shape, &place);
        D3DXMATRIX world;
        gfx.placeSpriteShape2D(&world, shape, c.x, c.y);
        expectSameBits(world, expected);
    }
}

TEST_F(GraphicsConstantsTest, WorldMatrix3DScalesOnlyXAndY)
{
    initAt(960, 720);
    D3DXMATRIX world;
    gfx.createWorldMatrix3D(&world, 100, 50, 10, 1, 1, 1, 0, 0, 0);
    // Only x and y are logical screen positions: 100 and 50 become 150 and 75, while the depth of
    // 10 passes through unscaled.
    expectPoint(transform(world, 0, 0, 0), 150, 75, 10);
    // Pitch 90 (rotation about x) and a scale of 2 on y.
    gfx.createWorldMatrix3D(&world, 0, 0, 0, 1, 2, 1, 90, 0, 0);
    D3DXMATRIX expected;
    // D3DX takes the angles as yaw, pitch, roll, so the first angle of createWorldMatrix3D belongs
    // in the second place here.
    D3DXMatrixRotationYawPitchRoll(&expected, 0.0f, static_cast<float>(90 * 0.017453293), 0.0f);
    // The y scale acts before the rotation: (0, 1, 0) becomes (0, 2, 0) and then turns to about
    // (0, 0, 2). Rotating first would put the point on the z axis, where the y scale has no
    // effect, and leave it at length 1.
    const D3DXVECTOR3 p = transform(expected, 0, 2, 0);
    expectPoint(transform(world, 0, 1, 0), p.x, p.y, p.z);
}

TEST_F(GraphicsConstantsTest, ViewProjectionAndResultMatrices)
{
    D3DXMATRIX view;
    gfx.createViewMatrix(&view, D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
    // The eye stands at z = -10 and looks towards +z. In a left-handed view space the origin is
    // therefore 10 in front of it, with a positive z.
    expectPoint(transform(view, 0, 0, 0), 0, 0, 10);

    D3DXMATRIX projection;
    Direct3D11Wrapper::createProjectionMatrix(&projection, 3.14159265 / 2, 1.0, 1.0, 100.0);
    D3DXMATRIX expected;
    D3DXMatrixPerspectiveFovLH(&expected, 3.14159265f / 2, 1.0f, 1.0f, 100.0f);
    // The wrapper takes doubles and D3DX floats, yet the bytes can be equal: halving is exact in
    // binary, so narrowing pi before or after the division gives the same float.
    EXPECT_EQ(std::memcmp(&projection, &expected, sizeof(D3DXMATRIX)), 0);

    D3DXMATRIX world = translation(1, 2, 3);
    D3DXMATRIX result;
    Direct3D11Wrapper::createResultMatrix2D(&result, &world);
    // The result is the transpose of the world: the x and z translations move from _41 and _43 to
    // _14 and _34.
    EXPECT_FLOAT_EQ(result._14, 1.0f);
    EXPECT_FLOAT_EQ(result._34, 3.0f);
    D3DXMATRIX one = identity();
    // With identity view and projection the product is the world alone, so what remains visible is
    // the transpose: _42 = 2 turns up in _24 and _41 is 0 again.
    Direct3D11Wrapper::createResultMatrix3D(&result, &world, &one, &one);
    EXPECT_FLOAT_EQ(result._24, 2.0f);
    EXPECT_FLOAT_EQ(result._41, 0.0f);
}

// The offset is in bytes and the sixteen floats are read as they lie, without undoing a transpose.
// In the result _14 is the float at offset + 12 and _41 the one at offset + 48.
D3DXMATRIX matrixAt(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return GraphicsTest::valueAt<D3DXMATRIX>(bytes, offset);
}

// Gives each test a 1280x960 device and one constant buffer per structure. The target is twice the
// logical size, so a fill that wrote 640 and 480 as the screen, or scaled a value it should pass
// on, would be noticed.
class GraphicsFillTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, then the device, then the buffers: createAll creates its
        // buffers through the device that initAt brings up.
        GraphicsTest::SetUp();
        initAt(1280, 960);
        createAll();
    }

    // Every buffer is registered under the name of its own structure, and the template argument
    // decides its size. The fills find their buffer by that name, so a test has to pass the same
    // string to the fill and to constantBytes.
    void createAll()
    {
        gfx.createConstantBuffer<CB_VERTEX_2D>("CB_VERTEX_2D");
        gfx.createConstantBuffer<CB_VERTEX_3D>("CB_VERTEX_3D");
        gfx.createConstantBuffer<CB_VERTEX_3D_WORLD>("CB_VERTEX_3D_WORLD");
        gfx.createConstantBuffer<CB_VERTEX_3D_WORLD_INV>("CB_VERTEX_3D_WORLD_INV");
        gfx.createConstantBuffer<CB_VERTEX_BUMP>("CB_VERTEX_BUMP");
        gfx.createConstantBuffer<CB_GEOMETRY_POINT_SPRITE_2D>("CB_GEOMETRY_POINT_SPRITE_2D");
        gfx.createConstantBuffer<CB_GEOMETRY_POINT_SPRITE_3D>("CB_GEOMETRY_POINT_SPRITE_3D");
        gfx.createConstantBuffer<CB_PIXEL_ALPHA>("CB_PIXEL_ALPHA");
        gfx.createConstantBuffer<CB_PIXEL_2PARAM>("CB_PIXEL_2PARAM");
        gfx.createConstantBuffer<CB_PIXEL_6PARAM>("CB_PIXEL_6PARAM");
        gfx.createConstantBuffer<CB_PIXEL_COLOR>("CB_PIXEL_COLOR");
        gfx.createConstantBuffer<CB_PIXEL_COLOR_ALPHA>("CB_PIXEL_COLOR_ALPHA");
        gfx.createConstantBuffer<CB_PIXEL_DIRECTIONAL_LIGHT>("CB_PIXEL_DIRECTIONAL_LIGHT");
        gfx.createConstantBuffer<CB_BOTH_PHONG_CAMERA>("CB_BOTH_PHONG_CAMERA");
        gfx.createConstantBuffer<CB_PIXEL_LIFE_GAUGE>("CB_PIXEL_LIFE_GAUGE");
        gfx.createConstantBuffer<CB_PIXEL_DISTORTION>("CB_PIXEL_DISTORTION");
        gfx.createConstantBuffer<CB_PIXEL_CIRCLE>("CB_PIXEL_CIRCLE");
        gfx.createConstantBuffer<CB_PIXEL_LAMBERT_MATERIAL>("CB_PIXEL_LAMBERT_MATERIAL");
        gfx.createConstantBuffer<CB_PIXEL_PHONG_MATERIAL>("CB_PIXEL_PHONG_MATERIAL");
    }

    float floatAt(const std::string& name, std::size_t offset) { return valueAt<float>(constantBytes(name), offset); }
};

TEST_F(GraphicsFillTest, Vertex2DWritesTheTransposedWorldAndTheScreen)
{
    D3DXMATRIX world = translation(10, 20, 0);
    gfx.prepareCBVertex2D("CB_VERTEX_2D", &world);
    const auto bytes = constantBytes("CB_VERTEX_2D");
    ASSERT_EQ(bytes.size(), 96u);
    const D3DXMATRIX written = matrixAt(bytes, 0);
    // The translation leaves the fourth row for the fourth column, so 10 and 20 are found at bytes
    // 12 and 28. They are not multiplied by the screen scale of 2, which belongs to the builders
    // of the world matrix.
    EXPECT_FLOAT_EQ(written._14, 10.0f);
    EXPECT_FLOAT_EQ(written._24, 20.0f);
    EXPECT_FLOAT_EQ(written._41, 0.0f);
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 64), 1280.0f);
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 80), 960.0f);
}

// Every float lands where the transpose puts it with its bits untouched (a
// negative zero, a NaN's payload), by name and through a remembered buffer,
// and the padding after the screen's size stays zero.
TEST_F(GraphicsFillTest, Vertex2DMovesEveryFloatOfTheWorldBitForBit)
{
    // Multiples of 1.25 from 1.25 to 20 are exact in a float and all different, so an element that
    // lands in the wrong place cannot pass for another.
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = static_cast<float>(i + 1) * 1.25f;
    values[6] = -0.0f;
    const std::uint32_t payloadNaN = 0x7fc12345u;
    // The pattern is copied in as bytes so that it does not depend on how a conversion or an
    // arithmetic step treats a NaN. It is a quiet NaN with extra payload bits, and those must come
    // out unchanged.
    std::memcpy(&values[9], &payloadNaN, sizeof payloadNaN);
    const D3DXMATRIX world(values);
    RememberedName<ID3D11Buffer*> remembered;
    for (const bool byName : {true, false}) {
        SCOPED_TRACE(byName ? "by name" : "remembered");
        // The fill takes a pointer to a matrix that is not const, so every pass works on its own
        // copy and the expected values stay out of reach.
        D3DXMATRIX source = world;
        if (byName)
            gfx.prepareCBVertex2D("CB_VERTEX_2D", &source);
        else
            gfx.prepareCBVertex2D("CB_VERTEX_2D", &source, remembered);
        const auto bytes = constantBytes("CB_VERTEX_2D");
        ASSERT_EQ(bytes.size(), 96u);
        // Row r, column c of the buffer must hold element c * 4 + r of the source. The NaN at
        // index 9 is thus found at row 1, column 2 and the -0 of index 6 at row 2, column 1, and
        // memcmp tells both from their look-alikes.
        for (std::size_t row = 0; row < 4; ++row)
            for (std::size_t column = 0; column < 4; ++column)
                EXPECT_EQ(std::memcmp(bytes.data() + (row * 4 + column) * 4, &values[column * 4 + row], 4), 0)
                    << row << " " << column;
        // These are the three spare words after each of the two screen scalars at 64 and 80. They
        // are read as integers so that a -0 would not pass as zero.
        for (std::size_t offset : {68u, 72u, 76u, 84u, 88u, 92u})
            EXPECT_EQ(valueAt<std::uint32_t>(bytes, offset), 0u) << offset;
    }
}

TEST_F(GraphicsFillTest, ScalarAndVectorFieldsStartTheirRows)
{
    // A case runs one fill and lists byte offsets with the floats expected there. Offsets are
    // picked to show where fields begin and, for vectors and matrices, where a component inside
    // them lies.
    struct Case {
        const char* name;
        std::function<void()> fillIt;
        std::vector<std::pair<std::size_t, float>> expected;
    };
    const D3DXVECTOR4 v(1, 2, 3, 4);
    // Transposed, this translation puts 5, 6 and 7 at bytes 12, 28 and 44 of a matrix. The lambdas
    // below hold references to it and to the identity, so both must outlive the table.
    D3DXMATRIX world = translation(5, 6, 7);
    D3DXMATRIX one = identity();
    const std::vector<Case> cases = {
        {"CB_PIXEL_ALPHA", [&] { gfx.prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.5); }, {{0, 0.5f}}},
        {"CB_PIXEL_2PARAM", [&] { gfx.prepareCBPixel2Param("CB_PIXEL_2PARAM", 0.1, 0.2); }, {{0, 0.1f}, {16, 0.2f}}},
        {"CB_PIXEL_6PARAM", [&] { gfx.prepareCBPixel6Param("CB_PIXEL_6PARAM", 1, 2, 3, 4, 5, 6); }, {{0, 1}, {32, 3}, {80, 6}}},
        {"CB_PIXEL_COLOR", [&] { gfx.prepareCBPixelColor("CB_PIXEL_COLOR", v); }, {{0, 1}, {12, 4}}},
        {"CB_BOTH_PHONG_CAMERA", [&] { gfx.prepareCBBothCamera("CB_BOTH_PHONG_CAMERA", v); }, {{4, 2}, {12, 4}}},
        {"CB_PIXEL_COLOR_ALPHA", [&] { gfx.prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", v, 0.25); }, {{8, 3}, {16, 0.25f}}},
        {"CB_PIXEL_DIRECTIONAL_LIGHT", [&] { gfx.prepareCBPixelDirectionalLight("CB_PIXEL_DIRECTIONAL_LIGHT", v, 0.75); }, {{0, 1}, {16, 0.75f}}},
        {"CB_VERTEX_BUMP", [&] { gfx.prepareCBVertexBump("CB_VERTEX_BUMP", v, D3DXVECTOR4(5, 6, 7, 8)); }, {{12, 4}, {16, 5}, {28, 8}}},
        {"CB_PIXEL_LIFE_GAUGE", [&] { gfx.prepareCBPixelLifeGauge("CB_PIXEL_LIFE_GAUGE", 1, 2, 3, D3DXVECTOR3(7, 8, 9)); },
            {{0, 1}, {16, 2}, {32, 3}, {48, 7}, {56, 9}}},
        {"CB_PIXEL_DISTORTION", [&] { gfx.prepareCBPixelDistortion("CB_PIXEL_DISTORTION", 1, 2, 3, D3DXVECTOR2(4, 5)); },
            {{32, 3}, {48, 4}, {52, 5}, {64, 1280}, {80, 960}}},
        {"CB_GEOMETRY_POINT_SPRITE_2D", [&] { gfx.prepareCBGeometryPointSprite2D("CB_GEOMETRY_POINT_SPRITE_2D", &world, 32, 52); },
            {{12, 5}, {64, 32}, {80, 52}, {96, 1280}, {112, 960}}},
        {"CB_GEOMETRY_POINT_SPRITE_3D", [&] { gfx.prepareCBGeometryPointSprite3D("CB_GEOMETRY_POINT_SPRITE_3D", &world, &one, &one, 0.5, 1.5); },
            {{12, 5}, {28, 6}, {64, 0.5f}, {80, 1.5f}}},
        {"CB_VERTEX_3D", [&] { gfx.prepareCBVertex3D("CB_VERTEX_3D", &world, &one, &one); }, {{12, 5}, {44, 7}, {60, 1}}},
        {"CB_VERTEX_3D_WORLD", [&] { gfx.prepareCBVertex3DWorld("CB_VERTEX_3D_WORLD", &world, &one, &one); }, {{12, 5}, {64 + 28, 6}}},
    };
    for (const Case& c : cases) {
        c.fillIt();
        const auto bytes = constantBytes(c.name);
        // The table offsets mean something only if the buffer was found and has contents, so an
        // empty result ends the test before any value is read.
        ASSERT_FALSE(bytes.empty()) << c.name;
        for (const auto& [offset, value] : c.expected)
            EXPECT_FLOAT_EQ(valueAt<float>(bytes, offset), value) << c.name << " @" << offset;
    }
}

// Leaves a stretch of the stack full of a byte pattern, as a busy frame
// would leave it, for the fill called next.
__attribute__((noinline)) void dirtyTheStack()
{
    // volatile keeps the compiler from dropping writes that nobody reads. The function must stay a
    // real call with its own frame, so that the pattern is left below the caller's frame, where
    // the next call puts its locals.
    volatile unsigned char scratch[4096];
    for (std::size_t i = 0; i < sizeof scratch; ++i)
        scratch[i] = 0xA5;
}

// The bytes no field covers go up as zero, so that the same fill always
// uploads the same bytes.
TEST_F(GraphicsFillTest, BytesNoFieldCoversAreZero)
{
    const struct {
        const char* name;
        std::function<void()> fillIt;
        std::size_t fieldBytes; // the fields fill the bytes before this
    } cases[] = {
        {"CB_PIXEL_ALPHA", [&] { gfx.prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.5); }, 4},
        {"CB_PIXEL_COLOR_ALPHA",
            [&] { gfx.prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", D3DXVECTOR4(1, 2, 3, 4), 0.25); }, 20},
    };
    for (const auto& c : cases) {
        // This has to come directly before the fill, since any call in between could overwrite the
        // pattern. A fill that builds its structure in an uninitialised local would then upload
        // 0xA5 in the gaps.
        dirtyTheStack();
        c.fillIt();
        const auto bytes = constantBytes(c.name);
        // A buffer that ended at its last field would make the loop below check nothing. Here
        // bytes 4 to 15 of the alpha buffer and 20 to 31 of the colour and alpha buffer are
        // examined.
        ASSERT_GT(bytes.size(), c.fieldBytes) << c.name;
        for (std::size_t i = c.fieldBytes; i < bytes.size(); ++i)
            EXPECT_EQ(bytes[i], 0) << c.name << " @" << i;
    }
}

TEST_F(GraphicsFillTest, CircleStoresItsIntegerBits)
{
    gfx.prepareCBPixelCircle("CB_PIXEL_CIRCLE", D3DXVECTOR2(3, 4), 0.5, 0.25, -1);
    const auto bytes = constantBytes("CB_PIXEL_CIRCLE");
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 4), 4.0f);
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 16), 0.5f);
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 32), 0.25f);
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 48), 1280.0f);
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 64), 960.0f);
    // The last field is read back as an integer: -1 must arrive as 0xFFFFFFFF. Had it been
    // converted to a float on the way, the bytes would be 0xBF800000.
    EXPECT_EQ(valueAt<std::int32_t>(bytes, 80), -1);
}

TEST_F(GraphicsFillTest, MaterialFillsTakeAmbientFromTheOverrideOnlyWhenAsked)
{
    // All nine colour components differ, so each checked offset tells which colour and which
    // component was written there.
    OBJModel::MATERIAL_TYPE material;
    material.Ka = D3DXVECTOR4(0.1f, 0.2f, 0.3f, 0.0f);
    material.Kd = D3DXVECTOR4(0.4f, 0.5f, 0.6f, 0.0f);
    material.Ks = D3DXVECTOR4(0.7f, 0.8f, 0.9f, 0.0f);
    const D3DXVECTOR4 white(1, 1, 1, 1);

    gfx.prepareCBPixelLambertMaterial("CB_PIXEL_LAMBERT_MATERIAL", &material, 2, 3, 4, false, white);
    auto bytes = constantBytes("CB_PIXEL_LAMBERT_MATERIAL");
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 0), 0.1f);
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 16), 2.0f);
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 36), 0.5f);
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 48), 3.0f);
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 64), 4.0f);
    // Only the flag changes from the call before. The ambient at byte 0 turns from 0.1 to the
    // override's 1, while the diffuse at byte 32 still comes from the material.
    gfx.prepareCBPixelLambertMaterial("CB_PIXEL_LAMBERT_MATERIAL", &material, 2, 3, 4, true, white);
    bytes = constantBytes("CB_PIXEL_LAMBERT_MATERIAL");
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 0), 1.0f);
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 32), 0.4f);

    gfx.prepareCBPixelPhongMaterial("CB_PIXEL_PHONG_MATERIAL", &material, 1, 2, 3, 4, 5, false, white);
    bytes = constantBytes("CB_PIXEL_PHONG_MATERIAL");
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 8), 0.3f);
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 16), 1.0f);
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 40), 0.6f);
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 48), 2.0f);
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 68), 0.8f);
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 80), 3.0f);
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 96), 4.0f);
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 112), 5.0f);

    // A subset without a material fills as one without colours.
    gfx.prepareCBPixelPhongMaterial("CB_PIXEL_PHONG_MATERIAL", nullptr, 1, 2, 3, 4, 5, true, white);
    bytes = constantBytes("CB_PIXEL_PHONG_MATERIAL");
    // The flag is set, so the ambient comes from the override even with no material to read. The
    // diffuse has no such source and is filled with -1.
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 0), 1.0f);
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 32), -1.0f);
}

TEST_F(GraphicsFillTest, WorldInverseIsWrittenUntransposed)
{
    D3DXMATRIX one = identity();
    gfx.prepareCBVertex3DWorldInverse("CB_VERTEX_3D_WORLD_INV", &one, &one, &one);
    auto bytes = constantBytes("CB_VERTEX_3D_WORLD_INV");
    // Identity matrices look the same transposed or not and are their own inverse, so this first
    // pass checks only that three whole matrices sit at 0, 64 and 128.
    for (std::size_t offset : {0u, 64u, 128u})
        EXPECT_EQ(matrixAt(bytes, offset), one) << offset;

    D3DXMATRIX world = translation(1, 2, 3);
    gfx.prepareCBVertex3DWorldInverse("CB_VERTEX_3D_WORLD_INV", &world, &one, &one);
    bytes = constantBytes("CB_VERTEX_3D_WORLD_INV");
    const D3DXMATRIX first = matrixAt(bytes, 0);
    const D3DXMATRIX inverse = matrixAt(bytes, 64);
    // The two matrices are stored differently: the world is transposed, with its x translation in
    // _14, but its inverse keeps the translation (-1, -2, -3) in the fourth row. A shader reading
    // this buffer has to allow for both forms.
    EXPECT_FLOAT_EQ(first._14, 1.0f);
    EXPECT_FLOAT_EQ(first._41, 0.0f);
    EXPECT_FLOAT_EQ(inverse._41, -1.0f);
    EXPECT_FLOAT_EQ(inverse._42, -2.0f);
    EXPECT_FLOAT_EQ(inverse._43, -3.0f);
    EXPECT_FLOAT_EQ(inverse._14, 0.0f);
}

// The fills write in one call what a map, a copy and an unmap wrote: the
// same bytes, and nothing while someone else holds the buffer mapped.
TEST_F(GraphicsFillTest, FillsWriteAsAMapCopyAndUnmapDid)
{
    struct Case {
        const char* name;
        std::function<void()> fillIt;
        // The floats of the structure at their offsets; every other byte zero.
        std::vector<std::pair<std::size_t, float>> floats;
    } cases[] = {
        {"CB_PIXEL_ALPHA", [&] { gfx.prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.25); },
            {{0, 0.25f}}},
        {"CB_PIXEL_COLOR_ALPHA",
            [&] { gfx.prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", D3DXVECTOR4(0.5f, 0.25f, 1.0f, 0.75f), 0.5); },
            {{0, 0.5f}, {4, 0.25f}, {8, 1.0f}, {12, 0.75f}, {16, 0.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ID3D11Buffer* buffer = Kestrix::getHashTableValue(gfx.constantBuffers, c.name);
        ASSERT_NE(buffer, nullptr);
        // Filled with a pattern by hand first.
        std::vector<std::uint8_t> expected = constantBytes(c.name);
        ASSERT_FALSE(expected.empty());
        D3D11_MAPPED_SUBRESOURCE mapped{};
        // Discard leaves the old contents undefined, so the whole buffer is overwritten with the
        // pattern before anything is compared.
        ASSERT_EQ(gfx.deviceContext->Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
        std::memset(mapped.pData, 0xAB, expected.size());
        // Mapped: the fill is refused and leaves the bytes alone.
        c.fillIt();
        // The fill above ran while the mapping was open. Only after the unmap is the buffer read
        // back, and it must still hold the pattern in every byte.
        gfx.deviceContext->Unmap(buffer, 0);
        EXPECT_EQ(constantBytes(c.name), std::vector<std::uint8_t>(expected.size(), 0xAB));

        // The same fill goes through once the mapping is closed, so the refusal leaves nothing
        // behind that blocks later ones. The pattern must also vanish from the bytes between the
        // fields.
        c.fillIt();
        std::fill(expected.begin(), expected.end(), std::uint8_t{0});
        for (const auto& [offset, value] : c.floats)
            std::memcpy(expected.data() + offset, &value, sizeof value);
        EXPECT_EQ(constantBytes(c.name), expected);
    }
}

TEST_F(GraphicsFillTest, FillOfAnUnknownNameWritesNothing)
{
    gfx.prepareCBPixelAlpha("CB_NOT_MADE", 1.0);
    // The lookup must not add an entry for a name it does not find, as operator[] on a map would;
    // a null buffer would then be registered under it.
    EXPECT_EQ(gfx.constantBuffers.count("CB_NOT_MADE"), 0u);

    // A buffer smaller than its structure gets no bytes past its end.
    gfx.createConstantBuffer<CB_PIXEL_ALPHA>("SMALL");
    // The buffer has 16 bytes and the two-parameter structure 32. The first value at byte 0 still
    // arrives, while the second would start at byte 16, just past the end, and is cut off.
    gfx.prepareCBPixel2Param("SMALL", 0.5, 0.75);
    const auto bytes = constantBytes("SMALL");
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_FLOAT_EQ(valueAt<float>(bytes, 0), 0.5f);
}

} // namespace
} // namespace graphics_test
