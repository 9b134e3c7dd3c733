// Start-up, configuration, main loop and shutdown of the whole program, run
// headless.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <kestrix/memory_map_manager.h>
#include <platform/fault.h>
#include <platform/winmm.h>

#include "game/framework/application.h"
#include "game/framework/effect.h"
#include "game/framework/globals.h"
#include "game/framework/save_data.h"
#include "game/framework/scene_manager.h"
#include "game/menu/title_scene.h"
#include "game/stg/stg_scene.h"
#include "tests/support/headless_game.h"
#include "tests/support/shader_compiler_stand_in.h"

using testing_support::HeadlessGame;
using testing_support::HeadlessOptions;

namespace {

// Drives the program from start-up to quit through HeadlessGame and checks what a player or the
// system would notice. A test prepares options, files or a forced platform failure, calls start,
// steps frames, and then reads the collected messages, the exit code, the frame log and the counts
// of platform calls. Preparation has to come before start, since start-up reads the configuration,
// save files and game data. The game's global pointers are shared state that start fills, so tests
// look at them only after calling it.
HeadlessOptions withConfig(std::int32_t windowSizeIndex, std::uint8_t startConfigProgram = 0)
{
    HeadlessOptions options;
    options.config.windowSizeIndex = windowSizeIndex;
    options.config.startConfigProgram = startConfigProgram;
    return options;
}

// Gives an empty string when nothing was shown, so a comparison fails with a readable difference
// instead of calling back() on an empty list.
std::string lastMessage(const HeadlessGame& game)
{
    const auto texts = game.messages();
    return texts.empty() ? std::string() : texts.back();
}

// Starts the game; when held, another program holds its GAMEDATA.dat to
// itself meanwhile.
bool startWithArchiveHeld(HeadlessGame& game, bool held)
{
    // A share mode of 0 refuses other opens of the file while this handle lives. OPEN_EXISTING
    // means the archive must have been written before this is called.
    HANDLE holder = held
        ? CreateFileA(game.file("GAMEDATA.dat").string().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)
        : INVALID_HANDLE_VALUE;
    // The start has to run between opening and closing the handle, or the archive would be free
    // again when the game tries it.
    const bool started = game.start();
    if (holder != INVALID_HANDLE_VALUE)
        CloseHandle(holder);
    return started;
}

} // namespace

// Covers the state a normal start leaves behind: devices, the two scenes in their slots, the
// shared lists and the save files, and then the first frame.
TEST(StartUp, StartsOnTheTestBackendsAndEntersTheTitleScene)
{
    HeadlessGame game;
    // Fatal, because the checks below follow pointers that exist only after a successful start.
    ASSERT_TRUE(game.start());
    ASSERT_NE(g_graphics, nullptr);
    ASSERT_NE(g_audio, nullptr);
    ASSERT_NE(g_input, nullptr);
    ASSERT_NE(g_effectManager, nullptr);
    EXPECT_NE(g_application->window, nullptr);
    EXPECT_NE(g_application->instance, nullptr);

    SceneManager& scenes = game.sceneManager();
    EXPECT_EQ(scenes.current, scenes.scenes[0].get());
    EXPECT_EQ(g_titleScene, scenes.scenes[0].get());
    EXPECT_EQ(g_stgScene, scenes.scenes[1].get());
    EXPECT_EQ(scenes.scenes[2], nullptr);
    EXPECT_EQ(scenes.scenes[3], nullptr);
    EXPECT_TRUE(g_titleScene->prepared);
    // The shooting scene's construction made the shared lists.
    EXPECT_NE(g_enemyList, nullptr);
    EXPECT_NE(g_bulletManager, nullptr);
    EXPECT_NE(g_playerShots, nullptr);
    EXPECT_NE(g_items, nullptr);

    // Every missing save file was written.
    for (const char* name : {"data.svd", "music.svd", "scores.svd", "spell.svd"})
        EXPECT_TRUE(std::filesystem::exists(game.folder() / "SAVEDATA" / name)) << name;

    // The title scene shows the loading screen from its first frame.
    game.addTexture("LOAD_SCREEN", 640, 480);
    // The picture is registered after the start but before the first step, so that this frame has
    // a texture to draw.
    game.step();
    const auto loading = game.frameLog().drawsWithTexture("LOAD_SCREEN");
    ASSERT_EQ(loading.size(), 1u);
    EXPECT_EQ(loading[0]->vertexBuffer(0)->name, "2D_ALL_VB");
    EXPECT_EQ(game.frameLog().presents().size(), 1u);
}

