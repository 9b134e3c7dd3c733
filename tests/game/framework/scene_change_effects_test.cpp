// Scene-change wipes, the water ripple, the loading caption and the
// inversion burst: their lives, their passes, and the caption's and the
// ripple's resources shared between live instances.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/framework/effect_manager.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/scene_change_effects.h"
#include "game/framework/title_assets.h"
#include "tests/game/framework/effect_draw_checks.h"
#include "tests/support/headless_game.h"
#include "tests/support/test_images.h"

using namespace effect_checks;
using testing_support::HeadlessGame;

namespace {

// The effects are updated by hand and passed to drawOnce, which returns the draws and blend binds
// they made, so their timing and passes can be checked without running game frames. The inversion
// burst goes through g_effectManager instead, because the circles it queues are found there. Each
// test gets its own started game from SetUp, with sprites, textures and shaders registered under
// the names the draws are compared with.
class SceneChangeEffectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The caption image is 128 by 54, the size the caption's world matrix is compared with
        // later. A different size here needs the same change there.
        game.writeFile("GAMEDATA\\img\\title\\load_string.png", testing_support::makePng(128, 54));
        ASSERT_TRUE(game.start());
        // The loading page's own caption and ripple are not part of these
        // tests.
        g_effectManager->clear();
        game.addSprite("CHANGE_SCENE_STENCIL", "CHANGE_SCENE_STENCIL_VB", 128, 128);
        game.addTexture("CHANGE_SCENE_BACK", 640, 480);
        game.addSprite("FIELD", "2D_STG_VB", 384, 448);
        // Messages from the start itself are left out of the check. From here on, each message
        // raised while the shaders are registered fails the test with its own text.
        const std::size_t messagesBefore = game.messages().size();
        registerTitlePixelShaders();
        // A shooting-scene shader.
        g_graphics->createPixelShader("GAMEDATA\\line_hlsl\\PixelShader\\effect\\InvBreak.hlsl", "INV_BREAK_PS");
        const auto messages = game.messages();
        for (std::size_t i = messagesBefore; i < messages.size(); ++i)
            ADD_FAILURE() << messages[i];
    }

    HeadlessGame game;
};

} // namespace

TEST_F(SceneChangeEffectsTest, StencilPieceFallsFromARandomColumnAndOnlyMarksTheStencil)
{
    // The fixed seed gives the same 2000 columns on each run. That matters because the checks
    // below want both ends of the range actually reached, not just respected.
    g_random.seed(7);
    int lowest = 1000;
    int highest = -1000;
    for (int i = 0; i < 2000; ++i) {
        EF_change_scene_stencil piece;
        ASSERT_EQ(piece.x, std::floor(piece.x));
        lowest = std::min(lowest, static_cast<int>(piece.x));
        highest = std::max(highest, static_cast<int>(piece.x));
    }
    EXPECT_EQ(lowest, -64);
    EXPECT_EQ(highest, 768);

    EF_change_scene_stencil piece;
    // The piece is drawn about its centre at 1.5 times 128, so it is 192 high. At y -96 its lower
    // edge is exactly at 0, the top of the screen.
    EXPECT_EQ(piece.y, -96.0);
    int updates = 0;
    // The cap of 100 ends the loop if the piece fails to die; the count below then reports it.
    while (!piece.dead && updates < 100) {
        piece.update();
        ++updates;
    }
    // From -96 to 564 is 660 in 33 updates, or 20 an update, and the piece dies on the update that
    // brings it to 564. Its frame is still 0 after that, so frame does not tell a piece's age.
    EXPECT_EQ(updates, 33);
    EXPECT_EQ(piece.y, 564.0);
    EXPECT_EQ(piece.frame, 0);

    const DrawnPasses passes = drawOnce(piece);
    ASSERT_EQ(passes.draws.size(), 1u);
    const auto& draw = passes.draws[0];
    EXPECT_EQ(targets(draw), "DEFAULT");
    EXPECT_EQ(draw.depthStencilState.name, "STENCIL_WRITE");
    EXPECT_EQ(draw.blendState.name, "ALPHA");
    EXPECT_EQ(pixelShader(draw), "SIMPLE_ALPHA_PS");
    EXPECT_EQ(pixelConstants<Kestrix::CB_PIXEL_ALPHA>(draw).alpha, 0.0f);
    EXPECT_EQ(vertexBuffer(draw), "CHANGE_SCENE_STENCIL_VB");
    EXPECT_EQ(draw.texture(), "CHANGE_SCENE_STENCIL");
    expectWorld(draw, piece.x, piece.y, 128.0, 128.0, 1.5, 1.5, 0.0);
    // The last blend bind sets NOTHING, so the ALPHA state does not carry over into whatever is
    // drawn next.
    EXPECT_EQ(passes.blendBinds.back(), "NOTHING");
}

