#include <kestrix/direct_input8_wrapper.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <platform/file_replace.h>

namespace Kestrix {
namespace {

// The keyboard keys of the ten game keys; fixed for the run.
constexpr BYTE DEFAULT_KEYBOARD_TABLE[10] = {
    DIK_UP, DIK_DOWN, DIK_LEFT, DIK_RIGHT, DIK_Z, DIK_X, DIK_C, DIK_LSHIFT, DIK_ESCAPE, DIK_LCONTROL,
};

// XInput buttons by pad code 0 to 7.
constexpr WORD XINPUT_BUTTON_TABLE[8] = {
    XINPUT_GAMEPAD_A,
    XINPUT_GAMEPAD_B,
    XINPUT_GAMEPAD_X,
    XINPUT_GAMEPAD_Y,
    XINPUT_GAMEPAD_LEFT_SHOULDER,
    XINPUT_GAMEPAD_RIGHT_SHOULDER,
    XINPUT_GAMEPAD_START,
    XINPUT_GAMEPAD_BACK,
};

constexpr int CODE_STICK_UP = 100;
constexpr int CODE_STICK_DOWN = 101;
constexpr int CODE_STICK_LEFT = 102;
constexpr int CODE_STICK_RIGHT = 103;

constexpr int DEFAULT_STICK_THRESHOLD = 600;

// Layout of the key-configuration files.
constexpr std::streamoff TABLE_OFFSET = 0;
constexpr std::streamoff THRESHOLD_OFFSET = 40;
constexpr std::streamoff NAME_LENGTH_OFFSET = 44;
constexpr std::streamoff NAME_OFFSET = 50;

const char* const MSG_CREATE_DIRECTINPUT = "DirectInput8の生成に失敗しました。";
const char* const MSG_KEYBOARD_CREATE = "キーボードデバイスの生成に失敗しました。";
const char* const MSG_KEYBOARD_FORMAT = "キーボードを入力デバイスとして設定できませんでした。";
const char* const MSG_KEYBOARD_COOPERATIVE = "キーボードの協調レベルの設定に失敗しました。";
const char* const MSG_PAD_CREATE = "ゲームコントローラーデバイスの生成に失敗しました。";
const char* const MSG_PAD_FORMAT = "ゲームコントローラーを入力デバイスとして設定できませんでした。";
const char* const MSG_PAD_COOPERATIVE = "ゲームコントローラーの協調レベルの設定に失敗しました。";
const char* const MSG_PAD_PROPERTY = "ゲームコントローラーのプロパティの設定に失敗しました。";
const char* const MSG_KEY_CONFIG = "キーコンフィグファイルを開けません。";

// Process-wide state of the input module, shared by every instance: the
// stick threshold, the stored pad name, and what the enumeration callbacks
// work with.
int g_stickThreshold = DEFAULT_STICK_THRESHOLD;
std::string g_padName;
IDirectInput8* g_enumDirectInput = nullptr;
IDirectInputDevice8* g_enumPadDevice = nullptr;

void showError(const char* text)
{
    MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONEXCLAMATION);
}

// A counter climbs while its key is held and drops to 0 on release.
void advance(int& counter, bool held)
{
    if (!held)
        counter = 0;
    else if (counter < INT_MAX)
        ++counter;
}

// Reads a little-endian int32 at the given offset; false when the file
// ends before it.
bool readInt32(std::istream& in, std::streamoff offset, std::streamoff fileSize, std::int32_t& value)
{
    if (offset + 4 > fileSize)
        return false;
    unsigned char bytes[4];
    in.clear();
    in.seekg(offset);
    if (!in.read(reinterpret_cast<char*>(bytes), 4))
        return false;
    const std::uint32_t raw = static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
                              (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    value = static_cast<std::int32_t>(raw);
    return true;
}

void putInt32(std::vector<char>& out, std::int32_t value)
{
    const auto raw = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((raw >> shift) & 0xFF));
}

std::streamoff fileSizeOf(std::istream& in)
{
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0);
    return size < 0 ? 0 : size;
}