// Each case makes one platform call fail. A failed window ends with exit code 0, while the three
// device failures end with -1.
TEST(StartUp, FailuresEndTheProgramWithTheirMessageAndExitCode)
{
    struct Case {
        const char* call;
        const char* message;
        int exitCode;
    };
    const Case cases[] = {
        {"CreateWindowExA", "ウィンドウの作成に失敗しました。", 0},
        {"DirectInput8Create", "DirectInput8の準備に失敗しました。", -1},
        {"IXAudio2::Initialize", "XAudio2の準備に失敗しました。", -1},
        {"D3D11CreateDeviceAndSwapChain", "Direct3D11の準備に失敗しました。", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        HeadlessGame game;
        // Armed before start, so the next call of that name, the one start-up makes, is the one
        // that fails.
        platform::fault::failNext(c.call);
        EXPECT_FALSE(game.start());
        EXPECT_EQ(game.exitCode(), c.exitCode);
        EXPECT_EQ(lastMessage(game), c.message);
        // Start-up stops at the failed step, before the effect manager is made.
        EXPECT_EQ(g_effectManager, nullptr);
    }
}

TEST(StartUp, MissingGameDataIsToldOnceWithWhereAndHowToMakeIt)
{
    HeadlessOptions options;
    options.copyGameData = false;
    HeadlessGame game(options);
    EXPECT_FALSE(game.start());
    EXPECT_EQ(game.exitCode(), -1);
    // The message names the working folder, so the expected text is built from the current path
    // while the game object exists.
    const std::string folder = std::filesystem::current_path().string();
    // Compares the whole list, which proves both the text and that it was shown once. It is fatal
    // because the loop below reads the first message.
    ASSERT_EQ(game.messages(), std::vector<std::string>{gameDataMissingMessage(folder)});
    for (const char* part : {"GAMEDATA.dat", "scripts/make_data.sh", folder.c_str()})
        EXPECT_NE(game.messages().front().find(part), std::string::npos) << part;
    // The data is checked before the window is made, so the player sees the message without a
    // window flashing up.
    EXPECT_EQ(platform::fault::callCount("CreateWindowExA"), 0);
    HANDLE mutex = CreateMutexA(nullptr, TRUE, "OVLMX");
    // Creating a mutex under a name that is still open reports ERROR_ALREADY_EXISTS. The error has
    // to be read before another call can replace it.
    EXPECT_NE(GetLastError(), ERROR_ALREADY_EXISTS) << "the instance mutex was let go";
    // Closed again so that this test's own handle does not make a later start look like a second
    // instance.
    CloseHandle(mutex);
}

TEST(StartUp, WithoutItsShaderCompilerTheGameSaysSoOnceAndEnds)
{
    // Declared before the game, so it is in place when start-up looks for the compiler and is
    // destroyed after the game.
    testing_support::ShaderCompilerStandIn missing(testing_support::ShaderCompilerStandIn::Missing);
    HeadlessGame game;
    EXPECT_FALSE(game.start());
    EXPECT_EQ(game.exitCode(), -1);
    const std::vector<std::string> messages = game.messages();
    ASSERT_EQ(messages.size(), 1u);
    for (const std::string& part : {std::string("シェーダコンパイラを起動できません。"), missing.path()})
        EXPECT_NE(messages[0].find(part), std::string::npos) << messages[0];
    EXPECT_EQ(platform::fault::callCount("CreateWindowExA"), 0);
}

// The folder is created empty: its presence is enough for start-up, which does not ask for
// particular files in it.
TEST(StartUp, ALooseGameDataFolderIsEnoughToStart)
{
    HeadlessOptions options;
    options.copyGameData = false;
    HeadlessGame game(options);
    std::filesystem::create_directory(game.folder() / "GAMEDATA");
    EXPECT_TRUE(game.start());
}

// Data that cannot be used at all would fail every load: start-up says so
// once, with the cause, and ends.
TEST(StartUp, AnUnusableArchiveWithoutLooseFilesEndsStartUpWithOneMessageNamingTheCause)
{
    const std::string damaged = "アーカイブ GAMEDATA.dat の索引が壊れています。\n";
    // The oversized case lists sizes 2 and 1, so 3 bytes are claimed, but just the two bytes "ab"
    // follow the index. The garbage case passes its length of 16 because its zero bytes would
    // otherwise end the string early.
    const struct {
        const char* label;
        std::string bytes;
        std::string cause;
        bool heldByAnother = false;
    } cases[] = {
        {"empty", "", "GAMEDATA.dat は空です。"},
        // Said by the archive alone: making the data again would not help.
        {"held by another program to itself", "?", "アーカイブ GAMEDATA.dat を開けません。\nほかのプログラムが使用しています。", true},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), damaged + "索引が終わりの印の前で切れています。"},
        {"a size early in the index too large", "2\"GAMEDATA\\a.png\"1\"GAMEDATA\\b.png\"?ab",
         damaged + "ファイルの大きさの合計がアーカイブの終わりを越えています。"},
        {"a name that cannot be a name", "1\"GAMEDATA\\a\x02.png\"?a", damaged + "ファイル名になりえない名前があります。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HeadlessOptions options;
        options.copyGameData = false;
        HeadlessGame game(options);
        // Written before the start, since the held case opens the existing file to lock it.
        game.writeFile("GAMEDATA.dat", c.bytes);
        EXPECT_FALSE(startWithArchiveHeld(game, c.heldByAnother));
        EXPECT_EQ(game.exitCode(), -1);
        const std::string folder = std::filesystem::current_path().string();
        // The held case expects the cause by itself; the others expect it wrapped in the text that
        // also names the folder.
        EXPECT_EQ(game.messages(),
            std::vector<std::string>{c.heldByAnother ? c.cause : gameDataUnusableMessage(folder, {c.cause})});
        EXPECT_EQ(platform::fault::callCount("CreateWindowExA"), 0);
    }
}