TEST_F(SceneChangeEffectsTest, StartGamePictureOpensHoldsAndClosesItsWipe)
{
    EF_change_scene_back back;
    struct Step {
        int frame;
        int wipe;
    };
    // The wipe waits at 0 through update 29, climbs by one an update from 30 to 74, holds at 45
    // through 194, and falls by one an update from 195 to 239. The pairs sit on both sides of
    // these turns, so a phase that is off by one update shows.
    const Step steps[] = {{1, 0}, {29, 0}, {30, 1}, {74, 45}, {149, 45}, {150, 45}, {194, 45}, {195, 44},
        {239, 0}, {359, 0}};
    int updates = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.frame);
        // The count of updates carries over from one step to the next, so the table must stay in
        // ascending order of frame.
        while (updates < step.frame) {
            ASSERT_FALSE(back.dead);
            back.update();
            ++updates;
        }
        EXPECT_EQ(back.wipe, step.wipe);

        const DrawnPasses passes = drawOnce(back);
        ASSERT_EQ(passes.draws.size(), 2u);
        const auto& wipe = passes.draws[0];
        // At 149 and 150 the wipe is 45 both times, and only the shader and the alpha formula
        // change.
        const bool opening = step.frame < 150;
        EXPECT_EQ(targets(wipe), "DEFAULT+SECOND");
        EXPECT_EQ(wipe.depthStencilState.name, "STENCIL_WRITE");
        EXPECT_EQ(wipe.blendState.name, "ALPHA");
        EXPECT_EQ(pixelShader(wipe), opening ? "DL_TOP_PS" : "DL_BOTTOM_PS");
        // Opening, the alpha runs from 1.0 at wipe 0 to about -0.08 at 45; closing, it runs from
        // about 1.08 at 45 back to 0. The comparison is exact, so the arithmetic has to stay in
        // float.
        const float alpha = opening ? 1.0f - static_cast<float>(step.wipe) * 0.024f
                                    : static_cast<float>(step.wipe) * 0.024f;
        EXPECT_EQ(pixelConstants<Kestrix::CB_PIXEL_ALPHA>(wipe).alpha, alpha);
        EXPECT_EQ(vertexBuffer(wipe), "2D_ALL_VB");
        EXPECT_EQ(wipe.texture(), "CHANGE_SCENE_BACK");

        // The picture comes second because it is masked by the stencil that the wipe draw has just
        // written. One ALPHA bind serves both draws.
        const auto& picture = passes.draws[1];
        EXPECT_EQ(targets(picture), "DEFAULT+SECOND");
        EXPECT_EQ(picture.depthStencilState.name, "STENCIL_ONLY_INV");
        EXPECT_EQ(picture.blendState.name, "ALPHA");
        EXPECT_EQ(passes.blendBinds, (std::vector<std::string>{"ALPHA", "NOTHING"}));
        EXPECT_EQ(pixelShader(picture), "SIMPLE_PS");
        EXPECT_FALSE(hasPixelConstants(picture));
        EXPECT_EQ(picture.texture(), "CHANGE_SCENE_BACK");
        expectWorld(picture, 320.0, 240.0, 640.0, 480.0, 1.0, 1.0, 0.0);
        EXPECT_EQ(passes.blendBinds.back(), "NOTHING");
    }
    // The loop stopped after update 359 with the picture still alive, so this is the 360th.
    back.update();
    EXPECT_TRUE(back.dead) << "removed after its 360th update";
}

