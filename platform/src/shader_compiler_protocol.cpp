/*
 * Defines what the program and its shader compiler process say to each other. The encode and
 * decode pairs turn requests and answers into bytes, and sendFrame and receiveFrame carry such
 * bytes behind a four-byte length. Socket calls never block by themselves: waitReady does the
 * waiting, so that the deadline and the abandon callback are honoured. After any result but Done a
 * frame may be half transferred, and the connection can't be used for another one.
 */
#include "shader_compiler_protocol.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <thread>

namespace platform {

std::vector<std::uint8_t> encodeCompileRequest(const std::string& sourceName, const std::string& entry,
                                               const std::string& profile, const char* source, std::size_t size,
                                               const VaryingLocations& varyings)
{
    ByteWriter w;
    w.str(sourceName);
    w.str(entry);
    w.str(profile);
    // Written with an explicit size, so the source needs no terminating zero.
    w.str(source, size);
    varyings.encode(w);
    return std::move(w.bytes);
}

// Leftover bytes count as an error, which catches two sides that disagree about the fields. On
// false, out may already be partly filled.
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
    // The flag must be exactly 0 or 1. result.ok and result.binary are set only after everything
    // has been read, but messages and varyings may have changed by the time this fails.
    if (!r.u32(ok) || ok > 1 || !r.str(result.messages) || !r.str(binary) || !varyings.decode(r) || !r.atEnd())
        return false;
    result.ok = ok == 1;
    result.binary.assign(binary.begin(), binary.end());
    return true;
}

namespace {

// The longest a wait goes without asking whether to give up.
constexpr int ABANDON_CHECK_MS = 100;

// Waits until the socket is ready for `events` (or has hung up, which the
// read or write that follows finds), within the limit.
Transfer waitReady(int fd, short events, const TransferLimit& limit)
{
    for (;;) {
        // Asked before the deadline is looked at, so a wait that is both abandoned and late
        // reports Abandoned.
        if (limit.abandon && limit.abandon())
            return Transfer::Abandoned;
        int wait = -1;
        if (limit.deadline) {
            // Rounded up, because 0.4 ms cut down to 0 would count as timed out before the
            // deadline has passed.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*limit.deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return Transfer::TimedOut;
            wait = static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), INT_MAX));
        }
        // With 5000 ms left and a callback given, poll sleeps 100 ms at a time and the loop asks
        // again in between. Without a callback it sleeps the full time, or for ever if there is no
        // deadline.
        if (limit.abandon && (wait < 0 || wait > ABANDON_CHECK_MS))
            wait = ABANDON_CHECK_MS;
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, wait);
        if (ready > 0)
            return Transfer::Done;
        // A poll that ran out or was interrupted goes round again, and the checks at the top
        // decide whether to stop.
        if (ready < 0 && errno != EINTR)
            return Transfer::Broken;
    }
}

Transfer sendAll(int fd, const std::uint8_t* data, std::size_t size, const TransferLimit& limit)
{
    while (size > 0) {
        // MSG_NOSIGNAL: a compiler that has died must not take the game with
        // it through SIGPIPE. MSG_DONTWAIT: a full socket is waited on within
        // the limit instead.
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Sending is tried first and waited for only when the socket is full, so the limit
            // plays no part while the peer keeps up.
            if (const Transfer waited = waitReady(fd, POLLOUT, limit); waited != Transfer::Done)
                return waited;
            continue;
        }
        if (sent <= 0)
            return Transfer::Broken;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return Transfer::Done;
}

Transfer receiveAll(int fd, std::uint8_t* data, std::size_t size, const TransferLimit& limit)
{
    while (size > 0) {
        // Unlike sendAll this waits before each read, since the answer usually isn't there yet.
        if (const Transfer waited = waitReady(fd, POLLIN, limit); waited != Transfer::Done)
            return waited;
        const ssize_t got = ::recv(fd, data, size, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        // A result of 0 means that the peer closed its end before all the bytes came.
        if (got <= 0)
            return Transfer::Broken;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return Transfer::Done;
}

} // namespace

Transfer sendFrame(int fd, const std::vector<std::uint8_t>& payload, const TransferLimit& limit)
{
    // Refused before the header goes out, so the receiver never sees a length without its payload.
    if (payload.size() > MAX_COMPILER_FRAME)
        return Transfer::Broken;
    ByteWriter header;
    header.u32(static_cast<std::uint32_t>(payload.size()));
    const Transfer sent = sendAll(fd, header.bytes.data(), header.bytes.size(), limit);
    return sent == Transfer::Done ? sendAll(fd, payload.data(), payload.size(), limit) : sent;
}

Transfer receiveFrame(int fd, std::vector<std::uint8_t>& payload, const TransferLimit& limit)
{
    std::uint8_t header[4];
    if (const Transfer got = receiveAll(fd, header, sizeof header, limit); got != Transfer::Done)
        return got;
    ByteReader r(header, sizeof header);
    std::uint32_t size = 0;
    // Checked before the resize, so a garbled length cannot demand a huge allocation. A length of
    // 0 is valid and yields an empty payload.
    if (!r.u32(size) || size > MAX_COMPILER_FRAME)
        return Transfer::Broken;
    payload.resize(size);
    return receiveAll(fd, payload.data(), size, limit);
}

// Watches from a detached thread, so the process ends even while another thread is busy compiling.
// _exit skips destructors and exit handlers, which could otherwise clash with that thread's work.
// The descriptor must stay open for as long as the process runs.
void exitWhenPeerCloses(int fd)
{
    std::thread([fd] {
        // Only the peer's hang-up is asked for, so arriving requests don't wake this thread. poll
        // reports POLLHUP, POLLERR and POLLNVAL unasked.
        pollfd p{fd, POLLRDHUP, 0};
        for (;;) {
            const int ready = ::poll(&p, 1, -1);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0 || (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0)
                ::_exit(0);
        }
    }).detach();
}

} // namespace platform
