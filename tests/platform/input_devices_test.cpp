/*
 * Drives the DirectInput and XInput calls against a scripted input backend, and once against the
 * SDL one. The fixture selects the script and creates the DirectInput object; the tests then press
 * keys or attach pads through the script and read them back through the device calls. A device
 * needs a data format and then Acquire before GetDeviceState answers. The backend choice, the
 * script and the pending faults outlive a single test, so the fixture clears them on both sides
 * and the SDL test restores the backend choice itself.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <platform/backend.h>
#include <platform/dinput.h>
#include <platform/fault.h>
#include <platform/input_script.h>
#include <platform/xinput.h>

#include <string>
#include <vector>

namespace script = platform::input::script;

namespace {

class InputDevicesTest : public ::testing::Test {
protected:
    // The backend is chosen and old pads and faults are cleared before the object is created, so
    // nothing left by an earlier test can reach DirectInput8Create. If the creation fails, the
    // assertion skips the test body, but TearDown still runs.
    void SetUp() override
    {
        platform::setBackendOverride(platform::Family::Input, "script");
        script::reset();
        platform::fault::reset();
        void* created = nullptr;
        ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &created, nullptr), DI_OK);
        input_ = static_cast<IDirectInput8A*>(created);
    }

    // Releases the DirectInput object while the scripted backend is still selected, and gives up
    // the override last.
    void TearDown() override
    {
        platform::safeRelease(input_);
        platform::fault::reset();
        script::reset();
        platform::setBackendOverride(platform::Family::Input, "");
    }

    // Holds copies of the name and GUID, so a result can be used after the enumeration callback
    // has returned.
    struct Found {
        std::string name;
        GUID guid;
    };

    // Lists the attached controllers in the order EnumDevices reports them. The callback has no
    // captures, as it must convert to a plain function pointer, so the vector reaches it through
    // the ref argument.
    std::vector<Found> gameControllers()
    {
        std::vector<Found> found;
        const auto collect = [](LPCDIDEVICEINSTANCEA instance, LPVOID ref) -> BOOL {
            static_cast<std::vector<Found>*>(ref)->push_back({instance->tszProductName, instance->guidInstance});
            return DIENUM_CONTINUE;
        };
        EXPECT_EQ(input_->EnumDevices(DI8DEVCLASS_GAMECTRL, collect, &found, DIEDFL_ATTACHEDONLY), DI_OK);
        return found;
    }

    // The caller owns the returned device and must release it. It starts as null, so tests can
    // check for a failed creation before using it.
    IDirectInputDevice8A* openPad(const GUID& guid)
    {
        IDirectInputDevice8A* device = nullptr;
        EXPECT_EQ(input_->CreateDevice(guid, &device, nullptr), DI_OK);
        return device;
    }

    IDirectInput8A* input_ = nullptr;
};

TEST_F(InputDevicesTest, CreationChecksItsArgumentsAndCanBeToldToFail)
{
    // Starts as a non-null marker, so finding null afterwards proves that the failed call cleared
    // it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8A, &out, nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(out, nullptr);
    // A well-formed GUID that names a device and not an interface, so the version check passes and
    // the interface check has to refuse it.
    EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, GUID_SysKeyboard, &out, nullptr), DIERR_NOINTERFACE);
    // The arguments are valid this time, so the failure can only come from the injected fault.
    platform::fault::failNext("DirectInput8Create");
    EXPECT_TRUE(FAILED(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr)));
    EXPECT_EQ(out, nullptr);

    IDirectInputDevice8A* device = reinterpret_cast<IDirectInputDevice8A*>(1);
    platform::fault::failNext("CreateDevice");
    EXPECT_TRUE(FAILED(input_->CreateDevice(GUID_SysKeyboard, &device, nullptr)));
    EXPECT_EQ(device, nullptr);
    // An instance that names no attached device.
    EXPECT_EQ(input_->CreateDevice(IID_IDirectInput8A, &device, nullptr), DIERR_DEVICENOTREG);
}

TEST_F(InputDevicesTest, KeyboardReportsScriptedKeysOnceAcquired)
{
    IDirectInputDevice8A* keyboard = nullptr;
    ASSERT_EQ(input_->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
    BYTE state[256];

    EXPECT_EQ(keyboard->Acquire(), DIERR_INVALIDPARAM) << "no data format yet";
    // A joystick layout is refused on a keyboard, and the device still accepts the right format
    // afterwards.
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIJoystick2), DIERR_INVALIDPARAM);
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    // Exclusive and non-exclusive contradict each other, so the pair is refused.
    EXPECT_EQ(keyboard->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_EXCLUSIVE), DIERR_INVALIDPARAM);
    ASSERT_EQ(keyboard->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(state), state), DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    // Acquiring twice is no error: S_FALSE still counts as success and only says that the device
    // was already acquired.
    EXPECT_EQ(keyboard->Acquire(), S_FALSE);
    // The size has to match the data format, which is 256 bytes for the keyboard, one for each key
    // code.
    EXPECT_EQ(keyboard->GetDeviceState(100, state), DIERR_INVALIDPARAM);

    script::setKey(DIK_HOME, true);
    script::setKey(DIK_ESCAPE, true);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(state), state), DI_OK);
    // Checks all 256 bytes, so a key that landed on a wrong code would show as well. A held key
    // reads 0x80.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(state[code], code == DIK_HOME || code == DIK_ESCAPE ? 0x80 : 0x00) << code;

    EXPECT_EQ(keyboard->Unacquire(), DI_OK);
    // The script still holds both keys down, so the refusal comes from the lost acquisition alone.
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(state), state), DIERR_NOTACQUIRED);
    keyboard->Release();
}

TEST_F(InputDevicesTest, GameControllersAreEnumeratedByProductName)
{
    script::attachDirectInputPad("Arcade Stick");
    // The middle pad is the one removed, so the check covers both the gap it leaves and the order
    // of the pads around it.
    const int gone = script::attachDirectInputPad("Old Pad");
    script::attachDirectInputPad("Twin Pad");
    script::detachDirectInputPad(gone);

    const auto found = gameControllers();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "Arcade Stick");
    EXPECT_EQ(found[1].name, "Twin Pad");
    // CreateDevice picks the pad by this GUID, so two attached pads must not share one.
    EXPECT_FALSE(found[0].guid == found[1].guid);

    // A callback may create the device it was shown and stop there.
    struct Context {
        IDirectInput8A* input;
        IDirectInputDevice8A* device = nullptr;
        int seen = 0;
    } context{input_};
    const auto createFirst = [](LPCDIDEVICEINSTANCEA instance, LPVOID ref) -> BOOL {
        auto* c = static_cast<Context*>(ref);
        ++c->seen;
        // Stops after the first device it manages to create. With two pads attached, a count of
        // one shows that DIENUM_STOP ended the enumeration.
        return c->input->CreateDevice(instance->guidInstance, &c->device, nullptr) == DI_OK ? DIENUM_STOP : DIENUM_CONTINUE;
    };
    EXPECT_EQ(input_->EnumDevices(DI8DEVCLASS_GAMECTRL, createFirst, &context, DIEDFL_ATTACHEDONLY), DI_OK);
    EXPECT_EQ(context.seen, 1);
    ASSERT_NE(context.device, nullptr);
    context.device->Release();

    platform::fault::failNext("EnumDevices");
    EXPECT_TRUE(FAILED(input_->EnumDevices(DI8DEVCLASS_GAMECTRL, createFirst, &context, DIEDFL_ATTACHEDONLY)));
}

TEST_F(InputDevicesTest, AxesAreScaledToTheRangeSetOnThem)
{
    const int pad = script::attachDirectInputPad("Arcade Stick", 3, 16);
    const auto found = gameControllers();
    ASSERT_EQ(found.size(), 1u);
    IDirectInputDevice8A* device = openPad(found[0].guid);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->SetDataFormat(&c_dfDIJoystick2), DI_OK);

    // Objects: three axes, then sixteen buttons.
    struct Objects {
        std::vector<DWORD> types;
    } objects;
    const auto collect = [](LPCDIDEVICEOBJECTINSTANCEA object, LPVOID ref) -> BOOL {
        static_cast<Objects*>(ref)->types.push_back(object->dwType);
        return DIENUM_CONTINUE;
    };
    ASSERT_EQ(device->EnumObjects(collect, &objects, DIDFT_ALL), DI_OK);
    // Three axes and sixteen buttons make 19, so the pad reports no other kind of object.
    ASSERT_EQ(objects.types.size(), 19u);
    int axes = 0;
    for (DWORD type : objects.types)
        axes += (type & DIDFT_AXIS) != 0;
    EXPECT_EQ(axes, 3);

    // X and Y to -1000..1000 by ID; Z keeps the default 0..65535.
    for (int i = 0; i < 2; ++i) {
        DIPROPRANGE range{};
        // The type value from EnumObjects also carries the instance number, so with DIPH_BYID it
        // picks out a single axis. The first two axes listed are the ones read back as lX and lY.
        range.diph = {sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), objects.types[i], DIPH_BYID};
        range.lMin = -1000;
        range.lMax = 1000;
        ASSERT_EQ(device->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
    }
    DIPROPRANGE bad{};
    // Asks for axis instance 5, which a pad with three axes does not have.
    bad.diph = {sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(5), DIPH_BYID};
    bad.lMin = -1;
    bad.lMax = 1;
    EXPECT_EQ(device->SetProperty(DIPROP_RANGE, &bad.diph), DIERR_OBJECTNOTFOUND);
    platform::fault::failNext("SetProperty");
    EXPECT_TRUE(FAILED(device->SetProperty(DIPROP_RANGE, &bad.diph)));

    ASSERT_EQ(device->Acquire(), DI_OK);
    // Positions run from -1 to 1 and map linearly onto the range: -0.601 on -1000..1000 gives
    // -601.
    const struct {
        double position;
        LONG scaled;
    } cases[] = {{0.0, 0}, {-1.0, -1000}, {1.0, 1000}, {-0.601, -601}, {0.6, 600}};
    DIJOYSTATE2 state{};
    for (const auto& c : cases) {
        script::setDirectInputAxis(pad, 0, c.position);
        // Y gets the opposite of X, so swapped axes would fail.
        script::setDirectInputAxis(pad, 1, -c.position);
        EXPECT_EQ(device->Poll(), DI_OK);
        ASSERT_EQ(device->GetDeviceState(sizeof(state), &state), DI_OK);
        EXPECT_EQ(state.lX, c.scaled) << c.position;
        EXPECT_EQ(state.lY, -c.scaled) << c.position;
        // Z is never moved. The middle of 0..65535 is 32767.5, which has to read as 32768.
        EXPECT_EQ(state.lZ, 32768);
    }

    // Button 15 is the last of the sixteen, and its neighbour must stay up.
    script::setDirectInputButton(pad, 15, true);
    ASSERT_EQ(device->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.rgbButtons[15], 0x80);
    EXPECT_EQ(state.rgbButtons[14], 0x00);
    // All bits set is how DirectInput reports a centred hat, and this pad has none to press.
    EXPECT_EQ(state.rgdwPOV[0], 0xFFFFFFFFu);

    // Unplugged: the device is lost and cannot be acquired again.
    script::detachDirectInputPad(pad);
    EXPECT_EQ(device->Poll(), DIERR_INPUTLOST);
    EXPECT_EQ(device->Acquire(), DIERR_UNPLUGGED);
    EXPECT_EQ(device->GetDeviceState(sizeof(state), &state), DIERR_NOTACQUIRED);
    device->Release();
}

TEST_F(InputDevicesTest, XInputSlotsReportConnectedPads)
{
    XINPUT_STATE state{};
    state.dwPacketNumber = 77;
    // Slot 4 lies past the last valid one, and it must answer just like an empty slot.
    for (DWORD slot = 0; slot < 5; ++slot)
        EXPECT_EQ(XInputGetState(slot, &state), ERROR_DEVICE_NOT_CONNECTED) << slot;
    EXPECT_EQ(state.dwPacketNumber, 77u) << "untouched when not connected";

    script::attachXInputPad(2);
    script::setXInputButtons(2, XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_START);
    // Values outside the signed 16-bit range are clamped and do not wrap: -40000 becomes -32768
    // and 40000 becomes 32767, while 1234 passes unchanged.
    script::setXInputThumbs(2, -40000, 1234, 0, 40000);
    ASSERT_EQ(XInputGetState(2, &state), ERROR_SUCCESS);
    EXPECT_EQ(state.Gamepad.wButtons, XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_START);
    EXPECT_EQ(state.Gamepad.sThumbLX, -32768);
    EXPECT_EQ(state.Gamepad.sThumbLY, 1234);
    EXPECT_EQ(state.Gamepad.sThumbRY, 32767);

    // The packet number moves only when the state does.
    const DWORD packet = state.dwPacketNumber;
    ASSERT_EQ(XInputGetState(2, &state), ERROR_SUCCESS);
    EXPECT_EQ(state.dwPacketNumber, packet);
    script::setXInputButtons(2, 0);
    ASSERT_EQ(XInputGetState(2, &state), ERROR_SUCCESS);
    EXPECT_NE(state.dwPacketNumber, packet);

    script::detachXInputPad(2);
    EXPECT_EQ(XInputGetState(2, &state), ERROR_DEVICE_NOT_CONNECTED);
    // With no pad in the slot the answer comes without a state to fill, so a null pointer is
    // accepted here.
    EXPECT_EQ(XInputGetState(0, nullptr), ERROR_DEVICE_NOT_CONNECTED);
}

// The table shows how paired keys differ by 0x80: Return is 0x1C and keypad Enter 0x9C, left
// Control 0x1D and right Control 0x9D. Scancodes without a DirectInput code give 0.
TEST(InputKeyMap, SdlScancodesBecomeDirectInputCodes)
{
    const struct {
        SDL_Scancode scancode;
        BYTE code;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},  {SDL_SCANCODE_Z, 0x2C},         {SDL_SCANCODE_X, 0x2D},
        {SDL_SCANCODE_C, 0x2E},             {SDL_SCANCODE_P, 0x19},         {SDL_SCANCODE_R, 0x13},
        {SDL_SCANCODE_Q, 0x10},             {SDL_SCANCODE_RETURN, 0x1C},    {SDL_SCANCODE_LSHIFT, 0x2A},
        {SDL_SCANCODE_LCTRL, 0x1D},         {SDL_SCANCODE_UP, 0xC8},        {SDL_SCANCODE_DOWN, 0xD0},
        {SDL_SCANCODE_LEFT, 0xCB},          {SDL_SCANCODE_RIGHT, 0xCD},     {SDL_SCANCODE_HOME, 0xC7},
        {SDL_SCANCODE_KP_ENTER, 0x9C},      {SDL_SCANCODE_RCTRL, 0x9D},     {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_UNKNOWN, 0},          {SDL_SCANCODE_KP_HEXADECIMAL, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::input::directInputKeyCode(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
    // One step outside the table at either end must give 0 as well, since SDL_NUM_SCANCODES is one
    // past the last index.
    EXPECT_EQ(platform::input::directInputKeyCode(-1), 0);
    EXPECT_EQ(platform::input::directInputKeyCode(SDL_NUM_SCANCODES), 0);

    // No two scancodes of a standard keyboard share a code, except the two
    // that are one key on different layouts.
    int seen[256] = {};
    // Counts how many scancodes lead to each code. Entry 0 gathers all those without a code, so it
    // is left out of the checks.
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode)
        ++seen[platform::input::directInputKeyCode(scancode)];
    EXPECT_EQ(seen[DIK_BACKSLASH], 2);
    EXPECT_EQ(seen[DIK_Z], 1);
    EXPECT_EQ(seen[DIK_UP], 1);
}

// The SDL backend starts without a display or pads and reads a quiet
// keyboard and no XInput pad.
TEST(InputSdlBackend, RunsWithoutDisplayOrPads)
{
    // This test has no fixture, so it selects the backend itself and must clear the override at
    // the end.
    platform::setBackendOverride(platform::Family::Input, "sdl");
    void* created = nullptr;
    ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &created, nullptr), DI_OK);
    auto* input = static_cast<IDirectInput8A*>(created);

    IDirectInputDevice8A* keyboard = nullptr;
    ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(keyboard->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    BYTE state[256];
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(state), state), DI_OK);
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(state[code], 0) << code;

    int controllers = 0;
    const auto count = [](LPCDIDEVICEINSTANCEA, LPVOID ref) -> BOOL {
        ++*static_cast<int*>(ref);
        return DIENUM_CONTINUE;
    };
    // Only the call's success is checked, not the count, because the machine running the test may
    // have a real controller.
    EXPECT_EQ(input->EnumDevices(DI8DEVCLASS_GAMECTRL, count, &controllers, DIEDFL_ATTACHEDONLY), DI_OK);
    for (DWORD slot = 0; slot < XUSER_MAX_COUNT; ++slot) {
        XINPUT_STATE pad{};
        const DWORD result = XInputGetState(slot, &pad);
        // Either answer is accepted for the same reason: a real pad may sit in the slot.
        EXPECT_TRUE(result == ERROR_SUCCESS || result == ERROR_DEVICE_NOT_CONNECTED);
    }

    keyboard->Release();
    input->Release();

    // Pads shut down behind the backend's back are started again.
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    XINPUT_STATE pad{};
    // This read has to bring the subsystem up again by itself, which SDL_WasInit confirms below.
    const DWORD result = XInputGetState(0, &pad);
    EXPECT_TRUE(result == ERROR_SUCCESS || result == ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    platform::setBackendOverride(platform::Family::Input, "");
}

} // namespace
