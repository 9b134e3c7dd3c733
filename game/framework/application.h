// The program's entry and its spine: the single-instance guard, the
// start-up configuration, the window, the engine objects and the one main
// loop that runs every frame of the whole program through the scene
// controller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <platform/win32.h>

class SceneManager;

class Application {
public:
    // How often the main loop keeps the display awake, in passes.
    static constexpr std::int32_t KEEP_AWAKE_PERIOD = 1800;

    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Registers the window class, creates, centres and shows the main window
    // at the outer size worked out by the start-up; a negative result means
    // failure.
    HRESULT createMainWindow(HINSTANCE instance, double x, double y);
    // Creates and initialises g_input, g_audio and g_graphics, in that order.
    bool initDevices(bool fullScreen, bool shaderModel5);
    // Creates the scene controller and runs until the quit message.
    void runMainLoop();

    // The two halves of runMainLoop, for a caller that steps the loop
    // itself: the scene controller's creation, then one pass of the loop
    // (a message or a frame, then the keep-awake step and the pass count).
    // runOnePass returns false after the pass that took the quit message.
    void beginMainLoop();
    bool runOnePass();

    std::unique_ptr<SceneManager> sceneManager;
    // Main-loop passes so far, message passes included.
    std::int32_t passCount = 0;
    HINSTANCE instance = nullptr;
    HWND window = nullptr;

private:
    void runFrame();
    void keepAwake();
};

// The entry: returns the process exit code (0, or -1 when the game data is
// missing or a device cannot be prepared).
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

// WinMain up to the main loop: the instance mutex, the game data's presence,
// the configuration, the window size, the archive, the window, the devices, the effect manager, the
// title music, the default save files and the volumes. True when the main
// loop is to run; otherwise *exitCode is the program's exit code.
bool startUp(HINSTANCE instance, LPSTR commandLine, int* exitCode);
// WinMain after the main loop: waits for the save writes still under way,
// reports a change they lost, and lets go of the instance mutex.
void finishRun();

// Reads cfgdata\config.cfg, may hand over to Setwright, and sets the window
// size globals, g_usePointSprites and the two flags; false means the program
// ends.
bool loadConfig(const char* commandLine, bool* fullScreen, bool* shaderModel5);
// Moves the window to the centre of the desktop work area.
void centerWindow(HWND window);
LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Shows a failure the game's way: no owner window, caption "Error",
// exclamation icon.
void showErrorMessage(const char* text);
// What the start-up says, once, when the working folder (folder) holds
// neither GAMEDATA.dat nor a GAMEDATA folder: what is missing, where it was
// looked for and how to make it.
std::string gameDataMissingMessage(const std::string& folder);
// What the start-up says, once, when GAMEDATA.dat opens but cannot be used
// (empty, a damaged index) and there is no loose GAMEDATA folder: the
// folder, the causes (a line each) and how to make the data again.
std::string gameDataUnusableMessage(const std::string& folder, const std::vector<std::string>& causes);
