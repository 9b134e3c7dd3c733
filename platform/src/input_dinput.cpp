// DirectInput 8: the device factory, the keyboard and game controllers over
// the chosen input backend.
#include "platform/dinput.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "input_backend.h"
#include "platform/fault.h"

// Serves the DirectInput 8 interfaces from whichever input backend is active when
// DirectInput8Create is called. EnumDevices names the keyboard and the attached pads by GUID, and
// CreateDevice turns such a GUID back into a device, opening the pad on the way. Device holds the
// state both kinds share and enforces the order of calls: a data format first, then Acquire, then
// Poll and GetDeviceState. A pad that has gone drops its device back to unacquired. No input is
// buffered here: each state request reads the backend afresh.
const IID IID_IDirectInput8A = {0x4f564931, 0x0008, 0x0001, {'O', 'V', 'L', 'D', 'I', 'N', '8', 'A'}};
const GUID GUID_SysKeyboard = {0x4f564b42, 0x0001, 0x0000, {'O', 'V', 'L', 'K', 'E', 'Y', 'B', 'D'}};
const GUID DIPROP_RANGE = {0x4f565052, 0x0004, 0x0000, {'O', 'V', 'L', 'R', 'A', 'N', 'G', 'E'}};

// Only the two size fields are filled in. The second, the byte count of one state, is what
// accepts() and GetDeviceState compare, so it must match what read() writes.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 256};
const DIDATAFORMAT c_dfDIJoystick2 = {sizeof(DIDATAFORMAT), sizeof(DIJOYSTATE2)};

namespace {

using platform::input::Backend;
using platform::input::MAX_PAD_AXES;
using platform::input::PadDescription;
using platform::input::PadReading;

// Game controllers are named by a GUID that carries the backend's pad id.
constexpr std::uint16_t PAD_GUID_MARK = 0x4f50;

// The id goes into Data1 and the rest is constant, so a pad keeps its GUID for as long as it keeps
// its id. padIdFromGuid relies on this exact layout.
GUID padInstanceGuid(std::uint32_t id)
{
    return {id, PAD_GUID_MARK, 0x0001, {'O', 'V', 'L', 'P', 'A', 'D', 'I', 'N'}};
}

bool padIdFromGuid(const GUID& guid, std::uint32_t& id)
{
    // Rebuilds the whole GUID around the candidate id and compares all of it, since any GUID has a
    // Data1 that could pass for an id. The keyboard's GUID fails here, and `id` is then left
    // untouched.
    GUID probe = padInstanceGuid(guid.Data1);
    if (!(probe == guid))
        return false;
    id = guid.Data1;
    return true;
}

// Cuts long names so that the terminator still fits. Bytes after the terminator may be left from
// an earlier, longer name, because the enumerations reuse one structure.
void copyName(CHAR (&target)[DI_NAME_CAPACITY], const std::string& name)
{
    const std::size_t length = std::min<std::size_t>(name.size(), DI_NAME_CAPACITY - 1);
    std::memcpy(target, name.data(), length);
    target[length] = '\0';
}

// What the keyboard and game controllers share: data format, cooperative
// level and acquisition.
class Device : public platform::RefCounted<IDirectInputDevice8A> {
public:
    explicit Device(Backend& backend)
        : backend_(backend)
    {
    }

    HRESULT SetDataFormat(LPCDIDATAFORMAT format) override
    {
        if (platform::fault::shouldFail("SetDataFormat"))
            return DIERR_GENERIC;
        if (!format || !accepts(*format))
            return DIERR_INVALIDPARAM;
        // The format fixes how many bytes GetDeviceState writes, so it cannot change while the
        // device is acquired.
        if (acquired_)
            return DIERR_ACQUIRED;
        // Keeps the caller's pointer, not a copy: the format must stay alive for as long as the
        // device uses it.
        format_ = format;
        return DI_OK;
    }