// The XInput threshold: the axis-unit threshold scaled to thumbstick units
// in single precision, cut toward zero.
int thumbThreshold(int threshold)
{
    const float scaled = static_cast<float>(threshold) * 32767.0f / 1200.0f;
    if (scaled >= 2147483648.0f)
        return INT_MAX;
    if (scaled < -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(scaled);
}

} // namespace

DirectInput8Wrapper::DirectInput8Wrapper()
    : directInput(nullptr)
    , keyboard(nullptr)
    , keyboardState{}
    , padDevice(nullptr)
    , padState{}
    , xinputState{}
    , keyboardTable{}
    , controllerTable{}
    , keyCounters{}
    , padCounters{}
    , directInputFlag(false)
    , padUsedFlag(false)
    , xinputUserIndex(static_cast<DWORD>(-1))
{
    std::copy(std::begin(DEFAULT_KEYBOARD_TABLE), std::end(DEFAULT_KEYBOARD_TABLE), keyboardTable);
}

DirectInput8Wrapper::~DirectInput8Wrapper()
{
    release();
}

bool DirectInput8Wrapper::init(HINSTANCE instance, HWND window, std::string diPath, std::string xiPath)
{
    // A second init starts from fresh devices.
    release();
    directInputFlag = false;
    padUsedFlag = false;
    xinputUserIndex = static_cast<DWORD>(-1);

    void* created = nullptr;
    if (FAILED(DirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8A, &created, nullptr)) || !created) {
        showError(MSG_CREATE_DIRECTINPUT);
        return false;
    }
    directInput = static_cast<IDirectInput8*>(created);
    g_enumDirectInput = directInput;

    if (!initKeyboard(window))
        return false;

    loadControllerName(diPath);

    // No pad at all is fine: the keyboard alone drives the game.
    if (!initControllerByDirectInput(window) && !initControllerByXInput())
        return true;

    // A pad without a readable table gets the default assignment.
    if (!loadKeyConfig(directInputFlag ? diPath : xiPath))
        std::copy(std::begin(defaultControllerTable), std::end(defaultControllerTable), controllerTable);
    padUsedFlag = true;

    if (!directInputFlag)
        g_stickThreshold = thumbThreshold(g_stickThreshold);
    return true;
}

bool DirectInput8Wrapper::release()
{
    if (keyboard) {
        keyboard->Unacquire();
        platform::safeRelease(keyboard);
    }
    if (padDevice) {
        if (g_enumPadDevice == padDevice)
            g_enumPadDevice = nullptr;
        padDevice->Unacquire();
        platform::safeRelease(padDevice);
    }
    if (directInput) {
        if (g_enumDirectInput == directInput)
            g_enumDirectInput = nullptr;
        platform::safeRelease(directInput);
    }
    return true;
}

bool DirectInput8Wrapper::initKeyboard(HWND window)
{
    if (!directInput)
        return false;
    if (keyboard)
        platform::safeRelease(keyboard);

    if (FAILED(directInput->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr)) || !keyboard) {
        keyboard = nullptr;
        showError(MSG_KEYBOARD_CREATE);
        return false;
    }
    if (FAILED(keyboard->SetDataFormat(&c_dfDIKeyboard))) {
        showError(MSG_KEYBOARD_FORMAT);
        return false;
    }
    // Background access: keys are read while the window is behind others too.
    if (FAILED(keyboard->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND))) {
        showError(MSG_KEYBOARD_COOPERATIVE);
        return false;
    }
    keyboard->Acquire();
    return true;
}

