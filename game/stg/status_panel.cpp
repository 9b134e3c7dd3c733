#include "game/stg/status_panel.h"

#include <algorithm>
#include <array>
#include <climits>

#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"
#include "game/player/player.h"
#include "game/stg/stg_scene.h"

namespace {

constexpr int ROW_COUNT = 7;

// Label, separator line and line colour of each of the seven panel rows.
struct PanelRow {
    double labelY;
    double lineY;
    D3DXVECTOR4 lineColor;
};

const std::array<PanelRow, ROW_COUNT>& panelRows()
{
    static const std::array<PanelRow, ROW_COUNT> rows = {{
        {61.0, 71.0, {0.73f, 0.73f, 0.73f, 1.0f}},
        {91.0, 101.0, {1.0f, 1.0f, 1.0f, 1.0f}},
        {121.0, 146.0, {1.0f, 0.0f, 1.0f, 1.0f}},
        {163.0, 189.0, {0.5f, 1.0f, 0.5f, 1.0f}},
        {206.0, 218.0, {0.73f, 0.73f, 0.73f, 1.0f}},
        {236.0, 250.0, {0.443f, 0.471f, 0.518f, 1.0f}},
        {266.0, 280.0, {0.518f, 0.451f, 0.451f, 1.0f}},
    }};
    return rows;
}

// Digits of the panel's readouts: x0 and scale of the right-hand column.
constexpr double DIGIT_X0 = 616.0;
constexpr double DIGIT_SCALE = 1.1;

// The opening fade of a panel element that starts at frame `start`:
// negative before it, 0.99 fifteen frames later and above 1 after that; the
// shaders take care of values outside 0..1.
double fadeValue(std::int32_t frame, std::int32_t start)
{
    return static_cast<double>(static_cast<float>(frame - start) * 0.066f);
}

// The panel shows counts that are never negative; a stray negative value
// shows as 0 rather than as digits that do not exist.
std::uint64_t shownValue(std::int64_t value)
{
    return value < 0 ? 0u : static_cast<std::uint64_t>(value);
}

void beginPanelPass(const char* blend)
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->setBlendState(blend);
}

void endPanelPass()
{
    g_graphics->setBlendState("NOTHING");
}

std::string digitKey(std::uint64_t digit)
{
    return "NORMAL_NUMBER_VB_" + std::to_string(digit);
}

// A count of pieces, right-aligned at x 589 with a 7-pixel step, then "/20".
void drawPieceCount(std::int32_t pieces, double y, double fade)
{
    const PanelConstants constants = PanelConstants::withAlpha(fade);
    std::uint64_t value = shownValue(pieces);
    int k = 0;
    do {
        drawPanelQuad(589.0 - 7.0 * k, y, 13.0, 16.0, 0.75, "NUMBER_ALPHA", constants, digitKey(value % 10),
            "NORMAL_NUMBER");
        value /= 10;
        ++k;
    } while (value != 0);
}

void drawPieceSuffix(double y, double fade)
{
    const PanelConstants constants = PanelConstants::withAlpha(fade);
    drawPanelQuad(596.0, y, 9.0, 16.0, 0.75, "NUMBER_ALPHA", constants, "NORMAL_SIGN_VB_2", "NORMAL_SIGN");
    drawPanelQuad(603.0, y, 13.0, 16.0, 0.75, "NUMBER_ALPHA", constants, "NORMAL_NUMBER_VB_2", "NORMAL_NUMBER");
    drawPanelQuad(610.0, y, 13.0, 16.0, 0.75, "NUMBER_ALPHA", constants, "NORMAL_NUMBER_VB_0", "NORMAL_NUMBER");
}

// The icon cell of slot j: full below the count, the partial cell of the
// pieces at the count, empty above it.
std::string iconKey(const char* base, int slot, std::int32_t count, std::int32_t pieces)
{
    int cell = 0;
    if (slot < count)
        cell = 5;
    else if (slot == count)
        cell = std::clamp(pieces, 0, 19) / 4;
    return base + std::to_string(cell);
}