TEST_F(SceneChangeEffectsTest, CaptionAndRippleDrawMaskedOrWholeAndLiveTheirLifetime)
{
    for (const bool masked : {false, true}) {
        SCOPED_TRACE(masked);
        const std::string depthStencil = masked ? "STENCIL_ONLY_INV" : "NOTHING";

        // Both get a lifetime of 20: they must be alive before each of the 20 updates and dead
        // right after the last.
        EF_load_string caption(20, masked);
        EF_water_ripple ripple(20, masked);
        std::vector<float> captionAlphas;
        for (int k = 1; k <= 20; ++k) {
            ASSERT_FALSE(caption.dead);
            ASSERT_FALSE(ripple.dead);
            caption.update();
            ripple.update();
            // The last update is not followed by a draw, so captionAlphas holds 19 values and the
            // one at index i belongs to update i + 1.
            if (k == 20)
                break;
            const DrawnPasses captionPasses = drawOnce(caption);
            ASSERT_EQ(captionPasses.draws.size(), 1u);
            captionAlphas.push_back(pixelConstants<Kestrix::CB_PIXEL_ALPHA>(captionPasses.draws[0]).alpha);

            const DrawnPasses ripplePasses = drawOnce(ripple);
            ASSERT_EQ(ripplePasses.draws.size(), 1u);
            const auto& draw = ripplePasses.draws[0];
            EXPECT_EQ(targets(draw), "DEFAULT");
            EXPECT_EQ(draw.depthStencilState.name, depthStencil);
            EXPECT_TRUE(ripplePasses.blendBinds.empty());
            EXPECT_EQ(pixelShader(draw), "WATER_RIPPLE_PS");
            EXPECT_EQ(vertexBuffer(draw), "2D_ALL_VB");
            EXPECT_EQ(draw.texture(), "SECOND");
            // The ripple's alpha grows in a straight line with its age, from about 0.0175 after
            // update 1 to about 0.3316 after update 19.
            EXPECT_FLOAT_EQ(pixelConstants<Kestrix::CB_PIXEL_ALPHA>(draw).alpha,
                static_cast<float>(k * 0.017453293));
        }
        EXPECT_TRUE(caption.dead);
        EXPECT_TRUE(ripple.dead);
        // A pulse: 0.75 after the first update, near 1.0 a quarter period on.
        EXPECT_FLOAT_EQ(captionAlphas[0], 0.75f);
        EXPECT_NEAR(captionAlphas[11], 1.0, 0.001);
        for (float alpha : captionAlphas) {
            EXPECT_GE(alpha, 0.5f);
            EXPECT_LE(alpha, 1.0f);
        }

        // The caption is dead by now but still draws; the test holds it itself, so nothing has
        // removed it.
        const DrawnPasses passes = drawOnce(caption);
        const auto& draw = passes.draws.at(0);
        EXPECT_EQ(targets(draw), "DEFAULT+SECOND");
        EXPECT_EQ(draw.depthStencilState.name, depthStencil);
        EXPECT_EQ(draw.blendState.name, "ALPHA");
        EXPECT_EQ(pixelShader(draw), "SIMPLE_ALPHA_PS");
        EXPECT_EQ(vertexBuffer(draw), "LOAD_STR_VB");
        EXPECT_EQ(draw.texture(), "LOAD_STRING");
        expectWorld(draw, 490.0, 395.0, 128.0, 54.0, 1.0, 1.0, 0.0);
        EXPECT_EQ(passes.blendBinds.back(), "NOTHING");
    }
}

