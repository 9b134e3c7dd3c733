// Feeds arbitrary text to the HLSL compiler as the compiler process runs it.
// The first byte picks the stage, the rest is the source. glslang itself
// still has crashes on malformed text; the game survives them because it
// compiles in a separate process, and this target finds them in-process.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/src/hlsl_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const char* const entries[] = {"VS", "PS", "GS"};
    static const char* const profiles[] = {"vs_5_0", "ps_5_0", "gs_5_0"};
    const int stage = data[0] % 3;
    // Every input starts from the table of a fresh run.
    platform::VaryingLocations varyings;
    const platform::HlslCompileResult result =
        platform::compileHlsl(reinterpret_cast<const char*>(data + 1), size - 1, "fuzz.hlsl", entries[stage],
                              profiles[stage], varyings);
    if (result.ok && result.binary.empty())
        __builtin_trap();
    return 0;
}
