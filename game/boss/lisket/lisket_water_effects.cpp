/*
 * Lays water over the finished picture with shader passes between named render targets, and lets
 * burst rings steer bullets. In each effect update() ages it and ends it once ownerAlive() fails,
 * while draw() composes the image. The targets are shared: SECOND is read as the picture so far,
 * THIRD and FOURTH are scratch space whose contents do not last from one effect to the next. The
 * drops also keep a simulation state in SAVED and SAVED2, which update() steps and draw() turns
 * into a refraction. Passes rely on the view, world matrix and constant buffers set just before
 * them, so their order matters.
 */
#include "game/boss/lisket/lisket_water_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include <kestrix/direct3d11_wrapper.h>

#include "game/bullet/water_balloons.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/sprite_drawing.h"

namespace {

// One unit of the 640 by 480 screen in texture coordinates: 1/640 across and 1/480 down.
constexpr float TEXEL_X = 0.0015625f;
constexpr float TEXEL_Y = 0.0020833334f;

void setFullScreenWorld(double x = 320.0, double y = 240.0)
{
    D3DXMATRIX world;
    g_graphics->createWorldMatrix2D(&world, x, y, 640.0, 480.0, 1.0, 1.0, 0.0);
    g_graphics->prepareCBVertex2D("CB_VERTEX_2D", &world);
}

// Sets neither target nor world matrix. Call setViews and setFullScreenWorld first, or the quad
// lands wherever the previous pass left them.
void fullScreenPass(const std::string& pixelShader, const std::string& pixelBuffer, const std::string& texture)
{
    drawSprite(1, "2D", pixelShader, "CB_VERTEX_2D", pixelBuffer, "2D_ALL_VB", texture);
}

// Leaves target selected as the current view, so a caller that wants to draw elsewhere afterwards
// must call setViews again.
void copyInto(const std::string& target, const std::string& source)
{
    g_graphics->setViews(target);
    fullScreenPass("SIMPLE_SINGLE", "", source);
}

void prepareTexelStep()
{
    g_graphics->prepareCBPixel2Param("CB_PIXEL_2PARAM", g_screenScaleX * static_cast<double>(TEXEL_X),
        g_screenScaleY * static_cast<double>(TEXEL_Y));
}

} // namespace

bool ownerAlive(const EnemyLink<const EnemyBase>& owner)
{
    // A link that yields null and a phase that exists but is already dead both count as gone; the
    // null test has to come first.
    const EnemyBase* phase = owner.get();
    return phase && !phase->dead;
}

// --- Drops ----------------------------------------------------------------------

