#include "game/stage/stage1.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <kestrix/constant_buffers.h>
#include <kestrix/direct3d11_wrapper.h>

#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/sprite_drawing.h"
#include "game/stage/stage_support.h"
#include "game/stg/field_clip.h"
#include "game/stg/rain_effects.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

// x of a floating object: a random integer times 0.1 and 1.5 in single
// precision, across the stream.
double randomAcross(int low, int high)
{
    const float value = static_cast<float>(getRandomInt(low, high)) * 0.1f * 1.5f;
    return static_cast<double>(value) / g_screenScaleX;
}

const Stage1* currentStage1()
{
    return dynamic_cast<const Stage1*>(g_stage.get());
}

// The cloud sprites mirrored by the water surface: x, y, rotation.
constexpr double REFLECTED_CLOUDS[6][3] = {
    {-1.7, -1.5, 90.0},
    {-1.25, 1.5, 60.0},
    {-2.5, 0.75, 120.0},
    {-2.0, 2.0, 225.0},
    {-2.0, 2.75, 0.0},
    {-1.0, 0.25, 135.0},
};

// The rectangle of the reflection target's texels that the water surface
// may read when drawn with toClip (its world, view and projection). The
// surface quad spans x -9..9 and y -12..12 of the plane z = 0 with u and v
// running 0..1 along them; the field shows the part of the plane that its
// four corner rays meet, and everything between. The surface's ripple moves
// a read by at most 0.004 in u and v, and filtering takes the texel beyond;
// one more texel on each side covers rounding. An axis whose reads may wrap
// past an edge of the texture is not limited. False when the plane's far
// edge shows (a corner ray misses it in front of the eye): the surface may
// then read anywhere.
bool reflectionReads(const D3DXMATRIX& toClip, unsigned width, unsigned height, D3D11_RECT* out)
{
    const auto m = [&](int row, int column) { return static_cast<double>(toClip(row, column)); };
    double low[2] = {1e300, 1e300};
    double high[2] = {-1e300, -1e300};
    for (const double cornerX : {-1.0, 1.0}) {
        for (const double cornerY : {-1.0, 1.0}) {
            // The plane point (x, y) with clip x = cornerX * w and clip y =
            // cornerY * w, from rows 0, 1 and 3 of the matrix.
            const double a = m(0, 0) - cornerX * m(0, 3);
            const double b = m(1, 0) - cornerX * m(1, 3);
            const double e = cornerX * m(3, 3) - m(3, 0);
            const double c = m(0, 1) - cornerY * m(0, 3);
            const double d = m(1, 1) - cornerY * m(1, 3);
            const double f = cornerY * m(3, 3) - m(3, 1);
            const double determinant = a * d - b * c;
            if (!std::isfinite(determinant) || std::abs(determinant) < 1e-12)
                return false;
            const double x = (e * d - b * f) / determinant;
            const double y = (a * f - e * c) / determinant;
            const double w = x * m(0, 3) + y * m(1, 3) + m(3, 3);
            if (!(w > 1e-6))
                return false;
            const double uv[2] = {(x + 9.0) / 18.0, (y + 12.0) / 24.0};
            for (int axis = 0; axis < 2; ++axis) {
                low[axis] = std::min(low[axis], uv[axis]);
                high[axis] = std::max(high[axis], uv[axis]);
            }
        }
    }
    constexpr double RIPPLE = 0.004;
    const double size[2] = {static_cast<double>(width), static_cast<double>(height)};
    LONG first[2];
    LONG last[2];
    for (int axis = 0; axis < 2; ++axis) {
        // Bilinear filtering at texel position p reads floor(p - 0.5) and
        // the texel after it.
        const double from = std::floor((low[axis] - RIPPLE) * size[axis] - 0.5) - 1.0;
        const double to = std::floor((high[axis] + RIPPLE) * size[axis] - 0.5) + 3.0;
        const bool inside = from >= 0.0 && to <= size[axis];
        first[axis] = inside ? static_cast<LONG>(from) : 0;
        last[axis] = inside ? static_cast<LONG>(to) : static_cast<LONG>(size[axis]);
    }
    *out = D3D11_RECT{first[0], first[1], last[0], last[1]};
    return true;
}

} // namespace

void Stage1::setUpBackground()
{
    cameraEye = D3DXVECTOR4(0.0f, -2.0f, -4.5f, 0.0f);
    createStageProjection(projection.get());
    for (int i = 0; i < 5; ++i) {
        const float startY = (static_cast<float>(i) * 2.75f - 2.0f) * 1.5f;
        addStgEffect(std::make_shared<EF_back_bridge>(static_cast<double>(startY) / g_screenScaleY), 0);
    }
    for (int i = 0; i < 8 + 24; ++i) {
        const float startY = static_cast<float>(getRandomInt(-20, 70)) * 0.1f * 1.5f;
        const double y = static_cast<double>(startY) / g_screenScaleY;
        if (i < 8)
            addStgEffect(std::make_shared<EF_back_lotus>(y), 0);
        else
            addStgEffect(std::make_shared<EF_back_plant>(y), 0);
    }
}

