/*
 * Loads the pictures, pixel shaders and sound effects named in constant tables into g_graphics and
 * g_audio, cuts the pictures into named vertex buffers, and fills the shared bullet size and
 * radius tables. registerSTGAssets runs the steps in order, textures ahead of the buffers that
 * name them. Sheets are cut in two ways: by a graphics helper that is given only the texture's
 * key, or by explicit cells whose corners and texture fractions are worked out here. Explicit
 * cells sized in pixels take in the global screen scale as they are built, so it has to be set
 * before registration. A missing graphics or audio object makes the steps that need it do nothing,
 * without an error.
 */
#include "game/stg/stg_assets.h"

#include <string>

#include "game/framework/globals.h"

// --- Tables -------------------------------------------------------------

const std::array<BulletKindSize, 23> BULLET_KIND_SIZES = {{
    {"TSUBU", 10.0, 10.0, 3.0},
    {"SYOU", 22.0, 22.0, 3.5},
    {"WAKU", 24.0, 24.0, static_cast<double>(3.6f)},
    {"TYUU", 30.0, 30.0, 5.0},
    {"SHINREI", 75.0, 75.0, 10.0},
    {"OODAMA", 65.0, 65.0, 15.0},
    {"KOME", 13.0, 19.0, 3.0},
    {"WATER", 15.0, 19.0, 3.0},
    {"ICE", 10.0, 16.0, 3.0},
    {"UROKO", 17.0, 20.0, 3.0},
    {"DAEN", 17.0, 35.0, 5.0},
    {"VIRUS", 9.0, 9.0, 3.0},
    {"FUDA", 18.0, 22.0, 3.0},
    {"YA", 15.0, 30.0, 3.0},
    {"HANTEN", 12.0, 24.0, 3.0},
    {"KOU", 32.0, 36.0, 3.5},
    {"ZENI", 18.0, 18.0, 3.5},
    {"HEART", 32.0, 32.0, 5.0},
    {"ONP", 28.0, 32.0, 3.5},
    {"KYU", 16.0, 32.0, 3.0},
    // Lasers: width and length, no radius.
    {"SET", 26.0, 256.0, -1.0},
    {"SHOOT", 16.0, 256.0, -1.0},
    {"CURVE", 16.0, 256.0, -1.0},
}};

// The order is the layout of the sheets: entry c is the strip that starts at c * 0.1, a row in
// some sheets and a column in others. Reordering the names would attach them to the wrong strips,
// and an eleventh colour would start at 1.0, past the edge of the picture.
const std::array<std::string_view, 10> BULLET_COLOURS = {
    "RED", "ORANGE", "YELLOW", "GREEN", "LBLUE", "BLUE", "DBLUE", "PURPLE", "PINK", "WHITE"};

