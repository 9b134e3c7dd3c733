#include "game/framework/scene_change_effects.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <utility>

#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/sprite_drawing.h"

namespace {

constexpr double DEGREES_TO_RADIANS = 0.017453293;

// The inversion circles' growth steps (single-precision values).
constexpr double CENTRE_STEP = static_cast<double>(0.0008f);
constexpr double RING_STEP = static_cast<double>(0.0006f);
constexpr double LATE_STEP = static_cast<double>(0.0004f);

// Resources under fixed keys that every live instance of an effect class
// shares: made when the first instance is made, deleted when the last one
// goes, so that one instance ending never takes them from another.
class SharedEffectResources {
public:
    using Action = void (*)();

    SharedEffectResources(Action create, Action release)
        : create_(create)
        , release_(release)
    {
    }

    void acquire()
    {
        if (users_++ == 0 && g_graphics)
            create_();
    }

    void releaseOne()
    {
        if (users_ > 0 && --users_ == 0 && g_graphics)
            release_();
    }

private:
    Action create_;
    Action release_;
    int users_ = 0;
};

SharedEffectResources& waterRippleShader()
{
    static SharedEffectResources resources(
        [] {
            g_graphics->createPixelShader("GAMEDATA\\line_hlsl\\PixelShader\\effect\\WaterRipple.hlsl",
                "WATER_RIPPLE_PS");
        },
        [] { g_graphics->deletePixelShader("WATER_RIPPLE_PS"); });
    return resources;
}

SharedEffectResources& loadStringPicture()
{
    static SharedEffectResources resources(
        [] {
            g_graphics->createTexture("LOAD_STRING", "GAMEDATA\\img\\title\\load_string.png");
            g_graphics->createVertexBuffer2DHelper("LOAD_STRING", "LOAD_STR_VB");
        },
        [] {
            g_graphics->deleteTexture("LOAD_STRING");
            g_graphics->deleteVertexBuffer("LOAD_STR_VB");
        });
    return resources;
}

} // namespace

// ---------------------------------------------------------------------------

EF_change_scene_stencil::EF_change_scene_stencil()
    : x(getRandomInt(static_cast<int>(STG_LEFT - 96.0), static_cast<int>((STG_RIGHT + 96.0) * 1.5)))
{
}

void EF_change_scene_stencil::update()
{
    // Falls past the bottom of the screen; the frame counter stays.
    y += 20.0;
    if (y > 560.0)
        dead = true;
}

void EF_change_scene_stencil::draw()
{
    // Alpha 0: no colour, only the stencil mark.
    g_graphics->setViews("DEFAULT");
    g_graphics->setDepthStencilState("STENCIL_WRITE");
    g_graphics->setBlendState("ALPHA");
    placeSprite2D(x, y, 128.0, 128.0, 1.5, 1.5, 0.0);
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.0);
    drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "CHANGE_SCENE_STENCIL_VB",
        "CHANGE_SCENE_STENCIL");
    g_graphics->setBlendState("NOTHING");
}

// ---------------------------------------------------------------------------

void EF_change_scene_back::update()
{
    const int n = ++frame;
    if (n >= 360)
        dead = true;
    // The wipe opens from frame 30 to 74, holds, and closes from frame 195.
    if (n >= 30 && n < 195) {
        if (wipe < 45)
            ++wipe;
    } else if (n >= 195) {
        if (wipe > 0)
            --wipe;
    }
}

void EF_change_scene_back::draw()
{
    const bool opening = frame < 150;
    const float wipeAlpha = opening ? 1.0f - static_cast<float>(wipe) * 0.024f : static_cast<float>(wipe) * 0.024f;

    // The picture's own wipe, which marks the stencil as it goes.
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("STENCIL_WRITE");
    g_graphics->setBlendState("ALPHA");
    placeWholeScreen2D();
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", wipeAlpha);
    drawSprite(1, "2D", opening ? "DL_TOP" : "DL_BOTTOM", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "2D_ALL_VB",
        "CHANGE_SCENE_BACK");

    // The picture wherever this frame's pieces and wipe marked the stencil,
    // still with the wipe's blend state.
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("STENCIL_ONLY_INV");
    placeWholeScreen2D();
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "2D_ALL_VB", "CHANGE_SCENE_BACK");
    g_graphics->setBlendState("NOTHING");
}

// ---------------------------------------------------------------------------

