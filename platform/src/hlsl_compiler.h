// HLSL to shader binary, inside the calling process. glslang can crash on
// malformed text, so the game never calls this itself: the shader compiler
// process (orvale_shaderc) does, fed by the D3DX compile calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "byte_codec.h"

namespace platform {

// Varyings between stages meet by semantic, as in Direct3D, not by the order
// in which each shader happens to declare them: every semantic gets one
// location range for the whole run, shared by every shader that uses it.
// The game keeps the table and hands it to every compile, so that a
// restarted compiler process goes on with the same locations.
class VaryingLocations {
public:
    static constexpr std::uint32_t LIMIT = 32; // locations every OpenGL 4.5 stage offers

    VaryingLocations();

    // The first location of `key`, reserving `width` locations on first use;
    // nothing when the range is used with another width or no room is left.
    // The indexed semantics of the table run on like Direct3D's registers: a
    // matrix at TEXCOORD0 fills TEXCOORD0 to TEXCOORD3.
    std::optional<std::uint32_t> locate(const std::string& key, std::uint32_t width);

    // The ranges handed out so far; decode refuses a table that overlaps the
    // fixed semantics or runs past the limit, and leaves this one unchanged.
    void encode(ByteWriter& out) const;
    bool decode(ByteReader& in);

private:
    static constexpr std::uint32_t FIRST_FREE = 14;
    struct Range {
        std::uint32_t first = 0;
        std::uint32_t width = 0;
        bool fixed = false;
    };
    void fixed(const std::string& key, std::uint32_t location) { ranges_[key] = Range{location, 1, true}; }

    std::map<std::string, Range> ranges_;
    std::uint32_t next_ = 0;
};

struct HlslCompileResult {
    bool ok = false;
    std::vector<std::uint8_t> binary; // the encoded shader binary, on success
    std::string messages;             // errors on failure, warnings on success
};

// Compiles `entry` of the source for a "vs_", "ps_" or "gs_" profile of
// shader model 4_0, 4_1 or 5_0. Messages name the source as `sourceName`.
HlslCompileResult compileHlsl(const char* source, std::size_t size, const std::string& sourceName,
                              const std::string& entry, const std::string& profile, VaryingLocations& varyings);

} // namespace platform
