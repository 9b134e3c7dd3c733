// Keyboard and game-controller devices: the DirectInput 8 names the engine
// uses. The keyboard's state is 256 bytes indexed by DIK_ key codes (bit 7
// set while the key is down); game controllers report a DIJOYSTATE2 whose
// axes are scaled to the range the caller sets.
#pragma once

#include "platform/com.h"
#include "platform/win32.h"

using CHAR = char;

#ifndef CALLBACK
#define CALLBACK
#endif

// High byte is the major version and low byte the minor, so 0x0800 is 8.0; it is the `version`
// argument of DirectInput8Create.
constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

// Interface and device identifiers.
extern const IID IID_IDirectInput8A;
// Can be handed straight to CreateDevice, so the system keyboard needs no enumeration first.
extern const GUID GUID_SysKeyboard;

// Result codes.
constexpr HRESULT DI_OK = S_OK;
// A success code, not a failure: SUCCEEDED accepts it, and only a comparison with DI_OK tells the
// two apart.
constexpr HRESULT DI_NOEFFECT = S_FALSE;
// This and the next three share their values with the general COM codes, so one switch cannot list
// both names of a pair.
constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DIERR_NOINTERFACE = E_NOINTERFACE;
constexpr HRESULT DIERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DIERR_GENERIC = E_FAIL;
// The literal has its top bit set and is unsigned; the cast keeps the bits and makes the HRESULT
// negative, which is what FAILED tests.
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
// Means a device that was acquired has lost its input, and it must be acquired again before its
// state can be read.
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
// The same value as the general access-denied code, so the two cannot be told apart by number.
constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT DIERR_UNPLUGGED = static_cast<HRESULT>(0x80040209u);
constexpr HRESULT DIERR_OBJECTNOTFOUND = static_cast<HRESULT>(0x80070002u);
constexpr HRESULT DIERR_ACQUIRED = static_cast<HRESULT>(0x800700AAu);
constexpr HRESULT DIERR_UNSUPPORTED = E_NOTIMPL;

// Device classes and enumeration flags.
constexpr DWORD DI8DEVCLASS_ALL = 0;
constexpr DWORD DI8DEVCLASS_KEYBOARD = 3;
constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;
constexpr DWORD DIEDFL_ALLDEVICES = 0x00000000;
constexpr DWORD DIEDFL_ATTACHEDONLY = 0x00000001;

// What an enumeration callback returns: zero ends the enumeration early, DIENUM_CONTINUE asks for
// the next item.
constexpr BOOL DIENUM_STOP = 0;
constexpr BOOL DIENUM_CONTINUE = 1;

// Cooperative levels.
constexpr DWORD DISCL_EXCLUSIVE = 0x00000001;
// A cooperative level joins one of exclusive or nonexclusive with one of foreground or background,
// as DISCL_NONEXCLUSIVE | DISCL_FOREGROUND = 0x06.
constexpr DWORD DISCL_NONEXCLUSIVE = 0x00000002;
constexpr DWORD DISCL_FOREGROUND = 0x00000004;
constexpr DWORD DISCL_BACKGROUND = 0x00000008;
constexpr DWORD DISCL_NOWINKEY = 0x00000010;

// Object types as EnumObjects reports them in dwType: the kind in the low
// byte, the instance number of that kind above it.
constexpr DWORD DIDFT_ALL = 0x00000000;
constexpr DWORD DIDFT_RELAXIS = 0x00000001;
constexpr DWORD DIDFT_ABSAXIS = 0x00000002;
// A mask of both axis kinds (0x03), for filtering; a single object has one of the two bits, so
// test with & rather than ==.
constexpr DWORD DIDFT_AXIS = DIDFT_RELAXIS | DIDFT_ABSAXIS;
constexpr DWORD DIDFT_PSHBUTTON = 0x00000004;
constexpr DWORD DIDFT_TGLBUTTON = 0x00000008;
constexpr DWORD DIDFT_BUTTON = DIDFT_PSHBUTTON | DIDFT_TGLBUTTON;
constexpr DWORD DIDFT_POV = 0x00000010;
// Bits 8 to 23, which leaves 16 bits for the instance number.
constexpr DWORD DIDFT_INSTANCEMASK = 0x00FFFF00;
// Instance 2 gives 0x200, and or-ing in DIDFT_ABSAXIS gives the full ID 0x202. Numbers above
// 0xFFFF lose their high bits: 0x10000 comes out as 0.
constexpr DWORD DIDFT_MAKEINSTANCE(DWORD n) { return (n << 8) & DIDFT_INSTANCEMASK; }
// Undoes DIDFT_MAKEINSTANCE: 0x202 gives 2, the kind in the low byte being masked off before the
// shift.
constexpr DWORD DIDFT_GETINSTANCE(DWORD type) { return (type & DIDFT_INSTANCEMASK) >> 8; }
constexpr DWORD DIDFT_GETTYPE(DWORD type) { return type & 0xFF; }