// The array size must match the number of rows. Too many rows fail to compile, but too few leave
// blank entries at the end that the registering loop would still pass on. The same holds for the
// other tables of this type.
const std::array<AssetFile, 89> STG_SYSTEM_TEXTURES = {{
    {"STG_FRAME", "GAMEDATA\\img\\system\\frame.png"},
    {"STG_DIFFICULTY", "GAMEDATA\\img\\system\\difficulty.png"},
    {"FRAME_STRING", "GAMEDATA\\img\\system\\frame_string.png"},
    {"FRAME_KAKERA", "GAMEDATA\\img\\system\\frame_kakera.png"},
    {"FRAME_LINE", "GAMEDATA\\img\\system\\frame_line.png"},
    {"FRAME_LIFEBOMB", "GAMEDATA\\img\\system\\frame_lifebomb.png"},
    {"BULLET_DELETE", "GAMEDATA\\img\\system\\bullet_delete.png"},
    {"SHINE_BALL", "GAMEDATA\\img\\system\\shineball.png"},
    {"GRAZE_FIRE", "GAMEDATA\\img\\system\\graze_fire.png"},
    {"ENEMY_DELETE", "GAMEDATA\\img\\system\\enemy_delete.png"},
    {"BREAK_LIGHT", "GAMEDATA\\img\\system\\break_light.png"},
    {"ZAKO_BREAK", "GAMEDATA\\img\\system\\zako_break.png"},
    {"RAIN_GAUGE", "GAMEDATA\\img\\system\\rain_gauge.png"},
    {"RAIN_GAUGE_WATER", "GAMEDATA\\img\\system\\rain_gauge_water.png"},
    {"RAIN_GAUGE_LINE", "GAMEDATA\\img\\system\\rain_gauge_line.png"},
    {"RAIN_GAUGE_STRING", "GAMEDATA\\img\\system\\rain_gauge_string.png"},
    {"POINT_POOL", "GAMEDATA\\img\\system\\point_pool.png"},
    {"ML_STRING", "GAMEDATA\\img\\system\\ml.png"},
    {"POOL_WATER", "GAMEDATA\\img\\system\\Water.png"},
    {"DROP", "GAMEDATA\\img\\system\\drop.png"},
    {"ITEM_BORDER_STRING", "GAMEDATA\\img\\system\\item_border_string.png"},
    {"PAUSE_TITLE", "GAMEDATA\\img\\system\\pausetitle.png"},
    {"PAUSE_SUBTITLE", "GAMEDATA\\img\\system\\pausesubtitle.png"},
    {"PAUSE_MENU", "GAMEDATA\\img\\system\\pausemenu.png"},
    {"PAUSE_MENU_EN", "GAMEDATA\\img\\system\\pausemenuen.png"},
    {"CONFIRM_MENU", "GAMEDATA\\img\\system\\confirmmenu.png"},
    {"CONFIRM_MENU_EN", "GAMEDATA\\img\\system\\confirmmenuen.png"},
    {"PAUSE_STONE", "GAMEDATA\\img\\system\\pausestone.png"},
    {"PAUSE_CREDIT", "GAMEDATA\\img\\system\\credit.png"},
    {"HITBOX_CIRCLE", "GAMEDATA\\img\\player\\others\\hitbox_circle.png"},
    {"HITBOX_POINT", "GAMEDATA\\img\\player\\others\\hitbox_point.png"},
    {"HIT_EFFECT", "GAMEDATA\\img\\player\\attack\\hit_effect.png"},
    {"LASER_TOP", "GAMEDATA\\img\\bullet\\lasertop.png"},
    {"STAGE_TITLE_CLOUD", "GAMEDATA\\img\\stage\\stage_title_cloud.png"},
    {"BGM_TITLE", "GAMEDATA\\img\\stage\\bgm_title.png"},
    {"ENEMY_MARKER", "GAMEDATA\\img\\boss\\system\\enemy_marker.png"},
    {"LIFE_GAUGE", "GAMEDATA\\img\\boss\\system\\life_gauge.png"},
    {"LIFE_GAUGE_RED", "GAMEDATA\\img\\boss\\system\\life_gauge_red.png"},
    {"BOSS_NAME", "GAMEDATA\\img\\boss\\system\\boss_name.png"},
    {"SPELL_STAR", "GAMEDATA\\img\\boss\\system\\spell_star.png"},
    {"TIME_CIRCLE", "GAMEDATA\\img\\boss\\system\\timecircle.png"},
    {"SPELL_FRAME", "GAMEDATA\\img\\boss\\system\\spellframe.png"},
    {"SPELL_STRING", "GAMEDATA\\img\\boss\\system\\spellstring.png"},
    {"HISTORY", "GAMEDATA\\img\\boss\\system\\history.png"},
    {"BONUS", "GAMEDATA\\img\\boss\\system\\bonus.png"},
    {"FAILED", "GAMEDATA\\img\\boss\\system\\failed.png"},
    {"BONUS_EXTEND", "GAMEDATA\\img\\boss\\system\\bonus_extend.png"},
    {"PLUS", "GAMEDATA\\img\\boss\\system\\plus.png"},
    {"MASTER", "GAMEDATA\\img\\boss\\system\\master.png"},
    {"BREAK_TIME", "GAMEDATA\\img\\boss\\system\\times.png"},
    {"BACK_AURA", "GAMEDATA\\img\\boss\\effect\\back_aura.png"},
    {"SMOKE_AURA", "GAMEDATA\\img\\boss\\effect\\smoke_aura.png"},
    {"RISE_AURA", "GAMEDATA\\img\\boss\\effect\\rise_aura.png"},
    {"MAGIC_CIRCLE", "GAMEDATA\\img\\boss\\effect\\hex.png"},
    {"CHARGE", "GAMEDATA\\img\\boss\\effect\\charge.png"},
    {"POWER_WATER", "GAMEDATA\\img\\boss\\effect\\power_water.png"},
    {"POWER_STONE", "GAMEDATA\\img\\boss\\effect\\power_stone.png"},
    {"INFORMATION", "GAMEDATA\\img\\boss\\effect\\information.png"},
    {"ITEM_RAIN", "GAMEDATA\\img\\item\\ameitem.png"},
    {"GAUGE_RAIN", "GAMEDATA\\img\\item\\ame.png"},
    {"ITEM_SCORE", "GAMEDATA\\img\\item\\score.png"},
    {"ITEM_SCORE_Y", "GAMEDATA\\img\\item\\score_y.png"},
    {"ITEM_TAMAKESHI", "GAMEDATA\\img\\item\\tamakeshi.png"},
    {"ITEM_LIFE", "GAMEDATA\\img\\item\\life.png"},
    {"ITEM_LIFEPIECE", "GAMEDATA\\img\\item\\lifePiece.png"},
    {"ITEM_BOMB", "GAMEDATA\\img\\item\\bomb.png"},
    {"ITEM_BOMBPIECE", "GAMEDATA\\img\\item\\bombPiece.png"},
    {"SCORE_ABOVE", "GAMEDATA\\img\\item\\score_above.png"},
    {"LIFE_ABOVE", "GAMEDATA\\img\\item\\life_above.png"},
    {"BOMB_ABOVE", "GAMEDATA\\img\\item\\bomb_above.png"},
    {"RAIN_ABOVE", "GAMEDATA\\img\\item\\ame_above.png"},
    {"TALK_NAMEBACK", "GAMEDATA\\img\\talk\\talk_nameback.png"},
    {"BALLOON_BIG_FIRST", "GAMEDATA\\img\\talk\\balloon_big_first.png"},
    {"BALLOON_BIG_FIRST_R", "GAMEDATA\\img\\talk\\balloon_big_first_r.png"},
    {"BALLOON_BIG_MID", "GAMEDATA\\img\\talk\\balloon_big_mid.png"},
    {"BALLOON_BIG_LAST", "GAMEDATA\\img\\talk\\balloon_big_last.png"},
    {"BALLOON_BIG_LAST_R", "GAMEDATA\\img\\talk\\balloon_big_last_r.png"},
    {"BALLOON_SMALL_FIRST", "GAMEDATA\\img\\talk\\balloon_small_first.png"},
    {"BALLOON_SMALL_FIRST_R", "GAMEDATA\\img\\talk\\balloon_small_first_r.png"},
    {"BALLOON_SMALL_MID", "GAMEDATA\\img\\talk\\balloon_small_mid.png"},
    {"BALLOON_SMALL_LAST", "GAMEDATA\\img\\talk\\balloon_small_last.png"},
    {"BALLOON_SMALL_LAST_R", "GAMEDATA\\img\\talk\\balloon_small_last_r.png"},
    {"NEEDLE_BIG_FIRST", "GAMEDATA\\img\\talk\\needle_big_first.png"},
    {"NEEDLE_BIG_MID", "GAMEDATA\\img\\talk\\needle_big_mid.png"},
    {"NEEDLE_BIG_LAST", "GAMEDATA\\img\\talk\\needle_big_last.png"},
    {"NEEDLE_SMALL_FIRST", "GAMEDATA\\img\\talk\\needle_small_first.png"},
    {"NEEDLE_SMALL_MID", "GAMEDATA\\img\\talk\\needle_small_mid.png"},
    {"NEEDLE_SMALL_LAST", "GAMEDATA\\img\\talk\\needle_small_last.png"},
    {"NOISE_MAP", "GAMEDATA\\img\\back\\stage2\\stage\\noise.jpg"},
}};

