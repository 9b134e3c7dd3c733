// What the game and the shader compiler process say to each other over their
// socket: length-prefixed frames, one request and one answer a compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hlsl_compiler.h"

namespace platform {

// The descriptor on which the compiler process finds its socket.
constexpr int COMPILER_SOCKET_FD = 3;

// The largest frame either side accepts.
constexpr std::size_t MAX_COMPILER_FRAME = 64u << 20;

struct CompileRequest {
    std::string sourceName;
    std::string entry;
    std::string profile;
    std::string source;
    VaryingLocations varyings;
};

std::vector<std::uint8_t> encodeCompileRequest(const std::string& sourceName, const std::string& entry,
                                               const std::string& profile, const char* source, std::size_t size,
                                               const VaryingLocations& varyings);
bool decodeCompileRequest(const std::vector<std::uint8_t>& bytes, CompileRequest& out);

// The answer carries the varying table as the compile left it.
std::vector<std::uint8_t> encodeCompileAnswer(const HlslCompileResult& result, const VaryingLocations& varyings);
bool decodeCompileAnswer(const std::vector<std::uint8_t>& bytes, HlslCompileResult& result,
                         VaryingLocations& varyings);

// Whole frames on a stream socket. receiveFrame waits at most timeoutMs
// (negative: for ever) for the rest of the frame; both fail when the other
// side has gone.
bool sendFrame(int fd, const std::vector<std::uint8_t>& payload);
bool receiveFrame(int fd, std::vector<std::uint8_t>& payload, int timeoutMs);

} // namespace platform