// With loose files beside it, an archive that cannot be used is said once
// and the game runs from the loose files.
TEST(StartUp, AnUnusableArchiveBesideLooseFilesIsSaidOnceAndTheLooseFilesServe)
{
    // Both cases use the same broken archive, which claims 5 bytes and holds 2. When it is held
    // the file cannot be opened at all, so the message is about the lock and not about the index.
    const struct {
        const char* label;
        std::string message;
        bool heldByAnother;
    } cases[] = {
        {"damaged", "アーカイブ GAMEDATA.dat の索引が壊れています。\nファイルの大きさの合計がアーカイブの終わりを越えています。", false},
        {"held by another program to itself", "アーカイブ GAMEDATA.dat を開けません。\nほかのプログラムが使用しています。", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HeadlessGame game;
        game.writeFile("GAMEDATA.dat", "5\"GAMEDATA\\a.png\"?ab");
        ASSERT_TRUE(startWithArchiveHeld(game, c.heldByAnother));
        const auto messages = game.messages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[0], c.message);
        // Counts the archive message alone, so other messages during the start would not fail this
        // check.
        EXPECT_EQ(std::count(messages.begin(), messages.end(), messages[0]), 1);
        // The archive must be switched off, so that later loads go to the loose files.
        EXPECT_FALSE(Kestrix::memoryMap()->isUseDat());
        // The common shaders came from the loose files.
        EXPECT_NE(g_graphics->vertexShaders["2D_VS"], nullptr);
    }
}

TEST(MainLoop, ManyFailedLoadsOfOneStepReachThePlayerAsOneMessageAndEachFileIsListed)
{
    // The tests' loose data hold no pictures: the loading page's one frame
    // that registers the title's pictures fails dozens of loads.
    HeadlessGame game;
    ASSERT_TRUE(game.start());
    // Messages from the start are left out of the count, so the check below measures these 300
    // frames alone.
    const std::size_t before = game.messages().size();
    // Capturing has to be ended by GetCapturedStderr, which also hands back the text gathered in
    // between.
    testing::internal::CaptureStderr();
    game.stepFrames(300);
    const std::string errors = testing::internal::GetCapturedStderr();

    std::vector<std::string> failures;
    // Cuts out each line from "Error: " up to its line end. Searching again from at + 1 keeps the
    // loop from finding the same place twice.
    for (std::size_t at = errors.find("Error: "); at != std::string::npos; at = errors.find("Error: ", at + 1))
        failures.push_back(errors.substr(at, errors.find('\n', at) - at));
    // Fatal, because the message below is built from size() - 1, which would wrap round for an
    // empty list.
    ASSERT_GT(failures.size(), 10u);
    for (const std::string& line : failures)
        EXPECT_EQ(line.rfind("Error: GAMEDATA\\img\\", 0), 0u) << "each failed file is named: " << line;
    EXPECT_NE(errors.find("Error: GAMEDATA\\img\\title\\manual_1.png: テクスチャの作成に失敗しました。\n"), std::string::npos);

    const auto messages = game.messages();
    // However many loads failed, one message is added. With 40 failures it shows the first and
    // says there were 39 more.
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_EQ(messages.back(), "テクスチャの作成に失敗しました。\n\nほかにも " + std::to_string(failures.size() - 1) +
        " 件のエラーがありました。一覧は標準エラー出力にあります。");
}