// Registered in the same way as the system pictures, but cut up by registerNumberVertexBuffers:
// some of these are used whole and others are strips of equal cells.
const std::array<AssetFile, 9> STG_NUMBER_TEXTURES = {{
    {"FPS_NUMBER", "GAMEDATA\\img\\system\\ipap_number.png"},
    {"FPS_STRING", "GAMEDATA\\img\\system\\fps.png"},
    {"NORMAL_NUMBER", "GAMEDATA\\img\\system\\contra_number.png"},
    {"FPS_SIGN", "GAMEDATA\\img\\system\\ipap_sign.png"},
    {"NORMAL_SIGN", "GAMEDATA\\img\\system\\contra_sign.png"},
    {"NORMAL_SECOND", "GAMEDATA\\img\\system\\second.png"},
    {"SPELL_FONT", "GAMEDATA\\img\\boss\\system\\spellfont.png"},
    {"STAGE_CLEAR", "GAMEDATA\\img\\stage\\stage_clear.png"},
    {"CLEAR_BONUS", "GAMEDATA\\img\\stage\\clear_bonus.png"},
}};

// The texture tables all go into the same graphics object, so a key should be unique across them
// and not just within its own table. These keys carry no prefix: ICE here stays apart from the
// bullet picture only because that one is called B_ICE.
const std::array<AssetFile, 7> ZAKO_TEXTURES = {{
    {"FAIRY", "GAMEDATA\\img\\zako\\fairy.png"},
    {"SUNFLOWER", "GAMEDATA\\img\\zako\\sunflower.png"},
    {"GHOST", "GAMEDATA\\img\\zako\\ghost.png"},
    {"ICE", "GAMEDATA\\img\\zako\\ice.png"},
    {"KARASU", "GAMEDATA\\img\\zako\\karasu.png"},
    {"KEDAMA", "GAMEDATA\\img\\zako\\kedama.png"},
    {"ONMYOU", "GAMEDATA\\img\\zako\\onmyou.png"},
}};

// The keys follow BULLET_KIND_SIZES in the same order, with B_ before the bullet kinds and L_
// before the three lasers. The numbers in the file names have gaps (shot10 is followed by shot12),
// so a path cannot be worked out from a kind's index.
const std::array<AssetFile, 23> BULLET_TEXTURES = {{
    {"B_TSUBU", "GAMEDATA\\img\\bullet\\shot01.png"},
    {"B_SYOU", "GAMEDATA\\img\\bullet\\shot02.png"},
    {"B_WAKU", "GAMEDATA\\img\\bullet\\shot03.png"},
    {"B_TYUU", "GAMEDATA\\img\\bullet\\shot04.png"},
    {"B_SHINREI", "GAMEDATA\\img\\bullet\\shot05.png"},
    {"B_OODAMA", "GAMEDATA\\img\\bullet\\shot06.png"},
    {"B_KOME", "GAMEDATA\\img\\bullet\\shot07.png"},
    {"B_WATER", "GAMEDATA\\img\\bullet\\shot08.png"},
    {"B_ICE", "GAMEDATA\\img\\bullet\\shot09.png"},
    {"B_UROKO", "GAMEDATA\\img\\bullet\\shot10.png"},
    {"B_DAEN", "GAMEDATA\\img\\bullet\\shot12.png"},
    {"B_VIRUS", "GAMEDATA\\img\\bullet\\shot13.png"},
    {"B_FUDA", "GAMEDATA\\img\\bullet\\shot16.png"},
    {"B_YA", "GAMEDATA\\img\\bullet\\shot17.png"},
    {"B_HANTEN", "GAMEDATA\\img\\bullet\\shot22.png"},
    {"B_KOU", "GAMEDATA\\img\\bullet\\shot23.png"},
    {"B_ZENI", "GAMEDATA\\img\\bullet\\shot24.png"},
    {"B_HEART", "GAMEDATA\\img\\bullet\\shot25.png"},
    {"B_ONP", "GAMEDATA\\img\\bullet\\shot26.png"},
    {"B_KYU", "GAMEDATA\\img\\bullet\\shot27.png"},
    {"L_SET", "GAMEDATA\\img\\bullet\\laser01.png"},
    {"L_SHOOT", "GAMEDATA\\img\\bullet\\laser02.png"},
    {"L_CURVE", "GAMEDATA\\img\\bullet\\laser03.png"},
}};

// Rows give the key first and the path second, as in the other tables, although the call that
// registers them takes the two the other way round.
const std::array<AssetFile, 23> STG_PIXEL_SHADERS = {{
    {"RAIN_GAUGE_PS", "GAMEDATA\\line_hlsl\\PixelShader\\effect\\RainGauge.hlsl"},
    {"POOL_WATER_PS", "GAMEDATA\\line_hlsl\\PixelShader\\effect\\PoolWater.hlsl"},
    {"RAIN_AREA_PS", "GAMEDATA\\line_hlsl\\PixelShader\\effect\\RainArea.hlsl"},
    {"INV_BREAK_PS", "GAMEDATA\\line_hlsl\\PixelShader\\effect\\InvBreak.hlsl"},
    {"BOMB_BACK_PS", "GAMEDATA\\line_hlsl\\PixelShader\\effect\\BombBack.hlsl"},
    {"LIFE_GAUGE1_PS", "GAMEDATA\\line_hlsl\\PixelShader\\effect\\LifeGauge1.hlsl"},
    {"LIFE_GAUGE2_PS", "GAMEDATA\\line_hlsl\\PixelShader\\effect\\LifeGauge2.hlsl"},
    {"DISTORTION_PS", "GAMEDATA\\line_hlsl\\PixelShader\\effect\\Distortion.hlsl"},
    {"FILL_COLOR_PS", "GAMEDATA\\line_hlsl\\PixelShader\\effect\\FillColor.hlsl"},
    {"BOX_FILTER_SAMPLING_PS", "GAMEDATA\\line_hlsl\\PixelShader\\effect\\BoxFilterSampling.hlsl"},
    {"DL_LEFT_RIGHT_PS", "GAMEDATA\\line_hlsl\\PixelShader\\effect\\DrawLimited_LeftRight.hlsl"},
    {"ADD_DROP_PS", "GAMEDATA\\line_hlsl\\PixelShader\\boss\\AddDrop.hlsl"},
    {"UPDATE_DROP_PS", "GAMEDATA\\line_hlsl\\PixelShader\\boss\\UpdateDrop.hlsl"},
    {"DROP_BLUR_PS", "GAMEDATA\\line_hlsl\\PixelShader\\boss\\DropBlur.hlsl"},
    {"MAKE_NORMAL_MAP_PS", "GAMEDATA\\line_hlsl\\PixelShader\\boss\\MakeNormalMap.hlsl"},
    {"DROP_SHADER_PS", "GAMEDATA\\line_hlsl\\PixelShader\\boss\\DropShader.hlsl"},
    {"AQUARIUM_PS", "GAMEDATA\\line_hlsl\\PixelShader\\boss\\Aquarium.hlsl"},
    {"AQUARIUM_CIRCLE_PS", "GAMEDATA\\line_hlsl\\PixelShader\\boss\\AquariumCircle.hlsl"},
    {"LISKET_CUTIN_PS", "GAMEDATA\\line_hlsl\\PixelShader\\boss\\LisketCutin.hlsl"},
    {"WAVE_MAP_UPDATE_PS", "GAMEDATA\\line_hlsl\\PixelShader\\stageback\\WaveMapUpdate.hlsl"},
    {"MAKE_PARALLAX_MAP_PS", "GAMEDATA\\line_hlsl\\PixelShader\\stageback\\MakeParallaxMap.hlsl"},
    {"DUMMY_FOG_PS", "GAMEDATA\\line_hlsl\\PixelShader\\stageback\\DummyFog.hlsl"},
    {"DUMMY_FOG2_PS", "GAMEDATA\\line_hlsl\\PixelShader\\stageback\\DummyFog2.hlsl"},
}};

