// The real input backend on SDL: the keyboard state, joysticks as
// DirectInput game controllers, game controllers as XInput slots.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

#include "input_backend.h"
#include "platform/backend.h"
#include "platform/input_script.h"

namespace platform::input {
namespace {

// The two halves of a Sint16 differ by one, so each is divided by its own extreme: 32767 gives
// 1.0, -32768 gives -1.0 and 0 stays exactly 0.
double normalisedAxis(Sint16 value)
{
    return value >= 0 ? value / 32767.0 : value / 32768.0;
}

// The result is in hundredths of a degree clockwise from up, as DirectInput counts it, so right is
// 9000. The centred hat gives -1, and so does a combination not listed here, such as up and down
// together.
int hatToPov(Uint8 hat)
{
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return -1;
    }
}

// SDL's Y axes grow downward; XInput's grow upward.
SHORT flipped(Sint16 value)
{
    // Negating -32768 gives 32768, which a SHORT cannot hold, so that one value is pinned to
    // 32767. The rest just change sign, 32767 becoming -32767.
    return static_cast<SHORT>(value == -32768 ? 32767 : -value);
}

struct ButtonMask {
    SDL_GameControllerButton button;
    WORD mask;
};

// readXInput walks this table and sets a mask bit for each button held. A button without a row
// here is never reported; the triggers are absent because SDL delivers them as axes.
constexpr ButtonMask BUTTON_MASKS[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
    {SDL_CONTROLLER_BUTTON_START, XINPUT_GAMEPAD_START},
    {SDL_CONTROLLER_BUTTON_BACK, XINPUT_GAMEPAD_BACK},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, XINPUT_GAMEPAD_LEFT_THUMB},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, XINPUT_GAMEPAD_RIGHT_THUMB},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, XINPUT_GAMEPAD_LEFT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_A, XINPUT_GAMEPAD_A},
    {SDL_CONTROLLER_BUTTON_B, XINPUT_GAMEPAD_B},
    {SDL_CONTROLLER_BUTTON_X, XINPUT_GAMEPAD_X},
    {SDL_CONTROLLER_BUTTON_Y, XINPUT_GAMEPAD_Y},
};

// Scales 0..32767 down to 0..255, with negative values counted as 0. The product is formed as an
// int before the division, so half travel survives: 16384 * 255 / 32767 gives 127.
BYTE triggerValue(Sint16 value)
{
    return static_cast<BYTE>(std::clamp(static_cast<int>(value), 0, 32767) * 255 / 32767);
}

class SdlBackend final : public Backend {
public:
    void readKeyboard(BYTE state[256]) override
    {
        std::lock_guard lock(mutex_);
        // Cleared before pump is tried, so that a failed start reads as no keys held and not as
        // whatever the caller's array contained.
        std::fill(state, state + 256, BYTE{0});
        if (!pump())
            return;
        int count = 0;
        const Uint8* keys = SDL_GetKeyboardState(&count);
        if (!keys)
            return;
        for (int scancode = 0; scancode < count; ++scancode) {
            if (!keys[scancode])
                continue;
            // SDL numbers keys by its own scancodes, so each held one is translated. A result of 0
            // is skipped, which leaves state[0] clear.
            const BYTE code = directInputKeyCode(scancode);
            if (code != 0)
                state[code] = 0x80;
        }
    }

    // Lists joysticks without opening them. The three counts are therefore left at 0 here, and
    // openPad fills them in once it has a handle to ask.
    std::vector<PadDescription> pads() override
    {
        std::lock_guard lock(mutex_);
        std::vector<PadDescription> list;
        if (!pump() || !joysticksReady_)
            return list;
        const int count = SDL_NumJoysticks();
        for (int index = 0; index < count; ++index) {
            // The instance ID stays with a device while it is connected, whereas its index shifts
            // as others come and go, so the ID is what callers get. A negative one means failure
            // and must not reach the unsigned cast below.
            const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
            if (id < 0)
                continue;
            const char* name = SDL_JoystickNameForIndex(index);
            list.push_back({static_cast<std::uint32_t>(id), name ? name : "", 0, 0, 0});
        }
        return list;
    }

