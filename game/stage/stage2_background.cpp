#include "game/stage/stage2.h"

#include <cmath>
#include <memory>
#include <string>

#include <kestrix/direct3d11_wrapper.h>

#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/sprite_drawing.h"
#include "game/stg/field_clip.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

const double TENTH = static_cast<double>(0.1f);

void cloud(double x, double y, double speed, float scale, int layer = 0)
{
    addStgEffect(std::make_shared<EF_back_cloud>(x, y, speed, static_cast<double>(scale)), layer);
}

} // namespace

void Stage2::makeInitialClouds()
{
    struct Group {
        int count;
        int speedLow, speedHigh, yLow, yHigh, xLow, xHigh;
        float scale;
    };
    static constexpr Group groups[] = {
        {4, 75, 100, -112, 592, -96, 544, 1.0f},
        {8, 50, 75, -61, 541, -45, 493, 0.6f},
        {16, 25, 50, -22, 502, -6, 454, 0.3f},
        {32, 5, 25, -3, 483, 13, 435, 0.15f},
    };
    for (const Group& group : groups) {
        for (int i = 0; i < group.count; ++i) {
            const double speed = getRandomInt(group.speedLow, group.speedHigh) * TENTH;
            const double y = getRandomInt(group.yLow, group.yHigh);
            const double x = getRandomInt(group.xLow, group.xHigh);
            cloud(x, y, speed, group.scale);
        }
    }
}

void Stage2::addCloudCurtain()
{
    for (int i = 0; i < 2; ++i) {
        const double speed = getRandomInt(75, 100) * TENTH;
        const double x = getRandomInt(-96, 544);
        cloud(x, static_cast<double>(-112.0f), speed, 1.3f, 10);
    }
}

void Stage2::updateBackground()
{
    if (partingFrames < 180 && cloudInterval > 0 && totalFrames % cloudInterval == cloudInterval - 1) {
        // Once the clouds part, each batch leaves a wider gap in the middle.
        const double f = static_cast<double>(static_cast<float>(partingFrames) * 1.66f);
        if (!cloudsParting) {
            const double speed = getRandomInt(75, 100) * TENTH;
            cloud(getRandomInt(-96, 544), -112.0, speed, 1.0f);
        }
        auto pair = [&](int speedLow, int speedHigh, double y, int leftLow, int rightHigh, float scale) {
            double speed = getRandomInt(speedLow, speedHigh) * TENTH;
            cloud(getRandomInt(leftLow, 223) - f, y, speed, scale);
            speed = getRandomInt(speedLow, speedHigh) * TENTH;
            cloud(getRandomInt(225, rightHigh) + f, y, speed, scale);
        };
        pair(50, 75, -61.0, -45, 493, 0.6f);
        for (int i = 0; i < 2; ++i)
            pair(25, 50, -22.0, -6, 454, 0.3f);
        for (int i = 0; i < 4; ++i)
            pair(5, 25, -3.0, 13, 435, 0.15f);
        cloudInterval = getRandomInt(1, 10);
    }
    if (cloudsParting && partingFrames < 300)
        partingFrames += 1;
}

void Stage2::drawBackground()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.setViews("DEF_SEC");
    graphics.setDepthStencilState("NOTHING");
    placeSprite2D(STG_CENTER_X, STG_CENTER_Y, 384.0, 448.0, 1.0, 1.0, 0.0);
    if (partingFrames < 180) {
        // The fog pulses through its fourth colour component.
        const float w = 1.375f
            - 0.5f * static_cast<float>(std::sin(static_cast<double>(static_cast<float>(totalFrames) * 0.25f) * 0.017453293));
        graphics.prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", D3DXVECTOR4(0.5f, 0.5f, 0.5f, w),
            static_cast<double>(1.0f - static_cast<float>(partingFrames) * 0.0055f));
        drawSprite(1, "2D", "UNIFORM_FOG", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA", "STAGE_BACK_VB", "STAGE_BACK");
    } else {
        graphics.prepareCBPixelColor(
            "CB_PIXEL_COLOR", D3DXVECTOR4(1.0f, 1.0f, 1.0f, static_cast<float>(partingFrames - 180) * 0.0016f));
        drawSprite(1, "2D", "SIMPLE_COLOR", "CB_VERTEX_2D", "CB_PIXEL_COLOR", "STAGE_BACK_VB", "STAGE_BACK");
    }
    // The clouds that effect layer 0 draws next mostly lie beside the field:
    // they are shaded only where they are seen or read, until Lisket comes.
    cloudsClipped_ = scriptFrame < BOSS_FRAME && beginFieldClip();
}