    HRESULT SetCooperativeLevel(HWND, DWORD flags) override
    {
        if (platform::fault::shouldFail("SetCooperativeLevel"))
            return DIERR_GENERIC;
        // Each pair needs exactly one of its two flags. DISCL_EXCLUSIVE with DISCL_FOREGROUND
        // passes; adding DISCL_NONEXCLUSIVE makes both sides of the first test true, hence equal,
        // and the call is refused.
        const bool oneAccess = ((flags & DISCL_EXCLUSIVE) != 0) != ((flags & DISCL_NONEXCLUSIVE) != 0);
        const bool oneScope = ((flags & DISCL_FOREGROUND) != 0) != ((flags & DISCL_BACKGROUND) != 0);
        if (!oneAccess || !oneScope)
            return DIERR_INVALIDPARAM;
        cooperativeFlags_ = flags;
        return DI_OK;
    }

    HRESULT Acquire() override
    {
        if (platform::fault::shouldFail("Acquire"))
            return DIERR_OTHERAPPHASPRIO;
        // Because of this check an acquired device has a format, and format_ never goes back to
        // null afterwards.
        if (!format_)
            return DIERR_INVALIDPARAM;
        // Comes before the test for an earlier Acquire, so acquiring again after the pad has gone
        // reports DIERR_UNPLUGGED instead of DI_NOEFFECT.
        if (!present()) {
            acquired_ = false;
            return DIERR_UNPLUGGED;
        }
        if (acquired_)
            return DI_NOEFFECT;
        acquired_ = true;
        return DI_OK;
    }

    HRESULT Unacquire() override
    {
        if (!acquired_)
            return DI_NOEFFECT;
        acquired_ = false;
        return DI_OK;
    }

    HRESULT Poll() override
    {
        if (!acquired_)
            return DIERR_NOTACQUIRED;
        // Losing the pad also ends the acquisition: the first call reports DIERR_INPUTLOST, later
        // ones DIERR_NOTACQUIRED until Acquire succeeds again.
        if (!present()) {
            acquired_ = false;
            return DIERR_INPUTLOST;
        }
        return polled() ? DI_OK : DI_NOEFFECT;
    }

    HRESULT GetDeviceState(DWORD size, LPVOID data) override
    {
        // The size must match the format exactly, as read() writes a full state without knowing
        // how large the buffer is. Parameters are judged before acquisition, so a wrong size is
        // reported on an unacquired device too.
        if (!data || !format_ || size != format_->dwDataSize)
            return DIERR_INVALIDPARAM;
        if (!acquired_)
            return DIERR_NOTACQUIRED;
        // A failed read is handled like a failed presence check in Poll, so a caller that never
        // polls still learns of the loss.
        if (!read(data)) {
            acquired_ = false;
            return DIERR_INPUTLOST;
        }
        return DI_OK;
    }

protected:
    virtual bool accepts(const DIDATAFORMAT& format) const = 0;
    virtual bool present() = 0;
    virtual bool polled() const = 0;
    // Writes one state in the device's data format; false when it is gone.
    virtual bool read(void* data) = 0;

    Backend& backend_;
    LPCDIDATAFORMAT format_ = nullptr;
    DWORD cooperativeFlags_ = 0;
    // Set by Acquire alone; cleared by Unacquire and by any call that finds the device gone.
    bool acquired_ = false;
};

// The keyboard counts as always present and its read cannot fail, so the loss paths of Device
// never run for it.
class KeyboardDevice final : public Device {
public:
    using Device::Device;

    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID, DWORD) override
    {
        if (platform::fault::shouldFail("EnumObjects"))
            return DIERR_GENERIC;
        return callback ? DI_OK : DIERR_INVALIDPARAM;
    }

    HRESULT SetProperty(REFGUID, LPCDIPROPHEADER header) override
    {
        if (platform::fault::shouldFail("SetProperty"))
            return DIERR_GENERIC;
        // No property is supported here; a null header is still told apart as a bad parameter.
        return header ? DIERR_UNSUPPORTED : DIERR_INVALIDPARAM;
    }

protected:
    bool accepts(const DIDATAFORMAT& format) const override { return format.dwDataSize == 256; }
    bool present() override { return true; }
    // Makes Poll on an acquired keyboard return DI_NOEFFECT, which is a success code.
    bool polled() const override { return false; }
    bool read(void* data) override
    {
        backend_.readKeyboard(static_cast<BYTE*>(data));
        return true;
    }
};

