// Feeds arbitrary text to the HLSL compiler as the compiler process runs it.
// The stage is the first of "VS(", "PS(" and "GS(" that the text holds, so
// that the game's own shaders under data/GAMEDATA/line_hlsl serve as seeds
// as they are. glslang itself
// still has crashes on malformed text; the game survives them because it
// compiles in a separate process, and this target finds them in-process.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/src/hlsl_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const char* const entries[] = {"VS", "PS", "GS"};
    static const char* const profiles[] = {"vs_5_0", "ps_5_0", "gs_5_0"};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int stage = 1;
    std::size_t first = std::string_view::npos;
    for (int i = 0; i < 3; ++i) {
        const std::size_t at = text.find(std::string(entries[i]) + "(");
        if (at < first) {
            first = at;
            stage = i;
        }
    }
    // Every input starts from the table of a fresh run.
    platform::VaryingLocations varyings;
    const platform::HlslCompileResult result =
        platform::compileHlsl(text.data(), text.size(), "fuzz.hlsl", entries[stage],
                              profiles[stage], varyings);
    if (result.ok && result.binary.empty())
        __builtin_trap();
    return 0;
}
