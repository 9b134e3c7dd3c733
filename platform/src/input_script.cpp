// The scripted input backend: keys and pads exactly as a test set them.
#include "platform/input_script.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "input_backend.h"

namespace platform::input {
namespace {

// Holds keyboard, pad and XInput state in memory and hands it to the input front ends through the
// Backend interface. The script functions at the end write this state and the ScriptBackend
// overrides read it, both on the single instance from scriptState(). Each access takes that
// instance's mutex, so tests may change input from another thread while it is being read. Values
// stay as set until a later call changes them.
struct ScriptPad {
    std::string name;
    int axisCount = 0;
    int buttonCount = 0;
    PadReading reading;
};

struct ScriptXInput {
    bool connected = false;
    XINPUT_GAMEPAD gamepad{};
};

class ScriptBackend final : public Backend {
public:
    std::mutex mutex;
    BYTE keys[256] = {};
    // Keyed by the id given out on attach; being ordered, the map lists pads in the order they
    // were attached.
    std::map<std::uint32_t, ScriptPad> pads_;
    // Never reset, so a device made for a detached pad never reads a new one.
    std::uint32_t nextPadId = 1;
    ScriptXInput xinput[XUSER_MAX_COUNT];

    void readKeyboard(BYTE state[256]) override
    {
        std::lock_guard lock(mutex);
        std::copy(keys, keys + 256, state);
    }

    std::vector<PadDescription> pads() override
    {
        std::lock_guard lock(mutex);
        std::vector<PadDescription> list;
        // The hat count is always 0, here and in openPad, as a script has no way to set hats.
        for (const auto& [id, pad] : pads_)
            list.push_back({id, pad.name, pad.axisCount, pad.buttonCount, 0});
        return list;
    }

    bool openPad(std::uint32_t id, PadDescription& description) override
    {
        std::lock_guard lock(mutex);
        const auto it = pads_.find(id);
        if (it == pads_.end())
            return false;
        description = {id, it->second.name, it->second.axisCount, it->second.buttonCount, 0};
        return true;
    }

    // Opening reserves nothing, so there is nothing to give back.
    void closePad(std::uint32_t) override {}

    bool readPad(std::uint32_t id, PadReading& reading) override
    {
        std::lock_guard lock(mutex);
        const auto it = pads_.find(id);
        // A device still open on a detached pad ends up here, which its front end reports as lost
        // input.
        if (it == pads_.end())
            return false;
        reading = it->second.reading;
        return true;
    }

    bool readXInput(DWORD slot, XINPUT_GAMEPAD& gamepad) override
    {
        std::lock_guard lock(mutex);
        // The slot is tested first, so an index past the array is never looked up.
        if (slot >= XUSER_MAX_COUNT || !xinput[slot].connected)
            return false;
        gamepad = xinput[slot].gamepad;
        return true;
    }
};

ScriptBackend& scriptState()
{
    // Built on first use, so it is ready even for callers that run during static initialisation.
    static ScriptBackend backend;
    return backend;
}

SHORT toThumb(int value)
{
    // Clamps before narrowing: 40000 becomes 32767 instead of wrapping to a negative value.
    return static_cast<SHORT>(std::clamp(value, -32768, 32767));
}

} // namespace

Backend& scriptBackend()
{
    return scriptState();
}

} // namespace platform::input

