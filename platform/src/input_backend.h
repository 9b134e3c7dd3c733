// What the DirectInput and XInput front ends need from a source of input:
// the SDL devices, or the scripted ones of the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "platform/xinput.h"

namespace platform::input {

constexpr int MAX_PAD_AXES = 8;
constexpr int MAX_PAD_BUTTONS = 128;
constexpr int MAX_PAD_HATS = 4;

// A game controller as enumeration sees it. The id stays the same while
// the pad is attached and is never given to another pad.
struct PadDescription {
    std::uint32_t id = 0;
    std::string name;
    int axisCount = 0;
    int buttonCount = 0;
    int hatCount = 0;
};

// One reading of a game controller. Axes from -1.0 to +1.0; hats in
// hundredths of a degree clockwise from up, -1 when centred.
struct PadReading {
    double axes[MAX_PAD_AXES] = {};
    bool buttons[MAX_PAD_BUTTONS] = {};
    int hats[MAX_PAD_HATS] = {-1, -1, -1, -1};
};

class Backend {
public:
    virtual ~Backend() = default;

    // 256 bytes by DirectInput key code, 0x80 while down.
    virtual void readKeyboard(BYTE state[256]) = 0;

    // The attached game controllers, in a stable order.
    virtual std::vector<PadDescription> pads() = 0;
    // Opens a pad for reading and fills in its counts; false when it is
    // not attached. Every successful open is matched by one close.
    virtual bool openPad(std::uint32_t id, PadDescription& description) = 0;
    virtual void closePad(std::uint32_t id) = 0;
    // False once the pad has been detached.
    virtual bool readPad(std::uint32_t id, PadReading& reading) = 0;

    // The pad in XInput slot 0 to 3; false when none is connected there.
    virtual bool readXInput(DWORD slot, XINPUT_GAMEPAD& gamepad) = 0;
};

// The backend the environment or a test chose.
Backend& activeBackend();

Backend& sdlBackend();
Backend& scriptBackend();

} // namespace platform::input
