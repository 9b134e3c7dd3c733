#include "game/stg/stg_banners.h"

#include <kestrix/constant_buffers.h>

#include "game/framework/difficulty.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/stg/field_clip.h"
#include "game/stg/hud_quad.h"
#include "game/stg/stg_scene.h"

namespace {

void beginSpritePass(const char* views, const char* blend)
{
    g_graphics->setViews(views);
    g_graphics->setDepthStencilState("NOTHING");
    if (blend)
        g_graphics->setBlendState(blend);
}

// The shooting field and the whole screen as quads of a full picture.
void drawFieldPlacement(const std::string& pixelShader, const std::string& pixelConstants, const std::string& texture)
{
    drawQuad2D(STG_CENTER_X - 32.0, STG_CENTER_Y - 16.0, 384.0, 448.0, 1.0, 1.0, 0.0, pixelShader, pixelConstants,
        "2D_STG_VB", texture);
}

void drawScreenPlacement(const std::string& pixelShader, const std::string& pixelConstants, const std::string& texture)
{
    drawQuad2D(SCREEN_CENTER_X, 240.0, 640.0, 480.0, 1.0, 1.0, 0.0, pixelShader, pixelConstants, "2D_ALL_VB", texture);
}

// A whole-screen picture over the views, limited to the field: the frame
// picture drawn after the blur covers the rest of the screen.
void drawScreenFieldOf(const char* views, const std::string& texture)
{
    beginSpritePass(views, nullptr);
    beginFieldOnlyClip();
    drawScreenPlacement("SIMPLE", "", texture);
    endFieldClip();
}

// The blur's strength while the game stays paused.
constexpr std::int32_t FULL_BLUR = 8;

bool gamePaused()
{
    return g_stgScene && g_stgScene->paused;
}

} // namespace

EF_bgm_title::EF_bgm_title(int titleIndex, bool fades)
    : titleIndex(titleIndex)
    , fades(fades)
{
}

void EF_bgm_title::update()
{
    if (frame < 90) {
        moveTowardEased(x, y, frame, 90, STG_RIGHT - 80.0, y);
        if (fades && frame < 30)
            alpha += static_cast<double>(0.033f);
    } else if (frame >= 240) {
        if (fades)
            alpha -= static_cast<double>(0.033f);
        else
            moveTowardEased(x, y, frame - 240, 30, x, 473.0);
    }
    if (++frame >= 270)
        dead = true;
}

