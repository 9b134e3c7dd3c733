// The whole program rendering for real on the generated data set: the
// loading page for a while, then a frame of play with the screenshot key
// held, and the saved JPEG must show a picture, not an empty or flat target.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include <kestrix/direct3d11_wrapper.h>
#include <platform/backend.h>
#include <platform/dinput.h>
#include <platform/win32.h>

#include "game/framework/globals.h"
#include "game/framework/scene_manager.h"
#include "game/stg/stg_scene.h"
#include "tests/support/headless_game.h"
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

TEST(ScreenshotWalk, FirstFrameOfPlaySavesAPictureOfManyColours)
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
    HeadlessGame game(options);
    ASSERT_TRUE(game.start());
    game.stepFrames(60);

    auto settings = std::make_shared<ReplayData>();
    settings->playerName = "HALDE";
    settings->difficultyName = "NORMAL";
    game.sceneManager().playSettings = settings;
    game.sceneManager().changeScene(SceneManager::STG_SCENE);
    game.pressKey(DIK_HOME);
    game.step();
    game.releaseAllKeys();
    EXPECT_EQ(g_stgScene->frame, 1);
    for (const auto& message : game.messages())
        ADD_FAILURE() << "message box: " << message;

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
}

} // namespace