// A game controller: up to eight axes (X, Y, Z, the three rotations and two
// sliders), up to 128 buttons and four hats.
class PadDevice final : public Device {
public:
    // Expects a pad that CreateDevice has already opened, and takes over the duty to close it. The
    // counts in the description index fixed arrays below, so they must stay within the MAX_PAD
    // limits.
    PadDevice(Backend& backend, const PadDescription& description)
        : Device(backend)
        , description_(description)
    {
        // Until SetProperty narrows it, each axis covers 0 to 65535, and a centred one reads
        // 32768.
        for (auto& range : ranges_)
            range = {0, 65535};
    }

    // The one close that matches the open in CreateDevice, made even when the pad has been
    // detached meanwhile.
    ~PadDevice() override { backend_.closePad(description_.id); }

    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID ref, DWORD flags) override
    {
        if (platform::fault::shouldFail("EnumObjects"))
            return DIERR_GENERIC;
        if (!callback)
            return DIERR_INVALIDPARAM;
        const DWORD kinds = DIDFT_GETTYPE(flags);
        // DIDFT_ALL has no type bits to test, so it needs its own comparison; otherwise one shared
        // bit is enough, which lets DIDFT_AXIS match absolute axes.
        const auto wanted = [kinds](DWORD kind) { return kinds == DIDFT_ALL || (kinds & kind) != 0; };

        // One structure is refilled for each object, so a callback must copy what it wants to
        // keep.
        DIDEVICEOBJECTINSTANCEA object{};
        object.dwSize = sizeof(object);
        if (wanted(DIDFT_AXIS)) {
            static const char* const AXIS_NAMES[MAX_PAD_AXES] = {"X Axis", "Y Axis", "Z Axis", "X Rotation",
                                                                 "Y Rotation", "Z Rotation", "Slider", "Slider"};
            for (int i = 0; i < description_.axisCount; ++i) {
                // Treats the axes as consecutive LONGs starting at lX, sliders included.
                // SetProperty reverses this sum for DIPH_BYOFFSET, so the two must change
                // together.
                object.dwOfs = static_cast<DWORD>(offsetof(DIJOYSTATE2, lX) + sizeof(LONG) * i);
                // The instance number is the axis index, which SetProperty takes back out for
                // DIPH_BYID.
                object.dwType = DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(static_cast<DWORD>(i));
                copyName(object.tszName, AXIS_NAMES[i]);
                // Stopping early is a normal end: the whole enumeration finishes, later kinds
                // included, and still returns DI_OK.
                if (callback(&object, ref) == DIENUM_STOP)
                    return DI_OK;
            }
        }
        if (wanted(DIDFT_BUTTON)) {
            for (int i = 0; i < description_.buttonCount; ++i) {
                object.dwOfs = static_cast<DWORD>(offsetof(DIJOYSTATE2, rgbButtons) + i);
                object.dwType = DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(static_cast<DWORD>(i));
                copyName(object.tszName, "Button " + std::to_string(i));
                if (callback(&object, ref) == DIENUM_STOP)
                    return DI_OK;
            }
        }
        if (wanted(DIDFT_POV)) {
            for (int i = 0; i < description_.hatCount; ++i) {
                object.dwOfs = static_cast<DWORD>(offsetof(DIJOYSTATE2, rgdwPOV) + sizeof(DWORD) * i);
                object.dwType = DIDFT_POV | DIDFT_MAKEINSTANCE(static_cast<DWORD>(i));
                copyName(object.tszName, "Hat Switch");
                if (callback(&object, ref) == DIENUM_STOP)
                    return DI_OK;
            }
        }
        return DI_OK;
    }

    HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) override
    {
        if (platform::fault::shouldFail("SetProperty"))
            return DIERR_GENERIC;
        if (!header)
            return DIERR_INVALIDPARAM;
        if (!(property == DIPROP_RANGE))
            return DIERR_UNSUPPORTED;
        // The sizes are checked before the cast below, since only a full DIPROPRANGE has lMin and
        // lMax behind its header.
        if (header->dwSize != sizeof(DIPROPRANGE) || header->dwHeaderSize != sizeof(DIPROPHEADER))
            return DIERR_INVALIDPARAM;
        if (acquired_)
            return DIERR_ACQUIRED;
        const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
        // An empty or reversed range is refused, so scaled() can count on min being below max.
        if (range->lMin >= range->lMax)
            return DIERR_INVALIDPARAM;

        // Starts with all axes, which is what DIPH_DEVICE wants; the other cases narrow it to one.
        // On a pad without axes `last` is -1, and a DIPH_DEVICE call succeeds without changing
        // anything.
        int first = 0;
        int last = description_.axisCount - 1;
        switch (header->dwHow) {
        case DIPH_DEVICE:
            if (header->dwObj != 0)
                return DIERR_INVALIDPARAM;
            break;
        case DIPH_BYID: {
            const DWORD instance = DIDFT_GETINSTANCE(header->dwObj);
            if ((DIDFT_GETTYPE(header->dwObj) & DIDFT_AXIS) == 0 || instance >= static_cast<DWORD>(description_.axisCount))
                return DIERR_OBJECTNOTFOUND;
            first = last = static_cast<int>(instance);
            break;
        }
        // With four-byte LONGs, an offset 12 past lX gives index 3, the X rotation. An offset
        // inside a LONG or past the pad's last axis finds no object; the first test also keeps the
        // unsigned subtraction from wrapping.
        case DIPH_BYOFFSET: {
            const DWORD offset = header->dwObj;
            const DWORD begin = offsetof(DIJOYSTATE2, lX);
            if (offset < begin || (offset - begin) % sizeof(LONG) != 0 ||
                (offset - begin) / sizeof(LONG) >= static_cast<DWORD>(description_.axisCount))
                return DIERR_OBJECTNOTFOUND;
            first = last = static_cast<int>((offset - begin) / sizeof(LONG));
            break;
        }
        default:
            return DIERR_INVALIDPARAM;
        }
        for (int i = first; i <= last; ++i)
            ranges_[i] = {range->lMin, range->lMax};
        return DI_OK;
    }