namespace platform::input::script {

// Releases keys, detaches pads and empties the XInput slots, but leaves nextPadId alone so that
// old ids stay dead.
void reset()
{
    auto& s = platform::input::scriptState();
    std::lock_guard lock(s.mutex);
    std::fill(std::begin(s.keys), std::end(s.keys), BYTE{0});
    s.pads_.clear();
    for (auto& slot : s.xinput)
        slot = {};
}

void setKey(BYTE keyCode, bool down)
{
    auto& s = platform::input::scriptState();
    std::lock_guard lock(s.mutex);
    // A BYTE cannot exceed 255, so the index always fits the 256 keys.
    s.keys[keyCode] = down ? 0x80 : 0x00;
}

void releaseAllKeys()
{
    auto& s = platform::input::scriptState();
    std::lock_guard lock(s.mutex);
    std::fill(std::begin(s.keys), std::end(s.keys), BYTE{0});
}

int attachDirectInputPad(const std::string& productName, int axisCount, int buttonCount)
{
    auto& s = platform::input::scriptState();
    std::lock_guard lock(s.mutex);
    ScriptPad pad;
    pad.name = productName;
    // Front ends index fixed arrays by these counts, so they are forced into range here: 12 axes
    // become 8, -1 becomes 0.
    pad.axisCount = std::clamp(axisCount, 0, MAX_PAD_AXES);
    pad.buttonCount = std::clamp(buttonCount, 0, MAX_PAD_BUTTONS);
    const std::uint32_t id = s.nextPadId++;
    s.pads_.emplace(id, pad);
    // The handle for the other pad functions, and the same id the backend reports.
    return static_cast<int>(id);
}

void detachDirectInputPad(int pad)
{
    auto& s = platform::input::scriptState();
    std::lock_guard lock(s.mutex);
    // An unknown or already detached pad is ignored.
    s.pads_.erase(static_cast<std::uint32_t>(pad));
}

void setDirectInputAxis(int pad, int axis, double position)
{
    auto& s = platform::input::scriptState();
    std::lock_guard lock(s.mutex);
    const auto it = s.pads_.find(static_cast<std::uint32_t>(pad));
    // Unknown pads and axes beyond the attached count are ignored silently, so a wrong index in a
    // test shows up only as a missing change.
    if (it == s.pads_.end() || axis < 0 || axis >= it->second.axisCount)
        return;
    it->second.reading.axes[axis] = std::clamp(position, -1.0, 1.0);
}

void setDirectInputButton(int pad, int button, bool down)
{
    auto& s = platform::input::scriptState();
    std::lock_guard lock(s.mutex);
    const auto it = s.pads_.find(static_cast<std::uint32_t>(pad));
    if (it == s.pads_.end() || button < 0 || button >= it->second.buttonCount)
        return;
    it->second.reading.buttons[button] = down;
}

void attachXInputPad(DWORD slot)
{
    auto& s = platform::input::scriptState();
    std::lock_guard lock(s.mutex);
    // Starts from a neutral gamepad, so buttons, thumbs and triggers must be set after attaching;
    // earlier values are wiped.
    if (slot < XUSER_MAX_COUNT)
        s.xinput[slot] = {true, {}};
}

void detachXInputPad(DWORD slot)
{
    auto& s = platform::input::scriptState();
    std::lock_guard lock(s.mutex);
    if (slot < XUSER_MAX_COUNT)
        s.xinput[slot] = {};
}

void setXInputButtons(DWORD slot, WORD buttons)
{
    auto& s = platform::input::scriptState();
    std::lock_guard lock(s.mutex);
    // Stored even while the slot is disconnected, though readXInput will not show it then.
    if (slot < XUSER_MAX_COUNT)
        s.xinput[slot].gamepad.wButtons = buttons;
}

void setXInputThumbs(DWORD slot, int leftX, int leftY, int rightX, int rightY)
{
    auto& s = platform::input::scriptState();
    std::lock_guard lock(s.mutex);
    if (slot >= XUSER_MAX_COUNT)
        return;
    auto& pad = s.xinput[slot].gamepad;
    // All four values change under one lock, so a reader never sees a half-updated pair of sticks.
    pad.sThumbLX = toThumb(leftX);
    pad.sThumbLY = toThumb(leftY);
    pad.sThumbRX = toThumb(rightX);
    pad.sThumbRY = toThumb(rightY);
}

void setXInputTriggers(DWORD slot, BYTE left, BYTE right)
{
    auto& s = platform::input::scriptState();
    std::lock_guard lock(s.mutex);
    if (slot >= XUSER_MAX_COUNT)
        return;
    s.xinput[slot].gamepad.bLeftTrigger = left;
    s.xinput[slot].gamepad.bRightTrigger = right;
}

} // namespace platform::input::script