std::size_t bulletCount(std::initializer_list<int> layers)
{
    if (!g_bulletManager)
        return 0;
    std::size_t total = 0;
    for (int layer : layers) {
        if (layer < 3)
            total += g_bulletManager->layers[static_cast<std::size_t>(layer)].size();
        else if (layer == 3)
            total += g_bulletManager->layer3.size();
        else
            total += g_bulletManager->layer4.size();
    }
    return total;
}

// Digits of a whole number from the right for the rain time: no separators,
// `step` apart in single precision from the anchor.
void drawTimeDigits(std::int32_t value, double anchor, float step, double y, double scale)
{
    const PanelConstants constants = PanelConstants::filledColor();
    std::uint64_t rest = shownValue(value);
    int k = 0;
    do {
        const double x = anchor - static_cast<double>(step * static_cast<float>(k));
        drawPanelQuad(x, y, 13.0, 16.0, scale, "NUMBER_COLOR", constants, digitKey(rest % 10), "NORMAL_NUMBER");
        rest /= 10;
        ++k;
    } while (rest != 0);
}

} // namespace

const char* PanelConstants::bufferName() const
{
    switch (kind) {
    case Kind::Alpha:
        return "CB_PIXEL_ALPHA";
    case Kind::Color:
        return "CB_PIXEL_COLOR";
    case Kind::ColorAlpha:
        return "CB_PIXEL_COLOR_ALPHA";
    case Kind::None:
        break;
    }
    return "";
}

void PanelConstants::fill() const
{
    switch (kind) {
    case Kind::Alpha:
        g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
        break;
    case Kind::Color:
        g_graphics->prepareCBPixelColor("CB_PIXEL_COLOR", color);
        break;
    case Kind::ColorAlpha:
        g_graphics->prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", color, alpha);
        break;
    case Kind::None:
        break;
    }
}

void drawPanelQuad(double x, double y, double width, double height, double scale, const std::string& pixelShader,
    const PanelConstants& constants, const std::string& vertexBuffer, const std::string& texture)
{
    placeSprite2D(x, y, width, height, scale, scale);
    if (constants.refill)
        constants.fill();
    drawSprite(1, "2D", pixelShader, "CB_VERTEX_2D", constants.bufferName(), vertexBuffer, texture);
}

void drawDigitRow(std::uint64_t value, double x0, double y, double scale, const std::string& pixelShader,
    const PanelConstants& constants)
{
    for (int k = 0;; ++k) {
        const double x = x0 - 12.0 * k - 5.0 * (k / 3);
        drawPanelQuad(x, y, 13.0, 16.0, scale, pixelShader, constants, digitKey(value % 10), "NORMAL_NUMBER");
        value /= 10;
        if (value == 0)
            break;
        if (k % 3 == 2)
            drawPanelQuad(x - 9.5, y, 9.0, 16.0, scale, pixelShader, constants, "NORMAL_SIGN_VB_1", "NORMAL_SIGN");
    }
}

// The frame picture around the playfield, from the first frame on.
void STGScene::drawFrame()
{
    beginPanelPass("ALPHA");
    drawPanelQuad(SCREEN_CENTER_X, 240.0, 640.0, 480.0, 1.0, "SIMPLE", PanelConstants::none(), "2D_ALL_VB",
        "STG_FRAME");
    endPanelPass();
}

// The seven separator lines grow from their centres over 15 frames, each
// row 7 frames after the one above.
void STGScene::drawFrameLines()
{
    beginPanelPass("ALPHA");
    for (int i = 0; i < ROW_COUNT; ++i) {
        if (frame <= 90 + 7 * i)
            continue;
        const PanelRow& row = panelRows()[static_cast<std::size_t>(i)];
        const double scaleX = frame <= 105 + 7 * i ? fadeValue(frame, 90 + 7 * i) : 1.0;
        D3DXMATRIX world;
        g_graphics->createWorldMatrix2D(&world, 528.0, row.lineY, 220.0, 2.0, scaleX, 1.0, 0.0);
        g_graphics->prepareCBVertex2D("CB_VERTEX_2D", &world);
        g_graphics->prepareCBPixelColor("CB_PIXEL_COLOR", row.lineColor);
        drawSprite(1, "2D", "SIMPLE_COLOR", "CB_VERTEX_2D", "CB_PIXEL_COLOR", "FRAME_LINE_VB", "FRAME_LINE");
    }
    endPanelPass();
}