TEST_F(SceneChangeEffectsTest, CaptionAndRippleResourcesOutliveEveryLiveInstance)
{
    // The resources must be absent at first, or the checks after construction would prove nothing.
    // Clearing the effect manager in SetUp is what removed the loading page's own caption and
    // ripple.
    ASSERT_FALSE(registered(g_graphics->textures, "LOAD_STRING"));
    ASSERT_FALSE(registered(g_graphics->pixelShaders, "WATER_RIPPLE_PS"));

    // A stage-clear caption and a pause-page caption, two ripples.
    auto first = std::make_shared<EF_load_string>(151, false);
    auto second = std::make_shared<EF_load_string>(121, false);
    auto ripple = std::make_shared<EF_water_ripple>(270);
    auto maskedRipple = std::make_shared<EF_water_ripple>(330, true);
    EXPECT_TRUE(registered(g_graphics->textures, "LOAD_STRING"));
    EXPECT_TRUE(registered(g_graphics->vertexBuffers, "LOAD_STR_VB"));
    EXPECT_TRUE(registered(g_graphics->pixelShaders, "WATER_RIPPLE_PS"));

    // One of each pair goes while the other lives on. The survivors must still find the texture,
    // buffer and shader, so a destructor may not release them while another instance needs them.
    first.reset();
    ripple.reset();
    EXPECT_TRUE(registered(g_graphics->textures, "LOAD_STRING"));
    EXPECT_TRUE(registered(g_graphics->vertexBuffers, "LOAD_STR_VB"));
    EXPECT_TRUE(registered(g_graphics->pixelShaders, "WATER_RIPPLE_PS"));
    EXPECT_EQ(drawOnce(*second).draws.at(0).texture(), "LOAD_STRING");
    EXPECT_EQ(vertexBuffer(drawOnce(*second).draws.at(0)), "LOAD_STR_VB");
    EXPECT_EQ(pixelShader(drawOnce(*maskedRipple).draws.at(0)), "WATER_RIPPLE_PS");

    // With the last caption and the last ripple gone, the shared resources have to go as well.
    second.reset();
    maskedRipple.reset();
    EXPECT_FALSE(registered(g_graphics->textures, "LOAD_STRING"));
    EXPECT_FALSE(registered(g_graphics->vertexBuffers, "LOAD_STR_VB"));
    EXPECT_FALSE(registered(g_graphics->pixelShaders, "WATER_RIPPLE_PS"));

    // A later caption makes them again.
    EF_load_string again(10, false);
    EXPECT_TRUE(registered(g_graphics->textures, "LOAD_STRING"));
}

TEST_F(SceneChangeEffectsTest, InversionCircleGrowsWithTheSquareOfItsAge)
{
    // The step is the float 0.0008 widened to double, which is not the same value as the double
    // 0.0008.
    const double step = static_cast<double>(0.0008f);
    EF_invbreak circle(100.0, 150.0, 150, step, "DEF_THI", "SECOND");
    // Here a lifetime of 150 means 150 updates survived and death on the next one, unlike the
    // caption and ripple, which die on the update that reaches their lifetime.
    for (int k = 1; k <= 150; ++k) {
        circle.update();
        ASSERT_FALSE(circle.dead) << k;
    }
    // Drawn for the last time after its 150th update.
    const DrawnPasses passes = drawOnce(circle);
    ASSERT_EQ(passes.draws.size(), 1u);
    const auto& draw = passes.draws[0];
    EXPECT_EQ(targets(draw), "DEFAULT+THIRD");
    EXPECT_EQ(draw.depthStencilState.name, "NOTHING");
    EXPECT_TRUE(passes.blendBinds.empty());
    EXPECT_EQ(pixelShader(draw), "INV_BREAK_PS");
    EXPECT_EQ(vertexBuffer(draw), "2D_STG_VB");
    EXPECT_EQ(draw.texture(), "SECOND");
    // The quad covers the whole 384 by 448 field whatever the circle's size; centre and radius
    // reach the shader through the constants below.
    expectWorld(draw, 192.0, 224.0, 384.0, 448.0, 1.0, 1.0, 0.0);
    const auto cb = pixelConstants<Kestrix::CB_PIXEL_CIRCLE>(draw);
    EXPECT_FLOAT_EQ(cb.center.x, static_cast<float>(100.0 * g_screenScaleX));
    EXPECT_FLOAT_EQ(cb.center.y, static_cast<float>(150.0 * g_screenScaleY));
    // After 150 updates the value is 0.0008 * 150 * 150, about 18.
    EXPECT_NEAR(cb.value0, step * 150.0 * 150.0, 1e-5);
    EXPECT_EQ(cb.value1, 1.0f);

    circle.update();
    EXPECT_TRUE(circle.dead) << "removed after its 151st update";
}