bool DirectInput8Wrapper::initControllerByDirectInput(HWND window)
{
    std::memset(&padState, 0, sizeof(padState));
    if (!directInput)
        return false;
    if (padDevice)
        platform::safeRelease(padDevice);

    g_enumDirectInput = directInput;
    g_enumPadDevice = nullptr;
    if (FAILED(directInput->EnumDevices(DI8DEVCLASS_GAMECTRL, enumJoySticksCallbacks, nullptr, DIEDFL_ATTACHEDONLY))) {
        platform::safeRelease(g_enumPadDevice);
        return false;
    }
    if (!g_enumPadDevice)
        return false;
    padDevice = g_enumPadDevice;

    // Any step failing gives the DirectInput pad up.
    const auto giveUp = [this](const char* message) {
        showError(message);
        g_enumPadDevice = nullptr;
        platform::safeRelease(padDevice);
        return false;
    };
    if (FAILED(padDevice->SetDataFormat(&c_dfDIJoystick2)))
        return giveUp(MSG_PAD_FORMAT);
    if (FAILED(padDevice->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND)))
        return giveUp(MSG_PAD_COOPERATIVE);
    if (FAILED(padDevice->EnumObjects(enumObjectsCallback, nullptr, DIDFT_ALL)))
        return giveUp(MSG_PAD_PROPERTY);
    g_enumPadDevice = nullptr;

    padDevice->Acquire();
    directInputFlag = true;
    return true;
}

bool DirectInput8Wrapper::initControllerByXInput()
{
    for (DWORD slot = 0; slot < XUSER_MAX_COUNT; ++slot) {
        if (XInputGetState(slot, &xinputState) == ERROR_SUCCESS) {
            xinputUserIndex = slot;
            return true;
        }
    }
    return false;
}

bool DirectInput8Wrapper::loadControllerName(std::string path)
{
    // The name comes from this file alone: without it no pad can match.
    g_padName.clear();

    std::ifstream in(platform::loosePath(path), std::ios::binary);
    if (!in) {
        showError(MSG_KEY_CONFIG);
        return false;
    }
    const std::streamoff size = fileSizeOf(in);

    std::int32_t length = 0;
    if (!readInt32(in, NAME_LENGTH_OFFSET, size, length) || length < 0) {
        showError(MSG_KEY_CONFIG);
        return false;
    }
    // Read only what the file holds, however long the stored length says
    // the name is.
    const std::streamoff available = std::max<std::streamoff>(size - NAME_OFFSET, 0);
    if (length > available)
        showError(MSG_KEY_CONFIG);
    const auto count = static_cast<std::size_t>(std::min<std::streamoff>(length, available));
    std::vector<char> buffer(count, '\0');
    if (count > 0) {
        in.clear();
        in.seekg(NAME_OFFSET);
        in.read(buffer.data(), static_cast<std::streamsize>(count));
    }
    const auto end = std::find(buffer.begin(), buffer.end(), '\0');
    g_padName.assign(buffer.begin(), end);
    return !g_padName.empty();
}

bool DirectInput8Wrapper::loadKeyConfig(std::string path)
{
    std::ifstream in(platform::loosePath(path), std::ios::binary);
    if (!in) {
        showError(MSG_KEY_CONFIG);
        return false;
    }
    const std::streamoff size = fileSizeOf(in);

    std::fill(std::begin(controllerTable), std::end(controllerTable), 0);
    for (int n = 0; n < keyCount; ++n) {
        std::int32_t code = 0;
        if (!readInt32(in, TABLE_OFFSET + 4 * n, size, code))
            break;
        controllerTable[n] = code;
    }
    std::int32_t threshold = 0;
    if (readInt32(in, THRESHOLD_OFFSET, size, threshold))
        g_stickThreshold = threshold;
    else
        showError(MSG_KEY_CONFIG);
    return true;
}

bool DirectInput8Wrapper::prepareCheckKeyInput()
{
    if (!keyboard)
        return false;
    const HRESULT result = keyboard->Acquire();
    if (result != DI_OK && result != S_FALSE)
        return false;
    keyboard->GetDeviceState(sizeof(keyboardState), keyboardState);
    return true;
}