// Row labels and the two piece marks fade in at the start of a game and
// are drawn plainly from frame 180 on.
void STGScene::drawFrameStrings()
{
    beginPanelPass("ALPHA");
    const bool fading = frame < 180;
    for (int i = 0; i < ROW_COUNT; ++i) {
        const PanelRow& row = panelRows()[static_cast<std::size_t>(i)];
        drawPanelQuad(STG_RIGHT + 48.0, row.labelY, 86.0, 32.0, 0.75, fading ? "SIMPLE_ALPHA" : "SIMPLE",
            fading ? PanelConstants::withAlpha(fadeValue(frame, 90 + 7 * i)) : PanelConstants::none(),
            "FRAME_STRING_VB_" + std::to_string(i), "FRAME_STRING");
    }
    for (int j = 0; j < 2; ++j) {
        drawPanelQuad(555.0, 136.0 + 43.0 * j, 40.0, 16.0, 0.75, fading ? "SIMPLE_ALPHA" : "SIMPLE",
            fading ? PanelConstants::withAlpha(fadeValue(frame, 111 + 7 * j)) : PanelConstants::none(),
            "FRAME_KAKERA_VB", "FRAME_KAKERA");
    }
    endPanelPass();
}

// Scores, graze and bullet counts, piece counts and the life and bomb
// icons, all sharing one fade that starts at frame 118.
void STGScene::drawScores()
{
    beginPanelPass("ALPHA");
    const double fade = fadeValue(frame, 118);
    const D3DXVECTOR4 shade(0.0f, 0.0f, 0.0f, 0.25f);

    drawDigitRow(hiScore, DIGIT_X0, 59.0, DIGIT_SCALE, "NUMBER_COLOR_ALPHA", PanelConstants::withColorAlpha(shade, fade));
    drawDigitRow(score, DIGIT_X0, 89.0, DIGIT_SCALE, "NUMBER_ALPHA", PanelConstants::withAlpha(fade));
    drawDigitRow(shownValue(g_player ? g_player->grazeCount : 0), DIGIT_X0, 206.0, DIGIT_SCALE, "NUMBER_COLOR_ALPHA",
        PanelConstants::withColorAlpha(shade, fade));
    drawDigitRow(bulletCount({0, 1, 2}), DIGIT_X0, 237.0, DIGIT_SCALE, "NUMBER_COLOR_ALPHA",
        PanelConstants::withColorAlpha(D3DXVECTOR4(0.443f, 0.471f, 0.518f, 0.5f), fade));
    drawDigitRow(bulletCount({3, 4}), DIGIT_X0, 268.0, DIGIT_SCALE, "NUMBER_COLOR_ALPHA",
        PanelConstants::withColorAlpha(D3DXVECTOR4(0.518f, 0.451f, 0.451f, 0.5f), fade));

    drawPieceCount(lifePieces, 137.0, fade);
    drawPieceCount(bombPieces, 180.0, fade);
    drawPieceSuffix(137.0, fade);
    drawPieceSuffix(180.0, fade);

    const PanelConstants iconConstants = PanelConstants::withAlpha(fade);
    for (int j = 0; j < 8; ++j) {
        const double x = STG_RIGHT + 96.0 + static_cast<double>(14.4f * static_cast<float>(j));
        drawPanelQuad(x, 120.0, 16.0, 16.0, 0.9, "SIMPLE_ALPHA", iconConstants,
            iconKey("FRAME_LIFE_VB_", j, lives, lifePieces), "FRAME_LIFEBOMB");
        drawPanelQuad(x, 163.0, 16.0, 16.0, 0.9, "SIMPLE_ALPHA", iconConstants,
            iconKey("FRAME_BOMB_VB_", j, bombs, bombPieces), "FRAME_LIFEBOMB");
    }
    endPanelPass();
}