// These keys go to the audio object, so they may repeat a texture key without a clash: FAILED is
// both a sound here and a picture in STG_SYSTEM_TEXTURES.
const std::array<AssetFile, 32> STG_SOUND_EFFECTS = {{
    {"SHOT", "GAMEDATA\\se\\attack\\shot.wav"},
    {"SET_LASER", "GAMEDATA\\se\\attack\\setlaser.wav"},
    {"SHOOT_LASER", "GAMEDATA\\se\\attack\\shootlaser.wav"},
    {"BIG_NOISE", "GAMEDATA\\se\\attack\\bignoise.wav"},
    {"BELL", "GAMEDATA\\se\\attack\\bell.wav"},
    {"WATER", "GAMEDATA\\se\\attack\\water.wav"},
    {"SHORTPOWER", "GAMEDATA\\se\\attack\\shortpower.wav"},
    {"LONGPOWER", "GAMEDATA\\se\\attack\\longpower.wav"},
    {"KATA", "GAMEDATA\\se\\attack\\kata.wav"},
    {"BELL2", "GAMEDATA\\se\\attack\\bell2.wav"},
    {"WAVE_LONG", "GAMEDATA\\se\\attack\\wave_long.wav"},
    {"WAVE_SHORT", "GAMEDATA\\se\\attack\\wave_short.wav"},
    {"EXPLODE", "GAMEDATA\\se\\attack\\explode.wav"},
    {"GRAZE", "GAMEDATA\\se\\system\\graze.wav"},
    {"PLAYERSHOT_TALK", "GAMEDATA\\se\\system\\playershot_talk.wav"},
    {"DAMAGE_NORMAL", "GAMEDATA\\se\\system\\damage_normal.wav"},
    {"DAMAGE_CHANCE", "GAMEDATA\\se\\system\\damage_chance.wav"},
    {"BREAK_ZAKO", "GAMEDATA\\se\\system\\breakZako.wav"},
    {"ITEM_GET", "GAMEDATA\\se\\system\\itemget.wav"},
    {"EXTEND", "GAMEDATA\\se\\system\\extend.wav"},
    {"SPELL_GET", "GAMEDATA\\se\\system\\spellget.wav"},
    {"BOSS_BREAK_MID", "GAMEDATA\\se\\system\\bossbreakmid.wav"},
    {"BOSS_BREAK_FINAL", "GAMEDATA\\se\\system\\bossbreakfinal.wav"},
    {"TIMER", "GAMEDATA\\se\\system\\timer.wav"},
    {"TIMER_BIG", "GAMEDATA\\se\\system\\timer_big.wav"},
    {"SPELLCARD", "GAMEDATA\\se\\system\\spellcard.wav"},
    {"FAILED", "GAMEDATA\\se\\system\\failed.wav"},
    {"BOMB", "GAMEDATA\\se\\system\\bomb.wav"},
    {"PROTECT", "GAMEDATA\\se\\system\\protect.wav"},
    {"BIG_EXPLODE", "GAMEDATA\\se\\system\\bigexplode.wav"},
    {"PAUSE", "GAMEDATA\\se\\system\\pause.wav"},
    {"SMALL", "GAMEDATA\\se\\system\\small.wav"},
}};

// --- Quads --------------------------------------------------------------

POSITION_TEXTURE_VERTEX makeTexturedVertex(float x, float y, float z, float u, float v)
{
    POSITION_TEXTURE_VERTEX vertex;
    vertex.position = D3DXVECTOR3(x, y, z);
    vertex.texcoord = D3DXVECTOR2(u, v);
    return vertex;
}

// Builds a rectangle with its top-left corner at the origin, sized in unscaled pixels, showing the
// part of the texture that starts at (uLeft, vTop). The texture values are fractions of the whole
// picture, so a cell in a sheet of ten columns is 0.1 wide.
void buildCellQuad(POSITION_TEXTURE_VERTEX (&quad)[4], float width, float height, float uLeft, float vTop,
    float cellWidth, float cellHeight)
{
    // The screen scale is multiplied into the corners here, so a later change of scale does not
    // reach a quad that is already built. At a scale of 1.5 a 32 pixel cell becomes 48 wide.
    const float w = width * static_cast<float>(g_screenScaleX);
    const float h = height * static_cast<float>(g_screenScaleY);
    const float uRight = uLeft + cellWidth;
    const float vBottom = vTop + cellHeight;
    // The corners run top-left, bottom-left, top-right, bottom-right. As a strip, vertices 0-1-2
    // and 1-2-3 make the two triangles that cover the rectangle; going round the edge instead
    // would leave a gap and an overlap.
    quad[0] = makeTexturedVertex(0.0f, 0.0f, 0.0f, uLeft, vTop);
    quad[1] = makeTexturedVertex(0.0f, h, 0.0f, uLeft, vBottom);
    quad[2] = makeTexturedVertex(w, 0.0f, 0.0f, uRight, vTop);
    quad[3] = makeTexturedVertex(w, h, 0.0f, uRight, vBottom);
}

