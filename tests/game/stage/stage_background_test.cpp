// The stages played frame by frame: music and banners at their frames, and
// the passes of the three backgrounds in the frame log.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <platform/frame_log.h>

#include "game/framework/save_data.h"
#include "game/player/bomb_background.h"
#include "game/stage/stage1.h"
#include "game/stage/stage2.h"
#include "game/stage/stage3.h"
#include "game/stage/stage_banners.h"
#include "game/stage/stage_support.h"
#include "tests/game/stage/stage_test_fixture.h"

namespace stage_test {
namespace {

std::string pixelShader(const platform::DrawRecord* draw)
{
    return draw->ps.shader.name;
}

std::string target(const platform::DrawRecord* draw)
{
    return draw->renderTargets.empty() ? std::string() : draw->renderTargets[0].name;
}

std::vector<const platform::DrawRecord*> withPixelShader(
    const std::vector<const platform::DrawRecord*>& draws, const std::string& name)
{
    std::vector<const platform::DrawRecord*> found;
    for (const auto* draw : draws)
        if (pixelShader(draw) == name)
            found.push_back(draw);
    return found;
}

// Whether a draw is limited to a rectangle that still holds everything
// the later draws of a frame read past the field, from their shaders: the
// pause blur's outer taps at full strength (two steps of 8 x 0.0166 x 30
// pixels) and filtering, the rain's bend (0.004 of the width) and
// filtering, a shaken field's and a boss ripple's filtering. One frame may
// run them all, one after the other. The right of the screen is left out.
bool clippedPastEveryReader(const platform::DrawRecord* draw)
{
    const double reach = (2.0 * 8.0 * 0.0166 * 30.0 + 1.0) + (0.004 * 640.0 + 1.0) + 1.0 + 1.0;
    if (!draw->rasterizerDesc.ScissorEnable || draw->scissorRects.empty())
        return false;
    const D3D11_RECT& r = draw->scissorRects[0];
    return r.left <= std::max(0.0, STG_LEFT - reach) && r.top <= std::max(0.0, 16.0 - reach) &&
        r.right >= STG_RIGHT + reach && r.bottom >= std::min(480.0, 464.0 + reach) && r.right < 640;
}

class StageBackgroundTest : public StageGameTest {
protected:
    // The stage-1 water's objects whose model may show in the view, placed
    // as their draw places them.
    static std::size_t floatingInView()
    {
        std::size_t count = 0;
        for (const auto& effect : g_effectManager->layers[0]) {
            const auto* model = dynamic_cast<const EF_back_model*>(effect.get());
            if (!model)
                continue;
            const bool bridge = dynamic_cast<const EF_back_bridge*>(model) != nullptr;
            const char* key = bridge ? "BACK_BRIDGE" : dynamic_cast<const EF_back_lotus*>(model) ? "BACK_LOTUS" : "BACK_PLANT";
            D3DXMATRIX world;
            g_graphics->createWorldMatrix3D(&world, model->x, model->y, model->z, bridge ? 3.0 : 1.0, bridge ? 2.0 : 1.0,
                bridge ? 2.0 : 1.0, 0.0, 0.0, model->angle);
            count += modelMayShow(key, world, *g_stage->view, *g_stage->projection) ? 1 : 0;
        }
        return count;
    }
};

TEST_F(StageBackgroundTest, StageOneStartsItsMusicShowsItsTitleAndDrawsTheWater)
{
    writeMusic("GAMEDATA\\music\\stage01.ogg");
    for (const char* model : {"lotus", "plant", "bridge"})
        writeModel(std::string("GAMEDATA\\img\\back\\stage1\\stage\\") + model + ".obj");
    enterGame();
    game.step();
    auto* stage = dynamic_cast<Stage1*>(g_stage.get());
    ASSERT_NE(stage, nullptr);
    // Frame 0: the five bridges, eight lotus leaves and 24 plants.
    EXPECT_EQ(countEffects<EF_back_bridge>(0), 5);
    EXPECT_EQ(countEffects<EF_back_lotus>(0), 8);
    EXPECT_EQ(countEffects<EF_back_plant>(0), 24);
    ASSERT_NE(g_audio->findBGM("MAIN"), nullptr);
    EXPECT_EQ(readMusicUnlockFile().unlocked[1], 0);

    runToScriptFrame(61);
    EXPECT_EQ(readMusicUnlockFile().unlocked[1], 1);

    const auto draws = game.frameLog().lastFrameDraws();
    const auto bottom = withPixelShader(draws, "WATER_BOTTOM_PS");
    ASSERT_EQ(bottom.size(), 1u);
    ASSERT_NE(bottom[0]->vertexBuffer(), nullptr);
    EXPECT_EQ(bottom[0]->vertexBuffer()->name, "2D_STG_VB");
    const auto clouds = game.frameLog().drawsWhere([&](const platform::DrawRecord& draw) {
        return draw.frame == draws.front()->frame && draw.ps.shader.name == "SIMPLE_PS" && target(&draw) == "STG_SECOND";
    });
    EXPECT_EQ(clouds.size(), 6u);
    const auto surface = withPixelShader(draws, "WATER_TOP_PS");
    ASSERT_EQ(surface.size(), 1u);
    EXPECT_EQ(surface[0]->texture(), "STG_SECOND");
    // Every floating object in view draws its one triangle as an indexed
    // list; the others draw nothing.
    const auto models = withPixelShader(draws, "SIMPLE_PHONG_PS");
    const std::size_t floating = static_cast<std::size_t>(
        countEffects<EF_back_bridge>(0) + countEffects<EF_back_lotus>(0) + countEffects<EF_back_plant>(0));
    EXPECT_EQ(models.size(), floatingInView());
    EXPECT_LT(models.size(), floating);
    ASSERT_FALSE(models.empty());
    EXPECT_TRUE(models[0]->indexed);
    EXPECT_EQ(models[0]->topology, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    EXPECT_EQ(models[0]->count, 3u);
    // The models go first; the bottom lies behind them at the far end of
    // the depth range, tested against them, and the surface comes last.
    EXPECT_LT(models.back()->sequence, bottom[0]->sequence);
    EXPECT_LT(bottom[0]->sequence, surface[0]->sequence);
    EXPECT_TRUE(bottom[0]->depthStencilDesc.DepthEnable);
    EXPECT_EQ(bottom[0]->depthStencilDesc.DepthFunc, D3D11_COMPARISON_LESS);
    ASSERT_NE(bottom[0]->vs.constantBuffer(0), nullptr);
    // The world matrix is stored transposed: its z translation is float 11.
    EXPECT_EQ(bottom[0]->vs.constantBuffer(0)->as<float>(11 * sizeof(float)), std::nextafter(1.0f, 0.0f));

    // The stage title enters at frame 510, first drawn 72 pixels higher
    // than its resting place.
    stage->scriptFrame = 510;
    game.step();
    ASSERT_EQ(countEffects<EF_stage_title>(4), 1);
    const auto* title = dynamic_cast<EF_stage_title*>(g_effectManager->layers[4].back().get());
    ASSERT_NE(title, nullptr);
    EXPECT_DOUBLE_EQ(title->titleY, 70.0);
    EXPECT_EQ(title->titleWidth, 186.0);
}

TEST_F(StageBackgroundTest, AModelMayShowUnlessItsBoxLiesWhollyBeyondASideOfTheView)
{
    for (const char* model : {"lotus", "plant", "bridge"})
        writeModel(std::string("GAMEDATA\\img\\back\\stage1\\stage\\") + model + ".obj");
    enterGame();
    game.step();
    ASSERT_NE(dynamic_cast<Stage1*>(g_stage.get()), nullptr);
    // The test's lotus is one triangle reaching 1 to the left of its origin
    // (x is turned as the file is read) and 1 up.
    struct Case {
        const char* where;
        float x, y, z;
        bool shows;
    };
    for (const Case& c : {Case{"in the middle", 0.0f, 0.0f, 0.0f, true},
             Case{"across the left edge", -3.6f, 0.0f, 0.0f, true},
             Case{"just beside the left edge", -5.0f, 0.0f, 0.0f, false},
             Case{"far to the right", 30.0f, 0.0f, 0.0f, false},
             Case{"behind the eye", 0.0f, 0.0f, -10.0f, false},
             Case{"beyond the far plane", 0.0f, 0.0f, 200.0f, false}}) {
        D3DXMATRIX world;
        D3DXMatrixTranslation(&world, c.x, c.y, c.z);
        EXPECT_EQ(modelMayShow("BACK_LOTUS", world, *g_stage->view, *g_stage->projection), c.shows) << c.where;
    }
    // A small lotus between the eye (0, -2, -4.5, looking at the origin)
    // and the near plane: depth is clamped, not clipped, so it shows.
    D3DXMATRIX small;
    D3DXMATRIX step;
    D3DXMATRIX nearEye;
    D3DXMatrixScaling(&small, 0.01f, 0.01f, 0.01f);
    D3DXMatrixTranslation(&step, 0.0f, -2.0f + 0.05f * 0.406f, -4.5f + 0.05f * 0.914f);
    D3DXMatrixMultiply(&nearEye, &small, &step);
    EXPECT_TRUE(modelMayShow("BACK_LOTUS", nearEye, *g_stage->view, *g_stage->projection));
    D3DXMATRIX anywhere;
    D3DXMatrixTranslation(&anywhere, 30.0f, 0.0f, 0.0f);
    EXPECT_TRUE(modelMayShow("NO_SUCH_MODEL", anywhere, *g_stage->view, *g_stage->projection));
}

TEST_F(StageBackgroundTest, StageOnesCloudsAreShadedOnlyWhereTheWaterSurfaceReadsThem)
{
    enterGame();
    game.step();
    auto* stage = dynamic_cast<Stage1*>(g_stage.get());
    ASSERT_NE(stage, nullptr);
    unsigned width = 0;
    unsigned height = 0;
    ASSERT_TRUE(g_graphics->textureSize("STG_SECOND", &width, &height));
    const auto passes = [&] {
        game.step();
        const auto draws = game.frameLog().lastFrameDraws();
        std::vector<const platform::DrawRecord*> clouds;
        for (const auto* draw : draws)
            if (pixelShader(draw) == "SIMPLE_PS" && target(draw) == "STG_SECOND")
                clouds.push_back(draw);
        const auto surface = withPixelShader(draws, "WATER_TOP_PS");
        EXPECT_EQ(clouds.size(), 6u);
        EXPECT_EQ(surface.size(), 1u);
        // The surface itself covers the whole field.
        for (const auto* draw : surface)
            EXPECT_FALSE(draw->rasterizerDesc.ScissorEnable);
        return clouds;
    };

    // The texels the surface reads, found the other way round: every point
    // of its quad (u 0..1 along x -9..9, v 0..1 along y -12..12 of the
    // plane z = 0) that lands in the field, moved by up to the ripple's
    // 0.004 and widened by the filter's neighbour.
    D3DXMATRIX toClip;
    D3DXMatrixMultiply(&toClip, g_stage->view.get(), g_stage->projection.get());
    long readLeft = static_cast<long>(width);
    long readTop = static_cast<long>(height);
    long readRight = 0;
    long readBottom = 0;
    const int steps[2] = {static_cast<int>(2 * width), static_cast<int>(2 * height)};
    for (int i = 0; i <= steps[0]; ++i) {
        for (int j = 0; j <= steps[1]; ++j) {
            const double u = static_cast<double>(i) / steps[0];
            const double v = static_cast<double>(j) / steps[1];
            const double x = u * 18.0 - 9.0;
            const double y = v * 24.0 - 12.0;
            double clip[4];
            for (int c = 0; c < 4; ++c)
                clip[c] = x * toClip(0, c) + y * toClip(1, c) + toClip(3, c);
            if (clip[3] <= 0.0 || std::abs(clip[0]) > clip[3] || std::abs(clip[1]) > clip[3])
                continue;
            readLeft = std::min(readLeft, static_cast<long>(std::floor((u - 0.004) * width - 0.5)));
            readRight = std::max(readRight, static_cast<long>(std::floor((u + 0.004) * width - 0.5)) + 2);
            readTop = std::min(readTop, static_cast<long>(std::floor((v - 0.004) * height - 0.5)));
            readBottom = std::max(readBottom, static_cast<long>(std::floor((v + 0.004) * height - 0.5)) + 2);
        }
    }
    ASSERT_LT(readLeft, readRight);
    ASSERT_LT(readTop, readBottom);

    const auto clouds = passes();
    for (const auto* cloud : clouds) {
        ASSERT_TRUE(cloud->rasterizerDesc.ScissorEnable);
        ASSERT_FALSE(cloud->scissorRects.empty());
        const D3D11_RECT& r = cloud->scissorRects[0];
        EXPECT_LE(r.left, readLeft);
        EXPECT_LE(r.top, readTop);
        EXPECT_GE(r.right, readRight);
        EXPECT_GE(r.bottom, readBottom);
        // A few texels of margin at most: the rectangle is a small part of
        // the target.
        EXPECT_GE(r.left, readLeft - 4);
        EXPECT_GE(r.top, readTop - 4);
        EXPECT_LE(r.right, readRight + 4);
        EXPECT_LE(r.bottom, readBottom + 4);
        EXPECT_LT(static_cast<double>(r.right - r.left) * (r.bottom - r.top), 0.5 * width * height);
    }

    // A camera low enough that the field shows the plane's far edge: the
    // surface may read anywhere, and the clouds are drawn whole.
    stage->cameraEye = D3DXVECTOR4(0.0f, -8.0f, -1.0f, 0.0f);
    for (const auto* cloud : passes())
        EXPECT_FALSE(cloud->rasterizerDesc.ScissorEnable);
}

TEST_F(StageBackgroundTest, StageOneObjectsDriftAndLeaveWithTheStage)
{
    enterGame();
    game.step();
    auto* stage = dynamic_cast<Stage1*>(g_stage.get());
    ASSERT_NE(stage, nullptr);
    EF_back_bridge* bridge = nullptr;
    for (const auto& effect : g_effectManager->layers[0])
        if ((bridge = dynamic_cast<EF_back_bridge*>(effect.get())))
            break;
    ASSERT_NE(bridge, nullptr);
    const double before = bridge->y;
    game.step();
    EXPECT_NEAR(before - bridge->y, 0.015 / g_screenScaleY, 1e-6);

    // A later stage's first update ends every object of the water.
    advanceStage();
    game.step();
    EXPECT_EQ(countEffects<EF_back_bridge>(0), 0);
    EXPECT_EQ(countEffects<EF_back_plant>(0), 0);
}

TEST_F(StageBackgroundTest, StageTwoFogsItsGroundUntilTheCloudsHaveParted)
{
    writeImage("GAMEDATA\\img\\back\\stage2\\stage\\ground.png", 384, 448);
    enterGame();
    advanceStage();
    auto* stage = dynamic_cast<Stage2*>(g_stage.get());
    ASSERT_NE(stage, nullptr);
    // The initial field of 60 clouds after its first update: the four near
    // ones may start low enough to fall out at once.
    EXPECT_GE(countEffects<EF_back_cloud>(0), 56);
    game.step();
    auto draws = game.frameLog().lastFrameDraws();
    auto fog = withPixelShader(draws, "UNIFORM_FOG_PS");
    ASSERT_EQ(fog.size(), 1u);
    ASSERT_NE(fog[0]->vertexBuffer(), nullptr);
    EXPECT_EQ(fog[0]->vertexBuffer()->name, "STAGE_BACK_VB");
    EXPECT_EQ(fog[0]->texture(), "STAGE_BACK");
    EXPECT_GE(withPixelShader(draws, "SIMPLE_COLOR_ALPHA_PS").size(), 56u);

    stage->cloudsParting = true;
    stage->partingFrames = 179;
    game.step();
    EXPECT_EQ(stage->partingFrames, 180);
    const int clouds = countEffects<EF_back_cloud>(0);
    game.step();
    draws = game.frameLog().lastFrameDraws();
    EXPECT_TRUE(withPixelShader(draws, "UNIFORM_FOG_PS").empty());
    const auto plain = withPixelShader(draws, "SIMPLE_COLOR_PS");
    EXPECT_EQ(std::count_if(plain.begin(), plain.end(), [](const auto* draw) { return draw->texture() == "STAGE_BACK"; }), 1);
    // No new batches once the parting has run 180 frames.
    EXPECT_LE(countEffects<EF_back_cloud>(0), clouds);
}

TEST_F(StageBackgroundTest, StageTwosCloudsAreShadedOnlyAsFarPastTheFieldAsLaterDrawsReadUntilLisketComes)
{
    enterGame();
    advanceStage();
    auto* stage = dynamic_cast<Stage2*>(g_stage.get());
    ASSERT_NE(stage, nullptr);
    // The clouds of layer 0: the run of sprites right after the ground.
    const auto clouds = [&] {
        const auto draws = game.frameLog().lastFrameDraws();
        auto draw = std::find_if(draws.begin(), draws.end(),
            [](const platform::DrawRecord* d) { return pixelShader(d) == "UNIFORM_FOG_PS"; });
        std::vector<const platform::DrawRecord*> found;
        while (draw != draws.end() && ++draw != draws.end() && pixelShader(*draw) == "SIMPLE_COLOR_ALPHA_PS")
            found.push_back(*draw);
        return found;
    };
    game.step();
    auto drawn = clouds();
    ASSERT_FALSE(drawn.empty());
    for (const auto* cloud : drawn)
        EXPECT_TRUE(clippedPastEveryReader(cloud));
    // What follows the clouds is not limited.
    EXPECT_FALSE(game.frameLog().lastFrameDraws().back()->rasterizerDesc.ScissorEnable);

    // While a bomb's background is on the field, and from Lisket's arrival
    // on (her water screens too read the field's picture anywhere), the
    // clouds cover the whole screen.
    addBombBack("FERRIN", 224.0, 400.0, 120, 1.0f);
    game.step();
    drawn = clouds();
    ASSERT_FALSE(drawn.empty());
    for (const auto* cloud : drawn)
        EXPECT_FALSE(cloud->rasterizerDesc.ScissorEnable);
    g_effectManager->layers[BOMB_BACK_LAYER].clear();
    stage->scriptFrame = Stage2::BOSS_FRAME + 1;
    game.step();
    drawn = clouds();
    ASSERT_FALSE(drawn.empty());
    for (const auto* cloud : drawn)
        EXPECT_FALSE(cloud->rasterizerDesc.ScissorEnable);
}

TEST_F(StageBackgroundTest, CloudsWhollyOffTheScreenAreNotDrawn)
{
    // The cloud quad is cut from a 248 x 145 sheet and placed as a 256 x 256
    // sprite: it reaches 120 to the right of its centre and 17 below it.
    game.addSprite("CLOUD_01", "CLOUD_VB", 248, 145);
    for (int n = 2; n <= 8; ++n)
        game.addTexture("CLOUD_0" + std::to_string(n), 248, 145);
    struct Case {
        double x;
        double y;
        double scale;
        bool pointSprite;
        bool drawn;
    };
    const Case cases[] = {
        {224.0, 240.0, 1.0, false, true},
        {-121.0, 240.0, 1.0, false, false}, // right edge at -1
        {-119.0, 240.0, 1.0, false, true},
        {769.0, 240.0, 1.0, false, false}, // left edge at 641
        {767.0, 240.0, 1.0, false, true},
        {224.0, 609.0, 1.0, false, false}, // top edge at 481
        {224.0, 607.0, 1.0, false, true},
        {224.0, 501.0, 0.15, false, false}, // a far cloud below the screen
        {224.0, 498.0, 0.15, false, true},
        {224.0, -19.0, 1.0, false, false}, // bottom edge at -2
        {224.0, -16.0, 1.0, false, true},
        // The point sprite is 256 x 256 whatever the sheet.
        {-121.0, 240.0, 1.0, true, true},
        {-129.0, 240.0, 1.0, true, false},
        {224.0, -16.0, 1.0, true, true},
        {224.0, -129.0, 1.0, true, false},
    };
    const bool pointSprites = g_usePointSprites;
    for (const Case& c : cases) {
        g_usePointSprites = c.pointSprite;
        EF_back_cloud cloud(c.x, c.y, 1.0, c.scale);
        const std::size_t before = game.frameLog().draws().size();
        cloud.draw();
        EXPECT_EQ(game.frameLog().draws().size() - before, c.drawn ? 1u : 0u)
            << c.x << ", " << c.y << " x" << c.scale << (c.pointSprite ? " point sprite" : "");
    }
    g_usePointSprites = pointSprites;
}

TEST_F(StageBackgroundTest, StageThreeRipplesItsWaveMapAndClearsItsMist)
{
    writeModel("GAMEDATA\\img\\back\\stage3\\stage\\ground.obj");
    enterGame();
    advanceStage();
    advanceStage();
    auto* stage = dynamic_cast<Stage3*>(g_stage.get());
    ASSERT_NE(stage, nullptr);
    game.step();
    auto draws = game.frameLog().lastFrameDraws();
    const auto waves = withPixelShader(draws, "WAVE_MAP_UPDATE_PS");
    // The two steps take turns between the maps, with no copy between.
    ASSERT_EQ(waves.size(), 2u);
    EXPECT_EQ(target(waves[0]), "SAVED2");
    EXPECT_EQ(waves[0]->texture(), "SAVED");
    EXPECT_EQ(target(waves[1]), "SAVED");
    EXPECT_EQ(waves[1]->texture(), "SAVED2");
    EXPECT_FALSE(waves[0]->blendDesc.RenderTarget[0].BlendEnable);
    for (const platform::DrawRecord* draw : draws)
        EXPECT_FALSE(draw->ps.shader.name == "SIMPLE_PS" && target(draw).starts_with("SAVED")) << draw->summary();
    const auto parallax = withPixelShader(draws, "MAKE_PARALLAX_MAP_PS");
    ASSERT_EQ(parallax.size(), 1u);
    EXPECT_EQ(target(parallax[0]), "THIRD");
    EXPECT_EQ(withPixelShader(draws, "BUMP_PS").size(), 3u);
    EXPECT_EQ(withPixelShader(draws, "DUMMY_FOG_PS").size(), 1u);
    EXPECT_EQ(withPixelShader(draws, "DUMMY_FOG2_PS").size(), 1u);

    // The ground phase wraps, the haze sinks once it stops rising, and the
    // mist is gone after 240 frames of clearing.
    stage->groundPhase = 99;
    stage->fogRising = false;
    stage->mistClearing = true;
    stage->mistClearFrames = 239;
    game.step();
    EXPECT_EQ(stage->groundPhase, 0);
    EXPECT_EQ(stage->fogLevel, 89);
    EXPECT_EQ(stage->mistClearFrames, 240);
    game.step();
    EXPECT_TRUE(withPixelShader(game.frameLog().lastFrameDraws(), "DUMMY_FOG2_PS").empty());
    stage->fogLevel = 0;
    game.step();
    EXPECT_EQ(stage->fogLevel, 0);
}

TEST_F(StageBackgroundTest, StageThreeShadesItsHazeOnlyAsFarPastTheFieldAsLaterDrawsRead)
{
    writeModel("GAMEDATA\\img\\back\\stage3\\stage\\ground.obj");
    enterGame();
    advanceStage();
    advanceStage();
    ASSERT_NE(dynamic_cast<Stage3*>(g_stage.get()), nullptr);
    game.step();
    auto draws = game.frameLog().lastFrameDraws();
    const auto fog = withPixelShader(draws, "DUMMY_FOG_PS");
    const auto mist = withPixelShader(draws, "DUMMY_FOG2_PS");
    ASSERT_EQ(fog.size(), 1u);
    ASSERT_EQ(mist.size(), 1u);
    // The two copies into "THIRD" that the haze and the mist read are
    // clipped with them; the wave map, the parallax map and the ground,
    // which the whole picture reads, are not, nor is anything drawn after.
    const auto at = [&](const platform::DrawRecord* draw) {
        return static_cast<std::size_t>(std::find(draws.begin(), draws.end(), draw) - draws.begin());
    };
    const std::size_t first = at(fog[0]) - 1;
    const std::size_t last = at(mist[0]);
    ASSERT_EQ(last - first, 3u);
    for (std::size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE(pixelShader(draws[i]) + " into " + target(draws[i]));
        if (i == first || i == first + 2) {
            EXPECT_EQ(target(draws[i]), "THIRD");
        }
        if (i >= first && i <= last) {
            EXPECT_TRUE(clippedPastEveryReader(draws[i]));
        } else {
            EXPECT_FALSE(draws[i]->rasterizerDesc.ScissorEnable);
        }
    }

    // A bomb's background may read the field's picture anywhere: while one
    // is on the field the haze covers the whole screen.
    addBombBack("POMELIN", 224.0, 400.0, 120, 1.0f);
    game.step();
    draws = game.frameLog().lastFrameDraws();
    for (const char* shader : {"DUMMY_FOG_PS", "DUMMY_FOG2_PS"}) {
        const auto found = withPixelShader(draws, shader);
        ASSERT_EQ(found.size(), 1u) << shader;
        EXPECT_FALSE(found[0]->rasterizerDesc.ScissorEnable) << shader;
    }
}

TEST_F(StageBackgroundTest, ClearBannerBooksItsBonusOnceAndWritesItWithSeparators)
{
    enterGame();
    g_stgScene->score = 1000;
    g_stgScene->hiScore = 2000;
    auto banner = std::make_shared<EF_stage_clear>(3);
    EXPECT_EQ(g_stgScene->score, 15001000u);
    EXPECT_EQ(g_stgScene->hiScore, 15001000u);
    const std::vector<int> entries{0, 0, 0, -99, 0, 0, 0, -99, 5, 1};
    EXPECT_EQ(banner->entries, entries);
    EXPECT_EQ(banner->numberWidth, 106.0);
    EXPECT_EQ(banner->numberRight, 271.0);
    for (int i = 0; i < 160; ++i)
        banner->update();
    EXPECT_TRUE(banner->dead);
    EXPECT_EQ(g_stgScene->score, 15001000u);

    EF_stage_clear first(1);
    EXPECT_EQ(first.numberWidth, 94.0);
    EXPECT_EQ(first.numberRight, 265.0);

    // A stage number without a name image of its own still loads one and
    // draws it at zero size.
    EF_stage_title odd(1.0f, 1.0f, 1.0f, 4);
    EXPECT_EQ(odd.titleWidth, 0.0);
    EXPECT_EQ(odd.titleHeight, 0.0);
    for (int i = 0; i < 360; ++i)
        odd.update();
    EXPECT_TRUE(odd.dead);
}

} // namespace
} // namespace stage_test