// Stopping at the audio device shows the order: input is there already, the audio object exists
// although its initialisation failed, and graphics was not reached.
TEST(StartUp, DevicesAreMadeInputAudioGraphics)
{
    HeadlessGame game;
    platform::fault::failNext("IXAudio2::Initialize");
    EXPECT_FALSE(game.start());
    EXPECT_NE(g_input, nullptr);
    EXPECT_NE(g_audio, nullptr);
    EXPECT_EQ(g_graphics, nullptr);
}

// A missing file and an unusable window size both end with exit code 0 and one message, before a
// window is made.
TEST(StartUp, BadConfigurationEndsBeforeAnyWindow)
{
    struct Case {
        const char* name;
        std::string bytes; // empty: no file
        const char* message;
    };
    const std::string invalid = "不正なウィンドウサイズを検出しました。";
    // The window size index fills the four bytes from offset 2, low byte first: 03 00 00 00 is 3
    // and four ff bytes are -1. The five-byte file holds three of those four bytes, all zero, and
    // must still be refused rather than read as index 0. The explicit lengths keep the zero bytes.
    const Case cases[] = {
        {"missing file", "", "コンフィグファイルを開けません。"},
        {"index 3", std::string("\0\0\x03\0\0\0\x01\x01", 8), invalid.c_str()},
        {"index -1", std::string("\0\0\xff\xff\xff\xff\x01\x01", 8), invalid.c_str()},
        {"two bytes", std::string("\0\0", 2), invalid.c_str()},
        {"five bytes", std::string("\0\0\0\0\0", 5), invalid.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessOptions options;
        // The fixture's own configuration is switched off, so the first case really has no file
        // and the others have just the bytes given here.
        options.writeConfig = false;
        HeadlessGame game(options);
        if (!c.bytes.empty())
            game.writeFile("cfgdata\\config.cfg", c.bytes);
        EXPECT_FALSE(game.start());
        EXPECT_EQ(game.exitCode(), 0);
        EXPECT_EQ(game.messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(platform::fault::callCount("CreateWindowExA"), 0);
    }
}

// Index 1 gives a 960 by 720 picture, and 960 / 640 and 720 / 480 both make a scale of 1.5.
TEST(StartUp, WindowSizeIndexSetsTheScaleAndTheOuterSize)
{
    HeadlessGame game(withConfig(1));
    ASSERT_TRUE(game.start());
    EXPECT_DOUBLE_EQ(g_windowWidth, 960.0);
    EXPECT_DOUBLE_EQ(g_windowHeight, 720.0);
    EXPECT_DOUBLE_EQ(g_screenScaleX, 1.5);
    EXPECT_DOUBLE_EQ(g_screenScaleY, 1.5);
    EXPECT_DOUBLE_EQ(g_aspectRatio, 4.0 / 3.0);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(g_application->window, &rect));
    // The outer window is wider than the picture by four frame widths, two on each side. The
    // height gains the caption as well.
    EXPECT_EQ(rect.right - rect.left, 960 + 4 * GetSystemMetrics(SM_CXFIXEDFRAME));
    EXPECT_EQ(rect.bottom - rect.top, 720 + 4 * GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION));
    // The graphics device gets the size of the picture, not that of the outer window.
    EXPECT_EQ(g_graphics->screenWidth, 960);
}

TEST(StartUp, ShaderModelAndPointSpritesComeFromTheLastBytes)
{
    HeadlessOptions options;
    // The two settings are given opposite values, so reading one in place of the other would fail
    // a check.
    options.config.useShaderModel5 = 0;
    options.config.usePointSprites = 1;
    HeadlessGame game(options);
    ASSERT_TRUE(game.start());
    EXPECT_EQ(g_graphics->shaderModel, "4_0");
    EXPECT_TRUE(g_usePointSprites);
}

