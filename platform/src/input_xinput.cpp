// XInput: four pad slots over the chosen input backend.
#include "platform/xinput.h"

#include <cstring>
#include <mutex>

#include "input_backend.h"

namespace {

// The last state seen in each slot, to number the packets.
struct SlotHistory {
    XINPUT_GAMEPAD last{};
    DWORD packet = 0;
};

std::mutex g_historyMutex;
SlotHistory g_history[XUSER_MAX_COUNT];

} // namespace

DWORD XInputGetState(DWORD userIndex, XINPUT_STATE* state)
{
    if (userIndex >= XUSER_MAX_COUNT || !state)
        return ERROR_DEVICE_NOT_CONNECTED;
    XINPUT_GAMEPAD gamepad{};
    if (!platform::input::activeBackend().readXInput(userIndex, gamepad))
        return ERROR_DEVICE_NOT_CONNECTED;

    std::lock_guard lock(g_historyMutex);
    SlotHistory& history = g_history[userIndex];
    if (std::memcmp(&history.last, &gamepad, sizeof(gamepad)) != 0) {
        history.last = gamepad;
        ++history.packet;
    }
    state->dwPacketNumber = history.packet;
    state->Gamepad = gamepad;
    return ERROR_SUCCESS;
}
