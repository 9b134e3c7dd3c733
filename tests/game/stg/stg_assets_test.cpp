// The bullet-kind tables and the shooting scene's registered resources:
// which keys exist, their files, and the cells cut from the sheets.
#include <set>

#include "game/stg/stg_assets.h"
#include "tests/game/stg/stg_fixture.h"

namespace stg_test {
namespace {

// Checks the lookup tables and vertex buffers that the stage's registration functions fill in. A
// test calls the registration functions itself, then inspects the global tables or the graphics
// object's maps. Buffer contents are checked by drawing with a buffer and reading the vertices
// back from the platform's frame log, so the values compared are those that reached the draw. The
// window size is shared state that affects cell sizes: the two tests that enlarge it do so before
// building buffers and set it back to 640 by 480 at their end.
class StgAssetsTest : public StgSceneTest {
protected:
    // The vertices of a registered buffer, read back through a draw.
    std::vector<Kestrix::POSITION_TEXTURE_VERTEX> verticesOf(const std::string& name, int count = 4)
    {
        // The frame log is the way to the vertex bytes, so the buffer is bound and drawn first and
        // the newest draw record is then examined.
        g_graphics->setVertexBuffer<Kestrix::POSITION_TEXTURE_VERTEX>(name);
        g_graphics->draw(count);
        std::vector<Kestrix::POSITION_TEXTURE_VERTEX> out;
        const platform::DrawRecord* draw = platform::frameLog().lastDraw();
        const platform::LoggedBuffer* buffer = draw ? draw->vertexBuffer(0) : nullptr;
        // A vertex is 20 bytes, three position floats and two texture floats, so four vertices
        // must be exactly 80 bytes. A missing buffer or any other size gives an empty vector,
        // which is why callers assert the size before indexing.
        if (!buffer || buffer->bytes.size() != static_cast<std::size_t>(count) * 20u)
            return out;
        for (int i = 0; i < count; ++i)
            out.push_back(buffer->as<Kestrix::POSITION_TEXTURE_VERTEX>(static_cast<std::size_t>(i) * 20u));
        return out;
    }

    static bool registered(const std::string& name)
    {
        // Uses find because operator[] would insert a null entry for an unknown key. A key that is
        // present but holds a null pointer counts as not registered.
        auto found = g_graphics->vertexBuffers.find(name);
        return found != g_graphics->vertexBuffers.end() && found->second != nullptr;
    }