    // Callers that open the same pad share one SDL handle, counted in users, so each successful
    // call needs its own closePad. On false, nothing is added to open_ and the description is
    // untouched.
    bool openPad(std::uint32_t id, PadDescription& description) override
    {
        std::lock_guard lock(mutex_);
        if (!pump() || !joysticksReady_)
            return false;
        SDL_Joystick* joystick = nullptr;
        const auto open = open_.find(id);
        if (open != open_.end()) {
            joystick = open->second.joystick;
            ++open->second.users;
        } else {
            const int count = SDL_NumJoysticks();
            // SDL opens by index, so the ID is matched against the current list. A pad unplugged
            // since pads() ran is not found, and the open fails.
            for (int index = 0; index < count && !joystick; ++index)
                if (SDL_JoystickGetDeviceInstanceID(index) == static_cast<SDL_JoystickID>(id))
                    joystick = SDL_JoystickOpen(index);
            if (!joystick)
                return false;
            open_[id] = {joystick, 1};
        }
        const char* name = SDL_JoystickName(joystick);
        description.id = id;
        description.name = name ? name : "";
        // SDL reports a failed count as a negative number, which becomes 0. The upper bound
        // matches the one readPad applies, so callers are not promised controls that a reading
        // leaves out.
        description.axisCount = std::clamp(SDL_JoystickNumAxes(joystick), 0, MAX_PAD_AXES);
        description.buttonCount = std::clamp(SDL_JoystickNumButtons(joystick), 0, MAX_PAD_BUTTONS);
        description.hatCount = std::clamp(SDL_JoystickNumHats(joystick), 0, MAX_PAD_HATS);
        return true;
    }

    // An ID that is not open is ignored, for instance one whose entry forgetHandles has dropped.
    // With two users the first close only lowers the count to 1; the second closes the handle and
    // removes the entry.
    void closePad(std::uint32_t id) override
    {
        std::lock_guard lock(mutex_);
        const auto open = open_.find(id);
        if (open == open_.end())
            return;
        if (--open->second.users == 0) {
            SDL_JoystickClose(open->second.joystick);
            open_.erase(open);
        }
    }

    bool readPad(std::uint32_t id, PadReading& reading) override
    {
        std::lock_guard lock(mutex_);
        const auto open = open_.find(id);
        if (open == open_.end() || !pump())
            return false;
        SDL_Joystick* joystick = open->second.joystick;
        // A pad that was pulled out keeps its entry until closePad, but reading it fails instead
        // of passing off idle values as real ones.
        if (!SDL_JoystickGetAttached(joystick))
            return false;
        // Entries past the device's own number of axes, buttons or hats keep these defaults, so
        // nothing from an earlier reading shows through.
        reading = {};
        const int axes = std::min(SDL_JoystickNumAxes(joystick), MAX_PAD_AXES);
        for (int i = 0; i < axes; ++i)
            reading.axes[i] = normalisedAxis(SDL_JoystickGetAxis(joystick, i));
        const int buttons = std::min(SDL_JoystickNumButtons(joystick), MAX_PAD_BUTTONS);
        for (int i = 0; i < buttons; ++i)
            reading.buttons[i] = SDL_JoystickGetButton(joystick, i) != 0;
        const int hats = std::min(SDL_JoystickNumHats(joystick), MAX_PAD_HATS);
        for (int i = 0; i < hats; ++i)
            reading.hats[i] = hatToPov(SDL_JoystickGetHat(joystick, i));
        return true;
    }

