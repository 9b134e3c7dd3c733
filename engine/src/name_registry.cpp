#include <kestrix/name_registry.h>

#include <atomic>

namespace Kestrix {

// Starts at 1: a RememberedName that was never filled holds epoch 0. Set
// before any code runs, so registries made by static objects find it ready.
constinit std::atomic<std::uint64_t> nextNameRegistryEpoch{1};

std::uint64_t freshNameRegistryEpoch()
{
    return nextNameRegistryEpoch.fetch_add(1, std::memory_order_relaxed);
}

} // namespace Kestrix
