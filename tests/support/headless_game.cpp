/*
 * Runs the whole game inside the test process by swapping process-wide state for its own. The
 * constructor sets test backends, a manual clock and a temporary working folder, start() brings
 * the program up to its main loop, and step() runs that loop one pass at a time; the other
 * stepping methods are loops over step(). Three flags carry the life of a run: started_ once a
 * start was tried, running_ while passes are possible, finished_ once it ended. Since the current
 * folder, the environment and g_application are shared by the process, two of these objects must
 * not live at once. tearDown() undoes the set-up, and its order matters.
 */
#include "tests/support/headless_game.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include <kestrix/direct_input8_wrapper.h>
#include <kestrix/memory_map_manager.h>
#include <platform/backend.h>
#include <platform/fault.h>
#include <platform/input_script.h>
#include <platform/winmm.h>

#include "game/framework/application.h"
#include "game/framework/globals.h"
#include "game/framework/save_data.h"
#include "game/framework/scene_manager.h"
#include "tests/support/rgba_texture.h"

namespace fs = std::filesystem;

namespace testing_support {

namespace {

// The repository's data folder, found from this file's own path.
fs::path repositoryDataFolder()
{
    return fs::path(ORVALE_SOURCE_DIR) / "data";
}

// The loose data files of the repository: data/GAMEDATA as it stands, and
// every other folder of data/ (line_hlsl, scenario, ...) under GAMEDATA.
void copyGameData(const fs::path& target)
{
    const fs::path data = repositoryDataFolder();
    std::error_code error;
    // Without a data folder nothing is copied and no error is raised, so the game starts with no
    // loose files. Copy errors further down are dropped too.
    if (!fs::is_directory(data, error))
        return;
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    for (const auto& entry : fs::directory_iterator(data, error)) {
        if (!entry.is_directory(error))
            continue;
        const std::string name = entry.path().filename().string();
        // The contents of data/GAMEDATA land directly in the target, while data/scenario becomes
        // GAMEDATA/scenario. Files lying directly in data/ are skipped.
        const fs::path destination = name == "GAMEDATA" ? target : target / name;
        fs::create_directories(destination, error);
        fs::copy(entry.path(), destination, options, error);
    }
}

// The game's wall clock in a headless run: 1 January 2026, 00:00 UTC, plus
// the manual clock's milliseconds.
std::int64_t headlessWallClock()
{
    // Both terms are in units of 100 nanoseconds: seconds are multiplied by 10,000,000 and
    // milliseconds by 10,000, so 16 ms on the manual clock adds 160,000.
    constexpr std::int64_t START = 1'767'225'600LL * 10'000'000;
    return START + static_cast<std::int64_t>(timeGetTime()) * 10'000;
}

// Empties the message queue, which outlives a single game: a quit message left by one run would
// end the next one's main loop.
void drainMessages()
{
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace

HeadlessGame::HeadlessGame(HeadlessOptions options)
    : options_(std::move(options))
{
    // The backends and the clock are chosen before start() creates the objects that use them. The
    // records are cleared here as well, so messages() and frameLog() hold nothing from an earlier
    // game.
    platform::setBackendOverride(platform::Family::Video, options_.video);
    platform::setBackendOverride(platform::Family::Audio, "null");
    platform::setBackendOverride(platform::Family::Input, "script");
    platform::fault::reset();
    platform::input::script::reset();
    platform::useManualClock(true, 0);
    useWallClock(&headlessWallClock);
    platform::clearRecordedSleeps();
    platform::clearRecordedMessageBoxes();
    platform::clearKeepAwakeRecord();
    platform::resetFrameLog();
    drainMessages();
    resetProcessObjects();

    // mkdtemp replaces the X's in the buffer it is given, so the pattern has to be a writable
    // string. On failure folder_ stays empty.
    std::string pattern = (fs::temp_directory_path() / "orvale-game-XXXXXX").string();
    if (char* made = ::mkdtemp(pattern.data()))
        folder_ = made;
    previousFolder_ = fs::current_path();
    prepareFolder();
    fs::current_path(folder_);

    // The value is copied into a string because the setenv below may invalidate the pointer that
    // getenv returned. The flag tells an unset variable from one set to nothing.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        hadRuntimeDir_ = true;
        previousRuntimeDir_ = runtime;
    }
    ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
}

HeadlessGame::~HeadlessGame()
{
    tearDown();
}

void HeadlessGame::prepareFolder()
{
    std::error_code error;
    // A given archive wins over the loose files; the two are never both put in the folder.
    if (!options_.gameArchive.empty())
        fs::copy_file(options_.gameArchive, folder_ / "GAMEDATA.dat", fs::copy_options::overwrite_existing, error);
    else if (options_.copyGameData)
        copyGameData(folder_ / "GAMEDATA");
    if (options_.createSaveFolder)
        fs::create_directories(folder_ / "SAVEDATA", error);
    if (options_.createSnapshotFolder)
        fs::create_directories(folder_ / "SNAPSHOT", error);
    fs::create_directories(folder_ / "cfgdata", error);
    if (options_.writeConfig)
        writeConfigFile((folder_ / "cfgdata" / "config.cfg").string(), options_.config);
    if (options_.writeKeyConfig) {
        Kestrix::DirectInput8Wrapper::writeDefaultKeyConfig((folder_ / "cfgdata" / "keyconfig_DI.cfg").string());
        Kestrix::DirectInput8Wrapper::writeDefaultKeyConfig((folder_ / "cfgdata" / "keyconfig_XI.cfg").string());
    }
}

bool HeadlessGame::start()
{
    // A second call does not start the game again, it only tells whether the run is still going.
    if (started_)
        return running_;
    started_ = true;
    // startUp takes a writable buffer, so it gets a local copy and options_ keeps its text.
    std::string commandLine = options_.commandLine;
    if (!startUp(GetModuleHandleA(nullptr), commandLine.data(), &exitCode_)) {
        finished_ = true;
        return false;
    }
    g_application->beginMainLoop();
    running_ = true;
    return true;
}

int HeadlessGame::runWinMain()
{
    started_ = true;
    std::string commandLine = options_.commandLine;
    exitCode_ = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWNORMAL);
    running_ = false;
    finished_ = true;
    return exitCode_;
}

bool HeadlessGame::step()
{
    if (!running_)
        return false;
    // The pass that returns false ends the run, and finishRun() is called at once. The observer is
    // called after this last pass too, when running() is already false.
    running_ = g_application->runOnePass();
    if (!running_) {
        finishRun();
        finished_ = true;
    }
    if (afterEachPass_)
        afterEachPass_();
    return running_;
}

int HeadlessGame::stepFrames(int n)
{
    // The pass that takes the quit message is counted: with n at 10 and the quit on the fourth
    // pass, the result is 4. Zero or a negative n runs nothing.
    int passes = 0;
    while (passes < n && running_) {
        step();
        ++passes;
    }
    return passes;
}

bool HeadlessGame::runUntilQuit(int limit)
{
    for (int i = 0; i < limit && running_; ++i)
        step();
    // started_ keeps a game that was never started from counting as one that has quit.
    return !running_ && started_;
}

void HeadlessGame::pressKey(BYTE keyCode)
{
    platform::input::script::setKey(keyCode, true);
}

void HeadlessGame::releaseKey(BYTE keyCode)
{
    platform::input::script::setKey(keyCode, false);
}

void HeadlessGame::releaseAllKeys()
{
    platform::input::script::releaseAllKeys();
}

void HeadlessGame::closeWindow()
{
    // The message is only posted here; the game acts on it in a later pass, so step on after this
    // call.
    platform::postWindowMessage(g_application->window, WM_CLOSE, 0, 0);
}

Application& HeadlessGame::application() const
{
    return *g_application;
}

SceneManager& HeadlessGame::sceneManager() const
{
    return *g_application->sceneManager;
}

platform::FrameLog& HeadlessGame::frameLog() const
{
    return platform::frameLog();
}

std::vector<std::string> HeadlessGame::messages() const
{
    std::vector<std::string> texts;
    for (const auto& record : platform::recordedMessageBoxes())
        texts.push_back(record.text);
    return texts;
}

void HeadlessGame::addTexture(const std::string& key, UINT width, UINT height)
{
    // Before the graphics object exists this does nothing, and addSprite() likewise.
    if (g_graphics)
        addRgbaTexture(*g_graphics, key, width, height);
}

void HeadlessGame::addSprite(const std::string& textureKey, const std::string& vertexBufferKey, UINT width, UINT height)
{
    addTexture(textureKey, width, height);
    if (g_graphics)
        g_graphics->createVertexBuffer2DHelper(textureKey, vertexBufferKey);
}

fs::path HeadlessGame::file(const std::string& gamePath) const
{
    // What the game wrote in the background is on disk before a test looks;
    // a failure is left for the game to report.
    waitForSaveWrites();
    return folder_ / platform::loosePath(gamePath);
}

void HeadlessGame::writeFile(const std::string& gamePath, const std::string& bytes) const
{
    // Going through file() also waits for the game's own background writes, so one of those cannot
    // land on top of these bytes.
    const fs::path path = file(gamePath);
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void HeadlessGame::tearDown()
{
    // The engine objects go before the window they draw into.
    HWND window = g_application ? g_application->window : nullptr;
    // The window handle was copied out above, while g_application was still there to ask.
    resetProcessObjects();
    if (window)
        DestroyWindow(window);
    // A run that quit through step() has already been through finishRun(), so this can be its
    // second call.
    finishRun();
    drainMessages();
    MemoryMapManager::createMemoryMapManager("GAMEDATA.dat.none");
    setWindowSize(640.0, 480.0);
    g_usePointSprites = false;

    // Pending saves must be finished while the working folder is still current and present. A
    // write with a relative path would otherwise end up in the folder the test was started from.
    finishSaveWrites();
    std::error_code error;
    // The process leaves the folder before it is removed. An empty folder_ means that none was
    // made, so there is nothing to delete.
    fs::current_path(previousFolder_, error);
    if (!folder_.empty())
        fs::remove_all(folder_, error);
    if (hadRuntimeDir_)
        ::setenv("XDG_RUNTIME_DIR", previousRuntimeDir_.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");

    platform::useManualClock(false);
    useWallClock(nullptr);
    platform::input::script::reset();
    platform::fault::reset();
    platform::setBackendOverride(platform::Family::Video, "");
    platform::setBackendOverride(platform::Family::Audio, "");
    platform::setBackendOverride(platform::Family::Input, "");
}

} // namespace testing_support