TEST(StartUp, SecondInstanceIsRefusedAndTheFirstRunsOn)
{
    HeadlessGame game;
    ASSERT_TRUE(game.start());
    game.step();

    // Starts at a value start-up would not leave by accident, so the 0 below proves that the
    // refused start wrote it.
    int exitCode = 7;
    std::string commandLine;
    // Calls startUp directly while the first game still holds the instance mutex; a second
    // HeadlessGame is not needed for that.
    EXPECT_FALSE(startUp(nullptr, commandLine.data(), &exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(lastMessage(game), "Orvaleの多重起動はできません。");

    EXPECT_TRUE(game.step());
    // One frame before the refusal and one after it make two. The refused start must neither
    // present a frame nor disturb the running game.
    EXPECT_EQ(game.frameLog().presents().size(), 2u);
}

// The argument has to match exactly: a longer word or lower case letters do not stop the
// configuration program from taking over. Handing over successfully ends the game without a
// message and with exit code 0.
TEST(StartUp, ConfigurationProgramTakesOverUnlessTheCommandLineSaysNo)
{
    struct Case {
        const char* commandLine;
        bool setwrightPresent;
        bool runs;
        const char* message; // null: none
    };
    const Case cases[] = {
        {"", true, false, nullptr},
        {"", false, false, "コンフィグの起動に失敗しました。"},
        {"NO_START_CONFIG", false, true, nullptr},
        {"NO_START_CONFIG_NOW", false, false, "コンフィグの起動に失敗しました。"},
        {"no_start_config", true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("command line \"") + c.commandLine + "\"");
        // Window size index 0, with the configuration program asked for at start.
        HeadlessOptions options = withConfig(0, 1);
        options.commandLine = c.commandLine;
        HeadlessGame game(options);
        if (c.setwrightPresent) {
            // A program that ends at once, whatever its working folder.
            std::filesystem::copy_file("/bin/true", game.file("Setwright"));
            ::chmod(game.file("Setwright").c_str(), 0755);
        }
        EXPECT_EQ(game.start(), c.runs);
        EXPECT_EQ(game.exitCode(), 0);
        // A launch is tried once whether or not the program exists, and not at all when the
        // command line turns it off.
        EXPECT_EQ(platform::fault::callCount("ShellExecuteExA"), c.runs ? 0 : 1);
        if (c.message) {
            EXPECT_EQ(game.messages(), std::vector<std::string>{c.message});
        } else if (!c.runs) {
            // A launch that worked ends this program silently, so an empty message list is part of
            // the result.
            EXPECT_TRUE(game.messages().empty());
        }
        if (!c.runs) {
            EXPECT_EQ(platform::fault::callCount("CreateWindowExA"), 0);
        }
    }
}

TEST(StartUp, VolumesComeFromTheSaveFile)
{
    HeadlessGame game;
    // Music 40 %, sound effects 70 %.
    std::string record(33, '\0');
    // Bytes 0 and 4 hold the percentages, and the rest of the 33 bytes stay zero. A stored 40
    // becomes a volume of 0.4.
    record[0] = 40;
    record[4] = 70;
    // The file has to be there before the start, which would otherwise write a fresh one in its
    // place.
    game.writeFile("SAVEDATA\\data.svd", record);
    ASSERT_TRUE(game.start());
    EXPECT_FLOAT_EQ(g_audio->getMasterVolumeBGM(), 40.0f * 0.01f);
    EXPECT_FLOAT_EQ(g_audio->getVolumeSE(), 70.0f * 0.01f);
}

// A missing save folder does not stop the start. Both volumes come out as 0, and the player gets
// one message about it.
TEST(StartUp, WithoutTheSaveFolderThePlayerIsToldAndTheGameRunsSilent)
{
    HeadlessOptions options;
    options.createSaveFolder = false;
    HeadlessGame game(options);
    ASSERT_TRUE(game.start());
    EXPECT_FLOAT_EQ(g_audio->getMasterVolumeBGM(), 0.0f);
    EXPECT_FLOAT_EQ(g_audio->getVolumeSE(), 0.0f);
    // What play then cannot keep is covered by that one message.
    EXPECT_FALSE(addSpellAttempt(0, 5));
    EXPECT_FALSE(unlockMusicTrack(9));
    // stepFrames returns how many frames ran, so 5 shows that the game did not end early.
    EXPECT_EQ(game.stepFrames(5), 5);
    const auto texts = game.messages();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), SAVE_DATA_CREATE_FAILED_MESSAGE), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), SPELL_SAVE_FAILED_MESSAGE), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), MUSIC_SAVE_FAILED_MESSAGE), 0);
}