// Unlike buildCellQuad, this quad is centred on the origin, reaches from -1 to 1 on both axes and
// ignores the screen scale, so the size has to come from the transform used when drawing. The
// corner order is the same.
void buildUnitQuad(POSITION_TEXTURE_VERTEX (&quad)[4], float uLeft, float vTop, float cellWidth, float cellHeight)
{
    const float uRight = uLeft + cellWidth;
    const float vBottom = vTop + cellHeight;
    quad[0] = makeTexturedVertex(-1.0f, -1.0f, 0.0f, uLeft, vTop);
    quad[1] = makeTexturedVertex(-1.0f, 1.0f, 0.0f, uLeft, vBottom);
    quad[2] = makeTexturedVertex(1.0f, -1.0f, 0.0f, uRight, vTop);
    quad[3] = makeTexturedVertex(1.0f, 1.0f, 0.0f, uRight, vBottom);
}

namespace {

// Without a graphics object this returns quietly and nothing is registered or retried, so the
// object must exist before any of the register functions run.
void createTextures(const AssetFile* files, std::size_t count)
{
    auto* graphics = g_graphics.get();
    if (!graphics)
        return;
    for (std::size_t i = 0; i < count; ++i)
        graphics->createTexture(std::string(files[i].key), std::string(files[i].path));
}

// Takes the count from the array's type, so the loop bound cannot drift away from the table's
// declared size.
template <std::size_t N>
void createTextures(const std::array<AssetFile, N>& files)
{
    createTextures(files.data(), N);
}

// Covers a whole picture with one buffer. No size is passed, only the texture's key, so the
// picture has to be registered under that key first.
void textureQuad(const std::string& texture, const std::string& buffer)
{
    if (auto* graphics = g_graphics.get())
        graphics->createVertexBuffer2DHelper(texture, buffer);
}

// One column of a sheet cut into rows (or one row cut into columns).
void sheetRow(const std::string& texture, const std::string& baseName, int row, int rows, int columns,
    bool horizontal)
{
    // The row argument picks the strip when the sheet is cut sideways. FRAME_LIFEBOMB, for
    // example, is 2 rows by 6 columns and is cut twice, with row 0 for the life buffers and row 1
    // for the bomb buffers. The vertical sheets pass row 0 with a single column.
    if (auto* graphics = g_graphics.get())
        graphics->createVertexBuffer2DHelper_Array(texture, baseName, row, 0, rows, columns, horizontal, -1, 0.0, 0.0);
}

// Registers one cell of a sheet under its own name. Width and height are the size on screen before
// scaling and need not match the cell's size in the picture; the last four values are fractions of
// the sheet.
void cell(const std::string& name, float width, float height, float uLeft, float vTop, float cellWidth,
    float cellHeight)
{
    auto* graphics = g_graphics.get();
    if (!graphics)
        return;
    POSITION_TEXTURE_VERTEX quad[4];
    buildCellQuad(quad, width, height, uLeft, vTop, cellWidth, cellHeight);
    graphics->createVertexBuffer<POSITION_TEXTURE_VERTEX>(quad, 4, name);
}

// The same as cell, but with the centred -1 to 1 quad, so it takes no size and the buffer does not
// depend on the screen scale.
void unitCell(const std::string& name, float uLeft, float vTop, float cellWidth, float cellHeight)
{
    auto* graphics = g_graphics.get();
    if (!graphics)
        return;
    POSITION_TEXTURE_VERTEX quad[4];
    buildUnitQuad(quad, uLeft, vTop, cellWidth, cellHeight);
    graphics->createVertexBuffer<POSITION_TEXTURE_VERTEX>(quad, 4, name);
}

// The index is not checked, so c must be below BULLET_COLOURS.size(). The result becomes part of a
// buffer name, which ties the spelling in that table to the names that drawing code has to ask
// for.
std::string colourName(std::size_t c)
{
    return std::string(BULLET_COLOURS[c]);
}

float fl(int n)
{
    return static_cast<float>(n);
}

} // namespace

// --- Textures -----------------------------------------------------------

void registerSTGSystemTextures()
{
    createTextures(STG_SYSTEM_TEXTURES);
}

void registerSTGNumberTextures()
{
    createTextures(STG_NUMBER_TEXTURES);
}

void registerZakoTextures()
{
    createTextures(ZAKO_TEXTURES);
}

void registerBulletTextures()
{
    createTextures(BULLET_TEXTURES);
}

// --- Vertex buffers -----------------------------------------------------