EF_drop_screen::EF_drop_screen(const EnemyBase* owner)
    : owner(owner)
{
    // Every instance starts from a flat field.
    if (g_graphics) {
        g_graphics->clearViews("SAVED", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
        g_graphics->clearViews("SAVED2", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
    }
}

void EF_drop_screen::update()
{
    if (g_graphics) {
        g_graphics->setDepthStencilState("NOTHING");
        if (frame % 3 == 0) {
            setFullScreenWorld();
            // Nested in the every-third-frame test, which works because 450 is a multiple of 3. An
            // interval of 400 would splash only every 1200 frames.
            if (frame % 450 == 0) {
                g_graphics->setViews("SAVED");
                std::uniform_int_distribution<std::int32_t> draw(0, 2147483647);
                for (int i = 0; i < 40; ++i) {
                    // Each drop takes two numbers, so a splash moves the shared generator on by 80
                    // draws. The first component below falls in 0.10 to 0.49 and the second in
                    // 0.00 to 0.49.
                    const std::int32_t r1 = draw(g_random);
                    const std::int32_t r2 = draw(g_random);
                    g_graphics->prepareCBPixelColor("CB_PIXEL_COLOR",
                        D3DXVECTOR4(static_cast<float>(r2 % 40 + 10) * 0.01f, static_cast<float>(r1 % 50) * 0.01f,
                            TEXEL_X, TEXEL_Y));
                    fullScreenPass("ADD_DROP", "CB_PIXEL_COLOR", "");
                }
            }
            // A texture cannot be read while it is being rendered to, so the step reads the old
            // states from these copies.
            copyInto("THIRD", "SAVED");
            copyInto("SECOND", "SAVED2");

            // One step of the simulation into both state targets at once.
            g_graphics->setViews("SAVETEXPAIR");
            prepareTexelStep();
            g_graphics->setVertexShader("2D_VS");
            g_graphics->setGeometryShader("");
            g_graphics->setPixelShader("UPDATE_DROP_PS");
            g_graphics->constantBufferToVertexShader("CB_VERTEX_2D", 0);
            g_graphics->constantBufferToGeometryShader("", 0);
            g_graphics->constantBufferToPixelShader("CB_PIXEL_2PARAM", 0);
            g_graphics->setVertexBuffer<Kestrix::POSITION_TEXTURE_VERTEX>("2D_ALL_VB");
            g_graphics->setInputLayout("2D_LAYOUT");
            g_graphics->setPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
            // Bound by hand because this pass samples three textures, while drawSprite takes a
            // single one.
            g_graphics->textureToPixelShader("THIRD", 0);
            g_graphics->textureToPixelShader("NOISE_MAP", 1);
            g_graphics->textureToPixelShader("SECOND", 2);
            g_graphics->samplerStateToPixelShader("LINEARSAMPLER_NOWRAP");
            g_graphics->draw(4);
            // The sampler stays set between draws, so the usual one is put back for the passes
            // that follow.
            g_graphics->samplerStateToPixelShader("LINEARSAMPLER");
        }
    }
    if (!ownerAlive(owner))
        dead = true;
    else
        ++frame;
}

// Works as a chain between two scratch targets: SAVED2 goes to FOURTH, is blurred into THIRD, then
// becomes a normal map in FOURTH. The last pass bends the picture with that map.
void EF_drop_screen::draw()
{
    if (!g_graphics)
        return;
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->setViews("FOURTH");
    setFullScreenWorld();
    fullScreenPass("SIMPLE_SINGLE", "", "SAVED2");

    g_graphics->setViews("THIRD");
    fullScreenPass("DROP_BLUR", "", "FOURTH");

    g_graphics->setViews("FOURTH");
    prepareTexelStep();
    fullScreenPass("MAKE_NORMAL_MAP", "CB_PIXEL_2PARAM", "THIRD");

    // The blurred heights in THIRD are used up by now, so it can take a copy of the picture.
    // Moving this above the normal map pass would destroy them.
    copyInto("THIRD", "SECOND");

    g_graphics->setViews("DEF_SEC");
    setFullScreenWorld(319.0, 241.0);
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.1f);
    g_graphics->textureToPixelShader("FOURTH", 1);
    fullScreenPass("DROP_SHADER", "CB_PIXEL_ALPHA", "THIRD");

    g_graphics->clearViews("FOURTH", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
}

// --- Pool -----------------------------------------------------------------------

EF_aquarium::EF_aquarium(const EnemyBase* owner)
    : owner(owner)
{
}

void EF_aquarium::update()
{
    if (!ownerAlive(owner)) {
        dead = true;
        return;
    }
    ++frame;
}

void EF_aquarium::draw()
{
    if (!g_graphics)
        return;
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->setViews("DEF_SEC");
    g_graphics->setBlendState("ALPHA");
    // Climbs 8.66 units a frame: frame 60 gives 519.6, and from frame 61 the cap holds it at 520.
    // The centre then rests at y 204, the place EF_aquarium2 uses from the start.
    const double rise = std::min(static_cast<double>(static_cast<float>(frame) * 8.66f), 520.0);
    D3DXMATRIX world;
    g_graphics->createWorldMatrix2D(&world, 224.0, 724.0 - rise, 384.0, 520.0, 1.0, 1.0, 0.0);
    g_graphics->prepareCBVertex2D("CB_VERTEX_2D", &world);
    // Advances every second frame and wraps after 200: frame 150 gives 75 and so 0.75, frame 200
    // starts again at 0.
    const int halfFrame = static_cast<int>(frame * 0.5);
    g_graphics->prepareCBPixel2Param("CB_PIXEL_2PARAM", (halfFrame % 100) * static_cast<double>(0.01f), 520.0);
    drawSprite(1, "2D", "POOL_WATER", "CB_VERTEX_2D", "CB_PIXEL_2PARAM", "POOL_WATER_VB", "POOL_WATER");
    g_graphics->setBlendState("NOTHING");
}

EF_aquarium2::EF_aquarium2(const EnemyBase* owner)
    : owner(owner)
{
}

void EF_aquarium2::update()
{
    if (!ownerAlive(owner)) {
        dead = true;
        return;
    }
    // Stopping at 330 also caps the alpha in draw(), since 330 * 0.003 is 0.99.
    if (frame < 330)
        ++frame;
}

void EF_aquarium2::draw()
{
    if (!g_graphics)
        return;
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->setViews("DEF_SEC");
    g_graphics->setBlendState("ALPHA");
    D3DXMATRIX world;
    g_graphics->createWorldMatrix2D(&world, 224.0, 204.0, 384.0, 520.0, 1.0, 1.0, 0.0);
    g_graphics->prepareCBVertex2D("CB_VERTEX_2D", &world);
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", static_cast<float>(frame) * 0.003f);
    drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "POOL_WATER_VB", "POOL_WATER");
    g_graphics->setBlendState("NOTHING");
}

// --- Sway -----------------------------------------------------------------------

EF_aquarium_wave::EF_aquarium_wave(const EnemyBase* owner, bool ramped)
    : owner(owner)
    , ramped(ramped)
{
}

void EF_aquarium_wave::update()
{
    if (!ownerAlive(owner)) {
        dead = true;
        return;
    }
    ++frame;
    // Counted apart from frame, because the strength must stop growing at 180 while the phase has
    // to keep moving.
    if (ramped && rampFrames < 180)
        ++rampFrames;
}

void EF_aquarium_wave::draw()
{
    if (!g_graphics)
        return;
    constexpr double DEGREE = 0.017453293;
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->setViews("DEF_THI");
    double amplitude = 0.05;
    // In degrees, converted to radians below. 0.75 a frame makes a full turn in 480 frames; the
    // ramped 6.0 takes 60, and its amplitude ends at 180 * 0.0000075 = 0.00135.
    double phase = static_cast<double>(static_cast<float>(frame) * 0.75f);
    if (ramped) {
        amplitude = static_cast<float>(rampFrames) * 0.0000075f;
        phase = static_cast<double>(static_cast<float>(frame) * 6.0f);
    }
    setFullScreenWorld();
    g_graphics->prepareCBPixel2Param("CB_PIXEL_2PARAM", amplitude, phase * DEGREE);
    fullScreenPass("AQUARIUM", "CB_PIXEL_2PARAM", "SECOND");
    // SECOND must equal the back buffer again for the next effect.
    copyInto("SECOND", "THIRD");
}

// --- Rings ----------------------------------------------------------------------

EF_aquarium_circle::EF_aquarium_circle(double x, double y, const EnemyBase* owner, int id, float growth)
    : owner(owner)
    , id(id)
    , growth(growth)
    , x(x)
    , y(y)
{
}

void EF_aquarium_circle::pushBullets()
{
    if (!g_bulletManager)
        return;
    constexpr double DEGREE = 0.017453293;
    for (const auto& bullet : g_bulletManager->layers[0]) {
        auto* shot = dynamic_cast<Shot_aquarium*>(bullet.get());
        // Rings carry rising ids, so a bullet marked by ring 3 ignores rings 2 and 3 but can still
        // be pushed by ring 4.
        if (!shot || shot->dead || shot->lastGeneration >= id)
            continue;
        const double dx = shot->x - x;
        const double dy = shot->y - y;
        // Tests the whole disc, not just its edge. With radius 100 and hitRadius 4 the reach is
        // 91.5; comparing squares avoids a square root.
        const double reach = 0.875 * radius + shot->hitRadius;
        if (dx * dx + dy * dy >= reach * reach)
            continue;
        // Outward by the ring's growth, against the bullet's own drift.
        const double theta = std::atan2(dy, dx);
        const double alpha = shot->angle * DEGREE;
        const double s = shot->cruiseSpeed;
        // Only the direction of this vector is kept, as the speed becomes a fixed 0.75. With
        // growth 2, a bullet right of the centre coming in at angle 180 and speed 1 gets vx = 2 +
        // 1 = 3 and vy near 0, so it leaves at about angle 0.
        const double vx = std::cos(theta) * growth - std::cos(alpha) * s;
        const double vy = std::sin(theta) * growth - std::sin(alpha) * s;
        shot->angle = std::atan2(vy, vx) * 57.29577951;
        shot->cruiseSpeed = 0.75;
        shot->lastGeneration = id;
    }
}

void EF_aquarium_circle::update()
{
    // Runs before the radius grows, so bullets meet the ring at the size it had after the previous
    // update.
    pushBullets();
    radius += growth;
    if (radius > 500.0 || !ownerAlive(owner)) {
        dead = true;
        return;
    }
    ++frame;
    // Falls to 0 after about 500 frames. With growth 2 the ring passes radius 500 on its 251st
    // update, while the intensity is still near 0.5; a growth below 1 would let it drop under 0.
    intensity -= static_cast<double>(0.002f);
}

void EF_aquarium_circle::draw()
{
    if (!g_graphics)
        return;
    g_graphics->setDepthStencilState("NOTHING");
    // SECOND is the source here, so the result goes to THIRD and is copied back below. The whole
    // of THIRD is copied, so the area outside this quad must already hold the picture.
    g_graphics->setViews("THIRD");
    D3DXMATRIX world;
    g_graphics->createWorldMatrix2D(&world, 192.0, 224.0, 384.0, 448.0, 1.0, 1.0, 0.0);
    g_graphics->prepareCBVertex2D("CB_VERTEX_2D", &world);
    // Converts game coordinates into scaled screen coordinates, which the shader buffer receives
    // as the centre.
    const D3DXVECTOR2 centre(static_cast<float>(x * g_screenScaleX), static_cast<float>(y * g_screenScaleY));
    g_graphics->prepareCBPixelCircle("CB_PIXEL_CIRCLE", centre, frame * 0.002, intensity, 1);
    drawSprite(1, "2D", "AQUARIUM_CIRCLE", "CB_VERTEX_2D", "CB_PIXEL_CIRCLE", "2D_STG_VB", "SECOND");
    g_graphics->setViews("DEF_SEC");
    setFullScreenWorld();
    fullScreenPass("SIMPLE", "", "THIRD");
}
