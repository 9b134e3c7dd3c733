// The whole program rendering for real on the generated data set:
// screenshots of play, which must show a picture, not an empty or flat
// target, and under a loading caption what the window shows; the start of
// a game, which must show the loading picture over the whole screen from
// the end of its wipe into the first frames of play; and fields drawn in
// part, or in another order, which must show what drawing them whole, in
// order, shows.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include <kestrix/direct3d11_wrapper.h>
#include <platform/backend.h>
#include <platform/d3d11.h>
#include <platform/dinput.h>
#include <platform/win32.h>

#include "game/bullet/common_shots.h"
#include "game/enemy/fairy.h"
#include "game/enemy/ghost.h"
#include "game/enemy/ice.h"
#include "game/enemy/karasu.h"
#include "game/enemy/kedama.h"
#include "game/enemy/onmyou.h"
#include "game/enemy/sunflower.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/globals.h"
#include "game/framework/scene_manager.h"
#include "game/menu/load_page.h"
#include "game/menu/title_scene.h"
#include "game/stage/stage.h"
#include "game/stg/enemy_list.h"
#include "game/stg/field_clip.h"
#include "game/stg/stg_scene.h"
#include "tests/support/game_steps.h"
#include "tests/support/headless_game.h"
#include "tests/support/rgba_texture.h"
#include "tests/tools/generated_game_data.h"

namespace {

using testing_support::GeneratedGameData;
using testing_support::HeadlessGame;

LRESULT CALLBACK probeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

// Whether an OpenGL 4.5 core context can be made here, tried on a window of
// its own before the game makes its own.
bool openGlAvailable()
{
    platform::setBackendOverride(platform::Family::Video, "gl");
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = probeWindowProc;
    wc.lpszClassName = "orvale gl probe";
    RegisterClassExA(&wc);
    bool made = false;
    if (HWND window = CreateWindowExA(0, "orvale gl probe", "gl probe", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr,
            nullptr)) {
        Kestrix::Direct3D11Wrapper probe;
        made = probe.init(640, 480, 60, window, false, "5_0");
        probe.release();
        DestroyWindow(window);
    }
    platform::setBackendOverride(platform::Family::Video, "");
    platform::clearRecordedMessageBoxes();
    return made;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

Picture decodeJpeg(const std::filesystem::path& file)
{
    Picture picture;
    int channels = 0;
    if (stbi_uc* pixels = stbi_load(file.c_str(), &picture.width, &picture.height, &channels, 3)) {
        picture.rgb.assign(pixels, pixels + static_cast<std::size_t>(picture.width) * picture.height * 3);
        stbi_image_free(pixels);
    }
    return picture;
}

// Colours counted in 4 bits per channel, so the noise of JPEG compression
// does not count as colours of their own.
std::map<int, int> colourCounts(const Picture& picture)
{
    std::map<int, int> counts;
    for (std::size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
        ++counts[(picture.rgb[i] >> 4) << 8 | (picture.rgb[i + 1] >> 4) << 4 | (picture.rgb[i + 2] >> 4)];
    return counts;
}

// The whole game started on the OpenGL backend and the generated data set;
// skipped where no OpenGL context can be made.
class ScreenshotWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        const GeneratedGameData& data = GeneratedGameData::get();
        ASSERT_TRUE(data.ready()) << data.error();
        // Without a display, SDL's offscreen driver with Mesa gives a real
        // context.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!openGlAvailable())
            GTEST_SKIP() << "no OpenGL 4.5 core context can be made here";
        testing_support::HeadlessOptions options;
        options.gameArchive = data.archive();
        options.video = "gl";
        game_.emplace(options);
        ASSERT_TRUE(game_->start());
    }

    HeadlessGame& game() { return *game_; }

private:
    std::optional<HeadlessGame> game_;
};

std::shared_ptr<ReplayData> playSettings()
{
    auto settings = std::make_shared<ReplayData>();
    settings->playerName = "HALDE";
    settings->difficultyName = "NORMAL";
    return settings;
}

using Rgb = std::array<int, 3>;

// From the title straight into stage 1, to its 150th frame.
void enterPlay(HeadlessGame& game)
{
    game.stepFrames(60);
    game.sceneManager().playSettings = playSettings();
    game.sceneManager().changeScene(SceneManager::STG_SCENE);
    while (!testing_support::stgCurrent(game) || g_stgScene->frame < 150)
        ASSERT_TRUE(game.step());
}

// A target's RGBA pixels as they are now, rows top first.
std::vector<std::uint8_t> targetPixels(const std::string& view, UINT& width, UINT& height)
{
    ID3D11Resource* resource = nullptr;
    g_graphics->renderTargetViews[view]->GetResource(&resource);
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(SUCCEEDED(platform::readTexturePixels(resource, rgba, width, height)));
    resource->Release();
    return rgba;
}

// The back buffer's RGBA pixels as they are now, rows top first.
std::vector<std::uint8_t> backBufferPixels(UINT& width, UINT& height)
{
    return targetPixels("DEFAULT", width, height);
}

std::size_t bytesThatDiffer(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    std::size_t differing = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        differing += a[i] != b[i] ? 1 : 0;
    return differing;
}

// The back buffer as presented last, rows top first.
Picture presented()
{
    Picture picture;
    UINT width = 0, height = 0;
    const std::vector<std::uint8_t> rgba = backBufferPixels(width, height);
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        picture.rgb.insert(picture.rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return picture;
}

// The colour at (x, y) of the logical 640x480 screen.
Rgb at(const Picture& picture, int x, int y)
{
    const std::size_t i =
        (static_cast<std::size_t>(y * picture.height / 480) * static_cast<std::size_t>(picture.width) +
            static_cast<std::size_t>(x * picture.width / 640)) * 3;
    if (i + 2 >= picture.rgb.size())
        return {-1, -1, -1};
    return {picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2]};
}

bool near(Rgb a, Rgb b, int tolerance)
{
    for (std::size_t c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > tolerance)
            return false;
    return true;
}

// The points of a 40-pixel grid over the logical screen, without the
// loading caption's corner and the frame-rate counter below it.
std::vector<std::array<int, 2>> gridOutsideTheCaption()
{
    std::vector<std::array<int, 2>> points;
    for (int y = 20; y < 480; y += 40)
        for (int x = 20; x < 640; x += 40)
            if (x < 420 || y < 360)
                points.push_back({x, y});
    return points;
}

// The first frame of play saves a picture of many colours. At a stage
// clear the screen goes black under the loading caption, drawn over the
// picture of play in the back buffer alone: a screenshot then is that black
// screen, as the window shows it, not the play under it.
TEST_F(ScreenshotWalk, ScreenshotsOfPlayShowThePictureTheWindowShows)
{
    HeadlessGame& game = this->game();
    game.stepFrames(60);

    game.sceneManager().playSettings = playSettings();
    game.sceneManager().changeScene(SceneManager::STG_SCENE);
    game.pressKey(DIK_HOME);
    game.step();
    game.releaseAllKeys();
    EXPECT_EQ(g_stgScene->frame, 1);

    const std::filesystem::path shot = game.file(snapshotPath(1));
    ASSERT_TRUE(std::filesystem::exists(shot)) << shot;
    const Picture picture = decodeJpeg(shot);
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 480);