// The rain gauge left of the playfield: its contents through the gauge
// shader (fill level and frame count), its case, its line and the rain icon.
void STGScene::drawRainGauge()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->setBlendState("ADD");
    const double level = rainGaugeMax != 0 ? static_cast<double>(rainGauge) / static_cast<double>(rainGaugeMax) : 0.0;
    D3DXMATRIX world;
    g_graphics->createWorldMatrix2D(&world, 15.0, 390.0, 24.0, 152.0, 1.0, 1.0, 0.0);
    g_graphics->prepareCBVertex2D("CB_VERTEX_2D", &world);
    g_graphics->prepareCBPixel2Param("CB_PIXEL_2PARAM", level, static_cast<double>(frame));
    drawSprite(1, "2D", "RAIN_GAUGE", "CB_VERTEX_2D", "CB_PIXEL_2PARAM", "RAIN_GAUGE_VB", "RAIN_GAUGE_WATER");

    g_graphics->setBlendState("ALPHA");
    const PanelConstants none = PanelConstants::none();
    drawPanelQuad(15.0, 390.0, 24.0, 152.0, 1.0, "SIMPLE", none, "RAIN_GAUGE_VB", "RAIN_GAUGE");
    drawPanelQuad(16.0, 390.0, 24.0, 152.0, 1.0, "SIMPLE", none, "RAIN_GAUGE_LINE_VB", "RAIN_GAUGE_LINE");
    drawPanelQuad(16.0, 309.0, 32.0, 52.0, 0.5, "SIMPLE", none, "ITEM_RAIN_VB", "GAUGE_RAIN");
    endPanelPass();
}

// The point-pool box with its unit label and value.
void STGScene::drawPointPool()
{
    beginPanelPass("ALPHA");
    const PanelConstants none = PanelConstants::none();
    drawPanelQuad(528.0, 327.5, 120.0, 90.0, 1.0, "SIMPLE", none, "POINT_POOL_VB", "POINT_POOL");
    drawPanelQuad(563.0, 380.0, 23.0, 16.0, 1.0, "SIMPLE", none, "ML_STRING_VB", "ML_STRING");
    drawDigitRow(shownValue(pointPool), 540.0, 380.0, DIGIT_SCALE, "SIMPLE", none);
    endPanelPass();
}

// The rain time in seconds and hundredths over the rain area, while it
// rains; nothing at all otherwise.
void STGScene::drawNumbers()
{
    if (!raining)
        return;
    // Whole seconds and hundredths; a time outside what the rain can hold
    // shows as its nearest bound.
    const double time = std::clamp(rainTime, 0.0, static_cast<double>(INT_MAX));
    const std::int32_t seconds = static_cast<std::int32_t>(time);
    const std::int32_t hundredths = std::clamp(static_cast<std::int32_t>((time - seconds) * 100.0), 0, 99);

    beginPanelPass("ALPHA");
    // One colour for every quad of the readout, filled once.
    g_graphics->prepareCBPixelColor("CB_PIXEL_COLOR", D3DXVECTOR4(0.0f, 1.0f, 1.0f, 0.25f));
    const PanelConstants color = PanelConstants::filledColor();
    drawTimeDigits(seconds, rainCenterX - 5.0, 12.0f, 76.0, 1.1);
    drawPanelQuad(rainCenterX + 4.0, 76.0, 9.0, 16.0, 1.1, "NUMBER_COLOR", color, "NORMAL_SIGN_VB_0", "NORMAL_SIGN");
    // The hundredths always show two digits.
    if (hundredths < 10)
        drawPanelQuad(rainCenterX + 11.0, 79.0, 13.0, 16.0, 0.6, "NUMBER_COLOR", color, "NORMAL_NUMBER_VB_0",
            "NORMAL_NUMBER");
    drawTimeDigits(hundredths, rainCenterX + 17.0, 6.0f, 79.0, 0.6);
    endPanelPass();
}

// The caption in the bottom-right corner, in every frame of the scene.
void STGScene::drawWarning()
{
    beginPanelPass("ALPHA");
    drawPanelQuad(555.0, 463.0, 168.0, 12.0, 1.0, "SIMPLE_ALPHA", PanelConstants::withAlpha(1.0), "WARNING_VB",
        "WARNING");
    endPanelPass();
}