void registerSTGVertexBuffers()
{
    // Pictures that each get a quad of their own, named after the texture key with _VB added:
    // HIT_EFFECT gives HIT_EFFECT_VB. Every key here must also be in STG_SYSTEM_TEXTURES. A system
    // picture left out of the list, such as LIFE_GAUGE_RED, gets no buffer under its own name.
    static const char* const ownQuads[] = {"HIT_EFFECT", "BREAK_LIGHT", "RAIN_GAUGE", "RAIN_GAUGE_STRING",
        "RAIN_GAUGE_LINE", "POINT_POOL", "POOL_WATER", "ML_STRING", "STAGE_TITLE_CLOUD", "ENEMY_MARKER",
        "LIFE_GAUGE", "SPELL_STAR", "BACK_AURA", "RISE_AURA", "SMOKE_AURA", "TIME_CIRCLE", "SPELL_FRAME",
        "SPELL_STRING", "HISTORY", "BONUS", "FAILED", "PLUS", "MASTER", "BREAK_TIME", "CHARGE",
        "ITEM_BORDER_STRING", "INFORMATION", "ITEM_RAIN", "TALK_NAMEBACK", "BALLOON_BIG_FIRST", "BALLOON_BIG_MID",
        "BALLOON_BIG_LAST", "BALLOON_SMALL_FIRST", "BALLOON_SMALL_MID", "BALLOON_SMALL_LAST", "NEEDLE_BIG_FIRST",
        "NEEDLE_BIG_MID", "NEEDLE_BIG_LAST", "NEEDLE_SMALL_FIRST", "NEEDLE_SMALL_MID", "NEEDLE_SMALL_LAST",
        "FRAME_KAKERA", "FRAME_LINE", "PAUSE_STONE", "PAUSE_CREDIT"};
    for (const char* texture : ownQuads)
        textureQuad(texture, std::string(texture) + "_VB");

    // Quads shared by textures of one size.
    textureQuad("HITBOX_CIRCLE", "HITBOX_VB");
    // The texture named here only lends its size; the buffer is named for that size so that other
    // pictures can be drawn with it. Replacing the score picture with one of another size would
    // therefore affect everything drawn with 16X16_VB.
    textureQuad("ITEM_SCORE", "16X16_VB");
    textureQuad("SHINE_BALL", "32X32_VB");
    textureQuad("ITEM_LIFE", "ITEM_40X38_VB");
    textureQuad("SCORE_ABOVE", "ITEM_ABOVE_VB");

    // The first number is the strip, followed by the sheet's rows and columns. The counts must
    // match the picture, since a wrong one moves the cut lines of every cell.
    sheetRow("FRAME_STRING", "FRAME_STRING_VB_", 0, 7, 1, false);
    sheetRow("FRAME_LIFEBOMB", "FRAME_LIFE_VB_", 0, 2, 6, true);
    sheetRow("FRAME_LIFEBOMB", "FRAME_BOMB_VB_", 1, 2, 6, true);
    sheetRow("BGM_TITLE", "BGM_TITLE_VB_", 0, 6, 1, false);
    sheetRow("BONUS_EXTEND", "BONUS_EXTEND_VB_", 0, 3, 1, false);
    sheetRow("PAUSE_TITLE", "PAUSE_TITLE_VB_", 0, 3, 1, false);
    sheetRow("PAUSE_SUBTITLE", "PAUSE_SUBTITLE_VB_", 0, 3, 1, false);
    sheetRow("PAUSE_MENU", "PAUSE_MENU_VB_", 0, 6, 1, false);
    sheetRow("PAUSE_MENU_EN", "PAUSE_MENU_EN_VB_", 0, 6, 1, false);
    sheetRow("CONFIRM_MENU", "CONFIRM_MENU_VB_", 0, 2, 1, false);
    sheetRow("CONFIRM_MENU_EN", "CONFIRM_MENU_EN_VB_", 0, 2, 1, false);
    sheetRow("BOSS_NAME", "BOSS_NAME_VB_", 0, 10, 1, false);

    // Colours are rows and the four frames are columns. The frame digit follows the colour with no
    // separator: yellow is c = 2, so GRAZE_FIRE_VB_YELLOW3 covers 0.75 to 1.0 across and 0.2 to
    // 0.3 down.
    for (std::size_t c = 0; c < BULLET_COLOURS.size(); ++c) {
        const float row = static_cast<float>(c) * 0.1f;
        for (int n = 0; n <= 3; ++n)
            cell("GRAZE_FIRE_VB_" + colourName(c) + std::to_string(n), 16.0f, 16.0f, fl(n) * 0.25f, row, 0.25f, 0.1f);
    }
    // The same layout with eight frames to a row, so a column is 1/8 = 0.125 wide.
    for (std::size_t c = 0; c < BULLET_COLOURS.size(); ++c) {
        const float row = static_cast<float>(c) * 0.1f;
        for (int n = 0; n <= 7; ++n)
            cell("BULLET_DELETE_VB_" + colourName(c) + std::to_string(n), 32.0f, 32.0f, fl(n) * 0.125f, row, 0.125f,
                0.1f);
    }
    // There are no frames in this sheet, so a cell takes the full width and one tenth of the
    // height.
    for (std::size_t c = 0; c < BULLET_COLOURS.size(); ++c)
        cell("LASER_TOP_VB_" + colourName(c), 20.0f, 20.0f, 0.0f, static_cast<float>(c) * 0.1f, 1.0f, 0.1f);
    // This sheet has only four colours, in an order of its own, and is turned round: colours are
    // columns and frames are rows. ENEMY_DELETE_VB_GREEN3 has k = 2 and n = 3, so it starts at 0.5
    // across and 0.375 down.
    static const char* const deleteColours[] = {"RED", "YELLOW", "GREEN", "BLUE"};
    for (int k = 0; k < 4; ++k) {
        for (int n = 0; n <= 7; ++n)
            cell(std::string("ENEMY_DELETE_VB_") + deleteColours[k] + std::to_string(n), 32.0f, 32.0f, fl(k) * 0.25f,
                fl(n) * 0.125f, 0.25f, 0.125f);
    }

    // The four colours are the quarters of one picture, with red above green on the left and blue
    // above yellow on the right. These names carry no frame number.
    unitCell("ZAKO_BREAK_VB_RED", 0.0f, 0.0f, 0.5f, 0.5f);
    unitCell("ZAKO_BREAK_VB_GREEN", 0.0f, 0.5f, 0.5f, 0.5f);
    unitCell("ZAKO_BREAK_VB_BLUE", 0.5f, 0.0f, 0.5f, 0.5f);
    unitCell("ZAKO_BREAK_VB_YELLOW", 0.5f, 0.5f, 0.5f, 0.5f);
    // Takes only the top-left cell, a quarter of the width and half of the height; no other part
    // of the picture gets a buffer here.
    unitCell("MAGIC_CIRCLE_VB", 0.0f, 0.0f, 0.25f, 0.5f);

    if (auto* graphics = g_graphics.get()) {
        const float sx = static_cast<float>(g_screenScaleX);
        const float sy = static_cast<float>(g_screenScaleY);
        // A single triangle instead of a quad: the tip at the middle of the top edge and the base
        // along the bottom of a 16 x 16 area, with the texture cut to match. It turns the same way
        // as the first triangle of the quads. It has three vertices, so a draw that expects four
        // would read past its end.
        POSITION_TEXTURE_VERTEX needle[3] = {
            makeTexturedVertex(8.0f * sx, 0.0f, 0.0f, 0.5f, 0.0f),
            makeTexturedVertex(0.0f, 16.0f * sy, 0.0f, 0.0f, 1.0f),
            makeTexturedVertex(16.0f * sx, 16.0f * sy, 0.0f, 1.0f, 1.0f),
        };
        graphics->createVertexBuffer<POSITION_TEXTURE_VERTEX>(needle, 3, "FERRIN_NEEDLE_HIT_VB");
    }
}