bool DirectInput8Wrapper::prepareCheckControllerInput()
{
    if (!padUsedFlag)
        return true;
    if (directInputFlag)
        prepareCheckControllerInputByDirectInput();
    else
        prepareCheckControllerInputByXInput();
    return true;
}

bool DirectInput8Wrapper::prepareCheckControllerInputByDirectInput()
{
    if (!padDevice)
        return false;
    padDevice->Poll();
    const HRESULT result = padDevice->Acquire();
    if (result != DI_OK && result != S_FALSE) {
        // A pad that cannot be read (unplugged) holds no keys down.
        std::memset(&padState, 0, sizeof(padState));
        return false;
    }
    padDevice->GetDeviceState(sizeof(padState), &padState);
    return true;
}

bool DirectInput8Wrapper::prepareCheckControllerInputByXInput()
{
    if (xinputUserIndex >= XUSER_MAX_COUNT)
        return false;
    if (XInputGetState(xinputUserIndex, &xinputState) == ERROR_SUCCESS)
        return true;
    // An unplugged pad holds no keys down.
    std::memset(&xinputState, 0, sizeof(xinputState));
    return false;
}

void DirectInput8Wrapper::addKeyInputCounter()
{
    for (int n = 0; n < keyCount; ++n)
        advance(keyCounters[n], (keyboardState[keyboardTable[n]] & 0x80) != 0);
}

void DirectInput8Wrapper::addJoyStickInputCounter()
{
    if (!padUsedFlag)
        return;
    if (directInputFlag)
        addJoyStickInputCounterByDirectInput();
    else
        addJoyStickInputCounterByXInput();
}

void DirectInput8Wrapper::addJoyStickInputCounterByDirectInput()
{
    const long long t = g_stickThreshold;
    const int vertical = padState.lY < -t ? CODE_STICK_UP : (padState.lY > t ? CODE_STICK_DOWN : 0);
    const int horizontal = padState.lX < -t ? CODE_STICK_LEFT : (padState.lX > t ? CODE_STICK_RIGHT : 0);

    // A centred stick gives no direction, so it matches no table entry.
    for (int n = 0; n < 4; ++n) {
        const int code = controllerTable[n];
        advance(padCounters[n], (vertical != 0 && code == vertical) || (horizontal != 0 && code == horizontal));
    }
    for (int n = 4; n < keyCount; ++n) {
        const int button = controllerTable[n] & 0xFF;
        advance(padCounters[n], button < 128 && (padState.rgbButtons[button] & 0x80) != 0);
    }
}

void DirectInput8Wrapper::addJoyStickInputCounterByXInput()
{
    const long long t = g_stickThreshold;
    const XINPUT_GAMEPAD& pad = xinputState.Gamepad;

    // Both thumbsticks count; up wins over down, left over right.
    int vertical = 0;
    if (pad.sThumbLY > t || pad.sThumbRY > t)
        vertical = CODE_STICK_UP;
    else if (pad.sThumbLY < -t || pad.sThumbRY < -t)
        vertical = CODE_STICK_DOWN;
    int horizontal = 0;
    if (pad.sThumbLX < -t || pad.sThumbRX < -t)
        horizontal = CODE_STICK_LEFT;
    else if (pad.sThumbLX > t || pad.sThumbRX > t)
        horizontal = CODE_STICK_RIGHT;

    for (int n = 0; n < 4; ++n) {
        const int code = controllerTable[n];
        advance(padCounters[n], (vertical != 0 && code == vertical) || (horizontal != 0 && code == horizontal));
    }
    for (int n = 4; n < keyCount; ++n) {
        const int button = controllerTable[n] & 0xFF;
        advance(padCounters[n], button < 8 && (pad.wButtons & XINPUT_BUTTON_TABLE[button]) != 0);
    }
}

int DirectInput8Wrapper::checkInput(int n)
{
    if (n < 0 || n >= keyCount)
        return 0;
    if (keyCounters[n] > 0)
        return keyCounters[n];
    if (padCounters[n] > 0)
        return padCounters[n];
    return 0;
}

