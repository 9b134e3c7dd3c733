/*
 * Fills the graphics object's registries with what the title screens draw, each item under a
 * string key that the drawing code later names. The three register functions hand fixed tables and
 * numbered loops to small helpers, which add the directory or build the vertices and pass
 * everything to g_graphics. Textures have to be registered before vertex buffers, because
 * texture-sized quads and sheet cells are made from a texture named by its key. The pixel shaders
 * depend on neither. The keys are the contract with the pages: a renamed key must change wherever
 * it is drawn.
 */
#include "game/framework/title_assets.h"

#include <string>

#include "game/framework/globals.h"

using Kestrix::POSITION_TEXTURE_VERTEX;

namespace {

// The key and the file name are independent, so a picture can be replaced without touching the
// pages: SUBTITLE_LOGO, for instance, is read from title_logo_eng.png. The helper adds only the
// directory; the extension comes from the caller.
void titleTexture(const char* key, const char* file)
{
    g_graphics->createTexture(key, std::string("GAMEDATA\\img\\title\\") + file);
}

void systemTexture(const char* key, const char* file)
{
    g_graphics->createTexture(key, std::string("GAMEDATA\\img\\system\\") + file);
}

void standTexture(const char* key, const char* file)
{
    g_graphics->createTexture(key, std::string("GAMEDATA\\img\\player\\stand\\") + file);
}

// A row or column of cells cut from a sheet, from its first cell to its
// last; a step of 0.0 means one cell's share of the sheet.
void sheetCells(const char* texture, const char* baseName, int rows, int columns, bool horizontal, double uStep,
    double vStep)
{
    // baseName ends in an underscore because the engine completes it with a cell number. The
    // configuration page draws CONFIG_NUMBER_VB_10, for example, from the strip whose base is
    // CONFIG_NUMBER_VB_.
    g_graphics->createVertexBuffer2DHelper_Array(texture, baseName, 0, 0, rows, columns, horizontal, -1, uStep, vStep);
}

// z stays 0, so a quad built from these vertices lies flat in its own plane and gets its depth
// from the matrices it is drawn with.
POSITION_TEXTURE_VERTEX vertex(float x, float y, float u, float v)
{
    POSITION_TEXTURE_VERTEX out;
    out.position = D3DXVECTOR3(x, y, 0.0f);
    out.texcoord = D3DXVECTOR2(u, v);
    return out;
}

// A quad centred on the origin, two units wide and 2 * halfHeight high, y up,
// for the pages that draw with 3D matrices.
void centredQuad(const std::string& key, float halfHeight, float vTop, float vBottom)
{
    // The corners run bottom left, top left, bottom right, top right, the zigzag order of a
    // triangle strip; listing them around the edge would break the quad when drawn as a strip. y
    // grows upwards while v grows down the texture, so the lower corners take vBottom, the larger
    // value.
    POSITION_TEXTURE_VERTEX quad[4] = {
        vertex(-1.0f, -halfHeight, 0.0f, vBottom),
        vertex(-1.0f, halfHeight, 0.0f, vTop),
        vertex(1.0f, -halfHeight, 1.0f, vBottom),
        vertex(1.0f, halfHeight, 1.0f, vTop),
    };
    g_graphics->createVertexBuffer<POSITION_TEXTURE_VERTEX>(quad, 4, key);
}

} // namespace