namespace {

// Notes when the shooting scene updates and draws it, by the manual clock
// and the number of presented frames, and queues a follower through the
// pending queue on its first update.
struct FrameProbe : Effect {
    // Records the clock and the log sizes at the moment of the call, so the order of sleep, draw
    // and present can be worked out after the frame.
    struct Event {
        const char* what;
        DWORD time;
        std::size_t presents;
        std::size_t draws;
    };
    // Not owned. The probe and its followers append to it, so the vector must live for as long as
    // frames are stepped with them.
    std::vector<Event>* events;
    bool queued = false;

    explicit FrameProbe(std::vector<Event>* events)
        : events(events)
    {
    }
    void update() override
    {
        events->push_back({"update", timeGetTime(), platform::frameLog().presents().size(),
            platform::frameLog().draws().size()});
        // Limits each probe to one follower. Without the flag another would be queued on every
        // update, and the count for layer 4 would grow with each frame.
        if (!queued) {
            queued = true;
            // The follower shares the same event list, so an update or draw of it in this frame
            // would show up as an extra event.
            g_effectManager->addLater(std::make_shared<FrameProbe>(events), 4);
        }
    }
    void draw() override
    {
        events->push_back({"draw", timeGetTime(), platform::frameLog().presents().size(),
            platform::frameLog().draws().size()});
    }
};

} // namespace

TEST(MainLoop, OneFrameRunsUpdateSleepDrawPresentCommit)
{
    HeadlessGame game;
    ASSERT_TRUE(game.start());
    game.sceneManager().changeScene(1);
    game.addSprite("FPS_STRING", "FPS_STRING_VB", 15, 11);
    // The governor's cycle is under way: each frame now waits for its slot.
    game.stepFrames(3);
    std::vector<FrameProbe::Event> events;
    // Added after the warm-up frames, so the probe's first update falls in the one frame that is
    // measured.
    g_effectManager->add(std::make_shared<FrameProbe>(&events), 0);
    // Clears the log so that the counts of draws and presents below start from zero.
    game.frameLog().reset();

    ASSERT_TRUE(game.step());
    // Exactly one update and one draw: the follower queued in this frame took part in neither.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_STREQ(events[0].what, "update");
    EXPECT_STREQ(events[1].what, "draw");
    // The governor slept between the update and the draw.
    EXPECT_GT(events[1].time, events[0].time);
    // The scene drew before the frame-rate counter and the present.
    EXPECT_EQ(events[1].presents, 0u);
    const auto& draws = game.frameLog().draws();
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back().texture(), "FPS_STRING");
    EXPECT_EQ(game.frameLog().presents().size(), 1u);
    // The clears came first of all.
    const auto& clears = game.frameLog().clears();
    ASSERT_GE(clears.size(), 3u);
    // Sequence numbers run across clears and draws, which makes entries of the two lists
    // comparable.
    EXPECT_LT(clears.front().sequence, draws.front().sequence);
    // The effect queued during the update joined its layer after the draw.
    EXPECT_EQ(g_effectManager->layers[4].size(), 1u);
    EXPECT_TRUE(g_effectManager->pending.empty());
}

// The counter is the number of frames the key has been held: 1 on the first frame, 2 on the next,
// and 0 once a step sees it released.
TEST(MainLoop, HeldFrameCountersAdvanceOncePerFrame)
{
    HeadlessGame game;
    ASSERT_TRUE(game.start());
    game.pressKey(DIK_ESCAPE); // game key 8, pause
    game.step();
    EXPECT_EQ(g_input->checkInput(8), 1);
    game.step();
    EXPECT_EQ(g_input->checkInput(8), 2);
    game.releaseKey(DIK_ESCAPE);
    game.step();
    EXPECT_EQ(g_input->checkInput(8), 0);
}

