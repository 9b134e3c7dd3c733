#include "game/stage/stage3.h"

#include <kestrix/constant_buffers.h>
#include <kestrix/direct3d11_wrapper.h>

#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/sprite_drawing.h"
#include "game/stage/stage_support.h"
#include "game/stg/field_clip.h"
#include "game/stg/stg_services.h"

namespace {

// The tile length of the ground and its scroll step follow the window size.
bool smallWindow()
{
    return g_screenScaleX < 1.25;
}

bool middleWindow()
{
    return !smallWindow() && g_screenScaleX < 1.875;
}

void copyPass(const char* source)
{
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "2D_ALL_VB", source);
}

void placeWholeWindow()
{
    placeSprite2D(SCREEN_CENTER_X, 240.0, 640.0, 480.0, 1.0, 1.0, 0.0);
}

} // namespace

double Stage3::groundScrollStepForWindow()
{
    if (smallWindow())
        return static_cast<double>(0.0725f);
    if (middleWindow())
        return static_cast<double>(0.0505f);
    return static_cast<double>(0.0375f);
}

void Stage3::setUpBackground()
{
    if (g_graphics)
        g_graphics->clearViews("SAVED", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    cameraLookAt = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    cameraEye = D3DXVECTOR4(0.0f, static_cast<float>(cameraHeight), -3.5f, 0.0f);
    if (g_graphics) {
        g_graphics->createViewMatrix(view.get(), D3DXVECTOR3(cameraEye.x, cameraEye.y, cameraEye.z), cameraLookAt,
            D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    }
    createStageProjection(projection.get());
    if (g_graphics)
        g_graphics->prepareCBVertexBump("CB_VERTEX_BUMP", cameraEye, D3DXVECTOR4(0.0f, 0.0f, -1.0f, 0.0f));
}

void Stage3::updateBackground()
{
    groundPhase += 1;
    if (groundPhase >= 100)
        groundPhase = 0;
    if (fogRising) {
        if (fogLevel < 90)
            fogLevel += 1;
    } else if (fogLevel > 0) {
        fogLevel -= 1;
    }
    // From the boss fight on the camera follows its height.
    if (scriptFrame >= 2500) {
        cameraEye = D3DXVECTOR4(0.0f, static_cast<float>(cameraHeight), -3.5f, 0.0f);
        if (g_graphics) {
            g_graphics->createViewMatrix(view.get(), D3DXVECTOR3(cameraEye.x, cameraEye.y, cameraEye.z), cameraLookAt,
                D3DXVECTOR3(0.0f, 1.0f, 0.0f));
            g_graphics->prepareCBVertexBump("CB_VERTEX_BUMP", cameraEye, D3DXVECTOR4(0.0f, 0.0f, -1.0f, 0.0f));
        }
    }
}

void Stage3::drawBackground()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    // The waves move and the mist clears with every draw, paused or not.
    fieldMovedInDraw();
    graphics.setDepthStencilState("NOTHING");

    // The wave map: two simulation steps, each fed a random point and amount.
    // The steps take turns between the two maps (SAVED into SAVED2, then
    // back), so that SAVED ends with the second step and SAVED2 with the
    // first, with no copy between them.
    placeWholeWindow();
    const char* const waveMaps[] = {"SAVED", "SAVED2"};
    for (int step = 0; step < 2; ++step) {
        graphics.setViews(waveMaps[1 - step]);
        const double hundredth = static_cast<double>(0.01f);
        const double a = getRandomInt(20, 75) * hundredth;
        const double b = getRandomInt(0, 100) * hundredth;
        const double c = getRandomInt(-50, 50) * hundredth;
        graphics.prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA",
            D3DXVECTOR4(0.0015625f, 0.0020833334f, static_cast<float>(a), static_cast<float>(b)), c);
        drawSprite(1, "2D", "WAVE_MAP_UPDATE", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA", "2D_ALL_VB", waveMaps[step]);
    }

    // The parallax map.
    graphics.setViews("THIRD");
    graphics.prepareCBPixel2Param("CB_PIXEL_2PARAM", g_screenScaleX * static_cast<double>(0.0015625f),
        g_screenScaleY * static_cast<double>(0.0020833334f));
    drawSprite(1, "2D", "MAKE_PARALLAX_MAP", "CB_VERTEX_2D", "CB_PIXEL_2PARAM", "2D_ALL_VB", "SAVED");

    // The ground: three scrolling tiles of the bump-mapped model.
    graphics.setViewport("STG_SCREEN");
    graphics.setViews("DEF_SEC");
    graphics.setDepthStencilState("DEPTH_ONLY");
    graphics.setVertexBuffer<Kestrix::NORMAL_VERTEX>("BACK_GROUND");
    graphics.setVertexShader("BUMP_VS");
    graphics.setPixelShader("BUMP_PS");
    graphics.setInputLayout("BUMP_LAYOUT");
    graphics.constantBufferToVertexShader("CB_VERTEX_BUMP", 0);
    graphics.textureToPixelShader("THIRD", 1);
    const double tile = smallWindow() ? 7.25 : middleWindow() ? static_cast<double>(4.975f) : 3.75;
    D3DXMATRIX world;
    for (int i = 0; i < 3; ++i) {
        graphics.createWorldMatrix3D(
            &world, 0.0, i * tile - groundPhase * groundScrollStep, 0.0, 2.0, 2.0, 1.0, 90.0, 0.0, 0.0);
        graphics.prepareCBVertex3DWorldInverse("CB_VERTEX_3D_WORLD_INV", &world, view.get(), projection.get());
        graphics.constantBufferToVertexShader("CB_VERTEX_3D_WORLD_INV", 1);
        drawModelSubsets("BACK_GROUND", [&](Kestrix::OBJModel::MATERIAL_TYPE* material) {
            graphics.prepareCBPixelPhongMaterial("CB_PIXEL_PHONG_MATERIAL", material, 1.0, 2.0, 0.0, 0.0, 1.0, true,
                D3DXVECTOR4(1.0f, 1.0f, 1.0f, 1.0f));
            graphics.constantBufferToPixelShader("CB_PIXEL_PHONG_MATERIAL", 0);
        });
    }
    graphics.setViewport("DEFAULT");
    graphics.setDepthStencilState("NOTHING");

    // The orange haze over a copy of the frame so far, shaded only where it
    // is seen or read.
    const bool clipped = beginFieldClip();
    graphics.setViews("THIRD");
    placeWholeWindow();
    copyPass("SECOND");
    graphics.setViews("DEF_SEC");
    graphics.prepareCBPixelColorAlpha(
        "CB_PIXEL_COLOR_ALPHA", D3DXVECTOR4(0.5f, 0.35f, 0.0f, static_cast<float>(fogLevel) * 0.011f), -1.0);
    drawSprite(1, "2D", "DUMMY_FOG", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA", "2D_ALL_VB", "THIRD");

    // The white mist, until it has cleared.
    if (mistClearFrames < 240) {
        graphics.setViews("THIRD");
        copyPass("SECOND");
        graphics.setViews("DEF_SEC");
        const float m = static_cast<float>(mistClearFrames);
        graphics.prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", D3DXVECTOR4(1.0f, 1.0f, 1.0f, 0.675f - m * 0.0028125f),
            static_cast<double>(1.0f - m * 0.0041f));
        drawSprite(1, "2D", "DUMMY_FOG2", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA", "2D_ALL_VB", "THIRD");
        if (mistClearing)
            mistClearFrames += 1;
    }
    if (clipped)
        endFieldClip();
}

void Stage3::drawForeground() {}
