#include "game/framework/application.h"

#include <malloc.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <kestrix/memory_map_manager.h>
#include <platform/shader_compiler.h>

#include "game/framework/config_record.h"
#include "game/framework/globals.h"
#include "game/framework/identity.h"
#include "game/framework/save_data.h"
#include "game/framework/scene_manager.h"

namespace {

// The instance guard, held from the start until WinMain returns.
HANDLE g_instanceMutex = nullptr;
// Outer size of the main window: the client size widened by the frame and
// caption metrics.
int g_windowOuterWidth = 0;
int g_windowOuterHeight = 0;

const char COMMAND_LINE_NO_START_CONFIG[] = "NO_START_CONFIG";

void closeInstanceMutex()
{
    if (g_instanceMutex) {
        CloseHandle(g_instanceMutex);
        g_instanceMutex = nullptr;
    }
}

const char GAME_ARCHIVE_PATH[] = "GAMEDATA.dat";

bool looseGameDataPresent()
{
    std::error_code error;
    return std::filesystem::is_directory("GAMEDATA", error);
}

// The game's data is the archive GAMEDATA.dat or the loose folder GAMEDATA
// in the working folder; without either every loader would fail on its own.
bool gameDataPresent()
{
    std::error_code error;
    return std::filesystem::is_regular_file(GAME_ARCHIVE_PATH, error) || looseGameDataPresent();
}

std::string currentFolder()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string(".") : folder.string();
}

} // namespace

void showErrorMessage(const char* text)
{
    MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONEXCLAMATION);
}

std::string gameDataMissingMessage(const std::string& folder)
{
    return "ゲームデータが見つかりません。\n作業フォルダ " + folder
        + " に GAMEDATA.dat も GAMEDATA フォルダもありません。\nscripts/make_data.sh で作成してください。";
}

std::string gameDataUnusableMessage(const std::string& folder, const std::vector<std::string>& causes)
{
    std::string text = "ゲームデータを読み込めません。\n作業フォルダ " + folder
        + " の GAMEDATA.dat は使えず、GAMEDATA フォルダもありません。\n";
    for (const std::string& cause : causes)
        text += cause + "\n";
    return text + "scripts/make_data.sh で作り直してください。";
}

namespace {

// Opens the archive. When neither it nor loose files can give the game its
// data, every load would fail: one message names the cause instead and the
// start-up ends.
bool openGameData()
{
    platform::MessageBurst archiveMessages;
    {
        platform::LoadingFile loading(GAME_ARCHIVE_PATH);
        MemoryMapManager::createMemoryMapManager(GAME_ARCHIVE_PATH);
    }
    if (Kestrix::memoryMap()->isUseDat() || looseGameDataPresent())
        return true;
    std::vector<std::string> causes = archiveMessages.take();
    if (!Kestrix::memoryMap()->isOpen()) {
        // Kept from opening it: the archive's own message names it and why,
        // and making the data again would not help. A file gone since it
        // was looked for is missing data.
        showErrorMessage(causes.empty() ? gameDataMissingMessage(currentFolder()).c_str() : causes.front().c_str());
        return false;
    }
    // Opened but not usable: its own message is the cause, folded in.
    std::error_code error;
    if (std::filesystem::file_size(GAME_ARCHIVE_PATH, error) == 0 && !error)
        causes = {"GAMEDATA.dat は空です。"};
    showErrorMessage(gameDataUnusableMessage(currentFolder(), causes).c_str());
    return false;
}

} // namespace

Application::Application() = default;
Application::~Application() = default;