void registerNumberVertexBuffers()
{
    // Only these are used whole. FPS_SIGN is one quad while NORMAL_SIGN is cut into cells below,
    // so the first has a plain _VB name and the second needs a number after it.
    for (const char* texture : {"FPS_STRING", "FPS_SIGN", "NORMAL_SECOND", "STAGE_CLEAR", "CLEAR_BONUS"})
        textureQuad(texture, std::string(texture) + "_VB");

    for (int n = 0; n <= 10; ++n)
        cell("FPS_NUMBER_VB_" + std::to_string(n), 9.3f, 10.0f, fl(n) * 0.1f, 0.0f, 0.1f, 1.0f);
    for (int n = 0; n <= 12; ++n)
        cell("NORMAL_NUMBER_VB_" + std::to_string(n), 13.0f, 16.0f, fl(n) * 0.1f, 0.0f, 0.1f, 1.0f);
    // The sheet is divided into quarters but only the first three are registered: NORMAL_SIGN_VB_2
    // ends at 0.75.
    for (int n = 0; n <= 2; ++n)
        cell("NORMAL_SIGN_VB_" + std::to_string(n), 9.0f, 16.0f, fl(n) * 0.25f, 0.0f, 0.25f, 1.0f);
    // Eleven cells side by side, with 0.0909 as a shortened 1/11. The last one runs from 0.909 to
    // 0.9999, so the shortening costs almost nothing at the right edge.
    for (int n = 0; n <= 10; ++n)
        cell("SPELL_FONT_VB_" + std::to_string(n), 7.909f, 9.0f, fl(n) * 0.0909f, 0.0f, 0.0909f, 1.0f);
}

// Cuts the enemy sheets into cells. The arrays of names are in sheet order, not in one common
// order, and an index into them is also the row, column or block of the cell, so they cannot be
// sorted or merged freely.
void registerZakoVertexBuffers()
{
    static const char* const twoColours[] = {"BLUE", "RED"};
    static const char* const fairyDirections[] = {"NORMAL", "LEFT", "RIGHT"};
    for (int k = 0; k < 2; ++k) {
        for (int d = 0; d < 3; ++d) {
            // All three directions share one row of sixteen columns, five frames each, which
            // leaves the last column unused. RED_FAIRY_RIGHT_VB_4 is column 5 * 2 + 4 = 14, so it
            // starts at 0.875 across and, for the second colour, 0.5 down.
            for (int n = 0; n <= 4; ++n)
                cell(std::string(twoColours[k]) + "_FAIRY_" + fairyDirections[d] + "_VB_" + std::to_string(n), 32.0f,
                    32.0f, fl(5 * d + n) * 0.0625f, fl(k) * 0.5f, 0.0625f, 0.5f);
        }
    }
    // Right comes before left here, the reverse of the fairy list, because the index is the row in
    // this sheet. Sharing fairyDirections would swap the two.
    static const char* const sunflowerRows[] = {"NORMAL", "RIGHT", "LEFT"};
    for (int r = 0; r < 3; ++r) {
        for (int n = 0; n <= 4; ++n)
            cell(std::string("SUNFLOWER_") + sunflowerRows[r] + "_VB_" + std::to_string(n), 64.0f, 64.0f,
                fl(n) * 0.2f, fl(r) * 0.333f, 0.2f, 0.333f);
    }
    for (int k = 0; k < 2; ++k) {
        for (int d = 0; d < 3; ++d) {
            // Each colour owns half of the height and splits it into three direction rows of
            // 0.166. For red facing right the row starts at 0.5 + 2 * 0.166 = 0.832 and ends at
            // 0.998, just inside the picture.
            for (int n = 0; n <= 7; ++n)
                cell(std::string(twoColours[k]) + "_GHOST_" + fairyDirections[d] + "_VB_" + std::to_string(n), 32.0f,
                    32.0f, fl(n) * 0.125f, fl(k) * 0.5f + fl(d) * 0.166f, 0.125f, 0.166f);
        }
    }
    // Walks a 2 x 2 sheet in reading order: frame 1 is top right, frame 2 bottom left. The
    // division has to stay in whole numbers before fl converts it, or frames 1 and 3 would start
    // half a cell too low.
    for (int n = 0; n <= 3; ++n)
        cell("ICE_VB_" + std::to_string(n), 64.0f, 64.0f, fl(n % 2) * 0.5f, fl(n / 2) * 0.5f, 0.5f, 0.5f);
    static const char* const karasuRows[] = {"LEFT", "RIGHT"};
    for (int r = 0; r < 2; ++r) {
        for (int n = 0; n <= 3; ++n)
            cell(std::string("KARASU_") + karasuRows[r] + "_VB_" + std::to_string(n), 32.0f, 32.0f, fl(n) * 0.25f,
                fl(r) * 0.5f, 0.25f, 0.5f);
    }
    // Used for two sheets, the KEDAMA and the ONMYOU one, so its order must fit the columns of
    // both.
    static const char* const threeColours[] = {"BLUE", "RED", "GREEN"};
    for (int k = 0; k < 3; ++k)
        cell(std::string(threeColours[k]) + "_KEDAMA_VB", 32.0f, 32.0f, fl(k) * 0.33f, 0.0f, 0.33f, 1.0f);
    static const char* const orbParts[] = {"CORE", "RING_SMALL", "RING_BIG"};
    for (int k = 0; k < 3; ++k) {
        // Colours are columns and parts are rows. The three parts get the same 50 x 50 quad
        // whatever their cell, so they line up when drawn at one position. The last row starts at
        // 0.66 and is 0.34 high.
        for (int p = 0; p < 3; ++p) {
            const float vTop = fl(p) * 0.33f;
            // The big ring's cell runs on to the bottom edge.
            const float height = p == 2 ? 1.0f - vTop : 0.33f;
            cell(std::string(threeColours[k]) + "_ONMYOU_" + orbParts[p] + "_VB", 50.0f, 50.0f, fl(k) * 0.33f, vTop,
                0.33f, height);
        }
    }
}