    const std::map<int, int> counts = colourCounts(picture);
    const int pixels = picture.width * picture.height;
    int commonest = 0;
    for (const auto& [colour, count] : counts)
        commonest = std::max(commonest, count);
    EXPECT_GE(counts.size(), 16u) << "the screenshot has too few colours";
    EXPECT_LT(commonest, pixels * 9 / 10) << "the screenshot is nearly one colour";

    // The first stage's clear: black and the caption from script frame 2980.
    game.stepFrames(30);
    g_stage->scriptFrame = 2978;
    game.stepFrames(5);
    game.pressKey(DIK_P);
    game.step();
    game.releaseAllKeys();
    const Picture window = presented();
    const std::filesystem::path cleared = game.file(snapshotPath(2));
    ASSERT_TRUE(std::filesystem::exists(cleared)) << cleared;
    const Picture underCaption = decodeJpeg(cleared);
    ASSERT_EQ(underCaption.width, window.width);
    ASSERT_EQ(underCaption.height, window.height);
    int notBlack = 0;
    int unlike = 0;
    for (const auto& [x, y] : gridOutsideTheCaption()) {
        notBlack += near(at(window, x, y), {0, 0, 0}, 8) ? 0 : 1;
        unlike += near(at(underCaption, x, y), at(window, x, y), 24) ? 0 : 1;
    }
    EXPECT_EQ(notBlack, 0) << "points of the window that are not black under the caption";
    EXPECT_EQ(unlike, 0) << "points where the screenshot differs from the window";
    for (const auto& message : game.messages())
        ADD_FAILURE() << "message box: " << message;
}

