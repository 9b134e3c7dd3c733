// A shader compiler process for the compiler-reply fuzz target: the game
// starts it in the compiler's place, and it answers every request with the
// bytes of the file ORVALE_FUZZ_REPLY names, whatever they are, after the
// first. That byte, taken modulo 3, says how it goes on after writing them:
// 0 serves the next request, 1 exits, 2 is killed (as by the out-of-memory
// killer).
//
// It also follows the game's reading of what it wrote, one frame for each
// request. When the game is left waiting for the rest of a frame, it exits
// instead of serving on: a compiler that stops mid-reply. One that stays
// silent would cost the whole compile limit for each such input, and the
// tests cover that case.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/src/byte_codec.h"
#include "platform/src/shader_compiler_protocol.h"

namespace {

constexpr int SOCKET_FD = platform::COMPILER_SOCKET_FD;

// Replies far longer than their frames pile up unread in the socket. Past
// this much it ends, before its writes could fill the socket: the game,
// served from what is already there, would send requests faster than this
// process takes them, and once both ways were full each side would wait on
// the other.
constexpr std::size_t MAX_UNREAD = 32u << 10;

// A frame's length, from its first four bytes.
std::uint32_t u32At(const std::uint8_t* bytes)
{
    platform::ByteReader reader(bytes, 4);
    std::uint32_t v = 0;
    reader.u32(v);
    return v;
}

bool readExactly(std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(SOCKET_FD, data, size);
        if (got <= 0)
            return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// One length-prefixed request, skipped: the reply does not depend on it.
bool takeRequest()
{
    std::uint8_t header[4];
    if (!readExactly(header, sizeof header))
        return false;
    const std::uint32_t size = u32At(header);
    if (size > platform::MAX_COMPILER_FRAME)
        return false;
    std::vector<std::uint8_t> request(size);
    return readExactly(request.data(), request.size());
}

void writeAll(const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(SOCKET_FD, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
}

} // namespace

int main()
{
    const char* replyPath = std::getenv("ORVALE_FUZZ_REPLY");
    if (!replyPath)
        return 2;
    // What the game has not read yet of what was written so far.
    std::vector<std::uint8_t> unread;
    while (takeRequest()) {
        std::ifstream in(replyPath, std::ios::binary);
        const std::vector<std::uint8_t> reply{std::istreambuf_iterator<char>(in), {}};
        const int then = reply.empty() ? 0 : reply[0] % 3;
        if (reply.size() > 1) {
            writeAll(reply.data() + 1, reply.size() - 1);
            unread.insert(unread.end(), reply.begin() + 1, reply.end());
        }
        if (then == 1)
            return 0;
        if (then == 2)
            ::kill(::getpid(), SIGKILL);
        if (unread.size() < 4)
            return 0;
        const std::uint32_t frame = u32At(unread.data());
        if (frame > platform::MAX_COMPILER_FRAME)
            continue; // the game stops this process
        if (unread.size() - 4 < frame)
            return 0;
        unread.erase(unread.begin(), unread.begin() + 4 + frame);
        if (unread.size() > MAX_UNREAD)
            return 0;
    }
    return 0;
}
