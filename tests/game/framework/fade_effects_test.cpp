// Fades, fills, the field shake, smoke, afterimages and the music fade-out:
// each effect's life frame by frame and what its draw asks of the device.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kestrix/bgm_object.h>
#include <platform/audio_null.h>

#include "game/framework/fade_effects.h"
#include "game/framework/globals.h"
#include "tests/game/framework/effect_draw_checks.h"
#include "tests/support/audio_files.h"
#include "tests/support/headless_game.h"

using namespace effect_checks;
using testing_support::HeadlessGame;

namespace {

// Starts a headless game for each test and registers the textures, vertex buffers and shader under
// the names the draws are later checked against.
class FadeEffectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on without a
        // started game.
        ASSERT_TRUE(game.start());
        game.addTexture("COVER", 32, 32);
        // The smoke test expects a placement of 64 by 64, the size given here.
        game.addSprite("SMOKE", "SMOKE_VB", 64, 64);
        game.addSprite("FIELD", "2D_STG_VB", 384, 448);
        game.addSprite("SPARK", "SPARK_VB", 16, 16);
        // A shooting-scene shader.
        g_graphics->createPixelShader("GAMEDATA\\line_hlsl\\PixelShader\\effect\\FillColor.hlsl", "FILL_COLOR_PS");
    }

    HeadlessGame game;
};

} // namespace

// Steps each fade to its end and compares both the opacity it holds and the one its draw hands to
// the pixel shader with a straight line worked out from the delay and the duration.
TEST_F(FadeEffectsTest, FadeCoverOpacityFollowsModeDelayAndDuration)
{
    struct Case {
        int duration, mode, delay;
        double startAlpha;
        double direction; // +1 towards opaque, -1 towards clear
    };
    const Case cases[] = {
        {30, 0, 0, 1.0, -1.0},  // fade in: the cover clears
        {30, 1, 0, 0.0, +1.0},  // fade out: the cover becomes opaque
        {10, 0, 5, 1.0, -1.0},  // a delayed fade-in keeps the screen covered
        {10, 1, 5, 0.0, +1.0},  // a delayed fade-out shows nothing yet
        {4, 7, 0, 1.0, -1.0},   // any mode but 1 fades in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " " << c.mode << " " << c.delay);
        EF_fadeIO fade(c.duration, c.mode, c.delay);
        int updates = 0;
        while (!fade.dead) {
            // Stops a fade that never dies from hanging the test.
            ASSERT_LT(updates, 1000);
            fade.update();
            ++updates;
            // The last update marks the fade dead, so its end opacity is checked after the loop
            // instead.
            if (fade.dead)
                break;
            // Updates spent on the fade itself; zero or less while the delay runs. With a duration
            // of 10 and a delay of 5, update 5 gives 0 and keeps the start opacity, update 6 gives
            // 1 and an opacity of 0.1, and update 15 completes the fade. Multiplying by the double
            // direction first keeps the division below from being an integer one.
            const int fading = updates - c.delay;
            const double expected = fading <= 0 ? c.startAlpha
                                                : c.startAlpha + c.direction * fading / c.duration;
            EXPECT_NEAR(fade.alpha, expected, 1e-9) << "after update " << updates;
            EXPECT_NEAR(pixelConstants<Kestrix::CB_PIXEL_COLOR_ALPHA>(drawOnce(fade).draws.at(0)).alpha,
                static_cast<float>(expected), 1e-6);
        }
        // Removed right after the update that reaches the end opacity.
        EXPECT_EQ(updates, c.delay + c.duration);
        // One full step from the start: 1 - 1 = 0 for a fade-in, 0 + 1 = 1 for a fade-out.
        EXPECT_NEAR(fade.alpha, c.startAlpha + c.direction, 1e-9);
    }
}