EF_water_ripple::EF_water_ripple(int lifetime, bool masked)
    : lifetime(lifetime)
    , masked(masked)
{
    waterRippleShader().acquire();
}

EF_water_ripple::~EF_water_ripple()
{
    waterRippleShader().releaseOne();
}

void EF_water_ripple::update()
{
    if (++frame >= lifetime)
        dead = true;
}

void EF_water_ripple::draw()
{
    g_graphics->setViews("DEFAULT");
    g_graphics->setDepthStencilState(masked ? "STENCIL_ONLY_INV" : "NOTHING");
    placeWholeScreen2D();
    // The ripple's phase in radians.
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", frame * DEGREES_TO_RADIANS);
    drawSprite(1, "2D", "WATER_RIPPLE", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "2D_ALL_VB", "SECOND");
}

// ---------------------------------------------------------------------------

EF_load_string::EF_load_string(int lifetime, bool masked)
    : lifetime(lifetime)
    , masked(masked)
{
    loadStringPicture().acquire();
}

EF_load_string::~EF_load_string()
{
    loadStringPicture().releaseOne();
}

void EF_load_string::update()
{
    // A pulse between 0.5 and 1.0 with a period of 45 frames.
    alpha = std::sin(frame * DEGREES_TO_RADIANS * 8.0) * 0.25 + 0.75;
    if (++frame >= lifetime)
        dead = true;
}

void EF_load_string::draw()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState(masked ? "STENCIL_ONLY_INV" : "NOTHING");
    g_graphics->setBlendState("ALPHA");
    placeSprite2D(490.0, 395.0, 128.0, 54.0, 1.0, 1.0, 0.0);
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "LOAD_STR_VB", "LOAD_STRING");
    g_graphics->setBlendState("NOTHING");
}

// ---------------------------------------------------------------------------

EF_invbreak::EF_invbreak(double x, double y, int lifetime, double radiusStep, std::string views, std::string texture)
    : x(x)
    , y(y)
    , lifetime(lifetime)
    , radiusStep(radiusStep)
    , views(std::move(views))
    , texture(std::move(texture))
{
}

void EF_invbreak::update()
{
    radius += radiusStep;
    if (++frame > lifetime)
        dead = true;
}

void EF_invbreak::draw()
{
    g_graphics->setViews(views);
    g_graphics->setDepthStencilState("NOTHING");
    placeSprite2D(STG_CENTER_X - 32.0, STG_CENTER_Y - 16.0, 384.0, 448.0, 1.0, 1.0, 0.0);
    // Centre in back-buffer pixels; frame x radius grows with the square of
    // the circle's age.
    const D3DXVECTOR2 centre(static_cast<float>(x * g_screenScaleX), static_cast<float>(y * g_screenScaleY));
    g_graphics->prepareCBPixelCircle("CB_PIXEL_CIRCLE", centre, frame * radius, 1.0, -1);
    drawSprite(1, "2D", "INV_BREAK", "CB_VERTEX_2D", "CB_PIXEL_CIRCLE", "2D_STG_VB", texture);
}

// ---------------------------------------------------------------------------

EF_inverse_parent::EF_inverse_parent(double x, double y)
    : x(x)
    , y(y)
{
}

void EF_inverse_parent::update()
{
    // The spawner runs inside the effect manager's update pass, so its
    // circles join layer 10 after the frame is drawn.
    if (frame == 0) {
        g_effectManager->addLater(std::make_shared<EF_invbreak>(x, y, 150, CENTRE_STEP, "DEF_THI", "SECOND"), 10);
        for (int k = 0; k < 4; ++k) {
            const double angle = 90.0 * k * std::numbers::pi / 180.0;
            const bool even = k % 2 == 0;
            g_effectManager->addLater(std::make_shared<EF_invbreak>(x + 30.0 * std::cos(angle),
                                          y + 30.0 * std::sin(angle), 115, RING_STEP, even ? "DEF_SEC" : "DEF_THI",
                                          even ? "THIRD" : "SECOND"),
                10);
        }
    }
    if (frame == 20)
        g_effectManager->addLater(std::make_shared<EF_invbreak>(x, y, 130, LATE_STEP, "DEF_SEC", "THIRD"), 10);
    if (frame >= 210)
        dead = true;
    ++frame;
}

void EF_inverse_parent::draw()
{
}
