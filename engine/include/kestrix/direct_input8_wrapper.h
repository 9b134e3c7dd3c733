// Keyboard and one game pad turned into ten game keys with held-frame
// counters, and the two key-configuration files of the pad's button table.
//
// Game keys: 0 up, 1 down, 2 left, 3 right, 4 shot, 5 bomb, 6 rain special,
// 7 slow, 8 pause, 9 skip. Pad codes in the controller table: 100 to 103
// the stick up, down, left, right; any other value a button index.
//
// Key-configuration file (cfgdata\keyconfig_DI.cfg, cfgdata\keyconfig_XI.cfg),
// 32-bit little-endian integers: bytes 0-39 the controller table, 40-43 the
// stick threshold in axis units of -1000..1000, 44-47 the length N of the
// stored pad name, 48-49 unused, 50.. the pad's product name (N bytes or up
// to the first zero byte).
#pragma once

#include <string>

#include <kestrix/export.h>
#include <platform/dinput.h>
#include <platform/win32.h>
#include <platform/xinput.h>

namespace Kestrix {

class KESTRIX_API DirectInput8Wrapper {
public:
    // The controller table the key-configuration page offers as default.
    static constexpr int defaultControllerTable[10] = {100, 101, 102, 103, 0, 1, 2, 3, 4, 5};

    DirectInput8Wrapper();
    ~DirectInput8Wrapper();
    DirectInput8Wrapper(const DirectInput8Wrapper&) = delete;
    DirectInput8Wrapper& operator=(const DirectInput8Wrapper&) = delete;

    bool init(HINSTANCE instance, HWND window, std::string diPath, std::string xiPath);
    bool release();

    bool initKeyboard(HWND window);
    bool initControllerByDirectInput(HWND window);
    bool initControllerByXInput();
    bool loadControllerName(std::string path);
    bool loadKeyConfig(std::string path);

    // Start of a frame: read the devices.
    bool prepareCheckKeyInput();
    bool prepareCheckControllerInput();
    bool prepareCheckControllerInputByDirectInput();
    bool prepareCheckControllerInputByXInput();

    // End of a frame: advance the held-frame counters.
    void addKeyInputCounter();
    void addJoyStickInputCounter();
    void addJoyStickInputCounterByDirectInput();
    void addJoyStickInputCounterByXInput();

    // Held frames of game key n: the keyboard's count when above 0, else
    // the pad's; 1 on the first frame of a press, 0 while released.
    int checkInput(int n);
    void resetInput(int n, int value);
    // Whether the keyboard key of that DirectInput code was down at the
    // start of this frame.
    bool checkInputByKeyCode(int keyCode);
    int getControllerTable(int n);
    void setControllerTable(int n, int code);

    bool getPadUsedFlag() const { return padUsedFlag; }
    bool getDirectInputFlag() const { return directInputFlag; }

    static BOOL enumJoySticksCallbacks(const DIDEVICEINSTANCEA* instance, void* context);
    static BOOL enumObjectsCallback(const DIDEVICEOBJECTINSTANCEA* object, void* context);

    // For the configuration tool: writes a complete key-configuration file
    // with the default controller table, the threshold 600 and the given
    // pad name (empty: no DirectInput pad). The path may use backslashes.
    // False when the file cannot be created or fully written.
    static bool writeDefaultKeyConfig(const std::string& path, const std::string& padName = "");

    // Rewrites the controller table (bytes 0-39) of an existing
    // key-configuration file, leaving the rest as it is. False when the
    // file does not exist or cannot be written; nothing is shown.
    // Both writers write the whole file to a temporary file renamed over the
    // old one, which therefore stays whole when a write fails.
    static bool writeControllerTable(const std::string& path, const int (&table)[10]);

private:
    static const unsigned short keyCount = 10;
    static const unsigned short allKeyCount = 256;

    IDirectInput8* directInput;
    IDirectInputDevice8* keyboard;
    BYTE keyboardState[allKeyCount];
    IDirectInputDevice8* padDevice;
    DIJOYSTATE2 padState;
    XINPUT_STATE xinputState;
    BYTE keyboardTable[keyCount];
    int controllerTable[keyCount];
    int keyCounters[keyCount];
    int padCounters[keyCount];
    bool directInputFlag;
    bool padUsedFlag;
    DWORD xinputUserIndex;
};

} // namespace Kestrix
