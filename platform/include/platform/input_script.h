// Scripted keyboard and pads for tests (ORVALE_INPUT=script, or
// platform::setBackendOverride(Family::Input, "script")). A test sets keys
// and attaches, moves and detaches pads between frames; the DirectInput and
// XInput calls then read exactly that.
#pragma once

#include <string>

#include "platform/win32.h"

namespace platform::input {

// The DirectInput key code of an SDL scancode, 0 when it has none.
BYTE directInputKeyCode(int sdlScancode);

} // namespace platform::input

namespace platform::input::script {

// Releases every key and detaches every pad.
void reset();

// Keyboard, by DirectInput key code (DIK_).
void setKey(BYTE keyCode, bool down);
void releaseAllKeys();

// A DirectInput game controller with the given product name; returns its
// id for the calls below. Axes start centred, buttons released.
int attachDirectInputPad(const std::string& productName, int axisCount = 2, int buttonCount = 32);
void detachDirectInputPad(int pad);
// Axis position from -1.0 (left, up) to +1.0 (right, down); the device
// reports it scaled to the range set on that axis.
void setDirectInputAxis(int pad, int axis, double position);
void setDirectInputButton(int pad, int button, bool down);

// XInput pads by slot (0 to 3). Attaching gives a centred pad with no
// buttons down.
void attachXInputPad(DWORD slot);
void detachXInputPad(DWORD slot);
void setXInputButtons(DWORD slot, WORD buttons);
void setXInputThumbs(DWORD slot, int leftX, int leftY, int rightX, int rightY);
void setXInputTriggers(DWORD slot, BYTE left, BYTE right);

} // namespace platform::input::script