    // Buffers that a registration step adds.
    template <class F>
    static std::size_t added(F step)
    {
        // Null entries are left out of both counts, so a key stored without a buffer adds nothing,
        // and neither does replacing a buffer that already exists.
        std::size_t before = 0;
        for (const auto& entry : g_graphics->vertexBuffers)
            before += entry.second != nullptr;
        step();
        std::size_t after = 0;
        for (const auto& entry : g_graphics->vertexBuffers)
            after += entry.second != nullptr;
        return after - before;
    }
};

TEST_F(StgAssetsTest, KindTablesHoldTheSizesAndRadiiOfEveryKind)
{
    struct Row {
        const char* kind;
        double width, height, radius;
    };
    // A radius of -1 marks a kind that must be absent from the radius table. Three rows have it,
    // which is why 23 sizes go with 20 radii.
    const Row rows[] = {{"TSUBU", 10, 10, 3.0}, {"SYOU", 22, 22, 3.5}, {"WAKU", 24, 24, 3.5999999046325684},
        {"TYUU", 30, 30, 5.0}, {"SHINREI", 75, 75, 10.0}, {"OODAMA", 65, 65, 15.0}, {"KOME", 13, 19, 3.0},
        {"WATER", 15, 19, 3.0}, {"ICE", 10, 16, 3.0}, {"UROKO", 17, 20, 3.0}, {"DAEN", 17, 35, 5.0},
        {"VIRUS", 9, 9, 3.0}, {"FUDA", 18, 22, 3.0}, {"YA", 15, 30, 3.0}, {"HANTEN", 12, 24, 3.0},
        {"KOU", 32, 36, 3.5}, {"ZENI", 18, 18, 3.5}, {"HEART", 32, 32, 5.0}, {"ONP", 28, 32, 3.5},
        {"KYU", 16, 32, 3.0}, {"SET", 26, 256, -1}, {"SHOOT", 16, 256, -1}, {"CURVE", 16, 256, -1}};
    registerBulletKinds();
    // The table sizes are checked before the loop because the operator[] lookups below would add
    // entries for missing keys.
    EXPECT_EQ(g_shotSizeTable.size(), 23u);
    EXPECT_EQ(g_shotRadiusTable.size(), 20u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // Stops before the lookups below could insert a zero-sized entry for a missing kind.
        ASSERT_EQ(g_shotSizeTable.count(row.kind), 1u);
        EXPECT_EQ(g_shotSizeTable[row.kind].first, row.width);
        EXPECT_EQ(g_shotSizeTable[row.kind].second, row.height);
        if (row.radius < 0) {
            EXPECT_EQ(g_shotRadiusTable.count(row.kind), 0u);
        } else {
            EXPECT_EQ(g_shotRadiusTable[row.kind], row.radius);
        }
    }
    // The stored radius is the float 3.6 widened to double, 3.5999999046325684, which differs from
    // the double literal 3.6. Exact comparisons depend on that difference.
    EXPECT_NE(g_shotRadiusTable["WAKU"], 3.6);

    // A value already stored is kept.
    g_shotSizeTable["TSUBU"] = {1.0, 2.0};
    // The second registration must leave the altered width of 1 in place instead of restoring 10.
    registerBulletKinds();
    EXPECT_EQ(g_shotSizeTable["TSUBU"].first, 1.0);
}

TEST_F(StgAssetsTest, FileTablesNameEachKeyOnceUnderItsFolder)
{
    auto check = [](const auto& table, std::string_view folder, std::size_t inFolder) {
        // The set drops repeated keys, so it matches the table's size only when all keys differ.
        std::set<std::string_view> keys;
        std::size_t count = 0;
        for (const AssetFile& file : table) {
            keys.insert(file.key);
            // The comparison yields 0 or 1, which is added to the count. A path shorter than the
            // folder is simply compared whole, since substr clamps its length.
            count += file.path.substr(0, folder.size()) == folder;
        }
        EXPECT_EQ(keys.size(), table.size());
        EXPECT_EQ(count, inFolder);
    };
    check(STG_SYSTEM_TEXTURES, "GAMEDATA\\img\\system\\", 29);
    check(STG_NUMBER_TEXTURES, "GAMEDATA\\img\\system\\", 6);
    check(ZAKO_TEXTURES, "GAMEDATA\\img\\zako\\", 7);
    check(BULLET_TEXTURES, "GAMEDATA\\img\\bullet\\", 23);
    check(STG_PIXEL_SHADERS, "GAMEDATA\\line_hlsl\\PixelShader\\", 23);
    check(STG_SOUND_EFFECTS, "GAMEDATA\\se\\", 32);
    // These spot checks fix positions as well as contents, so inserting or reordering entries
    // ahead of them makes them fail.
    EXPECT_EQ(STG_SYSTEM_TEXTURES[18].key, "POOL_WATER");
    EXPECT_EQ(STG_SYSTEM_TEXTURES[18].path, "GAMEDATA\\img\\system\\Water.png");
    EXPECT_EQ(BULLET_TEXTURES[10].path, "GAMEDATA\\img\\bullet\\shot12.png");
    EXPECT_EQ(STG_PIXEL_SHADERS[10].path, "GAMEDATA\\line_hlsl\\PixelShader\\effect\\DrawLimited_LeftRight.hlsl");
    EXPECT_EQ(STG_SOUND_EFFECTS[17].path, "GAMEDATA\\se\\system\\breakZako.wav");
}

TEST_F(StgAssetsTest, GameBuiltCellsAreMadeInTheirCounts)
{
    // Without their textures the engine's texture-sized quads stay absent;
    // the game-built cells do not need them.
    EXPECT_EQ(added(registerSTGVertexBuffers), 162u + 5u + 1u);
    // Each count is relative to the buffers left by the steps before it, so a key shared with an
    // earlier step would lower the number.
    EXPECT_EQ(added(registerNumberVertexBuffers), 38u);
    EXPECT_EQ(added(registerZakoVertexBuffers), 117u);
    EXPECT_EQ(added(registerBulletVertexBuffers), 274u);

    for (const char* colour : {"RED", "PINK", "LBLUE", "BLUE"})
        EXPECT_TRUE(registered(std::string("B_HEART_VB_") + colour));
    EXPECT_FALSE(registered("B_HEART_VB_GREEN"));
    // This kind's keys need a cell digit after the colour, so the bare colour is absent while RED0
    // and WHITE4 exist.
    EXPECT_FALSE(registered("B_KOU_VB_RED"));
    EXPECT_TRUE(registered("B_KOU_VB_RED0"));
    EXPECT_TRUE(registered("B_KOU_VB_WHITE4"));
    EXPECT_TRUE(registered("B_ONP_VB_PINK2"));
    EXPECT_FALSE(registered("B_ONP_VB_PINK3"));
    EXPECT_FALSE(registered("L_CURVE_VB_RED"));
    EXPECT_TRUE(registered("L_SHOOT_VB_WHITE"));
    EXPECT_FALSE(registered("ZAKO_BREAK_VB_ORANGE"));
    EXPECT_FALSE(registered("ENEMY_DELETE_VB_PINK0"));
    EXPECT_TRUE(registered("ENEMY_DELETE_VB_YELLOW7"));
    EXPECT_TRUE(registered("BLUE_FAIRY_LEFT_VB_3"));
    EXPECT_TRUE(registered("KARASU_RIGHT_VB_1"));
    EXPECT_TRUE(registered("GREEN_ONMYOU_RING_BIG_VB"));
    EXPECT_TRUE(registered("GRAZE_FIRE_VB_RED0"));
    EXPECT_TRUE(registered("BULLET_DELETE_VB_WHITE7"));
    EXPECT_TRUE(registered("LASER_TOP_VB_PINK"));
    EXPECT_TRUE(registered("NORMAL_NUMBER_VB_12"));
    EXPECT_TRUE(registered("FPS_NUMBER_VB_10"));
}

TEST_F(StgAssetsTest, CellsUseTheRoundedStepsAndTheWindowScale)
{
    // The size is set before registering so that the cells come out at twice their 640 by 480
    // size: the 13 by 19 KOME becomes 26 by 38.
    setWindowSize(1280.0, 960.0);
    registerSTGVertexBuffers();
    registerNumberVertexBuffers();
    registerZakoVertexBuffers();
    registerBulletVertexBuffers();

    struct Cell {
        const char* key;
        float width, height, uLeft, uRight, vTop, vBottom;
    };
    // Texture edges are written as index times a rounded float step, to match the cells' own
    // arithmetic. A third row is 2 * 0.333 to 0.999, not to 1. The index can differ from the key's
    // digit: BLUE_FAIRY_RIGHT_VB_4 is column 14, from 0.875 to 0.9375. NORMAL_NUMBER_VB_12 starts
    // at 1.2, beyond the sheet's right edge.
    const Cell cells[] = {
        {"NORMAL_NUMBER_VB_7", 26.0f, 32.0f, 7 * 0.1f, 7 * 0.1f + 0.1f, 0.0f, 1.0f},
        {"NORMAL_NUMBER_VB_12", 26.0f, 32.0f, 12 * 0.1f, 12 * 0.1f + 0.1f, 0.0f, 1.0f},
        {"SPELL_FONT_VB_10", 7.909f * 2.0f, 18.0f, 10 * 0.0909f, 10 * 0.0909f + 0.0909f, 0.0f, 1.0f},
        {"FPS_NUMBER_VB_3", 9.3f * 2.0f, 20.0f, 3 * 0.1f, 3 * 0.1f + 0.1f, 0.0f, 1.0f},
        {"SUNFLOWER_LEFT_VB_4", 128.0f, 128.0f, 4 * 0.2f, 4 * 0.2f + 0.2f, 2 * 0.333f, 2 * 0.333f + 0.333f},
        {"RED_GHOST_RIGHT_VB_7", 64.0f, 64.0f, 7 * 0.125f, 7 * 0.125f + 0.125f, 0.5f + 2 * 0.166f,
            0.5f + 2 * 0.166f + 0.166f},
        {"BLUE_FAIRY_RIGHT_VB_4", 64.0f, 64.0f, 14 * 0.0625f, 14 * 0.0625f + 0.0625f, 0.0f, 0.5f},
        {"GREEN_KEDAMA_VB", 64.0f, 64.0f, 2 * 0.33f, 2 * 0.33f + 0.33f, 0.0f, 1.0f},
        {"RED_ONMYOU_RING_BIG_VB", 100.0f, 100.0f, 0.33f, 0.33f + 0.33f, 2 * 0.33f, 1.0f},
        {"ICE_VB_3", 128.0f, 128.0f, 0.5f, 1.0f, 0.5f, 1.0f},
        {"B_KOME_VB_LBLUE", 26.0f, 38.0f, 4 * 0.1f, 4 * 0.1f + 0.1f, 0.0f, 1.0f},
        {"B_KOU_VB_GREEN2", 64.0f, 72.0f, 2 * 0.2f, 2 * 0.2f + 0.2f, 3 * 0.1f, 3 * 0.1f + 0.1f},
        {"B_HEART_VB_BLUE", 64.0f, 64.0f, 3 * 0.24f, 3 * 0.24f + 0.24f, 0.0f, 1.0f},
        {"L_SET_VB_DBLUE", 52.0f, 512.0f, 6 * 0.1f, 6 * 0.1f + 0.1f, 0.0f, 1.0f},
        {"ENEMY_DELETE_VB_GREEN5", 64.0f, 64.0f, 2 * 0.25f, 2 * 0.25f + 0.25f, 5 * 0.125f, 5 * 0.125f + 0.125f},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.key);
        const auto quad = verticesOf(c.key);
        ASSERT_EQ(quad.size(), 4u);
        // Top-left, bottom-left, top-right, bottom-right.
        EXPECT_FLOAT_EQ(quad[0].position.x, 0.0f);
        EXPECT_FLOAT_EQ(quad[1].position.y, c.height);
        EXPECT_FLOAT_EQ(quad[2].position.x, c.width);
        EXPECT_FLOAT_EQ(quad[3].position.y, c.height);
        // Vertices 0 and 3 are opposite corners, so together they give all four texture edges.
        EXPECT_FLOAT_EQ(quad[0].texcoord.x, c.uLeft);
        EXPECT_FLOAT_EQ(quad[0].texcoord.y, c.vTop);
        EXPECT_FLOAT_EQ(quad[3].texcoord.x, c.uRight);
        EXPECT_FLOAT_EQ(quad[3].texcoord.y, c.vBottom);
    }