// From the decision on the character page the falling pieces and the
// picture's own rising wipe cover the page; from then on every frame, the
// one the shooting scene loads in and its first forty, shows the picture
// alone (here one flat colour) wherever the caption is not.
TEST_F(ScreenshotWalk, GameStartShowsTheLoadingPictureOverTheWholeScreenUntilPlayShows)
{
    HeadlessGame& game = this->game();
    // The loading page's last frame: the title's pictures are registered.
    g_titleScene->pages[TitleScene::LOAD_PAGE]->frame = LoadPage::HAND_OVER_FRAME - 1;
    game.step();
    ASSERT_TRUE(testing_support::titleOnPage(game, TitleScene::MAIN_MENU_PAGE));
    const Rgb green = {0, 255, 0};
    const std::uint8_t greenTexel[4] = {0, 255, 0, 255};
    ASSERT_TRUE(testing_support::addRgbaTexture(*g_graphics, "CHANGE_SCENE_BACK", 1, 1, greenTexel));

    game.sceneManager().playSettings = playSettings();
    g_titleScene->changePage(TitleScene::SELECT_PLAYER_PAGE);
    TitlePage& page = *g_titleScene->pages[TitleScene::SELECT_PLAYER_PAGE];
    ASSERT_TRUE(testing_support::tapUntil(game, DIK_RETURN, [&] { return page.closing; }));

    const auto points = gridOutsideTheCaption();
    int shown = 0;
    while (!testing_support::stgCurrent(game) || g_stgScene->frame < 40) {
        ASSERT_TRUE(game.step());
        const int sinceDecision = testing_support::stgCurrent(game) ? 180 + g_stgScene->frame : page.decisionFrames;
        ASSERT_LT(sinceDecision, 400) << "no game started";
        if (sinceDecision < 100)
            continue;
        const Picture picture = presented();
        for (const auto& [x, y] : points) {
            const Rgb colour = at(picture, x, y);
            ASSERT_TRUE(near(colour, green, 8)) << "frame " << sinceDecision << " after the decision shows ("
                                                << colour[0] << ", " << colour[1] << ", " << colour[2] << ") at ("
                                                << x << ", " << y << "), not the loading picture";
        }
        ++shown;
    }
    EXPECT_GE(shown, 120);
    EXPECT_TRUE(game.messages().empty());
}

// Bullets still appearing when the game is paused brighten with every
// draw: past its first paused frames the field is drawn and blurred anew
// only around them, and shows to the byte what drawing it whole shows.
TEST_F(ScreenshotWalk, PausedFieldDrawnAroundAppearingBulletsShowsWhatAWholeDrawShows)
{
    HeadlessGame& game = this->game();
    ASSERT_NO_FATAL_FAILURE(enterPlay(game));

    std::vector<std::shared_ptr<Shot>> appearing;
    for (const auto& [x, y] : {std::array<double, 2>{150.0, 200.0}, std::array<double, 2>{180.0, 230.0}}) {
        appearing.push_back(std::make_shared<CommonShot_Normal>(
            ShotArgs{.x = x, .y = y, .angle = 90, .kind = "KOME", .colour = "RED", .appearFrames = 60}));
        g_bulletManager->layers[0].push_back(appearing.back());
    }
    game.pressKey(DIK_ESCAPE);
    game.stepFrames(2);
    game.releaseAllKeys();
    ASSERT_TRUE(g_stgScene->paused);
    // The blur grows for its first frames; then only the bullets' part is
    // drawn again.
    game.stepFrames(10);
    const D3D11_RECT part = g_stgScene->fieldRedrawnPart;
    ASSERT_FALSE(isEmptyRect(part));
    for (const auto& shot : appearing) {
        EXPECT_LE(part.left, shot->x);
        EXPECT_GE(part.right, shot->x);
        EXPECT_LE(part.top, shot->y);
        EXPECT_GE(part.bottom, shot->y);
    }

    // A bullet whose appearance has just ended, away from the others: its
    // first steady draw still has the opacity it grew to, the next one the
    // full one. Added during the pause, it has one frame drawn whole.
    auto steadied = std::make_shared<CommonShot_Normal>(
        ShotArgs{.x = 350.0, .y = 420.0, .angle = 90, .kind = "KOME", .colour = "RED", .appearFrames = 60});
    steadied->frame = 60;
    steadied->alpha = 0.5;
    g_bulletManager->layers[0].push_back(steadied);
    ++g_stgScene->fieldChanges;
    game.stepFrames(1);
    ASSERT_TRUE(isEmptyRect(g_stgScene->fieldRedrawnPart));

    // The same paused frame drawn in part, then whole (a change counted),
    // every bullet as it was before the first of the two draws: those
    // still appearing brighten, and animated ones step, as they draw.
    struct DrawnState {
        double alpha;
        int animCounter;
    };
    std::vector<DrawnState> states;
    const auto walkShots = [](const std::function<void(Shot&)>& visit) {
        for (int n = 0; n < BulletManager::LAYER_COUNT; ++n) {
            for (const auto& bullet : *g_bulletManager->layer(n)) {
                if (auto* shot = dynamic_cast<Shot*>(bullet.get()))
                    visit(*shot);
            }
        }
    };
    walkShots([&](Shot& shot) { states.push_back({shot.alpha, shot.animCounter}); });
    UINT width = 0, height = 0;
    const std::vector<std::uint8_t> before = backBufferPixels(width, height);
    // Each drawn as the main loop draws a frame, on cleared targets.
    clearRenderTargets();
    g_stgScene->draw();
    EXPECT_FALSE(isEmptyRect(g_stgScene->fieldRedrawnPart));
    const std::vector<std::uint8_t> inPart = backBufferPixels(width, height);
    std::size_t next = 0;
    walkShots([&](Shot& shot) {
        shot.alpha = states[next].alpha;
        shot.animCounter = states[next].animCounter;
        ++next;
    });
    ++g_stgScene->fieldChanges;
    clearRenderTargets();
    g_stgScene->draw();
    EXPECT_TRUE(isEmptyRect(g_stgScene->fieldRedrawnPart));
    const std::vector<std::uint8_t> whole = backBufferPixels(width, height);
    ASSERT_FALSE(inPart.empty());
    EXPECT_EQ(bytesThatDiffer(inPart, whole), 0u) << "bytes of the back buffer that differ";
    // The bullets did brighten since the frame before: the part drawn again
    // shows something new.
    EXPECT_NE(before, inPart);
    EXPECT_TRUE(game.messages().empty());
}

