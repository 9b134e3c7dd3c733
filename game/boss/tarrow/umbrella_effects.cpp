/*
 * Turns and draws the umbrella that belongs to a Tarrow_spell2 phase. update() works out this
 * frame's spin, adds it to the rotation and writes it to the owner's kasaSpin, then ends the
 * effect once the owner is gone or dead. draw() renders two models with the same rotation through
 * drawModel().
 */
#include "game/boss/tarrow/umbrella_effects.h"

#include <cmath>
#include <utility>

#include <kestrix/direct3d11_wrapper.h>

#include "game/boss/tarrow/tarrow.h"
#include "game/framework/globals.h"
#include "game/stage/stage.h"
#include "game/stage/stage_support.h"
#include "game/stg/stg_scene.h"

namespace {

constexpr double DEGREE = 0.017453293;

// Height of the umbrella before the screen scale is applied: the same place
// on screen in every window size.
double umbrellaHeight()
{
    if (g_screenScaleY < 1.25)
        return static_cast<double>(2.655f);
    if (g_screenScaleY < 1.75)
        return static_cast<double>(1.81f);
    return static_cast<double>(1.37f);
}

// Needs g_graphics and g_stage, which draw() checks before calling. The key names both the model
// and its vertex buffer.
void drawModel(const std::string& key, double x, double y, double z, double rotation)
{
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    D3DXMATRIX world;
    graphics.createWorldMatrix3D(&world, x, y, z, 1.75, 1.75, 1.75, 0.0, 0.0, rotation);
    graphics.prepareCBVertex3DWorld("CB_VERTEX_3D_WORLD", &world, g_stage->view.get(), g_stage->projection.get());
    if (!graphics.getOBJModel(key))
        return;
    graphics.setVertexBuffer<Kestrix::NORMAL_VERTEX>(key);
    graphics.setVertexShader("3D_LAMBERT_VS");
    graphics.setPixelShader("SIMPLE_LAMBERT_PS");
    graphics.setInputLayout("3D_LAMBERT_LAYOUT");
    graphics.constantBufferToVertexShader("CB_VERTEX_3D_WORLD", 0);
    graphics.constantBufferToPixelShader("CB_PIXEL_DIRECTIONAL_LIGHT", 0);
    // Each material is written to its buffer before being bound to slot 1; slot 0 already holds
    // the world and light buffers.
    drawModelSubsets(key, [&graphics](Kestrix::OBJModel::MATERIAL_TYPE* material) {
        graphics.prepareCBPixelLambertMaterial(
            "CB_PIXEL_LAMBERT_MATERIAL", material, 0.75, 0.75, 1.0, true, D3DXVECTOR4(1.0f, 1.0f, 1.0f, 1.0f));
        graphics.constantBufferToAllShader("CB_PIXEL_LAMBERT_MATERIAL", 1, false);
    });
}

} // namespace

EF_tarrow_kasa::EF_tarrow_kasa(Tarrow_spell2* owner, std::string colour, double spin)
    : y(umbrellaHeight())
    , owner(owner)
    , colour(std::move(colour))
    , spin(spin)
{
}

void EF_tarrow_kasa::update()
{
    // Adds 0.001 per frame, 0.18 in all when counted from frame 0.
    if (frame < 180)
        z += static_cast<double>(0.001f);
    const Difficulty difficulty = playDifficulty();
    // A full swing takes 720 frames. On Lunatic the spin therefore peaks at -1.25 at frame 180 and
    // +1.25 at frame 540, on Abyss at 3.5 either way; other difficulties keep the constructor's
    // spin.
    const double swing = std::sin(static_cast<double>(static_cast<float>(frame) * 0.5f) * DEGREE);
    if (difficulty == Difficulty::Lunatic)
        spin = -1.25 * swing;
    else if (difficulty == Difficulty::Abyss)
        spin = -3.5 * swing;
    rotation += spin;
    // The owner can vanish before the effect does, so the pointer is fetched once and tested
    // before each use.
    Tarrow_spell2* phase = owner.get();
    if (phase)
        phase->kasaSpin = spin;
    if (!phase || phase->dead)
        dead = true;
    else
        ++frame;
}

void EF_tarrow_kasa::draw()
{
    if (!g_graphics || !g_stage)
        return;
    Kestrix::Direct3D11Wrapper& graphics = *g_graphics;
    graphics.setViewport("STG_SCREEN");
    graphics.setViews("DEF_SEC");
    graphics.setDepthStencilState("DEPTH_ONLY");
    // The 0.05 offset in z keeps the two models from lying at the same depth.
    drawModel("KASA_" + colour, x, y, z - static_cast<double>(0.05f), rotation);
    drawModel("KASA_HONE_" + colour, x, y, z, rotation);
    graphics.setViewport("DEFAULT");
}