protected:
    bool accepts(const DIDATAFORMAT& format) const override { return format.dwDataSize == sizeof(DIJOYSTATE2); }
    // The backend reports presence only through a read, so a whole reading is fetched and dropped.
    bool present() override
    {
        PadReading reading;
        return backend_.readPad(description_.id, reading);
    }
    bool polled() const override { return true; }
    bool read(void* data) override
    {
        PadReading reading;
        if (!backend_.readPad(description_.id, reading))
            return false;
        // The state is built locally and copied at the end, so the caller's buffer stays unchanged
        // when the pad is gone.
        DIJOYSTATE2 state{};
        LONG* axes[MAX_PAD_AXES] = {&state.lX, &state.lY, &state.lZ, &state.lRx,
                                    &state.lRy, &state.lRz, &state.rglSlider[0], &state.rglSlider[1]};
        // Axes the pad lacks rest in the middle of their range.
        for (int i = 0; i < MAX_PAD_AXES; ++i)
            *axes[i] = scaled(i < description_.axisCount ? reading.axes[i] : 0.0, ranges_[i]);
        // A centred or missing hat becomes 0xFFFFFFFF; other angles pass through, so 9000 (right)
        // stays 9000.
        for (int i = 0; i < platform::input::MAX_PAD_HATS; ++i)
            state.rgdwPOV[i] = i < description_.hatCount && reading.hats[i] >= 0 ? static_cast<DWORD>(reading.hats[i]) : 0xFFFFFFFFu;
        for (int i = 0; i < description_.buttonCount; ++i)
            state.rgbButtons[i] = reading.buttons[i] ? 0x80 : 0x00;
        std::memcpy(data, &state, sizeof(state));
        return true;
    }

private:
    struct Range {
        LONG min;
        LONG max;
    };

    // Maps -1.0 .. +1.0 onto min .. max.
    static LONG scaled(double position, Range range)
    {
        const double p = std::clamp(position, -1.0, 1.0);
        // Computed in double because the full LONG range spans 4294967295, more than a LONG holds.
        const double span = static_cast<double>(range.max) - static_cast<double>(range.min);
        // For -1000 to 1000, position 0.5 gives 1.5 / 2 * 2000 = 1500, and min plus 1500 is 500.
        // Halves round away from zero, so the centre of 0 to 65535 is 32768.
        const long long offset = std::llround((p + 1.0) / 2.0 * span);
        return static_cast<LONG>(std::clamp<long long>(range.min + offset, range.min, range.max));
    }

    PadDescription description_;
    Range ranges_[MAX_PAD_AXES];
};

class DirectInput final : public platform::RefCounted<IDirectInput8A> {
public:
    explicit DirectInput(Backend& backend)
        : backend_(backend)
    {
    }