TEST_F(FadeEffectsTest, FadeDrawsTheTintedCoverOverTheWholeScreen)
{
    // The tint can come as a vector, as three floats or be left out, which gives black.
    EF_fadeIO white(30, 1, 0, D3DXVECTOR3(1.0f, 0.5f, 0.25f));
    EF_fadeIO cyan(30, 1, 0, 0.5f, 1.0f, 1.0f);
    EF_fadeIO black(30, 1, 0);
    for (auto* fade : {&white, &cyan, &black}) {
        fade->update();
        const DrawnPasses passes = drawOnce(*fade);
        ASSERT_EQ(passes.draws.size(), 1u);
        const auto& draw = passes.draws[0];
        EXPECT_EQ(targets(draw), "DEFAULT+SECOND");
        EXPECT_EQ(draw.depthStencilState.name, "NOTHING");
        EXPECT_EQ(draw.blendState.name, "ALPHA");
        EXPECT_EQ(pixelShader(draw), "SIMPLE_COLOR_ALPHA_PS");
        EXPECT_EQ(vertexBuffer(draw), "2D_ALL_VB");
        EXPECT_EQ(draw.texture(), "COVER");
        // Placement is by centre, so 320, 240 with a size of 640 by 480 covers the screen from
        // corner to corner.
        expectWorld(draw, 320.0, 240.0, 640.0, 480.0, 1.0, 1.0, 0.0);
        const auto cb = pixelConstants<Kestrix::CB_PIXEL_COLOR_ALPHA>(draw);
        EXPECT_EQ(cb.color.x, fade->colour.x);
        EXPECT_EQ(cb.color.y, fade->colour.y);
        EXPECT_EQ(cb.color.z, fade->colour.z);
        EXPECT_EQ(cb.color.w, 1.0f);
        // The last bind puts the blend state back, so that alpha blending does not carry over into
        // later draws.
        EXPECT_EQ(passes.blendBinds.back(), "NOTHING");
    }
    EXPECT_EQ(black.colour.x + black.colour.y + black.colour.z, 0.0f);
    EXPECT_EQ(cyan.colour.x, 0.5f);
    EXPECT_EQ(cyan.colour.z, 1.0f);
}

TEST_F(FadeEffectsTest, FillCoversTheFieldUnlessToldTheWholeScreen)
{
    struct Case {
        std::shared_ptr<EF_fill_color> fill;
        std::string vertexBuffer;
        double x, y, width, height;
    };
    // Both ways of giving the colour appear with and without the final flag. Without it the fill
    // is centred on the 384 by 448 field, with it on the 640 by 480 screen.
    const Case cases[] = {
        {std::make_shared<EF_fill_color>(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f, 30), "2D_STG_VB", 192.0, 224.0, 384.0,
            448.0},
        {std::make_shared<EF_fill_color>(D3DXVECTOR3(0.2f, 0.4f, 0.6f), 0.5f, 121, true), "2D_ALL_VB", 320.0, 240.0,
            640.0, 480.0},
        {std::make_shared<EF_fill_color>(0.0f, 0.0f, 0.0f, 1.0f, 30), "2D_STG_VB", 192.0, 224.0, 384.0, 448.0},
        {std::make_shared<EF_fill_color>(0.0f, 0.0f, 0.0f, 1.0f, 151, true), "2D_ALL_VB", 320.0, 240.0, 640.0, 480.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertexBuffer);
        const DrawnPasses passes = drawOnce(*c.fill);
        ASSERT_EQ(passes.draws.size(), 1u);
        const auto& draw = passes.draws[0];
        EXPECT_EQ(targets(draw), "DEFAULT");
        EXPECT_EQ(draw.depthStencilState.name, "NOTHING");
        EXPECT_TRUE(passes.blendBinds.empty()) << "the fill keeps the blend state in force";
        EXPECT_EQ(pixelShader(draw), "FILL_COLOR_PS");
        EXPECT_EQ(vertexBuffer(draw), c.vertexBuffer);
        // The fill samples SECOND, and Direct3D 11 does not allow a texture to be read while it is
        // bound as a render target, so only DEFAULT is written.
        EXPECT_EQ(draw.texture(), "SECOND");
        expectWorld(draw, c.x, c.y, c.width, c.height, 1.0, 1.0, 0.0);
        const auto cb = pixelConstants<Kestrix::CB_PIXEL_COLOR>(draw);
        EXPECT_EQ(cb.color.x, c.fill->colour.x);
        EXPECT_EQ(cb.color.z, c.fill->colour.z);
        // Here the opacity travels in the fourth colour component, unlike the fade cover, which
        // keeps that at 1 and has a separate alpha.
        EXPECT_EQ(cb.color.w, c.fill->alpha);

        int updates = 0;
        while (!c.fill->dead && updates < 1000) {
            c.fill->update();
            ++updates;
        }
        // Also catches a fill that never dies, because the loop gives up at 1000, above each
        // duration in the table.
        EXPECT_EQ(updates, c.fill->duration);
    }
}

