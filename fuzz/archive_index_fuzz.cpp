// Feeds arbitrary bytes to the archive index parser: it must never read past
// the bytes it is given, and every entry it accepts must lie inside them
// under a name that can be a path.
#include <kestrix/memory_map_manager.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy, so that the address sanitizer sees any overrun.
    auto bytes = std::make_unique<char[]>(size);
    if (size)
        std::memcpy(bytes.get(), data, size);

    MemoryMapManager::Index index;
    const bool accepted = MemoryMapManager::parseIndex(bytes.get(), size, index);
    if (!accepted && !index.empty())
        __builtin_trap();
    for (const auto& [name, info] : index) {
        if (!info || info->name != name || name.size() > 1023 || info->offset < 1 || info->size < 0 ||
            static_cast<std::size_t>(info->offset) + static_cast<std::size_t>(info->size) > size)
            __builtin_trap();
        for (const char c : name)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                __builtin_trap();
    }
    return 0;
}