void registerBulletVertexBuffers()
{
    // The bullet quads are built from their own size constants, which the
    // kind tables repeat (the tables are filled later).
    for (std::size_t kind = 0; kind < 20; ++kind) {
        // The loop relies on the table's order: indexes 0 to 19 are bullets and the three lasers
        // follow. A new bullet kind must go before the lasers, and the bound of 20 must grow with
        // it.
        const BulletKindSize& size = BULLET_KIND_SIZES[kind];
        // These three have sheets with another layout and are cut separately below. Without the
        // skip they would be sliced into ten columns like the rest, under names with no frame
        // number.
        if (size.kind == "KOU" || size.kind == "HEART" || size.kind == "ONP")
            continue;
        const std::string base = "B_" + std::string(size.kind) + "_VB_";
        // One row of ten colours at full height. Green is c = 3, so B_KOME_VB_GREEN is a 13 x 19
        // quad showing 0.3 to 0.4 of the width.
        for (std::size_t c = 0; c < BULLET_COLOURS.size(); ++c)
            cell(base + colourName(c), static_cast<float>(size.width), static_cast<float>(size.height),
                static_cast<float>(c) * 0.1f, 0.0f, 0.1f, 1.0f);
    }
    // Five frames across and ten colours down. The 32 x 36 size is written out here, so a change
    // to KOU in BULLET_KIND_SIZES does not reach these quads and both places must be edited. The
    // same goes for the ONP, heart and laser sizes below.
    for (std::size_t c = 0; c < BULLET_COLOURS.size(); ++c) {
        for (int n = 0; n <= 4; ++n)
            cell("B_KOU_VB_" + colourName(c) + std::to_string(n), 32.0f, 36.0f, fl(n) * 0.2f,
                static_cast<float>(c) * 0.1f, 0.2f, 0.1f);
    }
    for (std::size_t c = 0; c < BULLET_COLOURS.size(); ++c) {
        // Three frames at 0.33 each; the last one ends at 0.99.
        for (int n = 0; n <= 2; ++n)
            cell("B_ONP_VB_" + colourName(c) + std::to_string(n), 28.0f, 32.0f, fl(n) * 0.33f,
                static_cast<float>(c) * 0.1f, 0.33f, 0.1f);
    }
    // Only these four colours exist for the heart, and their order is that of its sheet. Each is
    // 0.24 wide, so blue covers 0.72 to 0.96. Any other colour has no heart buffer, and a caller
    // has to choose from this list.
    static const char* const heartColours[] = {"RED", "PINK", "LBLUE", "BLUE"};
    for (int k = 0; k < 4; ++k)
        cell(std::string("B_HEART_VB_") + heartColours[k], 32.0f, 32.0f, fl(k) * 0.24f, 0.0f, 0.24f, 1.0f);
    // The lasers are cut like the plain bullets, ten colours side by side, but as tall strips 256
    // pixels long and with the L_ prefix of their textures.
    for (std::size_t c = 0; c < BULLET_COLOURS.size(); ++c)
        cell("L_SET_VB_" + colourName(c), 26.0f, 256.0f, static_cast<float>(c) * 0.1f, 0.0f, 0.1f, 1.0f);
    for (std::size_t c = 0; c < BULLET_COLOURS.size(); ++c)
        cell("L_SHOOT_VB_" + colourName(c), 16.0f, 256.0f, static_cast<float>(c) * 0.1f, 0.0f, 0.1f, 1.0f);
}

// --- Shaders, sounds and kind tables ------------------------------------

void registerSTGPixelShaders()
{
    auto* graphics = g_graphics.get();
    if (!graphics)
        return;
    // Mind the order: createPixelShader is given the path first and the key second, the opposite
    // of createTexture. Both are strings, so swapping them would still compile.
    for (const AssetFile& shader : STG_PIXEL_SHADERS)
        graphics->createPixelShader(std::string(shader.path), std::string(shader.key));
}

void registerSTGSoundEffects()
{
    auto* audio = g_audio.get();
    if (!audio)
        return;
    for (const AssetFile& sound : STG_SOUND_EFFECTS) {
        // The call needs a pointer to a writable, zero-terminated string, so the table's path is
        // copied into a local string first. The pointer is valid only until the end of this turn
        // of the loop.
        std::string path(sound.path);
        audio->loadSE(std::string(sound.key), path.data());
    }
}

void registerBulletKinds()
{
    // An entry already present keeps its value.
    for (const BulletKindSize& size : BULLET_KIND_SIZES) {
        const std::string kind(size.kind);
        // Stored as width first, then height, in unscaled pixels; the screen scale goes only into
        // the vertex buffers. Since existing entries are kept, running this again changes nothing,
        // and a size edited in the source table will not replace one already stored.
        g_shotSizeTable.emplace(kind, std::make_pair(size.width, size.height));
        // A negative radius marks a kind without one. The lasers carry -1, so SET gets a size of
        // 26 x 256 but no entry in the radius table, and code that looks up a radius must allow
        // for that.
        if (size.radius >= 0.0)
            g_shotRadiusTable.emplace(kind, size.radius);
    }
}

// Needs the graphics and audio objects and the screen scale to be ready. If the objects are
// missing, only the size and radius tables get filled, and the caller is not told.
void registerSTGAssets()
{
    registerSTGSystemTextures();
    registerSTGNumberTextures();
    registerZakoTextures();
    registerBulletTextures();
    // The four texture steps have to stay above this one, because many of the buffers are made
    // from a texture's key alone. The explicit cells do not look at a texture, so for them the
    // order would not matter.
    registerSTGVertexBuffers();
    registerNumberVertexBuffers();
    registerZakoVertexBuffers();
    registerBulletVertexBuffers();
    registerSTGPixelShaders();
    registerSTGSoundEffects();
    registerBulletKinds();
}