// Properties.
constexpr DWORD DIPH_DEVICE = 0;
// Says how to read dwObj: here as a byte offset into the data format, with DIPH_BYID as an
// object's dwType, and with DIPH_DEVICE as 0 for the whole device.
constexpr DWORD DIPH_BYOFFSET = 1;
constexpr DWORD DIPH_BYID = 2;

// Common start of each property structure. dwSize counts the whole structure and dwHeaderSize this
// header alone, so a DIPROPRANGE sets them to different values.
struct DIPROPHEADER {
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};
using LPDIPROPHEADER = DIPROPHEADER*;
using LPCDIPROPHEADER = const DIPROPHEADER*;

struct DIPROPRANGE {
    // Must stay the first member: SetProperty takes a pointer to the header and reaches the range
    // behind it through that address.
    DIPROPHEADER diph;
    LONG lMin;
    LONG lMax;
};

// The range of an axis (a DIPROPRANGE, by object ID).
extern const GUID DIPROP_RANGE;

// Data formats a device can report in.
struct DIDATAFORMAT {
    DWORD dwSize;
    // Bytes in one state report; the size given to GetDeviceState has to agree with it, 256 for
    // the keyboard.
    DWORD dwDataSize;
};
using LPCDIDATAFORMAT = const DIDATAFORMAT*;

// 256 bytes, one per DIK_ key code.
extern const DIDATAFORMAT c_dfDIKeyboard;
// A DIJOYSTATE2.
extern const DIDATAFORMAT c_dfDIJoystick2;

// State of a game controller: axes in the range set by DIPROP_RANGE
// (0 to 65535 until set), point-of-view hats in hundredths of a degree
// (0xFFFFFFFF centred), buttons with bit 7 set while down.
struct DIJOYSTATE2 {
    LONG lX;
    LONG lY;
    LONG lZ;
    LONG lRx;
    LONG lRy;
    LONG lRz;
    LONG rglSlider[2];
    // Angles run clockwise from up, so 9000 is right and 18000 down. Check for the centred value
    // before doing arithmetic, as it is a huge number in an unsigned DWORD.
    DWORD rgdwPOV[4];
    BYTE rgbButtons[128];
};

// Names are zero-terminated, at most 259 bytes.
constexpr DWORD DI_NAME_CAPACITY = 260;

struct DIDEVICEINSTANCEA {
    DWORD dwSize;
    // Names this one device and is what CreateDevice takes; guidProduct is shared by devices of
    // the same model.
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    CHAR tszInstanceName[DI_NAME_CAPACITY];
    CHAR tszProductName[DI_NAME_CAPACITY];
};
using LPCDIDEVICEINSTANCEA = const DIDEVICEINSTANCEA*;

struct DIDEVICEOBJECTINSTANCEA {
    DWORD dwSize;
    GUID guidType;
    DWORD dwOfs;
    // Can be copied into dwObj with DIPH_BYID to set a property, such as the range, on this object
    // alone.
    DWORD dwType;
    DWORD dwFlags;
    CHAR tszName[DI_NAME_CAPACITY];
};
using LPCDIDEVICEOBJECTINSTANCEA = const DIDEVICEOBJECTINSTANCEA*;

using LPDIENUMDEVICESCALLBACKA = BOOL(CALLBACK*)(LPCDIDEVICEINSTANCEA, LPVOID);
using LPDIENUMDEVICEOBJECTSCALLBACKA = BOOL(CALLBACK*)(LPCDIDEVICEOBJECTINSTANCEA, LPVOID);

// One input device: the keyboard or a game controller.
struct IDirectInputDevice8A : IUnknown {
    // Comes before Acquire, since the format fixes the layout that GetDeviceState fills in.
    virtual HRESULT SetDataFormat(LPCDIDATAFORMAT format) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    // `ref` is passed through to the callback, the way to hand it the caller's own object; `flags`
    // takes DIDFT_ values to narrow the kinds reported.
    virtual HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID ref, DWORD flags) = 0;
    virtual HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    // For devices that must be asked for fresh data; call it before GetDeviceState while the
    // device is acquired.
    virtual HRESULT Poll() = 0;
    virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;
};
using IDirectInputDevice8 = IDirectInputDevice8A;
using LPDIRECTINPUTDEVICE8A = IDirectInputDevice8A*;
using LPDIRECTINPUTDEVICE8 = IDirectInputDevice8A*;

