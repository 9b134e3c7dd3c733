// Which backend each family runs on, chosen once from the environment:
// ORVALE_VIDEO (gl|null), ORVALE_AUDIO (sdl|null), ORVALE_INPUT (sdl|script).
#pragma once

#include <string>

namespace platform {

enum class Family { Video, Audio, Input };

// The backend name for a family: a test override if one is set, else the
// environment variable, else the default ("gl", "sdl", "sdl").
std::string backendName(Family family);

// Tests pin a family's backend regardless of the environment; an empty
// name removes the override.
void setBackendOverride(Family family, const std::string& name);

} // namespace platform