void Stage2::drawForeground()
{
    if (cloudsClipped_)
        endFieldClip();
    cloudsClipped_ = false;
}

EF_back_cloud::EF_back_cloud(double x, double y, double speed, double scale)
    : x(x)
    , y(y)
    , alpha(0.0)
    , speed(speed)
    , scale(scale)
{
    textureKey = "CLOUD_0" + std::to_string(getRandomInt(1, 8));
    alpha = static_cast<double>(static_cast<float>(getRandomInt(50, 100)) * 0.01f);
}

void EF_back_cloud::update()
{
    if (!g_stgScene || g_stgScene->stageIndex != 1) {
        dead = true;
        return;
    }
    y += speed;
    if (y >= 592.0)
        dead = true;
    if (g_stage && g_stage->scriptFrame > 3760) {
        const double step = static_cast<double>(1.66f);
        if (x < STG_CENTER_X)
            x -= step;
        else
            x += step;
    }
}

bool EF_back_cloud::onScreen() const
{
    if (!g_graphics)
        return false;
    const Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    // Both ways of drawing put the sprite's top-left corner at (x, y) less
    // half of 256 x 256, times the scale; the point sprite is 256 x 256, the
    // quad as large as the texture it was cut from. A sprite wholly off the
    // target sets no pixel. One pixel of slack against rounding in the
    // matrices.
    const double left = graphics.screenScaleX * (x - 128.0 * scale);
    const double top = graphics.screenScaleY * (y - 128.0 * scale);
    if (left >= graphics.screenWidth + 1.0 || top >= graphics.screenHeight + 1.0)
        return false;
    if (left > -1.0 && top > -1.0)
        return true;
    // Only a sprite that starts above or left of the target needs its size.
    double width = 256.0 * graphics.screenWidth / 640.0;
    double height = 256.0 * graphics.screenHeight / 480.0;
    if (!g_usePointSprites) {
        // "CLOUD_VB" was cut from "CLOUD_01"; without the sheet's size
        // nothing is left out.
        unsigned sheetWidth = 0;
        unsigned sheetHeight = 0;
        if (!g_graphics->textureSize("CLOUD_01", &sheetWidth, &sheetHeight))
            return true;
        width = sheetWidth * graphics.screenScaleX;
        height = sheetHeight * graphics.screenScaleY;
    }
    return left + scale * width > -1.0 && top + scale * height > -1.0;
}

void EF_back_cloud::draw()
{
    if (!g_graphics || !onScreen())
        return;
    // The field holds clouds by the thousand: their names are spelled once.
    static const std::string GEOMETRY_CONSTANTS = "CB_GEOMETRY_POINT_SPRITE_2D";
    static const std::string POINT_SPRITE = "POINT_SPRITE_2D";
    static const std::string PIXEL_SHADER = "SIMPLE_COLOR_ALPHA";
    static const std::string CLOUD_QUAD = "CLOUD_VB";
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.setViews(KEY_DEF_SEC);
    graphics.setDepthStencilState(KEY_NOTHING);
    graphics.setBlendState(KEY_ALPHA);
    graphics.prepareCBPixelColorAlpha(KEY_CB_PIXEL_COLOR_ALPHA, D3DXVECTOR4(0.625f, 0.625f, 0.625f, 1.0f), alpha);
    D3DXMATRIX world;
    graphics.createWorldMatrix2D(&world, x, y, 256.0, 256.0, scale, scale, 0.0);
    if (g_usePointSprites) {
        graphics.prepareCBGeometryPointSprite2D(GEOMETRY_CONSTANTS, &world, 256.0, 256.0);
        drawPointSprite(1, POINT_SPRITE, PIXEL_SHADER, GEOMETRY_CONSTANTS, KEY_CB_PIXEL_COLOR_ALPHA, textureKey);
    } else {
        graphics.prepareCBVertex2D(KEY_CB_VERTEX_2D, &world);
        drawSprite(1, colourAlphaSpritePass(), CLOUD_QUAD, textureKey);
    }
    graphics.setBlendState(KEY_NOTHING);
}