TEST(MainLoop, KeepsTheDisplayAwakeEvery1800Passes)
{
    HeadlessGame game;
    ASSERT_TRUE(game.start());
    // Drops whatever the start recorded, so the counts below begin with the first pass.
    platform::clearKeepAwakeRecord();

    // The check runs on passes whose number divides by 1800, and 0 is the first of them.
    game.step(); // pass 0
    auto record = platform::keepAwakeRecord();
    EXPECT_EQ(record.executionStateCalls, 1);
    EXPECT_EQ(record.lastExecutionState, ES_DISPLAY_REQUIRED);
    EXPECT_EQ(record.mouseInputs, 1);

    // A pass that only handles a message counts too.
    platform::postWindowMessage(g_application->window, WM_NULL, 0, 0);
    game.step();
    // Two passes have run but one frame was presented, since the second pass spent itself on the
    // message.
    EXPECT_EQ(g_application->passCount, 2);
    EXPECT_EQ(game.frameLog().presents().size(), 1u);

    // Passes 0 and 1 are done, so 1797 more end at pass 1798. The test can then step over 1799 and
    // 1800 singly and catch an interval that is off by one.
    game.stepFrames(1797); // passes 2 .. 1798
    EXPECT_EQ(platform::keepAwakeRecord().executionStateCalls, 1);
    game.step(); // pass 1799
    EXPECT_EQ(platform::keepAwakeRecord().executionStateCalls, 1);
    game.step(); // pass 1800
    EXPECT_EQ(platform::keepAwakeRecord().executionStateCalls, 2);
    EXPECT_EQ(platform::keepAwakeRecord().mouseInputs, 2);
}

TEST(MainLoop, CloseBoxEndsTheProgram)
{
    HeadlessGame game;
    ASSERT_TRUE(game.start());
    game.stepFrames(3);
    game.closeWindow();
    // The 10 bounds the wait, so a program that ignores the close request fails the test instead
    // of hanging it.
    EXPECT_TRUE(game.runUntilQuit(10));
    EXPECT_FALSE(game.running());
    const std::size_t presents = game.frameLog().presents().size();
    // Still the three frames stepped above: closing presents no further frame.
    EXPECT_EQ(presents, 3u);
}

// Each signal gets its own game, and the result must match the close box, with a quit inside the
// limit and no extra frame.
TEST(MainLoop, TerminationSignalsEndTheProgramLikeTheCloseBox)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        HeadlessGame game;
        ASSERT_TRUE(game.start());
        game.stepFrames(3);
        // raise returns after the handler has run, so the request to end is already in place when
        // the loop goes on.
        ASSERT_EQ(std::raise(signal), 0);
        EXPECT_TRUE(game.runUntilQuit(10));
        EXPECT_EQ(game.frameLog().presents().size(), 3u);
    }
}

namespace {

// Counts exact matches of the whole text, so a message that merely contains it is not counted.
std::size_t shown(const HeadlessGame& game, const char* text)
{
    const auto texts = game.messages();
    return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), text));
}

// A byte of a save file as it is on disk now, without waiting for writes.
int savedByte(const HeadlessGame& game, const char* name, std::size_t offset)
{
    std::ifstream file(game.folder() / "SAVEDATA" / name, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(offset));
    const int byte = file.get();
    // A missing file or an offset past its end gives -1, which keeps it apart from a stored byte
    // of 0.
    return file ? byte : -1;
}

} // namespace

