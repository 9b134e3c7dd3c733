/*
 * Shows the stage's name and, at the end, the clear caption with its bonus, each as an effect that
 * ages one frame per update() and marks itself dead when its time is up. The constructors do the
 * one-off work: the title loads its image and quad, which its destructor frees, while the clear
 * banner books the score and splits the bonus into digits. After that update() changes position
 * and opacity, and draw() only reads them. The cloud, caption, digit and sign graphics are drawn
 * under fixed keys but not loaded here, so they must exist before draw().
 */
#include "game/stage/stage_banners.h"

#include <cmath>
#include <string>

#include <kestrix/direct3d11_wrapper.h>

#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"
#include "game/stage/stage_support.h"
#include "game/stg/stg_scene.h"

EF_stage_title::EF_stage_title(float red, float green, float blue, int stageNumber)
    : cloudY(STG_CENTER_Y - 20.0)
    , titleX(STG_CENTER_X)
    , colour{red, green, blue}
{
    if (g_graphics) {
        g_graphics->createTexture(
            "STAGE_TITLE", "GAMEDATA\\img\\stage\\stage" + std::to_string(stageNumber) + "_title.png");
        g_graphics->createVertexBuffer2DHelper("STAGE_TITLE", "STAGE_TITLE_VB");
    }
    // The drawn size is kept by hand, not read from the image; any other stage number leaves it at
    // 0 by 0, so a new stage needs its own case.
    switch (stageNumber) {
    case 1:
        titleWidth = 186.0;
        titleHeight = 86.0;
        break;
    case 2:
        titleWidth = 321.0;
        titleHeight = 84.0;
        break;
    case 3:
        titleWidth = 195.0;
        titleHeight = 87.0;
        break;
    default:
        break;
    }
}

EF_stage_title::~EF_stage_title()
{
    deleteTextureQuad("STAGE_TITLE", "STAGE_TITLE_VB");
}

void EF_stage_title::update()
{
    const int f = frame;
    if (f < 120) {
        // The name slides down and the cloud sideways while both fade in.
        alpha += static_cast<double>(0.0083f);
        const double s = degSin(f * 0.75);
        cloudX = STG_CENTER_X - 48.0 + 48.0 * s;
        titleY = STG_CENTER_Y - 170.0 + 72.0 * s;
    } else if (f <= 300) {
        // 120 steps of 0.0083 reach only 0.996, so the hold sets full opacity outright. The fixed
        // 142 continues the slide without a jump when STG_CENTER_Y is 240: 240 - 170 + 72.
        alpha = 1.0;
        cloudX = STG_CENTER_X;
        titleY = 142.0;
    } else {
        // Starting at 90 degrees makes the first leaving frame match the hold: 214 - 72 = 142 for
        // the name and no offset for the cloud. After 59 such frames about 0.02 of the opacity is
        // left.
        const double s = degSin(1.5 * leaveFrame + 90.0);
        leaveFrame += 1;
        titleY = 214.0 - 72.0 * s;
        cloudX = STG_CENTER_X + 48.0 - 48.0 * s;
        alpha -= static_cast<double>(0.0166f);
    }
    frame += 1;
    if (frame >= 360)
        dead = true;
}

void EF_stage_title::draw()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.setViews("DEF_SEC");
    graphics.setDepthStencilState("NOTHING");
    graphics.setBlendState("ALPHA");

    placeSprite2D(cloudX, cloudY, 248.0, 145.0, 0.875, 0.875, 0.0);
    graphics.prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", D3DXVECTOR4(colour[0], colour[1], colour[2], 1.0f),
        alpha * static_cast<double>(0.7f));
    drawSprite(1, "2D", "SIMPLE_COLOR_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA", "STAGE_TITLE_CLOUD_VB",
        "STAGE_TITLE_CLOUD");

    placeSprite2D(titleX, titleY, titleWidth, titleHeight, 1.0, 1.0, 0.0);
    graphics.prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "STAGE_TITLE_VB", "STAGE_TITLE");

    graphics.setBlendState("NOTHING");
}

EF_stage_clear::EF_stage_clear(int multiplier)
{
    // Computed in 64 bits: a large multiplier must not wrap into a negative
    // bonus.
    long long bonus = static_cast<long long>(multiplier) * 5000000LL;
    if (bonus < 0)
        bonus = 0;
    // The score takes an int, so the bonus is capped: a multiplier of 429 gives 2145000000 and
    // fits, 430 does not.
    if (g_stgScene)
        g_stgScene->addScore(static_cast<int>(std::min<long long>(bonus, 0x7FFFFFFF)));

    entries.reserve(10);
    int digits = 0;
    int separators = 0;
    long long rest = bonus;
    // Runs at least once, so a bonus of 0 still shows one digit. A multiplier of 3 gives 15000000,
    // stored as 0 0 0 -99 0 0 0 -99 5 1, with a width of 8 * 12 + 2 * 5 = 106.
    do {
        entries.push_back(static_cast<int>(rest % 10));
        ++digits;
        rest /= 10;
        if (rest > 0 && digits % 3 == 0) {
            entries.push_back(-99);
            ++separators;
        }
    } while (rest > 0);
    numberWidth = static_cast<double>(12.0f * static_cast<float>(digits) + 5.0f * static_cast<float>(separators));
    numberRight = numberWidth * 0.5 + STG_CENTER_X - 6.0;
}

void EF_stage_clear::update()
{
    if (frame < 10)
        alpha += static_cast<double>(0.1f);
    else if (frame >= 130)
        alpha -= static_cast<double>(0.033f);
    frame += 1;
    if (frame >= 160)
        dead = true;
}

void EF_stage_clear::draw()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.setViews("DEF_SEC");
    graphics.setDepthStencilState("NOTHING");
    graphics.setBlendState("ALPHA");

    placeSprite2D(STG_CENTER_X, STG_CENTER_Y - 100.0, 207.0, 30.0, 1.0, 1.0, 0.0);
    graphics.prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "STAGE_CLEAR_VB", "STAGE_CLEAR");

    placeSprite2D(STG_CENTER_X, STG_CENTER_Y - 40.0, 131.0, 23.0, 0.75, 0.75, 0.0);
    graphics.prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "CLEAR_BONUS_VB", "CLEAR_BONUS");

    const double scale = static_cast<double>(1.1f);
    const double y = STG_CENTER_Y - 10.0;
    int drawn = 0;
    double separatorOffset = 0.0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Separators are found by position (3, 7, 11), not by the -99, so this must agree with the
        // constructor's grouping. With three digits drawn, the first one lies 24 + 5 + 4.5 = 33.5
        // left of the units digit, between the digits at 24 and 41.
        if (i != 0 && i % 4 == 3) {
            separatorOffset += 5.0;
            const double x = numberRight - static_cast<double>(12.0f * static_cast<float>(drawn - 1)) - separatorOffset - 4.5;
            placeSprite2D(x, y, 9.0, 16.0, scale, scale, 0.0);
            graphics.prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
            drawSprite(1, "2D", "NUMBER_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "NORMAL_SIGN_VB_1", "NORMAL_SIGN");
        } else {
            const double x = numberRight - static_cast<double>(12.0f * static_cast<float>(drawn)) - separatorOffset;
            placeSprite2D(x, y, 13.0, 16.0, scale, scale, 0.0);
            graphics.prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
            drawSprite(1, "2D", "NUMBER_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA",
                "NORMAL_NUMBER_VB_" + std::to_string(entries[i]), "NORMAL_NUMBER");
            drawn += 1;
        }
    }

    graphics.setBlendState("NOTHING");
}