void registerTitleTextures()
{
    titleTexture("TITLE_BACK", "title_back.png");
    titleTexture("TITLE_LOGO", "title_logo.png");
    titleTexture("SUBTITLE_LOGO", "title_logo_eng.png");
    titleTexture("TITLE_MENU_W", "menu_w.png");
    titleTexture("TITLE_MENU_C", "menu_c.png");
    titleTexture("SMOKE", "smoke.png");
    titleTexture("WARNING", "warning.png");
    titleTexture("TITLE_FERRIN", "ferrin.png");
    titleTexture("DOUSATAIKEN", "dousataiken.png");
    titleTexture("VERSION", "ver.png");
    // i = 3 registers CLOUD_03 from cloud_03.png. The zero is part of the literal, not padding, so
    // a tenth picture would become CLOUD_010.
    for (int i = 1; i <= 8; ++i) {
        const std::string n = std::to_string(i);
        // The strings behind both c_str() pointers are temporaries that live until the end of this
        // full expression, long enough for the call. Keeping such a pointer in a variable for a
        // later statement would leave it dangling.
        titleTexture(("CLOUD_0" + n).c_str(), ("cloud_0" + n + ".png").c_str());
    }
    titleTexture("TOPIC_BACK", "topic_back.png");
    titleTexture("TOPIC", "topic.png");
    titleTexture("DIFFICULTY", "difficulty.png");
    titleTexture("TITLE_STONE", "stone.png");
    titleTexture("FERRIN_BOARD", "ferrin_board.png");
    titleTexture("HALDE_BOARD", "halde_board.png");
    titleTexture("POMELIN_BOARD", "pomelin_board.png");
    titleTexture("BASIC_STRING", "basic_string.png");
    titleTexture("BASIC_NUMBER", "basic_number.png");
    titleTexture("BASIC_STRING_B", "basic_string_b.png");
    titleTexture("BASIC_NUMBER_B", "basic_number_b.png");
    titleTexture("BASIC_STRING_Y", "basic_string_y.png");
    titleTexture("BASIC_NUMBER_Y", "basic_number_y.png");
    titleTexture("BASIC_SLASH", "slash.png");
    titleTexture("BASIC_SLASH_B", "slash_b.png");
    titleTexture("SPELL_NAME_1", "stage1_spell.png");
    titleTexture("SPELL_NAME_2", "stage2_spell.png");
    titleTexture("SPELL_NAME_3", "stage3_spell.png");
    titleTexture("SPELL_NAME_1_B", "stage1_spell_b.png");
    titleTexture("SPELL_NAME_2_B", "stage2_spell_b.png");
    titleTexture("SPELL_NAME_3_B", "stage3_spell_b.png");
    // The key has an underscore before the number and the file name has none: MUSIC_EXPLAIN_2
    // comes from music_explain2.png.
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        titleTexture(("MUSIC_EXPLAIN_" + n).c_str(), ("music_explain" + n + ".png").c_str());
    }
    titleTexture("MUSIC_EXPLAIN_SECRET", "music_explain_secret.png");
    titleTexture("MUSIC_TITLE", "music_title.png");
    titleTexture("MUSIC_TITLE_Y", "music_title_y.png");
    titleTexture("CONFIG_MENU", "config.png");
    titleTexture("CONFIG_NUMBER", "config_number.png");
    titleTexture("KEYCONFIG_MENU", "keyconfig.png");
    titleTexture("KEYCONFIG_MENU_HELP", "keyconfig_hojyo.png");
    titleTexture("MANUAL_INDEX", "manual_index.png");
    // Page numbers are not padded: the first is MANUAL_PAGE_1 from manual_1.png, the last
    // MANUAL_PAGE_13 from manual_13.png.
    for (int i = 1; i <= 13; ++i) {
        const std::string n = std::to_string(i);
        titleTexture(("MANUAL_PAGE_" + n).c_str(), ("manual_" + n + ".png").c_str());
    }
    titleTexture("TRI_ICON", "tri_icon.png");
    titleTexture("RESULT_CHARACTER", "result_character.png");
    titleTexture("RESULT_DIFFICULTY", "result_difficulty.png");
    titleTexture("RESULT_INFO", "result_info.png");
    titleTexture("RESULT_GUIDE", "result_guide.png");
    titleTexture("RESULT_RETRY", "result_retry.png");

    systemTexture("CHANGE_SCENE_STENCIL", "change_scene_stencil.png");
    systemTexture("CHANGE_SCENE_BACK", "change_scene_back.png");
    systemTexture("SCORE_RANKING", "score_ranking.png");
    systemTexture("SCORE_STAGE", "score_stage.png");
    systemTexture("NAME_REGISTER", "name_register.png");

    standTexture("FERRIN01", "ferrin01.png");
    standTexture("HALDE01", "halde01.png");
    standTexture("POMELIN01", "pomelin01.png");
}