HRESULT Application::createMainWindow(HINSTANCE instance, double x, double y)
{
    this->instance = instance;

    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = reinterpret_cast<HICON>(LoadImageA(instance, "GAMEICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = orvale::WINDOW_CAPTION;
    windowClass.hIconSm = reinterpret_cast<HICON>(LoadImageA(instance, "GAMEICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    // The class stays registered for the process; a second start-up in the
    // same process finds it already there and uses it.
    RegisterClassExA(&windowClass);

    window = CreateWindowExA(0, orvale::WINDOW_CAPTION, orvale::WINDOW_CAPTION, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
        static_cast<int>(x), static_cast<int>(y), g_windowOuterWidth, g_windowOuterHeight, nullptr, nullptr, instance,
        nullptr);
    if (!window) {
        showErrorMessage("ウィンドウの作成に失敗しました。");
        return E_FAIL;
    }

    centerWindow(window);
    ShowWindow(window, SW_SHOW);
    SendMessageA(window, WM_SETICON, ICON_BIG,
        reinterpret_cast<LPARAM>(LoadImageA(instance, "GAMEICON", IMAGE_ICON, 32, 32, 0)));
    UpdateWindow(window);
    return S_OK;
}

bool Application::initDevices(bool fullScreen, bool shaderModel5)
{
    g_input = std::make_unique<Kestrix::DirectInput8Wrapper>();
    if (!g_input->init(instance, window, "cfgdata\\keyconfig_DI.cfg", "cfgdata\\keyconfig_XI.cfg")) {
        showErrorMessage("DirectInput8の準備に失敗しました。");
        return false;
    }
    g_audio = std::make_unique<Kestrix::XAudio2Wrapper>();
    if (!g_audio->init()) {
        showErrorMessage("XAudio2の準備に失敗しました。");
        return false;
    }
    g_graphics = std::make_unique<Kestrix::Direct3D11Wrapper>();
    if (!g_graphics->init(g_windowWidth, g_windowHeight, 60, window, fullScreen, shaderModel5 ? "5_0" : "4_0")) {
        showErrorMessage("Direct3D11の準備に失敗しました。");
        return false;
    }
    return true;
}

void Application::beginMainLoop()
{
    // The common resources load here: their failures reach the player as
    // one message.
    platform::MessageBurst loadMessages;
    sceneManager = std::make_unique<SceneManager>(this);
}

void Application::runMainLoop()
{
    beginMainLoop();
    while (runOnePass()) {
    }
}

bool Application::runOnePass()
{
    // What a pass loads (a page's or a stage's resources) fails, if at all,
    // as one message.
    platform::MessageBurst passMessages;
    // A waiting message is handled instead of a frame.
    MSG message{};
    bool quit = false;
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
        quit = message.message == WM_QUIT;
    } else {
        runFrame();
    }
    if (passCount % KEEP_AWAKE_PERIOD == 0)
        keepAwake();
    // Wraps instead of overflowing on a run of years.
    passCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(passCount) + 1u);
    return !quit;
}

void Application::runFrame()
{
    g_input->prepareCheckKeyInput();
    g_input->prepareCheckControllerInput();

    sceneManager->current->update();
    sceneManager->fps = sceneManager->fpsManager->calculateFPS();
    sceneManager->drawAndPresent();

    g_effectManager->commit();
    const GameScene* stg = sceneManager->scenes[SceneManager::STG_SCENE].get();
    if (stg && stg->showsPausePages())
        g_effectManager->commitOverlay();
    if (g_bulletManager)
        g_bulletManager->commit();

    g_input->addKeyInputCounter();
    g_input->addJoyStickInputCounter();

    reportSaveFailures();
}

void Application::keepAwake()
{
    SetThreadExecutionState(ES_DISPLAY_REQUIRED);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = 0;
    input.mi.dy = 0;
    input.mi.mouseData = 0;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    input.mi.time = 0;
    SendInput(1, &input, sizeof(INPUT));
}

bool loadConfig(const char* commandLine, bool* fullScreen, bool* shaderModel5)
{
    const std::string path = platform::loosePath(CONFIG_FILE_PATH);
    std::vector<std::uint8_t> bytes;
    if (!readConfigFileBytes(path, bytes)) {
        showErrorMessage("コンフィグファイルを開けません。");
        return false;
    }
    const std::uint8_t startConfigProgram = bytes.empty() ? 0 : bytes[0];

    const bool noStartConfig = commandLine && std::strcmp(commandLine, COMMAND_LINE_NO_START_CONFIG) == 0;
    if (startConfigProgram != 0 && !noStartConfig) {
        SHELLEXECUTEINFOA info{};
        info.cbSize = sizeof(SHELLEXECUTEINFOA);
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.hwnd = nullptr;
        info.lpVerb = nullptr;
        info.lpFile = ".\\Setwright.exe";
        info.lpParameters = "";
        info.lpDirectory = nullptr;
        info.nShow = SW_SHOWNORMAL;
        const BOOL started = ShellExecuteExA(&info);
        if (info.hProcess)
            CloseHandle(info.hProcess);
        if (started && reinterpret_cast<std::uintptr_t>(info.hInstApp) > 32)
            return false;
        showErrorMessage("コンフィグの起動に失敗しました。");
        return false;
    }

    if (!readConfigFileBytes(path, bytes)) {
        showErrorMessage("コンフィグファイルを開けません。");
        return false;
    }
    ConfigRecord record;
    record.useShaderModel5 = *shaderModel5 ? 1 : 0;
    record.usePointSprites = g_usePointSprites ? 1 : 0;
    decodeConfigRecord(record, bytes.data(), bytes.size());
    if (bytes.size() > 1)
        *fullScreen = record.fullScreen != 0;

    double width = 0.0;
    double height = 0.0;
    if (!windowSizeFromIndex(record.windowSizeIndex, width, height)) {
        showErrorMessage("不正なウィンドウサイズを検出しました。");
        return false;
    }
    setWindowSize(width, height);
    *shaderModel5 = record.useShaderModel5 != 0;
    g_usePointSprites = record.usePointSprites != 0;
    return true;
}

void centerWindow(HWND window)
{
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT rect{};
    GetWindowRect(window, &rect);
    const std::int32_t x = work.left + ((work.right - work.left) - (rect.right - rect.left)) / 2;
    const std::int32_t y = work.top + ((work.bottom - work.top) - (rect.bottom - rect.top)) / 2;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
}

LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        break; // and on to the default processing
    case WM_ERASEBKGND:
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

namespace {

// Large blocks (decoded pictures on their way to the graphics driver, the
// driver's textures and targets, its compiler's work) get mappings of their
// own: freed, they go back to the system at once instead of holding the
// heap's pages, and pages never written cost nothing. The heap's top is
// kept, though, up to a bound: handing it back and taking it again with
// every frame's allocations would cost more than the frame.
void tuneAllocator()
{
#ifdef __GLIBC__
    constexpr int LARGE_BLOCK_BYTES = 1 << 20;
    constexpr int KEPT_TOP_BYTES = 32 << 20;
    mallopt(M_MMAP_THRESHOLD, LARGE_BLOCK_BYTES);
    mallopt(M_TRIM_THRESHOLD, KEPT_TOP_BYTES);
#endif
}

} // namespace

bool startUp(HINSTANCE instance, LPSTR commandLine, int* exitCode)
{
    *exitCode = 0;
    tuneAllocator();

    HANDLE mutex = CreateMutexA(nullptr, TRUE, orvale::INSTANCE_MUTEX_NAME);
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        showErrorMessage("Orvaleの多重起動はできません。");
        // Our own handle only; the running instance keeps its mutex.
        if (mutex)
            CloseHandle(mutex);
        return false;
    }
    g_instanceMutex = mutex;

    if (!gameDataPresent()) {
        showErrorMessage(gameDataMissingMessage(currentFolder()).c_str());
        closeInstanceMutex();
        *exitCode = -1;
        return false;
    }

    // Without its compiler the game would run with no shaders, after one
    // message for each of them. Started now, it also loads meanwhile.
    if (const std::string problem = platform::startShaderCompiler(); !problem.empty()) {
        showErrorMessage(("シェーダコンパイラを起動できません。\n" + problem
            + "\nゲームのプログラムと同じフォルダに orvale_shaderc を置いてください。").c_str());
        closeInstanceMutex();
        *exitCode = -1;
        return false;
    }

    bool fullScreen = false;
    bool shaderModel5 = false;
    if (!loadConfig(commandLine, &fullScreen, &shaderModel5)) {
        closeInstanceMutex();
        return false;
    }

    g_windowOuterWidth = static_cast<int>(g_windowWidth + 4.0 * GetSystemMetrics(SM_CXFIXEDFRAME));
    g_windowOuterHeight =
        static_cast<int>(g_windowHeight + 4.0 * GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION));

    // Without the archive every loader reads loose files.
    if (!openGameData()) {
        closeInstanceMutex();
        *exitCode = -1;
        return false;
    }

    if (!g_application || FAILED(g_application->createMainWindow(instance, 0.0, 0.0))) {
        closeInstanceMutex();
        return false;
    }

    if (!g_application->initDevices(fullScreen, shaderModel5)) {
        closeInstanceMutex();
        *exitCode = -1;
        return false;
    }

    g_effectManager = std::make_unique<EffectManager>();

    std::string titleMusic = "GAMEDATA\\music\\title.ogg";
    g_audio->loadBGM("MAIN", titleMusic.data());

    if (!createDefaultSaveData())
        showErrorMessage(SAVE_DATA_CREATE_FAILED_MESSAGE);

    // Volumes in percent; what cannot be read counts as 0.
    const SaveDataRecord saved = readSaveDataRecord();
    g_audio->changeMasterVolumeBGM(static_cast<float>(saved.bgmVolume) * 0.01f);
    g_audio->changeVolumeSE(static_cast<float>(saved.seVolume) * 0.01f);
    return true;
}

void finishRun()
{
    // However the loop ended (the menu, the close box, a signal), what play
    // handed to the background writer is on disk before the program ends,
    // and a change it lost is still told.
    waitForSaveWrites();
    reportSaveFailures();
    closeInstanceMutex();
}

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    int exitCode = 0;
    if (!startUp(instance, commandLine, &exitCode))
        return exitCode;
    g_application->runMainLoop();
    finishRun();
    return 0;
}