    // Unit quads are not scaled.
    const auto unit = verticesOf("ZAKO_BREAK_VB_BLUE");
    // The corners stay at -1 and 1 even though the window is at double size here.
    ASSERT_EQ(unit.size(), 4u);
    EXPECT_FLOAT_EQ(unit[0].position.x, -1.0f);
    EXPECT_FLOAT_EQ(unit[3].position.y, 1.0f);
    EXPECT_FLOAT_EQ(unit[0].texcoord.x, 0.5f);
    EXPECT_FLOAT_EQ(unit[0].texcoord.y, 0.0f);

    // This shape is a triangle of 60 bytes, so the count of 3 has to be passed; the default of 4
    // would expect 80 bytes and return nothing.
    const auto needle = verticesOf("FERRIN_NEEDLE_HIT_VB", 3);
    ASSERT_EQ(needle.size(), 3u);
    EXPECT_FLOAT_EQ(needle[0].position.x, 16.0f);
    EXPECT_FLOAT_EQ(needle[1].position.y, 32.0f);
    EXPECT_FLOAT_EQ(needle[2].position.x, 32.0f);
    EXPECT_FLOAT_EQ(needle[0].texcoord.x, 0.5f);
    setWindowSize(640.0, 480.0);
}

TEST_F(StgAssetsTest, PlayfieldBuffersTargetsAndViewportFollowTheWindowScale)
{
    // 960 by 720 is a scale of 1.5. The field's corners (32, 16) and (416, 464) become (48, 24)
    // and (624, 696).
    setWindowSize(960.0, 720.0);
    scene->createRenderTargets();
    const auto field = verticesOf("2D_STG_VB");
    ASSERT_EQ(field.size(), 4u);
    EXPECT_FLOAT_EQ(field[0].position.x, 48.0f);
    EXPECT_FLOAT_EQ(field[0].position.y, 24.0f);
    EXPECT_FLOAT_EQ(field[3].position.x, 624.0f);
    EXPECT_FLOAT_EQ(field[3].position.y, 696.0f);
    // Texture coordinates do not change with the scale, being fractions of the 640 by 480 screen:
    // 32 / 640 is 0.05.
    EXPECT_FLOAT_EQ(field[0].texcoord.x, 0.05f);
    EXPECT_FLOAT_EQ(field[3].texcoord.y, 464.0f / 480.0f);
    const auto board = verticesOf("3D_STG_VB");
    ASSERT_EQ(board.size(), 4u);
    EXPECT_FLOAT_EQ(board[0].position.x, -9.0f);
    EXPECT_FLOAT_EQ(board[3].position.y, 12.0f);
    const auto viewport = g_graphics->viewports.find("STG_SCREEN");
    // The entry and its pointer are both asserted before the viewport is read through them.
    ASSERT_NE(viewport, g_graphics->viewports.end());
    ASSERT_NE(viewport->second, nullptr);
    EXPECT_FLOAT_EQ(viewport->second->TopLeftX, 48.0f);
    // The viewport covers the same rectangle as the field quad: 624 - 48 = 576 wide and 696 - 24 =
    // 672 high.
    EXPECT_FLOAT_EQ(viewport->second->Width, 576.0f);
    EXPECT_FLOAT_EQ(viewport->second->Height, 672.0f);
    for (const char* target : {"STG_SECOND", "FOURTH", "SAVED", "SAVED2"})
        EXPECT_EQ(g_graphics->renderTargetViews.count(target), 1u) << target;
    setWindowSize(640.0, 480.0);
}

} // namespace
} // namespace stg_test