void DirectInput8Wrapper::resetInput(int n, int value)
{
    if (n < 0 || n >= keyCount)
        return;
    keyCounters[n] = value;
    padCounters[n] = value;
}

bool DirectInput8Wrapper::checkInputByKeyCode(int keyCode)
{
    if (keyCode < 0 || keyCode >= allKeyCount)
        return false;
    return (keyboardState[keyCode] & 0x80) != 0;
}

int DirectInput8Wrapper::getControllerTable(int n)
{
    if (n < 0 || n >= keyCount)
        return 0;
    return controllerTable[n];
}

void DirectInput8Wrapper::setControllerTable(int n, int code)
{
    if (n < 0 || n >= keyCount)
        return;
    controllerTable[n] = code;
}

BOOL DirectInput8Wrapper::enumJoySticksCallbacks(const DIDEVICEINSTANCEA* instance, void*)
{
    if (!instance || !g_enumDirectInput)
        return DIENUM_CONTINUE;
    // Whole names, case-sensitive; an empty stored name matches nothing.
    const std::string product(instance->tszProductName, strnlen(instance->tszProductName, DI_NAME_CAPACITY));
    if (g_padName.empty() || product != g_padName)
        return DIENUM_CONTINUE;

    IDirectInputDevice8* device = nullptr;
    if (FAILED(g_enumDirectInput->CreateDevice(instance->guidInstance, &device, nullptr)) || !device) {
        showError(MSG_PAD_CREATE);
        return DIENUM_CONTINUE;
    }
    g_enumPadDevice = device;
    return DIENUM_STOP;
}

BOOL DirectInput8Wrapper::enumObjectsCallback(const DIDEVICEOBJECTINSTANCEA* object, void*)
{
    if (!object || !g_enumPadDevice)
        return DIENUM_STOP;
    if ((object->dwType & DIDFT_AXIS) == 0)
        return DIENUM_CONTINUE;

    DIPROPRANGE range{};
    range.diph.dwSize = sizeof(DIPROPRANGE);
    range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    range.diph.dwObj = object->dwType;
    range.diph.dwHow = DIPH_BYID;
    range.lMin = -1000;
    range.lMax = +1000;
    if (FAILED(g_enumPadDevice->SetProperty(DIPROP_RANGE, &range.diph)))
        return DIENUM_STOP;
    return DIENUM_CONTINUE;
}

bool DirectInput8Wrapper::writeDefaultKeyConfig(const std::string& path, const std::string& padName)
{
    if (padName.size() > static_cast<std::size_t>(INT32_MAX) - NAME_OFFSET)
        return false;
    std::vector<char> bytes;
    for (int code : defaultControllerTable)
        putInt32(bytes, code);
    putInt32(bytes, DEFAULT_STICK_THRESHOLD);
    putInt32(bytes, static_cast<std::int32_t>(padName.size()));
    bytes.push_back('\0');
    bytes.push_back('\0');
    bytes.insert(bytes.end(), padName.begin(), padName.end());

    return platform::replaceFile(platform::loosePath(path), bytes.data(), bytes.size());
}

bool DirectInput8Wrapper::writeControllerTable(const std::string& path, const int (&table)[10])
{
    // The file must exist; everything after the table stays, and the whole
    // file goes back through a temporary file renamed over it.
    const std::string loose = platform::loosePath(path);
    std::ifstream in(loose, std::ios::binary);
    if (!in)
        return false;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    in.close();

    std::vector<char> codes;
    for (int code : table)
        putInt32(codes, code);
    const auto offset = static_cast<std::size_t>(TABLE_OFFSET);
    if (bytes.size() < offset + codes.size())
        bytes.resize(offset + codes.size(), '\0');
    std::copy(codes.begin(), codes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return platform::replaceFile(loose, bytes.data(), bytes.size());
}

} // namespace Kestrix