    HRESULT CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8A* device, IUnknown* outer) override
    {
        if (platform::fault::shouldFail("CreateDevice")) {
            // The out pointer is cleared on a forced failure too, so callers never see a stale
            // device.
            if (device)
                *device = nullptr;
            return DIERR_GENERIC;
        }
        if (!device)
            return DIERR_INVALIDPARAM;
        *device = nullptr;
        if (outer)
            return DIERR_INVALIDPARAM;
        if (instance == GUID_SysKeyboard) {
            *device = new (std::nothrow) KeyboardDevice(backend_);
            return *device ? DI_OK : DIERR_OUTOFMEMORY;
        }
        std::uint32_t id = 0;
        PadDescription description;
        // The GUID is decoded first, so the backend is asked only about ids that came in a pad
        // GUID. A pad detached since enumeration fails in openPad and gets the same
        // DIERR_DEVICENOTREG.
        if (!padIdFromGuid(instance, id) || !backend_.openPad(id, description))
            return DIERR_DEVICENOTREG;
        *device = new (std::nothrow) PadDevice(backend_, description);
        // Without a PadDevice no destructor will close the pad, so the open is undone here.
        if (!*device) {
            backend_.closePad(id);
            return DIERR_OUTOFMEMORY;
        }
        return DI_OK;
    }

    HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback, LPVOID ref, DWORD) override
    {
        if (platform::fault::shouldFail("EnumDevices"))
            return DIERR_GENERIC;
        if (!callback)
            return DIERR_INVALIDPARAM;
        if (deviceClass != DI8DEVCLASS_ALL && deviceClass != DI8DEVCLASS_KEYBOARD && deviceClass != DI8DEVCLASS_GAMECTRL)
            return DIERR_INVALIDPARAM;

        // Shared by all callbacks of this call; each step overwrites the fields it reports.
        DIDEVICEINSTANCEA instance{};
        instance.dwSize = sizeof(instance);
        if (deviceClass == DI8DEVCLASS_ALL || deviceClass == DI8DEVCLASS_KEYBOARD) {
            instance.guidInstance = GUID_SysKeyboard;
            instance.guidProduct = GUID_SysKeyboard;
            instance.dwDevType = DI8DEVCLASS_KEYBOARD;
            copyName(instance.tszInstanceName, "Keyboard");
            copyName(instance.tszProductName, "Keyboard");
            if (callback(&instance, ref) == DIENUM_STOP)
                return DI_OK;
        }
        if (deviceClass == DI8DEVCLASS_ALL || deviceClass == DI8DEVCLASS_GAMECTRL) {
            // A snapshot, since the callback may create devices as it goes.
            for (const PadDescription& pad : backend_.pads()) {
                instance.guidInstance = padInstanceGuid(pad.id);
                // All pads share this product GUID, built from id 0; only guidInstance tells them
                // apart.
                instance.guidProduct = padInstanceGuid(0);
                instance.dwDevType = DI8DEVCLASS_GAMECTRL;
                copyName(instance.tszInstanceName, pad.name);
                copyName(instance.tszProductName, pad.name);
                if (callback(&instance, ref) == DIENUM_STOP)
                    return DI_OK;
            }
        }
        return DI_OK;
    }

private:
    Backend& backend_;
};

} // namespace

HRESULT DirectInput8Create(HINSTANCE, DWORD version, REFIID iid, LPVOID* out, IUnknown* outer)
{
    if (platform::fault::shouldFail("DirectInput8Create")) {
        if (out)
            *out = nullptr;
        return DIERR_GENERIC;
    }
    if (!out)
        return DIERR_INVALIDPARAM;
    *out = nullptr;
    // Aggregation is not supported, and the version must equal DIRECTINPUT_VERSION exactly.
    if (outer || version != DIRECTINPUT_VERSION)
        return DIERR_INVALIDPARAM;
    if (!(iid == IID_IDirectInput8A))
        return DIERR_NOINTERFACE;
    // The backend is bound here for good: devices made from this object keep using it even if
    // another one is active later.
    auto* object = new (std::nothrow) DirectInput(platform::input::activeBackend());
    if (!object)
        return DIERR_OUTOFMEMORY;
    *out = static_cast<IDirectInput8A*>(object);
    return DI_OK;
}
