#include "shader_compiler_protocol.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>

namespace platform {

std::vector<std::uint8_t> encodeCompileRequest(const std::string& sourceName, const std::string& entry,
                                               const std::string& profile, const char* source, std::size_t size,
                                               const VaryingLocations& varyings)
{
    ByteWriter w;
    w.str(sourceName);
    w.str(entry);
    w.str(profile);
    w.str(source, size);
    varyings.encode(w);
    return std::move(w.bytes);
}

bool decodeCompileRequest(const std::vector<std::uint8_t>& bytes, CompileRequest& out)
{
    ByteReader r(bytes.data(), bytes.size());
    return r.str(out.sourceName) && r.str(out.entry) && r.str(out.profile) && r.str(out.source) &&
           out.varyings.decode(r) && r.atEnd();
}

std::vector<std::uint8_t> encodeCompileAnswer(const HlslCompileResult& result, const VaryingLocations& varyings)
{
    ByteWriter w;
    w.u32(result.ok ? 1 : 0);
    w.str(result.messages);
    w.str(result.binary.data(), result.binary.size());
    varyings.encode(w);
    return std::move(w.bytes);
}

bool decodeCompileAnswer(const std::vector<std::uint8_t>& bytes, HlslCompileResult& result,
                         VaryingLocations& varyings)
{
    ByteReader r(bytes.data(), bytes.size());
    std::uint32_t ok = 0;
    std::string binary;
    if (!r.u32(ok) || ok > 1 || !r.str(result.messages) || !r.str(binary) || !varyings.decode(r) || !r.atEnd())
        return false;
    result.ok = ok == 1;
    result.binary.assign(binary.begin(), binary.end());
    return true;
}

namespace {

bool sendAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL: a compiler that has died must not take the game with
        // it through SIGPIPE.
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool receiveAll(int fd, std::uint8_t* data, std::size_t size, std::chrono::steady_clock::time_point deadline,
                bool forEver)
{
    while (size > 0) {
        int wait = -1;
        if (!forEver) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            wait = static_cast<int>(left.count());
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t got = ::recv(fd, data, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

bool sendFrame(int fd, const std::vector<std::uint8_t>& payload)
{
    if (payload.size() > MAX_COMPILER_FRAME)
        return false;
    ByteWriter header;
    header.u32(static_cast<std::uint32_t>(payload.size()));
    return sendAll(fd, header.bytes.data(), header.bytes.size()) && sendAll(fd, payload.data(), payload.size());
}

bool receiveFrame(int fd, std::vector<std::uint8_t>& payload, int timeoutMs)
{
    const bool forEver = timeoutMs < 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(forEver ? 0 : timeoutMs);
    std::uint8_t header[4];
    if (!receiveAll(fd, header, sizeof header, deadline, forEver))
        return false;
    ByteReader r(header, sizeof header);
    std::uint32_t size = 0;
    if (!r.u32(size) || size > MAX_COMPILER_FRAME)
        return false;
    payload.resize(size);
    return receiveAll(fd, payload.data(), size, deadline, forEver);
}

} // namespace platform
