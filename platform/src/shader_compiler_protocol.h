// What the game and the shader compiler process say to each other over their
// socket: length-prefixed frames, one request and one answer a compile.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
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

// How long the transfer of a frame may take: until the deadline (none: for
// ever), and until `abandon`, when given, says to give up; it is asked at
// least every tenth of a second, since a signal may reach another thread.
struct TransferLimit {
    std::optional<std::chrono::steady_clock::time_point> deadline;
    std::function<bool()> abandon;
};

enum class Transfer { Done, Broken, TimedOut, Abandoned };

// Whole frames on a stream socket. Broken: the other side has gone, or
// sent no frame.
Transfer sendFrame(int fd, const std::vector<std::uint8_t>& payload, const TransferLimit& limit = {});
Transfer receiveFrame(int fd, std::vector<std::uint8_t>& payload, const TransferLimit& limit = {});

// The compiler process ends as soon as the game's end of the socket closes
// (the game ended or was killed), even in the middle of a compile that
// would never finish: a thread of its own watches for that.
void exitWhenPeerCloses(int fd);

} // namespace platform
