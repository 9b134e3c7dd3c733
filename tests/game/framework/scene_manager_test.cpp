// The scene controller's draw-and-present step: the frame-rate counter, the
// screenshot key and the sprite-drawing sequence, seen in the frame log.
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kestrix/constant_buffers.h>
#include <platform/dinput.h>

#include "game/framework/globals.h"
#include "game/framework/scene_factories.h"
#include "game/framework/scene_manager.h"
#include "game/framework/sprite_drawing.h"
#include "game/stg/stg_scene.h"
#include "tests/support/headless_game.h"

using testing_support::HeadlessGame;

namespace {

// The x position (on the logical screen) and vertex buffer of each draw.
struct CounterSprite {
    std::string vertexBuffer;
    std::string texture;
    float translateX;
};

// Takes each draw in the log, in drawing order, so the log must be reset first if only the
// counter's sprites are wanted.
std::vector<CounterSprite> counterSprites(const platform::FrameLog& log)
{
    std::vector<CounterSprite> sprites;
    for (const auto& draw : log.draws()) {
        const auto* cb = draw.vs.constantBuffer(0);
        const auto world = cb ? cb->as<Kestrix::CB_VERTEX_2D>().world : D3DXMATRIX();
        // The matrix is stored transposed: the translation is the last column.
        sprites.push_back({draw.vertexBuffer(0) ? draw.vertexBuffer(0)->name : "", draw.texture(), world._14});
    }
    return sprites;
}

// Builds the same kind of matrix the counter's sprites use. This one is not transposed, so the x
// translation is read from _41 here and from _14 in the log. The y of 475 does not affect the
// result.
float expectedTranslateX(float x, double width, double height)
{
    D3DXMATRIX world;
    g_graphics->createWorldMatrix2D(&world, x, 475.0, width, height, 1.0, 1.0, 0.0);
    return world._41;
}

// Reads the first draw of the log, which for the counter is the units digit. The log must hold at
// least one draw, since front() on an empty list is undefined.
D3DXVECTOR4 counterColour(const platform::FrameLog& log)
{
    const auto* cb = log.draws().front().ps.constantBuffer(0);
    return cb ? cb->as<Kestrix::CB_PIXEL_COLOR>().color : D3DXVECTOR4();
}

// Runs a started game with the counter's images in place. Tests either call the counter directly
// through drawCounter or run whole frames with step, and then look at the frame log, the messages
// or the SNAPSHOT folder.
class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game.start());
        // The counter's images belong to the shooting scene's assets.
        for (int digit = 0; digit <= 9; ++digit)
            game.addSprite("FPS_NUMBER", "FPS_NUMBER_VB_" + std::to_string(digit), 93, 10);
        game.addSprite("FPS_SIGN", "FPS_SIGN_VB", 4, 5);
        game.addSprite("FPS_STRING", "FPS_STRING_VB", 15, 11);
        game.addTexture("LOAD_SCREEN", 640, 480);
    }

    // Calls the counter directly, so it is drawn although the title scene is current. Resetting
    // the log first leaves just the counter's draws in it.
    void drawCounter(double fps)
    {
        game.sceneManager().fps = fps;
        game.frameLog().reset();
        game.sceneManager().drawFpsCounter();
    }

    // Counts regular files, whatever their names. The folder has to exist, because this form of
    // directory_iterator throws when it cannot open it.
    int snapshotCount() const
    {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(game.folder() / "SNAPSHOT"))
            count += entry.is_regular_file() ? 1 : 0;
        return count;
    }

    // A one-byte file is enough to make a number count as taken.
    void touchSnapshot(int n) const { std::ofstream(game.file(snapshotPath(n))) << "x"; }
    bool snapshotExists(int n) const { return std::filesystem::exists(game.file(snapshotPath(n))); }

    HeadlessGame game;
};

} // namespace