TEST_F(SceneChangeEffectsTest, InversionBurstQueuesSixCirclesForTheNextFrame)
{
    struct Circle {
        double x, y;
        int lifetime;
        float step;
        std::string views, texture;
    };
    const double x = 200.0;
    const double y = 300.0;
    // The order is the order of creation: five circles in the first update, the sixth in update
    // 21. DEF_THI with SECOND and DEF_SEC with THIRD alternate along it.
    const Circle expected[] = {
        {x, y, 150, 0.0008f, "DEF_THI", "SECOND"},
        {x + 30.0, y, 115, 0.0006f, "DEF_SEC", "THIRD"},
        {x, y + 30.0, 115, 0.0006f, "DEF_THI", "SECOND"},
        {x - 30.0, y, 115, 0.0006f, "DEF_SEC", "THIRD"},
        {x, y - 30.0, 115, 0.0006f, "DEF_THI", "SECOND"},
        {x, y, 130, 0.0004f, "DEF_SEC", "THIRD"},
    };

    g_effectManager->add(std::make_shared<EF_inverse_parent>(x, y), 10);
    auto& layer = g_effectManager->layers[10];
    std::vector<std::shared_ptr<Effect>> circles;
    int updates = 0;
    while (!layer.empty() && updates < 400) {
        g_effectManager->update();
        ++updates;
        // Nothing joins the layer before the frame's end.
        for (const auto& effect : layer)
            EXPECT_EQ(dynamic_cast<EF_invbreak*>(effect.get()), nullptr);
        const std::size_t made = g_effectManager->pending.size();
        if (updates == 1)
            EXPECT_EQ(made, 5u);
        else if (updates == 21)
            EXPECT_EQ(made, 1u);
        else
            EXPECT_EQ(made, 0u) << updates;
        for (const auto& entry : g_effectManager->pending) {
            EXPECT_EQ(entry.second, 10);
            circles.push_back(entry.first);
        }
        // Emptying the queue keeps the circles out of the layer, so the layer holds the parent
        // alone and the loop ends when the parent dies. The shared pointers in circles keep them
        // alive for the checks below.
        g_effectManager->pending.clear();
    }
    EXPECT_EQ(updates, 211);
    EXPECT_TRUE(layer.empty());

    ASSERT_EQ(circles.size(), 6u);
    for (std::size_t i = 0; i < circles.size(); ++i) {
        SCOPED_TRACE(i);
        const auto* circle = dynamic_cast<EF_invbreak*>(circles[i].get());
        ASSERT_NE(circle, nullptr);
        EXPECT_NEAR(circle->x, expected[i].x, 1e-6);
        EXPECT_NEAR(circle->y, expected[i].y, 1e-6);
        EXPECT_EQ(circle->lifetime, expected[i].lifetime);
        EXPECT_EQ(circle->radiusStep, static_cast<double>(expected[i].step));
        EXPECT_EQ(circle->views, expected[i].views);
        EXPECT_EQ(circle->texture, expected[i].texture);
        // No circle was ever updated, so each still has the values it was built with.
        EXPECT_EQ(circle->frame, 0);
    }
}
