#include <kestrix/name_registry.h>

#include <atomic>

namespace Kestrix {

std::uint64_t freshNameRegistryEpoch()
{
    // Starts at 1: a RememberedName that was never filled holds epoch 0.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace Kestrix