void EF_bgm_title::draw()
{
    beginSpritePass("DEF_SEC", "ALPHA");
    const std::string vertexBuffer = "BGM_TITLE_VB_" + std::to_string(titleIndex);
    if (fades) {
        g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
        drawQuad2D(x, y, 156.0, 17.33f, 1.0, 1.0, 0.0, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", vertexBuffer, "BGM_TITLE");
    } else {
        drawQuad2D(x, y, 156.0, 17.33f, 1.0, 1.0, 0.0, "SIMPLE", "", vertexBuffer, "BGM_TITLE");
    }
    g_graphics->setBlendState("NOTHING");
}

void EF_extend_string::update()
{
    if (frame < 15) {
        scaleY += static_cast<double>(0.066f);
        y += static_cast<double>(0.95f);
    }
    if (frame >= 135 && frame < 150)
        alpha -= static_cast<double>(0.066f);
    if (++frame >= 150)
        dead = true;
}

void EF_extend_string::draw()
{
    beginSpritePass("DEF_SEC", "ALPHA");
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    drawQuad2D(STG_CENTER_X, y, 248.0, 30.66f, 1.0, scaleY, 0.0, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "BONUS_EXTEND_VB_1",
        "BONUS_EXTEND");
    g_graphics->setBlendState("NOTHING");
}

EF_item_border_line::EF_item_border_line(float y)
    : y(static_cast<double>(y))
{
}

void EF_item_border_line::update()
{
    if (frame < 15) {
        lineAlpha += static_cast<double>(0.053f);
        labelScaleY += static_cast<double>(0.066f);
    }
    if (frame >= 165 && frame < 180) {
        lineAlpha -= static_cast<double>(0.053f);
        labelAlpha -= static_cast<double>(0.053f);
    }
    if (frame >= 180)
        dead = true;
    ++frame;
}

void EF_item_border_line::draw()
{
    beginSpritePass("DEF_SEC", "ADD");
    // White and orange, alternating every 6 frames.
    const D3DXVECTOR4 color =
        frame % 12 < 6 ? D3DXVECTOR4(1.0f, 1.0f, 1.0f, 0.3f) : D3DXVECTOR4(1.0f, 0.5f, 0.0f, 0.3f);
    g_graphics->prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", color, lineAlpha);
    drawQuad2D(STG_CENTER_X, y, 220.0, 2.0, 2.0, 1.0, 0.0, "SIMPLE_COLOR_ALPHA", "CB_PIXEL_COLOR_ALPHA", "FRAME_LINE_VB",
        "FRAME_LINE");
    g_graphics->prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", color, labelAlpha);
    drawQuad2D(STG_CENTER_X, y - 19.0, 159.0, 16.0, 1.0, labelScaleY, 0.0, "SIMPLE_COLOR_ALPHA", "CB_PIXEL_COLOR_ALPHA",
        "ITEM_BORDER_STRING_VB", "ITEM_BORDER_STRING");
    g_graphics->setBlendState("NOTHING");
}

void EF_box_filter_sampling::update()
{
    if (!closing && !gamePaused())
        closing = true;
    if (!closing) {
        if (frame < FULL_BLUR)
            frame += 2;
        return;
    }
    if (frame > 0)
        frame -= 2;
    if (frame <= 0)
        dead = true;
}

bool EF_box_filter_sampling::holdsPictureOf(std::uint32_t fieldChanges) const
{
    return kept_ && keptStill_ && keptAt_ == fieldChanges && frame == FULL_BLUR;
}

void EF_box_filter_sampling::draw()
{
    STGScene* scene = g_stgScene;
    const bool overField = scene && scene->blurOverField() == this;
    if (overField && holdsPictureOf(scene->fieldChanges)) {
        drawScreenFieldOf("DEF_SEC", PAUSE_BLUR_PICTURE);
        g_graphics->clearViews("THIRD", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
        return;
    }
    // The field, blurred by the current strength, into the third target;
    // then that target over the screen. When the field was drawn again only
    // in part over the picture this blur kept, only as far as the blur
    // reaches from that part is blurred anew: its 5 x 5 taps at full
    // strength lie within 2 x 8 x 0.0166 x 30 (under 8) target pixels, one
    // more for filtering and one for rounding.
    const bool inPart = overField && kept_ && frame == FULL_BLUR && keptAt_ == scene->fieldRedrawnSince &&
        !isEmptyRect(scene->fieldRedrawnPart);
    const D3D11_RECT part =
        inPart ? commonRect(grownRect(scene->fieldRedrawnPart, 10), fieldClipRect(0.0)) : D3D11_RECT{};
    beginSpritePass("THIRD", nullptr);
    g_graphics->prepareCBPixelColor(
        "CB_PIXEL_COLOR", D3DXVECTOR4(0.0f, 1.0f, 1.0f, static_cast<float>(frame) * 0.0166f));
    if (inPart) {
        beginClip(part);
        drawFieldPlacement("BOX_FILTER_SAMPLING", "CB_PIXEL_COLOR", "SECOND");
        beginSpritePass(PAUSE_BLUR_PICTURE, nullptr);
        drawScreenPlacement("SIMPLE", "", "THIRD");
        endFieldClip();
        drawScreenFieldOf("DEF_SEC", PAUSE_BLUR_PICTURE);
        keptAt_ = scene->fieldChanges;
        keptStill_ = scene->fieldDrawnStill;
        g_graphics->clearViews("THIRD", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
        return;
    }
    drawFieldPlacement("BOX_FILTER_SAMPLING", "CB_PIXEL_COLOR", "SECOND");
    // Kept for the paused frames to come: shown as it is while the field
    // stands still, or blurred anew in the part of it drawn again.
    // (Under another overlay the field was drawn without this blur: its
    // copy stays as it was.)
    if (overField) {
        kept_ = frame == FULL_BLUR &&
            (scene->fieldDrawnStill || fieldBelowBullets.holdsAllButMovedPart(scene->fieldChanges));
        if (kept_) {
            drawScreenFieldOf(PAUSE_BLUR_PICTURE, "THIRD");
            keptAt_ = scene->fieldChanges;
            keptStill_ = scene->fieldDrawnStill;
        }
    }
    drawScreenFieldOf("DEF_SEC", "THIRD");
    g_graphics->clearViews("THIRD", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
}

int difficultyPlateIndex(const std::string& difficultyName)
{
    // The picture's sixth row names a level no play has.
    if (difficultyName == "EXTRA")
        return 5;
    return indexOf(difficultyFromName(difficultyName));
}

EF_stg_difficulty::EF_stg_difficulty(const std::string& difficultyName)
{
    const int index = difficultyPlateIndex(difficultyName);
    const float w = static_cast<float>(g_windowWidth / 640.0) * 96.0f;
    const float h = static_cast<float>(g_windowHeight / 480.0) * 30.0f;
    const float vTop = static_cast<float>(index) * 0.166f;
    const float vBottom = vTop + 0.166f;
    Kestrix::POSITION_TEXTURE_VERTEX quad[4];
    const float corners[4][4] = {
        {0.0f, 0.0f, 0.0f, vTop},
        {0.0f, h, 0.0f, vBottom},
        {w, 0.0f, 1.0f, vTop},
        {w, h, 1.0f, vBottom},
    };
    for (int i = 0; i < 4; ++i) {
        quad[i].position = D3DXVECTOR3(corners[i][0], corners[i][1], 0.0f);
        quad[i].texcoord = D3DXVECTOR2(corners[i][2], corners[i][3]);
    }
    if (g_graphics)
        g_graphics->createVertexBuffer<Kestrix::POSITION_TEXTURE_VERTEX>(quad, 4, "STG_DIFFICULTY_VB");
}

EF_stg_difficulty::~EF_stg_difficulty()
{
    if (g_graphics)
        g_graphics->deleteVertexBuffer("STG_DIFFICULTY_VB");
}

void EF_stg_difficulty::update()
{
    ++frame;
}

void EF_stg_difficulty::draw()
{
    // Blinks above the field for three seconds, folds flat at frame 270 and
    // unfolds at its place in the panel from frame 280.
    double x = STG_CENTER_X;
    double y = 24.0;
    double scaleY = 0.75;
    if (frame >= 270 && frame < 280) {
        scaleY = static_cast<double>(0.75f - static_cast<float>(frame - 270) * 0.075f);
    } else if (frame >= 280) {
        x = 528.0;
        y = 34.5;
        scaleY = frame < 290 ? static_cast<double>(static_cast<float>(frame - 280) * 0.075f) : 0.75;
    }
    beginSpritePass("DEF_SEC", "ALPHA");
    if (frame < 180) {
        const float blink = frame % 8 >= 4 ? 0.75f : 0.0f;
        g_graphics->prepareCBPixelColor("CB_PIXEL_COLOR", D3DXVECTOR4(0.0f, 0.0f, 0.0f, blink));
        drawQuad2D(x, y, 96.0, 30.0, 0.75, scaleY, 0.0, "SIMPLE_COLOR", "CB_PIXEL_COLOR", "STG_DIFFICULTY_VB",
            "STG_DIFFICULTY");
    } else {
        drawQuad2D(x, y, 96.0, 30.0, 0.75, scaleY, 0.0, "SIMPLE", "", "STG_DIFFICULTY_VB", "STG_DIFFICULTY");
    }
    g_graphics->setBlendState("NOTHING");
}

void EF_pool_water::update()
{
    ++frame;
}

void EF_pool_water::draw()
{
    const std::int32_t pool = g_stgScene ? g_stgScene->pointPool : 0;
    // The surface scrolls one step every 4 frames and rises with the pool.
    const int phaseStep = static_cast<int>(static_cast<float>(frame) * 0.25f) % 100;
    const double phase = phaseStep * static_cast<double>(0.01f);
    const double level = static_cast<double>(static_cast<float>(pool) * 0.00002f);
    beginSpritePass("DEF_SEC", "ALPHA");
    g_graphics->prepareCBPixel2Param("CB_PIXEL_2PARAM", phase, level);
    drawQuad2D(527.0, 398.0 - static_cast<double>(static_cast<float>(pool) * 0.0012f), 384.0, 520.0,
        static_cast<double>(0.255f), static_cast<double>(0.115f), 0.0, "POOL_WATER", "CB_PIXEL_2PARAM", "POOL_WATER_VB",
        "POOL_WATER");
    g_graphics->setBlendState("NOTHING");
}