TEST_F(SceneManagerTest, FpsCounterShowsTruncatedDigitsRightToLeft)
{
    struct Case {
        double fps;
        std::vector<std::string> buffers;
    };
    // The units come first, then any higher digits leftwards, the sign, the tenths and the label.
    // 59.96 gives 9, 5, sign, 9, as it is cut to 59.9; rounding would show 60.0. 0.5 keeps its
    // zero before the sign, and there are no other leading zeros.
    const Case cases[] = {
        {59.96, {"FPS_NUMBER_VB_9", "FPS_NUMBER_VB_5", "FPS_SIGN_VB", "FPS_NUMBER_VB_9", "FPS_STRING_VB"}},
        {120.0, {"FPS_NUMBER_VB_0", "FPS_NUMBER_VB_2", "FPS_NUMBER_VB_1", "FPS_SIGN_VB", "FPS_NUMBER_VB_0", "FPS_STRING_VB"}},
        {0.5, {"FPS_NUMBER_VB_0", "FPS_SIGN_VB", "FPS_NUMBER_VB_5", "FPS_STRING_VB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        drawCounter(c.fps);
        const auto sprites = counterSprites(game.frameLog());
        ASSERT_EQ(sprites.size(), c.buffers.size());
        for (std::size_t i = 0; i < sprites.size(); ++i)
            EXPECT_EQ(sprites[i].vertexBuffer, c.buffers[i]) << i;
    }

    // Three whole digits: the hundreds stand at x 586.
    drawCounter(120.0);
    const auto sprites = counterSprites(game.frameLog());
    // Index 0 is the units digit and index 2 the hundreds, 16 further left, so the digits stand 8
    // apart.
    EXPECT_FLOAT_EQ(sprites[0].translateX, expectedTranslateX(602.0f, 9.3, 10.0));
    EXPECT_FLOAT_EQ(sprites[2].translateX, expectedTranslateX(586.0f, 9.3, 10.0));
    EXPECT_EQ(sprites[0].texture, "FPS_NUMBER");
    EXPECT_EQ(sprites[3].texture, "FPS_SIGN");
    EXPECT_EQ(sprites[5].texture, "FPS_STRING");
}

TEST_F(SceneManagerTest, FpsCounterColourFallsWithTheRate)
{
    struct Case {
        double fps;
        D3DXVECTOR4 colour;
    };
    // The samples show that the colour changes but not exactly where: the fourth component changes
    // somewhere between 41.0 and 35.0, the first three between 35.0 and 20.9.
    const Case cases[] = {
        {59.9, {0.349f, 0.349f, 1.0f, 0.0f}},
        {41.0, {0.349f, 0.349f, 1.0f, 0.0f}},
        {35.0, {0.349f, 0.349f, 1.0f, 0.25f}},
        {20.9, {0.0f, 0.0f, 0.509f, 0.25f}},
        {18.5, {0.0f, 0.0f, 0.509f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        drawCounter(c.fps);
        const D3DXVECTOR4 colour = counterColour(game.frameLog());
        EXPECT_FLOAT_EQ(colour.x, c.colour.x);
        EXPECT_FLOAT_EQ(colour.y, c.colour.y);
        EXPECT_FLOAT_EQ(colour.z, c.colour.z);
        EXPECT_FLOAT_EQ(colour.w, c.colour.w);
    }
    const auto& draw = game.frameLog().draws().front();
    EXPECT_EQ(draw.blendState.name, "ALPHA");
}

TEST_F(SceneManagerTest, FpsCounterOnlyInTheShootingScene)
{
    // The title scene is current after the start, and its frame must show no counter.
    game.step();
    EXPECT_TRUE(game.frameLog().drawsWithTexture("FPS_STRING").empty());
    game.sceneManager().changeScene(1);
    game.step();
    EXPECT_EQ(game.frameLog().drawsWithTexture("FPS_STRING").size(), 1u);
    // Also while paused.
    g_stgScene->paused = true;
    game.step();
    // The log is not reset between these frames, so the 2 is one label from the running frame and
    // one from the paused frame.
    EXPECT_EQ(game.frameLog().drawsWithTexture("FPS_STRING").size(), 2u);
}

TEST_F(SceneManagerTest, ScreenshotTakesTheFirstFreeNumberOncePerPress)
{
    // With 1 and 3 taken, the first free number is the gap at 2. P is held for five frames and
    // still gives one file, which makes three in all.
    touchSnapshot(1);
    touchSnapshot(3);
    game.pressKey(DIK_P);
    game.stepFrames(5);
    EXPECT_TRUE(snapshotExists(2));
    EXPECT_EQ(snapshotCount(), 3);

    // Holding P and pressing Home as well takes none.
    game.pressKey(DIK_HOME);
    game.stepFrames(3);
    EXPECT_EQ(snapshotCount(), 3);

    // Both released, then Home: the next free number.
    game.releaseAllKeys();
    // This frame lets the game see both keys up. Without it, Home would look like part of the same
    // hold and take no screenshot.
    game.step();
    game.pressKey(DIK_HOME);
    game.step();
    EXPECT_TRUE(snapshotExists(4));
    EXPECT_EQ(snapshotCount(), 4);
}

TEST_F(SceneManagerTest, ScreenshotWithAllFiftyTakenShowsTheMessageEachPress)
{
    for (int n = 1; n <= 50; ++n)
        touchSnapshot(n);
    const std::size_t before = game.messages().size();
    game.pressKey(DIK_P);
    // Four frames with the key held must add one message, not four.
    game.stepFrames(4);
    EXPECT_EQ(game.messages().size(), before + 1);
    EXPECT_EQ(game.messages().back(), "スナップショットを保存する空き容量がありません。");
    game.releaseKey(DIK_P);
    game.step();
    game.pressKey(DIK_P);
    game.step();
    EXPECT_EQ(game.messages().size(), before + 2);
    EXPECT_EQ(snapshotCount(), 50);

    // A freed slot is used on the next press.
    std::filesystem::remove(game.file(snapshotPath(7)));
    game.releaseKey(DIK_P);
    game.step();
    game.pressKey(DIK_P);
    game.step();
    EXPECT_TRUE(snapshotExists(7));
    // The count of messages has not moved, so a screenshot that succeeds adds none.
    EXPECT_EQ(game.messages().size(), before + 2);
}

TEST_F(SceneManagerTest, AScreenshotThatCannotBeWrittenIsReported)
{
    std::filesystem::remove_all(game.folder() / "SNAPSHOT");
    const std::size_t before = game.messages().size();
    // Calling saveSnapshot directly shows both results of a failure: it returns false and adds one
    // message. It must not create the missing folder either.
    EXPECT_FALSE(saveSnapshot());
    ASSERT_EQ(game.messages().size(), before + 1);
    EXPECT_EQ(game.messages().back(), SNAPSHOT_SAVE_FAILED_MESSAGE);
    EXPECT_FALSE(std::filesystem::exists(game.folder() / "SNAPSHOT"));

    // The key reports it the same way, once per press.
    game.pressKey(DIK_P);
    game.stepFrames(3);
    EXPECT_EQ(game.messages().size(), before + 2);

    std::filesystem::create_directory(game.folder() / "SNAPSHOT");
    // The folder is new and empty, so numbering starts again at 1.
    EXPECT_TRUE(saveSnapshot());
    EXPECT_TRUE(snapshotExists(1));
    EXPECT_EQ(game.messages().size(), before + 2);
}

TEST_F(SceneManagerTest, ChangeSceneEntersTheNewScene)
{
    SceneManager& scenes = game.sceneManager();
    scenes.changeScene(1);
    EXPECT_EQ(scenes.current, g_stgScene);
    EXPECT_TRUE(g_stgScene->prepared);
    // The scenes are numbered 0 and 1. A request for 2 is ignored and the current scene stays.
    scenes.changeScene(2);
    EXPECT_EQ(scenes.current, g_stgScene);
    scenes.changeScene(0);
    EXPECT_EQ(scenes.current, scenes.scenes[0].get());
}

TEST_F(SceneManagerTest, DrawSpriteBindsEveryStageThenDraws)
{
    game.frameLog().reset();
    // The first argument is the number of draws. Each one is a strip of four vertices, which makes
    // a quad of two triangles.
    drawSprite(3, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "2D_ALL_VB", "LOAD_SCREEN");
    const auto& draws = game.frameLog().draws();
    ASSERT_EQ(draws.size(), 3u);
    for (const auto& draw : draws) {
        EXPECT_EQ(draw.count, 4u);
        EXPECT_EQ(draw.topology, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        EXPECT_FALSE(draw.gs.shader);
        ASSERT_NE(draw.vs.constantBuffer(0), nullptr);
        EXPECT_EQ(draw.vs.constantBuffer(0)->name, "CB_VERTEX_2D");
        EXPECT_EQ(draw.gs.constantBuffer(0), nullptr);
        ASSERT_NE(draw.ps.constantBuffer(0), nullptr);
        EXPECT_EQ(draw.ps.constantBuffer(0)->name, "CB_PIXEL_ALPHA");
        ASSERT_NE(draw.vertexBuffer(0), nullptr);
        EXPECT_EQ(draw.vertexBuffer(0)->name, "2D_ALL_VB");
        EXPECT_EQ(draw.vertexBuffer(0)->stride, 20u);
    }
    // One set of bindings for the three draws.
    EXPECT_EQ(game.frameLog().bindsOf("IASetVertexBuffers").size(), 1u);

    game.frameLog().reset();
    // A count of 0 must draw nothing.
    drawSprite(0, "2D", "SIMPLE", "CB_VERTEX_2D", "", "2D_ALL_VB", "LOAD_SCREEN");
    EXPECT_TRUE(game.frameLog().draws().empty());
}

TEST_F(SceneManagerTest, DrawPointSpriteUsesTheGeometryStage)
{
    game.frameLog().reset();
    drawPointSprite(1, "POINT_SPRITE_2D", "SIMPLE", "CB_GEOMETRY_POINT_SPRITE_2D", "CB_PIXEL_ALPHA", "LOAD_SCREEN");
    ASSERT_EQ(game.frameLog().draws().size(), 1u);
    const auto& draw = game.frameLog().draws().front();
    EXPECT_EQ(draw.count, 4u);
    // The constants go to the geometry stage, and the vertex stage gets none. The caller names no
    // vertex buffer either; drawPointSprite picks POINT_SPRITE_VB itself.
    EXPECT_EQ(draw.vs.constantBuffer(0), nullptr);
    ASSERT_NE(draw.gs.constantBuffer(0), nullptr);
    EXPECT_EQ(draw.gs.constantBuffer(0)->name, "CB_GEOMETRY_POINT_SPRITE_2D");
    ASSERT_NE(draw.vertexBuffer(0), nullptr);
    EXPECT_EQ(draw.vertexBuffer(0)->name, "POINT_SPRITE_VB");
    EXPECT_EQ(draw.vertexBuffer(0)->stride, 12u);
}

TEST_F(SceneManagerTest, CommonBuffersHaveTheirSizes)
{
    // A buffer that was not made gives 0, because the description starts zeroed and GetDesc is
    // skipped for null. The size check then fails instead of crashing.
    auto bytes = [](const char* name) {
        ID3D11Buffer* buffer = g_graphics->constantBuffers[name];
        D3D11_BUFFER_DESC desc{};
        if (buffer)
            buffer->GetDesc(&desc);
        return desc.ByteWidth;
    };
    EXPECT_EQ(bytes("CB_VERTEX_2D"), 96u);
    EXPECT_EQ(bytes("CB_PIXEL_COLOR"), 16u);
    EXPECT_EQ(bytes("CB_VERTEX_3D_WORLD_INV"), 192u);
    EXPECT_EQ(bytes("CB_PIXEL_SPOT_LIGHT"), 112u);
    // Uses count because looking a name up with square brackets would add an entry for it.
    EXPECT_EQ(g_graphics->constantBuffers.count("CB_PIXEL_CIRCLE_SHADOW"), 0u);
    for (const char* sampler : {"LINEARSAMPLER", "BILINEARSAMPLER", "TRILINEARSAMPLER", "LINEARSAMPLER_NOWRAP"})
        EXPECT_NE(g_graphics->samplerStates[sampler], nullptr) << sampler;
}

// Puts the game's own scene makers back however a test ends.
class SceneMakersTest : public ::testing::Test {
protected:
    // The table outlives the test, while the makers a test puts in may refer to its local
    // variables. Left in place, they would point at variables that are gone when the next game
    // starts.
    void TearDown() override { sceneFactories() = defaultSceneFactories(); }
};

TEST_F(SceneMakersTest, ScenesAreMadeTitleFirstAndPublishedAfterTheTitleIsEntered)
{
    // A copy of the table, taken before it is changed. The wrappers call through it; calling
    // sceneFactories() instead would make them call themselves.
    const SceneFactories gameMakers = defaultSceneFactories();
    std::vector<std::string> steps;
    sceneFactories().title = [&](SceneManager* owner) {
        steps.push_back("title");
        return gameMakers.title(owner);
    };
    sceneFactories().stg = [&](SceneManager* owner) {
        steps.push_back("stg");
        return gameMakers.stg(owner);
    };
    sceneFactories().publish = [&](GameScene* title, GameScene* stg) {
        // The text records the state at this moment: the title has been entered and the shooting
        // scene has not. Any other state leaves a different text and fails the comparison of
        // steps.
        steps.push_back(title->prepared && !stg->prepared ? "publish after title entered" : "publish");
        EXPECT_EQ(g_titleScene, nullptr);
        gameMakers.publish(title, stg);
    };

    HeadlessGame game;
    ASSERT_TRUE(game.start());
    EXPECT_EQ(steps, (std::vector<std::string>{"title", "stg", "publish after title entered"}));
    EXPECT_EQ(game.sceneManager().current, game.sceneManager().scenes[0].get());
    EXPECT_EQ(static_cast<GameScene*>(g_stgScene), game.sceneManager().scenes[1].get());
}

TEST_F(SceneMakersTest, AMissingMakerStopsTheStartWithItsName)
{
    const struct {
        const char* name;
        void (*breakTable)(SceneFactories&);
        const char* message;
    } cases[] = {
        {"no title maker", [](SceneFactories& f) { f.title = nullptr; }, "no maker for the title scene"},
        {"no shooting maker", [](SceneFactories& f) { f.stg = nullptr; }, "no maker for the shooting scene"},
        {"title maker makes nothing",
            [](SceneFactories& f) { f.title = [](SceneManager*) { return std::unique_ptr<GameScene>(); }; },
            "the maker of the title scene made nothing"},
        {"no publisher", [](SceneFactories& f) { f.publish = nullptr; }, "no publisher for the scene pointers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a whole table each time, so that one case's fault does not carry over into
        // the next.
        sceneFactories() = defaultSceneFactories();
        c.breakTable(sceneFactories());
        HeadlessGame game;
        try {
            game.start();
            // Reached if start() returns instead of throwing, whatever it returns.
            ADD_FAILURE() << "the start went on without a scene";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        // A failed start must leave no scene pointer published.
        EXPECT_EQ(g_titleScene, nullptr);
        EXPECT_EQ(g_stgScene, nullptr);
    }
}