void registerTitleVertexBuffers()
{
    // Quads the size of their texture, named after it.
    static const char* const sized[] = {"TITLE_BACK", "TITLE_LOGO", "SUBTITLE_LOGO", "SMOKE", "WARNING",
        "TITLE_FERRIN", "DOUSATAIKEN", "VERSION", "TOPIC_BACK", "CHANGE_SCENE_STENCIL", "SCORE_RANKING",
        "SCORE_STAGE", "TRI_ICON", "RESULT_GUIDE", "RESULT_RETRY", "BASIC_SLASH"};
    // "SMOKE" gives the quad SMOKE_VB. A name added to the table must already be a registered
    // texture key, since the same string serves for both.
    for (const char* texture : sized)
        g_graphics->createVertexBuffer2DHelper(texture, std::string(texture) + "_VB");

    // One quad serves every picture of a family: they share one size.
    g_graphics->createVertexBuffer2DHelper("CLOUD_01", "CLOUD_VB");
    // FERRIN01 stands in for HALDE01 and POMELIN01 too, so a portrait of another size would be
    // stretched to these proportions. The boards and manual pages below follow the same rule.
    g_graphics->createVertexBuffer2DHelper("FERRIN01", "STAND_VB");
    g_graphics->createVertexBuffer2DHelper("FERRIN_BOARD", "BOARD_VB");
    g_graphics->createVertexBuffer2DHelper("MANUAL_PAGE_1", "MANUAL_PAGE_VB");
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        // The number comes after VB here, as in MUSIC_EXPLAIN_VB_3, so these quads cannot go
        // through the table above, which would name them MUSIC_EXPLAIN_3_VB.
        g_graphics->createVertexBuffer2DHelper("MUSIC_EXPLAIN_" + n, "MUSIC_EXPLAIN_VB_" + n);
    }
    g_graphics->createVertexBuffer2DHelper("MUSIC_EXPLAIN_SECRET", "MUSIC_EXPLAIN_VB_SECRET");

    // Sheet rows and columns.
    sheetCells("SPELL_NAME_1", "SPELL_NAME_1_VB_", 9, 1, false, 0.0, 0.0);
    sheetCells("SPELL_NAME_2", "SPELL_NAME_2_VB_", 13, 1, false, 0.0, 0.0);
    sheetCells("SPELL_NAME_3", "SPELL_NAME_3_VB_", 21, 1, false, 0.0, 0.0);
    sheetCells("BASIC_STRING", "BASIC_STRING_VB_", 2, 1, false, 0.0, 0.0);
    // Cells are cut from TITLE_MENU_W alone, and TITLE_MENU_C gets none here. The same goes for
    // the _B and _Y sheets of the text, numbers and spell names: a variant drawn with the plain
    // sheet's cells has to keep its size and row layout.
    sheetCells("TITLE_MENU_W", "MENU_VB_", 11, 1, false, 0.0, 0.0);
    sheetCells("TOPIC", "TOPIC_VB_", 10, 1, false, 0.0, 0.0);
    sheetCells("CONFIG_MENU", "CONFIG_MENU_VB_", 5, 1, false, 0.0, 0.0);
    // A single row of eleven cells, hence the horizontal flag and the swapped counts compared with
    // the one-column sheets around it.
    sheetCells("CONFIG_NUMBER", "CONFIG_NUMBER_VB_", 1, 11, true, 0.0, 0.0);
    sheetCells("KEYCONFIG_MENU", "KEYCONFIG_MENU_VB_", 12, 1, false, 0.0, 0.0);
    sheetCells("KEYCONFIG_MENU_HELP", "KEYCONFIG_MENU_HELP_VB_", 4, 1, false, 0.0, 0.0);
    sheetCells("MANUAL_INDEX", "MANUAL_INDEX_VB_", 13, 1, false, 0.0, 0.0);
    sheetCells("MUSIC_TITLE", "MUSIC_TITLE_VB_", 4, 1, false, 0.0, 0.0);
    sheetCells("RESULT_CHARACTER", "RESULT_CHARACTER_VB_", 3, 1, false, 0.0, 0.0);
    sheetCells("RESULT_INFO", "RESULT_INFO_VB_", 3, 1, false, 0.0, 0.0);
    // These sheets step their cells by a share of their own.
    sheetCells("NAME_REGISTER", "NAME_REGISTER_VB_", 91, 1, false, 0.0, 0.011002);
    // Ten even cells would step by 0.1. At 0.1008 the difference adds up to 9 * 0.0008 = 0.0072 of
    // the sheet's width by the tenth cell, so putting 0.0 here would shift the later digits most.
    sheetCells("BASIC_NUMBER", "BASIC_NUMBER_VB_", 1, 10, true, 0.1008, 0.0);
    sheetCells("RESULT_DIFFICULTY", "RESULT_DIFFICULTY_VB_", 8, 1, false, 0.0, 0.138);

    // The difficulty stones' plates, one row of the sheet each, and the
    // stone itself.
    for (int n = 0; n <= 5; ++n) {
        // Plate 2 covers v from 0.332 to 0.498. Plate 5 ends at 0.996, so the last 0.004 of the
        // sheet belongs to no plate.
        const float vTop = 0.166f * static_cast<float>(n);
        const float vBottom = 0.166f * static_cast<float>(n) + 0.166f;
        centredQuad("DIFFICULTY_VB_" + std::to_string(n), 0.37092307f, vTop, vBottom);
    }
    // Shows the whole texture, v from 0 to 1, on a quad 2 wide and 1.46875 high.
    centredQuad("TITLE_STONE_VB", 0.734375f, 0.0f, 1.0f);
}

void registerTitlePixelShaders()
{
    // Each pair is the registry key, then the file. The keys end in _PS because drawSprite adds
    // that suffix to the base it is given: the base DL_TOP finds DL_TOP_PS.
    static const char* const shaders[][2] = {
        {"RADIAL_BLUR_PS", "RadialBlur.hlsl"},
        {"DL_ANGLE_LOW_PS", "DrawLimitedByAngle_Low.hlsl"},
        {"DL_ANGLE_HIGH_PS", "DrawLimitedByAngle_High.hlsl"},
        {"DL_RIGHT_PS", "DrawLimited_Right.hlsl"},
        {"DL_LEFT_PS", "DrawLimited_Left.hlsl"},
        {"DL_TOP_PS", "DrawLimited_Top.hlsl"},
        {"DL_BOTTOM_PS", "DrawLimited_Bottom.hlsl"},
    };
    // createPixelShader takes the path first and the key second, the reverse of createTexture,
    // which is why shader[1] comes before shader[0].
    for (const auto& shader : shaders)
        g_graphics->createPixelShader(std::string("GAMEDATA\\line_hlsl\\PixelShader\\effect\\") + shader[1], shader[0]);
}