// The device enumerator and factory.
struct IDirectInput8A : IUnknown {
    // On success the caller owns a reference to *device and must release it. `outer` is for COM
    // aggregation and is null without it.
    virtual HRESULT CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8A* device, IUnknown* outer) = 0;
    virtual HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback, LPVOID ref, DWORD flags) = 0;
};
using IDirectInput8 = IDirectInput8A;
using LPDIRECTINPUT8A = IDirectInput8A*;
using LPDIRECTINPUT8 = IDirectInput8A*;

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, LPVOID* out, IUnknown* outer);

// Key codes: the scan codes of a PC keyboard, extended keys with bit 7 set.
constexpr BYTE DIK_ESCAPE = 0x01;
constexpr BYTE DIK_1 = 0x02;
constexpr BYTE DIK_2 = 0x03;
constexpr BYTE DIK_3 = 0x04;
constexpr BYTE DIK_4 = 0x05;
constexpr BYTE DIK_5 = 0x06;
constexpr BYTE DIK_6 = 0x07;
constexpr BYTE DIK_7 = 0x08;
constexpr BYTE DIK_8 = 0x09;
constexpr BYTE DIK_9 = 0x0A;
// Zero follows 9, as on the key row, so DIK_1 + n - 1 works for digits 1 to 9 only.
constexpr BYTE DIK_0 = 0x0B;
constexpr BYTE DIK_MINUS = 0x0C;
constexpr BYTE DIK_EQUALS = 0x0D;
constexpr BYTE DIK_BACK = 0x0E;
constexpr BYTE DIK_TAB = 0x0F;
// Letters follow the keyboard's rows, not the alphabet, so a code cannot be computed from a
// character.
constexpr BYTE DIK_Q = 0x10;
constexpr BYTE DIK_W = 0x11;
constexpr BYTE DIK_E = 0x12;
constexpr BYTE DIK_R = 0x13;
constexpr BYTE DIK_T = 0x14;
constexpr BYTE DIK_Y = 0x15;
constexpr BYTE DIK_U = 0x16;
constexpr BYTE DIK_I = 0x17;
constexpr BYTE DIK_O = 0x18;
constexpr BYTE DIK_P = 0x19;
constexpr BYTE DIK_LBRACKET = 0x1A;
constexpr BYTE DIK_RBRACKET = 0x1B;
constexpr BYTE DIK_RETURN = 0x1C;
constexpr BYTE DIK_LCONTROL = 0x1D;
constexpr BYTE DIK_A = 0x1E;
constexpr BYTE DIK_S = 0x1F;
constexpr BYTE DIK_D = 0x20;
constexpr BYTE DIK_F = 0x21;
constexpr BYTE DIK_G = 0x22;
constexpr BYTE DIK_H = 0x23;
constexpr BYTE DIK_J = 0x24;
constexpr BYTE DIK_K = 0x25;
constexpr BYTE DIK_L = 0x26;
constexpr BYTE DIK_SEMICOLON = 0x27;
constexpr BYTE DIK_APOSTROPHE = 0x28;
constexpr BYTE DIK_GRAVE = 0x29;
constexpr BYTE DIK_LSHIFT = 0x2A;
constexpr BYTE DIK_BACKSLASH = 0x2B;
constexpr BYTE DIK_Z = 0x2C;
constexpr BYTE DIK_X = 0x2D;
constexpr BYTE DIK_C = 0x2E;
constexpr BYTE DIK_V = 0x2F;
constexpr BYTE DIK_B = 0x30;
constexpr BYTE DIK_N = 0x31;
constexpr BYTE DIK_M = 0x32;
constexpr BYTE DIK_COMMA = 0x33;
constexpr BYTE DIK_PERIOD = 0x34;
constexpr BYTE DIK_SLASH = 0x35;
constexpr BYTE DIK_RSHIFT = 0x36;
constexpr BYTE DIK_MULTIPLY = 0x37;
constexpr BYTE DIK_LMENU = 0x38;
constexpr BYTE DIK_SPACE = 0x39;
constexpr BYTE DIK_CAPITAL = 0x3A;
constexpr BYTE DIK_F1 = 0x3B;
constexpr BYTE DIK_F2 = 0x3C;
constexpr BYTE DIK_F3 = 0x3D;
constexpr BYTE DIK_F4 = 0x3E;
constexpr BYTE DIK_F5 = 0x3F;
constexpr BYTE DIK_F6 = 0x40;
constexpr BYTE DIK_F7 = 0x41;
constexpr BYTE DIK_F8 = 0x42;
constexpr BYTE DIK_F9 = 0x43;
constexpr BYTE DIK_F10 = 0x44;
constexpr BYTE DIK_NUMLOCK = 0x45;
constexpr BYTE DIK_SCROLL = 0x46;
// The keypad runs in rows from the top, 7 8 9, 4 5 6, 1 2 3, with minus and plus in between, so
// its digits need a table too.
constexpr BYTE DIK_NUMPAD7 = 0x47;
constexpr BYTE DIK_NUMPAD8 = 0x48;
constexpr BYTE DIK_NUMPAD9 = 0x49;
constexpr BYTE DIK_SUBTRACT = 0x4A;
constexpr BYTE DIK_NUMPAD4 = 0x4B;
constexpr BYTE DIK_NUMPAD5 = 0x4C;
constexpr BYTE DIK_NUMPAD6 = 0x4D;
constexpr BYTE DIK_ADD = 0x4E;
constexpr BYTE DIK_NUMPAD1 = 0x4F;
constexpr BYTE DIK_NUMPAD2 = 0x50;
constexpr BYTE DIK_NUMPAD3 = 0x51;
constexpr BYTE DIK_NUMPAD0 = 0x52;
constexpr BYTE DIK_DECIMAL = 0x53;
constexpr BYTE DIK_OEM_102 = 0x56;
// Not next to F10 (0x44), so a loop from DIK_F1 covers only ten function keys.
constexpr BYTE DIK_F11 = 0x57;
constexpr BYTE DIK_F12 = 0x58;
constexpr BYTE DIK_F13 = 0x64;
constexpr BYTE DIK_F14 = 0x65;
constexpr BYTE DIK_F15 = 0x66;
constexpr BYTE DIK_KANA = 0x70;
constexpr BYTE DIK_ABNT_C1 = 0x73;
constexpr BYTE DIK_CONVERT = 0x79;
constexpr BYTE DIK_NOCONVERT = 0x7B;
constexpr BYTE DIK_YEN = 0x7D;
constexpr BYTE DIK_ABNT_C2 = 0x7E;
constexpr BYTE DIK_NUMPADEQUALS = 0x8D;
constexpr BYTE DIK_PREVTRACK = 0x90;
constexpr BYTE DIK_NEXTTRACK = 0x99;
// The main Return key's 0x1C with bit 7 set, which keeps the two keys apart.
constexpr BYTE DIK_NUMPADENTER = 0x9C;
constexpr BYTE DIK_RCONTROL = 0x9D;
constexpr BYTE DIK_MUTE = 0xA0;
constexpr BYTE DIK_CALCULATOR = 0xA1;
constexpr BYTE DIK_PLAYPAUSE = 0xA2;
constexpr BYTE DIK_MEDIASTOP = 0xA4;
constexpr BYTE DIK_VOLUMEDOWN = 0xAE;
constexpr BYTE DIK_VOLUMEUP = 0xB0;
constexpr BYTE DIK_WEBHOME = 0xB2;
constexpr BYTE DIK_NUMPADCOMMA = 0xB3;
constexpr BYTE DIK_DIVIDE = 0xB5;
constexpr BYTE DIK_SYSRQ = 0xB7;
constexpr BYTE DIK_RMENU = 0xB8;
constexpr BYTE DIK_PAUSE = 0xC5;
constexpr BYTE DIK_HOME = 0xC7;
// The arrow and editing keys are keypad codes with bit 7 set: 0x48 (keypad 8) | 0x80 = 0xC8.
constexpr BYTE DIK_UP = 0xC8;
constexpr BYTE DIK_PRIOR = 0xC9;
constexpr BYTE DIK_LEFT = 0xCB;
constexpr BYTE DIK_RIGHT = 0xCD;
constexpr BYTE DIK_END = 0xCF;
constexpr BYTE DIK_DOWN = 0xD0;
constexpr BYTE DIK_NEXT = 0xD1;
constexpr BYTE DIK_INSERT = 0xD2;
constexpr BYTE DIK_DELETE = 0xD3;
constexpr BYTE DIK_LWIN = 0xDB;
constexpr BYTE DIK_RWIN = 0xDC;
constexpr BYTE DIK_APPS = 0xDD;
constexpr BYTE DIK_POWER = 0xDE;
constexpr BYTE DIK_SLEEP = 0xDF;
constexpr BYTE DIK_WEBSEARCH = 0xE5;
constexpr BYTE DIK_WEBFAVORITES = 0xE6;
constexpr BYTE DIK_WEBREFRESH = 0xE7;
constexpr BYTE DIK_WEBSTOP = 0xE8;
constexpr BYTE DIK_WEBFORWARD = 0xE9;
constexpr BYTE DIK_WEBBACK = 0xEA;
constexpr BYTE DIK_MYCOMPUTER = 0xEB;
constexpr BYTE DIK_MAIL = 0xEC;
constexpr BYTE DIK_MEDIASELECT = 0xED;