void Stage1::updateBackground()
{
    if (scriptFrame >= 2980)
        return;
    if (g_graphics) {
        g_graphics->createViewMatrix(view.get(), D3DXVECTOR3(cameraEye.x, cameraEye.y, cameraEye.z), cameraLookAt,
            D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        g_graphics->prepareCBBothCamera("CB_BOTH_PHONG_CAMERA", cameraEye);
        g_graphics->prepareCBPixelDirectionalLight("CB_PIXEL_DIRECTIONAL_LIGHT", D3DXVECTOR4(0.0f, 0.0f, -1.0f, 0.0f), 0.75);
    }

    // A bridge that comes late after a shortened period starts farther up.
    bridgeCounter += 1;
    const int threshold = static_cast<int>(bridgeInterval * scrollPeriod);
    if (threshold > 0 && bridgeCounter >= threshold) {
        const double startY =
            (static_cast<double>(bridgeCounter - threshold) / threshold * 13.5 + 13.5) / g_screenScaleY;
        addStgEffect(std::make_shared<EF_back_bridge>(startY), 0);
        bridgeCounter = 0;
    }

    if (lotusInterval > 0 && totalFrames % lotusInterval == lotusInterval - 1) {
        addStgEffect(std::make_shared<EF_back_lotus>(10.5 / g_screenScaleY), 0);
        lotusInterval = std::max(1, static_cast<int>(getRandomInt(75, 105) * scrollPeriod));
    }
    if (plantInterval > 0 && totalFrames % plantInterval == plantInterval - 1) {
        addStgEffect(std::make_shared<EF_back_plant>(10.5 / g_screenScaleY), 0);
        addStgEffect(std::make_shared<EF_back_plant>(10.5 / g_screenScaleY), 0);
        plantInterval = std::max(1, static_cast<int>(getRandomInt(30, 60) * scrollPeriod));
    }

    const bool spellBack = owner && owner->spellBackActive;
    if (!spellBack && totalFrames % 5 == dropPhase) {
        for (int i = 0; i < dropCount; ++i) {
            const double angle = 100.0 + getRandomInt(-5, 5);
            const double x = STG_CENTER_X + getRandomInt(-192, 250);
            addStgEffect(std::make_shared<EF_drop>(x, 12.0, static_cast<double>(9.8f), angle, 0.5, 468.0), 2);
        }
        dropPhase = getRandomInt(1, 3);
        dropCount = getRandomInt(1, 6);
    }
}

void Stage1::drawBackground()
{
    // The water bottom is drawn with the foreground, behind the floating
    // models that effect layer 0 draws in between.
}

void Stage1::drawForeground()
{
    if (!g_graphics)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    // The water bottom, at the far end of the depth range behind the models
    // already drawn: it shades only the water they leave open. Bottom and
    // models are opaque, so the picture is that of the bottom drawn first.
    graphics.setViews("DEF_SEC");
    graphics.setDepthStencilState("DEPTH_ONLY");
    D3DXMATRIX bottom;
    graphics.createWorldMatrix2D(&bottom, STG_CENTER_X - 32.0, STG_CENTER_Y - 16.0, 384.0, 448.0, 1.0, 1.0, 0.0);
    bottom._43 = std::nextafter(1.0f, 0.0f);
    placeWorld2D(&bottom);
    // The alpha buffer carries the shader's time.
    graphics.prepareCBPixelAlpha("CB_PIXEL_ALPHA", static_cast<double>(totalFrames / 3 + 1));
    drawSprite(1, "2D", "WATER_BOTTOM", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "2D_STG_VB", "");

    // Clouds into the reflection target...
    graphics.setViewport("STG_SCREEN");
    graphics.setViews("STG_SECOND");
    graphics.setDepthStencilState("NOTHING");
    graphics.setBlendState("ALPHA");
    const bool small = g_screenScaleX < 1.25;
    const double s = small ? 5.25 : 3.5;
    const double k = small ? 0.5 : 1.0;
    // The surface shows only a small part of its texture: the clouds are
    // shaded only where it reads.
    D3DXMATRIX surface;
    graphics.createWorldMatrix3D(&surface, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0);
    D3DXMATRIX surfaceView;
    D3DXMATRIX surfaceClip;
    D3DXMatrixMultiply(&surfaceView, &surface, view.get());
    D3DXMatrixMultiply(&surfaceClip, &surfaceView, projection.get());
    unsigned width = 0;
    unsigned height = 0;
    D3D11_RECT read{};
    const bool limited = graphics.textureSize("STG_SECOND", &width, &height) &&
        reflectionReads(surfaceClip, width, height, &read);
    if (limited)
        beginClip(read);
    D3DXMATRIX world;
    for (const auto& cloud : REFLECTED_CLOUDS) {
        graphics.createWorldMatrix3D(&world, cloud[0] * k, cloud[1], 0.0, s, s, 1.0, 0.0, 0.0, cloud[2]);
        graphics.prepareCBVertex3D("CB_VERTEX_3D", &world, view.get(), projection.get());
        drawSprite(1, "3D", "SIMPLE", "CB_VERTEX_3D", "", "BASIC_VB", "CLOUD_01");
    }
    if (limited)
        endFieldClip();
    // ...then the water surface that mirrors them, behind the parts of the
    // models above the water.
    graphics.setViews("DEF_SEC");
    graphics.setDepthStencilState("DEPTH_ONLY");
    world = surface;
    graphics.prepareCBVertex3D("CB_VERTEX_3D", &world, view.get(), projection.get());
    graphics.prepareCBPixelAlpha("CB_PIXEL_ALPHA", totalFrames * 0.017453293);
    drawSprite(1, "3D", "WATER_TOP", "CB_VERTEX_3D", "CB_PIXEL_ALPHA", "3D_STG_VB", "STG_SECOND");
    graphics.setBlendState("NOTHING");
    graphics.setViewport("DEFAULT");
}

EF_back_model::EF_back_model(double startY, const char* modelKey, double lowerLimit, bool bridge)
    : y(startY)
    , modelKey_(modelKey)
    , lowerLimit_(lowerLimit)
    , bridge_(bridge)
{
}

EF_back_bridge::EF_back_bridge(double startY)
    : EF_back_model(startY, "BACK_BRIDGE", -6.0, true)
{
    x = randomAcross(-4, 4);
    z = static_cast<double>(-0.1f);
    angle = getRandomInt(-10, 10);
}

EF_back_lotus::EF_back_lotus(double startY)
    : EF_back_model(startY, "BACK_LOTUS", -4.5, false)
{
    x = randomAcross(-50, 50);
    z = static_cast<double>(getRandomInt(0, 1) == 0 ? 0.05f : -0.05f);
    angle = getRandomInt(0, 360);
}

EF_back_plant::EF_back_plant(double startY)
    : EF_back_model(startY, "BACK_PLANT", -4.5, false)
{
    x = randomAcross(-50, 50);
    z = static_cast<double>(static_cast<float>(getRandomInt(-5, 5)) * 0.1f - 0.25f);
    angle = getRandomInt(0, 360);
}

void EF_back_model::update()
{
    const Stage1* stage = currentStage1();
    if (!g_stgScene || g_stgScene->stageIndex != 0 || !stage) {
        dead = true;
        return;
    }
    frame += 1;
    y -= approximateReciprocal(stage->scrollPeriod) * static_cast<double>(0.015f) / g_screenScaleY;
    if (y < lowerLimit_ / g_screenScaleY)
        dead = true;
}

void EF_back_model::draw()
{
    if (!g_graphics || !g_stage)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    D3DXMATRIX world;
    if (bridge_)
        graphics.createWorldMatrix3D(&world, x, y, z, 3.0, 2.0, 2.0, 0.0, 0.0, angle);
    else
        graphics.createWorldMatrix3D(&world, x, y, z, 1.0, 1.0, 1.0, 0.0, 0.0, angle);
    // Most of the water's objects lie beside or beyond the view.
    if (!modelMayShow(modelKey_, world, *g_stage->view, *g_stage->projection))
        return;
    graphics.setViewport("STG_SCREEN");
    graphics.setViews("DEF_SEC");
    graphics.setDepthStencilState("DEPTH_ONLY");
    graphics.prepareCBVertex3DWorld("CB_VERTEX_3D_WORLD", &world, g_stage->view.get(), g_stage->projection.get());
    graphics.setVertexBuffer<Kestrix::NORMAL_VERTEX>(modelKey_);
    graphics.setVertexShader("3D_PHONG_VS");
    graphics.setPixelShader("SIMPLE_PHONG_PS");
    graphics.setInputLayout("3D_PHONG_LAYOUT");
    graphics.constantBufferToAllShader("CB_BOTH_PHONG_CAMERA", 0, false);
    graphics.constantBufferToVertexShader("CB_VERTEX_3D_WORLD", 1);
    graphics.constantBufferToPixelShader("CB_PIXEL_DIRECTIONAL_LIGHT", 1);
    const double third = bridge_ ? 0.5 : 1.0;
    drawModelSubsets(modelKey_, [&](Kestrix::OBJModel::MATERIAL_TYPE* material) {
        graphics.prepareCBPixelPhongMaterial("CB_PIXEL_PHONG_MATERIAL", material, 1.0, 1.0, third, 5.0, 1.0, true,
            D3DXVECTOR4(1.0f, 1.0f, 1.0f, 1.0f));
        graphics.constantBufferToPixelShader("CB_PIXEL_PHONG_MATERIAL", 2);
    });
    graphics.setViewport("DEFAULT");
}
