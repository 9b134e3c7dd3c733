// HeadlessGame: the whole game program, started and stepped by a test.
//
// It runs the real start-up of the program (the steps of WinMain: instance
// mutex, configuration, archive, window, input, audio and graphics objects,
// effect manager, title music, save files, volumes) and then the real main
// loop one pass at a time, on the test backends:
//   - graphics on the "null" backend: nothing is drawn, every bind, clear,
//     draw and present is recorded in the frame log (frameLog());
//   - audio on the "null" backend: the engine mixes only when a test pulls
//     samples (platform/audio_null.h); g_audio can be asked what plays;
//   - input from the script: pressKey/releaseKey, or platform::input::script
//     for pads;
//   - the manual clock: the frame-rate governor's sleeps advance it, so a
//     frame takes no real time and every run is the same; the game's wall
//     clock (a new game's seed, a spell card's real seconds, the play time)
//     follows it from a fixed date, so a game started at any moment plays
//     and shows the same.
// Each game runs in a fresh temporary working folder holding its own
// GAMEDATA (loose files copied from the repository's data/ tree, when
// present, or a given GAMEDATA.dat in their place), SAVEDATA, SNAPSHOT and
// cfgdata (config.cfg written from options.config, default
// key-configuration files). The instance mutex lives in that folder too,
// so parallel tests do not see each other.
//
//   testing_support::HeadlessGame game;      // folder, backends, files
//   ASSERT_TRUE(game.start());               // WinMain up to the loop
//   game.stepFrames(10);                     // ten passes of the main loop
//   game.pressKey(DIK_P);                    // held from the next pass on
//   game.step();
//   auto draws = game.frameLog().lastFrameDraws();
//   game.addSprite("FPS_STRING", "FPS_STRING_VB", 15, 11); // stand-in image
//   game.closeWindow();                      // the close box: WM_CLOSE
//   game.runUntilQuit();
//
// Start-up failures: plan them with platform::fault::failNext before
// start(); start() then returns false and exitCode() holds what WinMain
// would have returned; messages() lists the message boxes shown.
// Everything is torn down by the destructor (process-wide objects destroyed
// in their order, window, mutex, working folder, backends, clock), so the
// next HeadlessGame in the same process starts from scratch.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <platform/frame_log.h>
#include <platform/win32.h>

#include "game/framework/config_record.h"

class Application;
class SceneManager;

namespace testing_support {

struct HeadlessOptions {
    // Written as cfgdata\config.cfg unless writeConfig is false.
    ConfigRecord config{};
    bool writeConfig = true;
    // The command line WinMain receives.
    std::string commandLine;
    // Copy the loose data files of the repository into GAMEDATA.
    bool copyGameData = true;
    // An archive to run on instead: copied into the working folder as
    // GAMEDATA.dat, and no loose GAMEDATA folder is made (copyGameData is
    // then ignored), so every load goes through the archive.
    std::filesystem::path gameArchive;
    // The video backend: "null" records draws, "gl" renders for real (it
    // needs an OpenGL 4.5 context, a display or SDL's offscreen driver).
    std::string video = "null";
    // Create the SAVEDATA and SNAPSHOT folders.
    bool createSaveFolder = true;
    bool createSnapshotFolder = true;
    // Write default cfgdata\keyconfig_DI.cfg and keyconfig_XI.cfg.
    bool writeKeyConfig = true;
};

class HeadlessGame {
public:
    explicit HeadlessGame(HeadlessOptions options = {});
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // WinMain's start-up and the creation of the scene controller (the
    // first step of the main loop). False when the program would end
    // instead; exitCode() then holds its exit code.
    bool start();
    // The whole of WinMain: start-up, then the main loop until the quit
    // message. Returns the exit code. Only for runs that end by themselves
    // (start-up failures, or a quit already posted).
    int runWinMain();
    int exitCode() const { return exitCode_; }

    // One pass of the main loop: a waiting message, or one frame. False
    // once the quit message has been taken (or before start()).
    bool step();
    // Up to n passes; stops after the pass that takes the quit message.
    // Returns the passes run.
    int stepFrames(int n);
    // Passes until the quit message, at most limit; true when it came.
    bool runUntilQuit(int limit = 10000);
    // False after the pass that took the quit message.
    bool running() const { return running_; }
    // Called after every pass of the main loop, however it was stepped,
    // for a test that watches each frame; an empty function stops it.
    void afterEachPass(std::function<void()> observer) { afterEachPass_ = std::move(observer); }

    // Keyboard by DirectInput key code; the game sees it from the next
    // pass on.
    void pressKey(BYTE keyCode);
    void releaseKey(BYTE keyCode);
    void releaseAllKeys();

    // The window's close box (WM_CLOSE posted to the main window).
    void closeWindow();

    Application& application() const;
    SceneManager& sceneManager() const;
    platform::FrameLog& frameLog() const;
    // Texts of the message boxes shown since the game was made.
    std::vector<std::string> messages() const;

    // A blank texture of the given size registered under key, as a loaded
    // image would be, for draws of images that the data does not hold.
    // Call after start().
    void addTexture(const std::string& key, UINT width, UINT height);
    // The same texture and its texture-sized quad under vertexBufferKey.
    void addSprite(const std::string& textureKey, const std::string& vertexBufferKey, UINT width, UINT height);

    // The working folder and a path inside it (a game path with
    // backslashes is accepted).
    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path file(const std::string& gamePath) const;
    // Writes a file in the working folder, making its folders.
    void writeFile(const std::string& gamePath, const std::string& bytes) const;

private:
    void prepareFolder();
    void tearDown();

    HeadlessOptions options_;
    std::filesystem::path folder_;
    std::filesystem::path previousFolder_;
    std::string previousRuntimeDir_;
    bool hadRuntimeDir_ = false;
    bool started_ = false;
    bool running_ = false;
    bool finished_ = false;
    int exitCode_ = 0;
    std::function<void()> afterEachPass_;
};

} // namespace testing_support