// Failed writes are noted in the background and shown by the next step. Each file is told of once
// until one of its writes succeeds, and the spell and music files are tracked separately.
TEST(MainLoop, ALostChangeOfPlayIsToldOnTheGameThreadOnceWhileItsFileKeepsFailing)
{
    HeadlessGame game;
    ASSERT_TRUE(game.start());
    game.stepFrames(2);
    // Every write fails, as on a full or read-only disk.
    platform::fault::failNext("WriteFile", 1000);
    ASSERT_TRUE(addSpellAttempt(0, 5)); // handed over; its write fails later
    // Waits until the write has been tried, so the zero below means the failure is known but not
    // yet shown.
    waitForSaveWrites();
    EXPECT_EQ(shown(game, SPELL_SAVE_FAILED_MESSAGE), 0u);
    game.step();
    EXPECT_EQ(shown(game, SPELL_SAVE_FAILED_MESSAGE), 1u);

    addSpellAttempt(0, 5);
    addSpellCapture(0, 5);
    unlockMusicTrack(9);
    waitForSaveWrites();
    // The spell file is still failing and was already told, so its count stays at 1. The music
    // file fails for the first time here and gets its own message.
    game.stepFrames(2);
    EXPECT_EQ(shown(game, SPELL_SAVE_FAILED_MESSAGE), 1u);
    EXPECT_EQ(shown(game, MUSIC_SAVE_FAILED_MESSAGE), 1u);
    // Nothing reached the disk, so the attempts made so far do not show in the statistics.
    EXPECT_EQ(readSpellStats(0, 5).attempts, 0);

    // Once a write of the file has gone through, a new failure is told anew.
    platform::fault::reset();
    addSpellAttempt(0, 5);
    // This write goes through and ends the run of failures. Without waiting for it, the failure
    // armed next could hit this write instead of the following one.
    waitForSaveWrites();
    platform::fault::failNext("WriteFile");
    addSpellAttempt(0, 5);
    waitForSaveWrites();
    game.step();
    EXPECT_EQ(shown(game, SPELL_SAVE_FAILED_MESSAGE), 2u);
    // Of the two attempts since the reset, only the one that was written counts.
    EXPECT_EQ(readSpellStats(0, 5).attempts, 1);
    EXPECT_EQ(shown(game, MUSIC_SAVE_FAILED_MESSAGE), 1u);
}

// Changes are handed over and the program is ended right away, without waiting for the writes. By
// the time it has quit, each change must either be on disk or have been told as lost.
TEST(MainLoop, ChangesOfPlayUnderWayAreWrittenOrToldHoweverTheProgramEnds)
{
    // The three ways of ending differ in how they reach the loop: destroying the window directly,
    // a close request, and a signal.
    const struct {
        const char* ending;
        void (*end)(HeadlessGame&);
    } cases[] = {
        {"the menu", [](HeadlessGame&) { DestroyWindow(g_application->window); }},
        {"the close box", [](HeadlessGame& game) { game.closeWindow(); }},
        {"a signal", [](HeadlessGame&) { std::raise(SIGTERM); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        HeadlessGame game;
        ASSERT_TRUE(game.start());
        game.stepFrames(2);
        // The unlock is written; the spell card's write after it fails.
        platform::fault::failNext("WriteFile", 1, 1);
        // The order matters: the music write comes first and passes, so the armed failure falls on
        // the spell write.
        ASSERT_TRUE(unlockMusicTrack(9));
        ASSERT_TRUE(addSpellAttempt(1, 7));
        c.end(game);
        ASSERT_TRUE(game.runUntilQuit(10));
        // Read straight from the file without waiting, so this holds only if the pending writes
        // were finished before the program quit.
        EXPECT_EQ(savedByte(game, "music.svd", 9), 1);
        EXPECT_EQ(savedByte(game, "spell.svd", spellStatsOffset(1, 7)), 0);
        EXPECT_EQ(shown(game, SPELL_SAVE_FAILED_MESSAGE), 1u);
        EXPECT_EQ(shown(game, MUSIC_SAVE_FAILED_MESSAGE), 0u);
    }
}

// One pass is enough to take a quit request that is already waiting, so passCount ends at 1 and
// the request's code 0 is returned.
TEST(MainLoop, WinMainReturnsZeroAfterTheQuitMessage)
{
    HeadlessGame game;
    // The quit request is waiting before the loop begins: the first pass
    // takes it.
    PostQuitMessage(0);
    EXPECT_EQ(game.runWinMain(), 0);
    EXPECT_EQ(g_application->passCount, 1);
    // The instance mutex was let go.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, "OVLMX");
    EXPECT_NE(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(mutex);
}

// A long run in the title scene, the shooting scene and the title again. stepFrames would return
// less than asked if the program ended on the way.
TEST(MainLoop, RunsThousandsOfFramesInBothScenes)
{
    HeadlessGame game;
    ASSERT_TRUE(game.start());
    EXPECT_EQ(game.stepFrames(2000), 2000);
    game.sceneManager().changeScene(1);
    EXPECT_EQ(game.stepFrames(2000), 2000);
    game.sceneManager().changeScene(0);
    EXPECT_EQ(game.stepFrames(200), 200);
    // The governor holds 60 frames a second on the manual clock.
    EXPECT_NEAR(game.sceneManager().fps, 60.0, 1.5);
    game.closeWindow();
    EXPECT_TRUE(game.runUntilQuit(10));
}
