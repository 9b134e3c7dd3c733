/*
 * Chooses a family's backend by name: an override wins, then the environment variable, then the
 * built-in fallback.
 */
#include "platform/backend.h"

#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

struct FamilyInfo {
    const char* variable;
    const char* fallback;
};

// Indexed by Family's numeric value, as is g_overrides, so the order must match the enum.
constexpr FamilyInfo INFO[] = {
    {"ORVALE_VIDEO", "gl"},
    {"ORVALE_AUDIO", "sdl"},
    {"ORVALE_INPUT", "sdl"},
};

std::mutex g_overrideMutex;
std::string g_overrides[3];

} // namespace

std::string backendName(Family family)
{
    const int i = static_cast<int>(family);
    {
        std::lock_guard lock(g_overrideMutex);
        if (!g_overrides[i].empty())
            return g_overrides[i];
    }
    const char* value = std::getenv(INFO[i].variable);
    return value && *value ? value : INFO[i].fallback;
}

void setBackendOverride(Family family, const std::string& name)
{
    std::lock_guard lock(g_overrideMutex);
    // An empty name removes the override.
    g_overrides[static_cast<int>(family)] = name;
}

} // namespace platform