    // The caller's gamepad is written only on success, since the values are gathered in a local
    // first.
    bool readXInput(DWORD slot, XINPUT_GAMEPAD& gamepad) override
    {
        std::lock_guard lock(mutex_);
        // The range check comes first because slot indexes slots_ below.
        if (slot >= XUSER_MAX_COUNT || !pump() || !joysticksReady_)
            return false;
        // Run on each read, so that controllers plugged in or pulled out since the last one are
        // noticed without handling SDL's device events.
        refreshSlots();
        SDL_GameController* controller = slots_[slot];
        if (!controller)
            return false;
        XINPUT_GAMEPAD pad{};
        for (const auto& b : BUTTON_MASKS)
            if (SDL_GameControllerGetButton(controller, b.button))
                pad.wButtons = static_cast<WORD>(pad.wButtons | b.mask);
        pad.bLeftTrigger = triggerValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        pad.bRightTrigger = triggerValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        pad.sThumbLX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
        pad.sThumbLY = flipped(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
        pad.sThumbRX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
        pad.sThumbRY = flipped(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
        gamepad = pad;
        return true;
    }

private:
    // One opened device and the number of openPad calls not yet matched by closePad.
    struct OpenJoystick {
        SDL_Joystick* joystick = nullptr;
        int users = 0;
    };

    // Starts SDL's pad subsystems once (they also bring the event queue);
    // without them the keyboard still works through the event queue alone.
    bool ensureStarted()
    {
        // Someone shut SDL down since (the window family at exit, a test):
        // the handles are gone with it, so start over.
        if (started_ && joysticksReady_ && !SDL_WasInit(SDL_INIT_GAMECONTROLLER))
            forgetHandles();
        else if (started_ && eventsReady_ && !SDL_WasInit(SDL_INIT_EVENTS))
            forgetHandles();
        // started_ records that a start was tried, not that it worked. If neither pads nor events
        // came up, later calls return false at once instead of trying and logging again.
        if (started_)
            return eventsReady_;
        started_ = true;
        // Pads are read while the window is in the background too.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0) {
            joysticksReady_ = true;
            eventsReady_ = true;
        } else {
            std::fprintf(stderr, "input: no game pad support (%s)\n", SDL_GetError());
            eventsReady_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
        }
        return eventsReady_;
    }

    // The pointers are dropped without closing them, because SDL freed what they point to when it
    // shut down. Clearing started_ makes ensureStarted initialise again, and pads opened before
    // must be opened anew.
    void forgetHandles()
    {
        open_.clear();
        std::fill(std::begin(slots_), std::end(slots_), nullptr);
        started_ = false;
        eventsReady_ = false;
        joysticksReady_ = false;
    }

    // Brings SDL's keyboard and pad state up to date.
    bool pump()
    {
        if (!ensureStarted())
            return false;
        SDL_PumpEvents();
        return true;
    }

    // Keeps every attached game controller in the slot it was first given;
    // a new one takes the lowest free slot.
    void refreshSlots()
    {
        // Detached controllers go first, so that their slots can be reused by the second loop in
        // the same call. Nobody is moved up: if slot 0 is unplugged, slot 1 stays and the next new
        // controller gets slot 0.
        for (auto& controller : slots_) {
            if (controller && !SDL_GameControllerGetAttached(controller)) {
                SDL_GameControllerClose(controller);
                controller = nullptr;
            }
        }
        const int count = SDL_NumJoysticks();
        for (int index = 0; index < count; ++index) {
            if (!SDL_IsGameController(index))
                continue;
            const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
            // Compared by instance ID because the index may have shifted since the controller was
            // opened. Without this check, each call would put the same controller into another
            // slot.
            const bool known = std::any_of(std::begin(slots_), std::end(slots_), [id](SDL_GameController* c) {
                return c && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id;
            });
            if (known)
                continue;
            const auto freeSlot = std::find(std::begin(slots_), std::end(slots_), nullptr);
            // With no free slot, further controllers are passed over until one is freed. A
            // controller that fails to open stores null, so its slot still counts as free and is
            // tried again on the next call.
            if (freeSlot == std::end(slots_))
                return;
            *freeSlot = SDL_GameControllerOpen(index);
        }
    }

    // Guards all the members below. The public methods lock it and the private helpers expect it
    // held; a helper that locked it again would deadlock, as std::mutex is not recursive.
    std::mutex mutex_;
    bool started_ = false;
    bool eventsReady_ = false;
    bool joysticksReady_ = false;
    // Keyed by the SDL instance ID, the same value pads() hands out.
    std::map<std::uint32_t, OpenJoystick> open_;
    SDL_GameController* slots_[XUSER_MAX_COUNT] = {};
};

} // namespace

Backend& sdlBackend()
{
    static SdlBackend backend;
    return backend;
}

// The name is looked up on each call. Only "script" selects the scripted input; any other name
// falls through to SDL.
Backend& activeBackend()
{
    if (backendName(Family::Input) == "script")
        return scriptBackend();
    return sdlBackend();
}

} // namespace platform::input