TEST_F(FadeEffectsTest, ShakeSwingsTheFieldAndClearsTheThirdTarget)
{
    // Swings 10 across and 20 down, moving on by 75 degrees per update, for 30 updates.
    EF_shake shake(10.0f, 20.0f, 75, 30);

    // Drawn before its first update, the field stands at its rest centre.
    DrawnPasses passes = drawOnce(shake);
    ASSERT_EQ(passes.draws.size(), 2u);
    expectWorld(passes.draws[0], 192.0, 224.0, 384.0, 448.0, 1.0, 1.0, 0.0);

    for (int n = 0; n < 30; ++n) {
        SCOPED_TRACE(n);
        ASSERT_FALSE(shake.dead);
        shake.update();
        // The count starts at 0, so the first update leaves the field at its rest centre. At n = 1
        // the sine of 75 degrees is about 0.966, which puts the field near 201.66, 243.32. The
        // comparison allows only a few units in the last place, so this rounded degree factor has
        // to match the one the effect uses.
        const double s = std::sin(75.0 * n * 0.017453293);
        EXPECT_DOUBLE_EQ(shake.x, 192.0 + 10.0 * s);
        EXPECT_DOUBLE_EQ(shake.y, 224.0 + 20.0 * s);
    }
    EXPECT_TRUE(shake.dead);

    passes = drawOnce(shake);
    ASSERT_EQ(passes.draws.size(), 2u);
    // The first pass copies SECOND, shifted, into THIRD. The detour is needed because SECOND
    // cannot be read and written in the same draw.
    const auto& field = passes.draws[0];
    EXPECT_EQ(targets(field), "THIRD");
    EXPECT_EQ(field.depthStencilState.name, "NOTHING");
    EXPECT_EQ(pixelShader(field), "SIMPLE_PS");
    EXPECT_FALSE(hasPixelConstants(field));
    EXPECT_EQ(vertexBuffer(field), "2D_STG_VB");
    EXPECT_EQ(field.texture(), "SECOND");
    expectWorld(field, shake.x, shake.y, 384.0, 448.0, 1.0, 1.0, 0.0);

    // The second pass copies THIRD back, unshifted and at full screen size, into both targets.
    const auto& back = passes.draws[1];
    EXPECT_EQ(targets(back), "DEFAULT+SECOND");
    EXPECT_EQ(vertexBuffer(back), "2D_ALL_VB");
    EXPECT_EQ(back.texture(), "THIRD");
    expectWorld(back, 320.0, 240.0, 640.0, 480.0, 1.0, 1.0, 0.0);
    EXPECT_TRUE(passes.blendBinds.empty());

    // The third target is left opaque black.
    ASSERT_EQ(passes.clears.size(), 2u); // colour, then depth and stencil
    EXPECT_EQ(passes.clears[0].view.name, "THIRD");
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(passes.clears[0].colour[i], black[i]);
}

TEST_F(FadeEffectsTest, SmokeDriftsAndFadesOverItsLastTenFrames)
{
    // Taken as radians for the movement: after two updates the puff is near 101.81, 54.66.
    const double direction = 1.2;
    EF_smoke smoke(100.0, 50.0, 2.5, direction, 20, 0.9f, 0.8f, 0.7f);
    std::vector<double> alphas;
    int updates = 0;
    while (!smoke.dead) {
        ASSERT_LT(updates, 100);
        smoke.update();
        ++updates;
        if (smoke.dead)
            break;
        EXPECT_NEAR(smoke.x, 100.0 + updates * std::cos(direction) * 2.5, 1e-9);
        EXPECT_NEAR(smoke.y, 50.0 + updates * std::sin(direction) * 2.5, 1e-9);
        const DrawnPasses passes = drawOnce(smoke);
        alphas.push_back(pixelConstants<Kestrix::CB_PIXEL_COLOR_ALPHA>(passes.draws.at(0)).alpha);
    }
    EXPECT_EQ(updates, 20);
    // The twentieth update ends the smoke before it is drawn, which leaves 19 opacities; index i
    // belongs to update i + 1.
    ASSERT_EQ(alphas.size(), 19u);
    // Opaque for nine drawn frames, then 0.9 down to 0 over ten.
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(alphas[i], 1.0f) << i;
    // Index 9, the tenth update, gives 0.9, and index 18, the nineteenth, gives 0.
    for (std::size_t i = 9; i < 19; ++i)
        EXPECT_NEAR(alphas[i], 1.0 - 0.1 * static_cast<double>(i - 8), 1e-6) << i;

    // Drawn once more after its end; only the state, placement and colour are checked here, not
    // the opacity.
    const DrawnPasses passes = drawOnce(smoke);
    const auto& draw = passes.draws.at(0);
    EXPECT_EQ(targets(draw), "DEFAULT+SECOND");
    EXPECT_EQ(draw.blendState.name, "ALPHA");
    EXPECT_EQ(pixelShader(draw), "SIMPLE_COLOR_ALPHA_PS");
    EXPECT_EQ(vertexBuffer(draw), "SMOKE_VB");
    EXPECT_EQ(draw.texture(), "SMOKE");
    // The direction's number turns the puff as degrees.
    expectWorld(draw, smoke.x, smoke.y, 64.0, 64.0, 1.5, 1.5, direction);
    const auto cb = pixelConstants<Kestrix::CB_PIXEL_COLOR_ALPHA>(draw);
    EXPECT_EQ(cb.color.x, 0.9f);
    EXPECT_EQ(cb.color.y, 0.8f);
    EXPECT_EQ(cb.color.z, 0.7f);
    EXPECT_EQ(cb.color.w, 1.0f);
    EXPECT_EQ(passes.blendBinds.back(), "NOTHING");

    // The shorter constructor leaves the tint white, and the smoke is opaque before its first
    // update.
    EF_smoke white(0.0, 0.0, 1.0, 0.0, 30);
    EXPECT_EQ(white.colour.x + white.colour.y + white.colour.z, 3.0f);
    EXPECT_EQ(white.alpha, 1.0);
}