// Zakos out of each other's reach draw their glows first and then their
// own sprites. Each family here twice, the second just out of reach of the
// first, then a third over the second: the field shows to the byte what
// each zako drawn whole in its turn shows.
TEST_F(ScreenshotWalk, ZakosDrawnGlowsFirstShowWhatEachDrawnWholeInTurnShows)
{
    HeadlessGame& game = this->game();
    ASSERT_NO_FATAL_FAILURE(enterPlay(game));
    using Make = std::function<std::shared_ptr<ZakoBase>()>;
    const Make families[] = {
        [] { return std::make_shared<Fairy1_3>(0.0, 0.0, 10, "RED", 0, false); },
        [] { return std::make_shared<Ghost1_1>(0.0, 0.0, 10, "BLUE", 1); },
        [] { return std::make_shared<Sunflower1_1>(0.0, 0.0, 10, "SUNFLOWER", 2); },
        [] {
            auto ice = std::make_shared<Ice2_1>(0.0, 0.0, 10, 3);
            ice->rotation = 45.0;
            return ice;
        },
        [] { return std::make_shared<Karasu2_1>(0.0, 0.0, 10, 0, true); },
        [] { return std::make_shared<Kedama2_1>(0.0, 0.0, 10, "GREEN", 1, true); },
        [] { return std::make_shared<Onmyou2_1>(0.0, 0.0, 10, "RED", 2); },
    };
    const QuadReach glowQuad = glowQuadReach();
    g_enemyList->enemies.clear();
    double y = 60.0;
    for (const Make& make : families) {
        auto first = make();
        auto second = make();
        auto third = make();
        first->x = 70.0;
        second->x = first->x + first->ownReach() + second->glowReach(glowQuad) + 1.5;
        third->x = second->x + 12.0;
        first->y = second->y = y;
        third->y = y + 6.0;
        g_enemyList->enemies.insert(g_enemyList->enemies.end(), {first, second, third});
        y += 55.0;
    }
    UINT width = 0, height = 0;
    // What the field's pair of targets (the back buffer and SECOND) hold.
    const auto drawn = [&](const std::function<void()>& draw) {
        clearRenderTargets();
        draw();
        std::vector<std::uint8_t> pixels = targetPixels("DEFAULT", width, height);
        const std::vector<std::uint8_t> second = targetPixels("SECOND", width, height);
        pixels.insert(pixels.end(), second.begin(), second.end());
        return pixels;
    };
    const auto empty = drawn([] {});
    const auto together = drawn([] { g_enemyList->draw(); });
    const auto inTurn = drawn([] {
        for (const auto& enemy : g_enemyList->enemies)
            enemy->draw();
    });
    ASSERT_FALSE(together.empty());
    EXPECT_GT(bytesThatDiffer(together, empty), 10000u) << "the zakos hardly show";
    EXPECT_EQ(bytesThatDiffer(together, inTurn), 0u) << "bytes of the field that differ";
    EXPECT_TRUE(game.messages().empty());
}

} // namespace