TEST_F(FadeEffectsTest, AfterimageFadesLinearlyWithAdditiveBlend)
{
    // In order: centre, width and height, angle in degrees, life in updates, scale for both axes,
    // then the vertex buffer and texture names.
    EF_afterimage image(120.0, 80.0, 16.0, 24.0, 45.0, 10, 2.0, "SPARK_VB", "SPARK");
    std::vector<float> alphas;
    int updates = 0;
    while (!image.dead && updates < 100) {
        image.update();
        ++updates;
        if (!image.dead)
            alphas.push_back(pixelConstants<Kestrix::CB_PIXEL_ALPHA>(drawOnce(image).draws.at(0)).alpha);
    }
    EXPECT_EQ(updates, 10);
    ASSERT_EQ(alphas.size(), 9u);
    // The fade begins with the first update, unlike the smoke: 0.9 at index 0 down to 0.1 at index
    // 8. The tenth update ends the effect.
    for (std::size_t i = 0; i < alphas.size(); ++i)
        EXPECT_NEAR(alphas[i], 0.9 - 0.1 * static_cast<double>(i), 1e-6) << i;

    const DrawnPasses passes = drawOnce(image);
    const auto& draw = passes.draws.at(0);
    EXPECT_EQ(targets(draw), "DEFAULT+SECOND");
    EXPECT_EQ(draw.depthStencilState.name, "NOTHING");
    EXPECT_EQ(draw.blendState.name, "ADD");
    EXPECT_EQ(pixelShader(draw), "SIMPLE_ALPHA_PS");
    EXPECT_EQ(vertexBuffer(draw), "SPARK_VB");
    EXPECT_EQ(draw.texture(), "SPARK");
    expectWorld(draw, 120.0, 80.0, 16.0, 24.0, 2.0, 2.0, 45.0);
    EXPECT_EQ(passes.blendBinds.back(), "NOTHING");
}

TEST_F(FadeEffectsTest, MusicFadeOutLowersTheVolumeToSilenceThenStops)
{
    // The tone lasts four seconds, far longer than the six short pulls of this test take, so
    // silence at the end comes from the fade and not from the music running out.
    const long rate = 44100;
    audio_test::writeFile(game.file("GAMEDATA\\music\\fade.ogg"),
        audio_test::makeOgg(2, rate, audio_test::tone(4.0, rate, 2, 440.0, 0.5f)));
    g_audio->loadBGM("FADE", "GAMEDATA\\music\\fade.ogg");
    // Full master volume gives the fade its starting value of 1.
    g_audio->changeMasterVolumeBGM(1.0f);
    g_audio->playBGM("FADE", true, 0.0);
    const std::size_t chunk = 2048;
    // The first chunk is thrown away, so the reference level is taken once the music is under way.
    platform::audio::pull(chunk);
    const double before = audio_test::rms(platform::audio::pull(chunk), 2, 0, chunk);
    // A silent start would make the ratio below meaningless and let the final silence check pass
    // for nothing.
    ASSERT_GT(before, 0.05);

    EF_bgm_fadeout fade("FADE", 30);
    EXPECT_EQ(fade.volume, 1.0f);
    for (int k = 1; k <= 30; ++k) {
        SCOPED_TRACE(k);
        ASSERT_FALSE(fade.dead);
        fade.update();
        EXPECT_NEAR(fade.volume, 1.0 - k / 30.0, 1e-5);
        if (k == 15) {
            platform::audio::pull(chunk); // let the new volume reach the mix
            const double half = audio_test::rms(platform::audio::pull(chunk), 2, 0, chunk);
            // The RMS level grows in proportion to the volume, so 1 - 15/30 = 0.5 should halve it.
            // The wide tolerance allows for the two chunks being different stretches of the tone.
            EXPECT_NEAR(half / before, 0.5, 0.1);
        }
    }
    EXPECT_TRUE(fade.dead);
    // As at the halfway point, one chunk is dropped before measuring, so that sound mixed at the
    // old volume is not counted.
    platform::audio::pull(chunk);
    EXPECT_LT(audio_test::rms(platform::audio::pull(chunk), 2, 0, chunk), 1e-4);
}
