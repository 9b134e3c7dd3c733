/*
 * Runs the shader compiler as a child process and talks to it over a Unix socket pair. exchange is
 * the main path: it calls start, sends the request as a frame and waits for the answer frame, and
 * any transfer that fails ends in stop. pid_ and fd_ describe the same child, so they are set
 * together after a successful spawn and both reset by stop. The child finds its end of the pair at
 * the fixed descriptor COMPILER_SOCKET_FD.
 */
#include "shader_compiler_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "shader_compiler_protocol.h"

extern char** environ;

namespace platform {
namespace {

constexpr char COMPILER_NAME[] = "orvale_shaderc";
constexpr char COMPILER_VARIABLE[] = "ORVALE_SHADER_COMPILER";

// Whole seconds are shown as such: 5000 ms reads "5 s", while 1500 ms stays "1500 ms".
std::string describeLimit(std::chrono::milliseconds limit)
{
    const auto ms = limit.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// sigabbrev_np returns the name without its prefix, "SEGV" for SIGSEGV, and null for a number it
// does not know, which is then printed as a number.
std::string describeEnd(int status)
{
    if (WIFSIGNALED(status)) {
        const char* name = ::sigabbrev_np(WTERMSIG(status));
        return name ? std::string("SIG") + name : "signal " + std::to_string(WTERMSIG(status));
    }
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

} // namespace

// A variable that is set but empty counts as unset. An empty result means the program's own path
// could not be read, which start turns into a message.
std::string shaderCompilerPath()
{
    if (const char* named = std::getenv(COMPILER_VARIABLE); named && *named)
        return named;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : (self.parent_path() / COMPILER_NAME).string();
}

std::string ShaderCompilerProcess::start()
{
    // One that ended between two compiles (killed from outside) is replaced.
    if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        // waitpid has already reaped this child, so its number may be reused by another process.
        // Clearing it first keeps stop from killing that one; stop then only closes the old
        // socket.
        pid_ = -1;
        stop();
    }
    if (pid_ > 0)
        return {};
    const std::string path = shaderCompilerPath();
    if (path.empty())
        return "the shader compiler cannot be found: the running program's folder is unknown";
    int ends[2];
    // Close-on-exec keeps both ends out of other programs started from here. The copy made by dup2
    // lacks the flag, so it alone reaches the compiler.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return "the shader compiler " + path + " could not be started: " + std::generic_category().message(errno);
    // dup2 onto the descriptor itself would keep its close-on-exec flag.
    if (ends[1] == COMPILER_SOCKET_FD) {
        // Asking for a number above COMPILER_SOCKET_FD ensures that the copy differs from it. If
        // this fails, ends[1] is negative and the spawn below is skipped with EBADF.
        const int moved = ::fcntl(ends[1], F_DUPFD_CLOEXEC, COMPILER_SOCKET_FD + 1);
        ::close(ends[1]);
        ends[1] = moved;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], COMPILER_SOCKET_FD);
    char serve[] = "--serve";
    std::string program = path;
    char* argv[] = {program.data(), serve, nullptr};
    pid_t pid = -1;
    // posix_spawn returns its error number and does not report through errno, so the message is
    // built from spawned.
    const int spawned = ends[1] < 0 ? EBADF : ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must not keep the child's end open: otherwise a dead compiler would not show as a
    // closed connection on ends[0], and a read would wait out its whole limit.
    if (ends[1] >= 0)
        ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        return "the shader compiler " + path + " could not be started: " + std::generic_category().message(spawned);
    }
    pid_ = pid;
    fd_ = ends[0];
    return {};
}

std::string ShaderCompilerProcess::stop()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    std::string ended;
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        // SIGKILL cannot be ignored, so even a hung child ends. Waiting for it avoids a zombie and
        // supplies the status; a signal that interrupts the wait only repeats it.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        ended = describeEnd(status);
    }
    pid_ = -1;
    return ended;
}

ShaderCompilerProcess::Result ShaderCompilerProcess::exchange(const std::vector<std::uint8_t>& request,
                                                              std::vector<std::uint8_t>& answer,
                                                              std::chrono::milliseconds limit,
                                                              const std::function<bool()>& abandon, std::string& why)
{
    for (int attempt = 1;; ++attempt) {
        if (std::string failed = start(); !failed.empty()) {
            why = std::move(failed);
            return Result::Failed;
        }
        // The deadline is set anew for each attempt, so a request that is retried can take up to
        // nearly twice the limit in all.
        const TransferLimit transfer{std::chrono::steady_clock::now() + limit, abandon};
        Transfer done = sendFrame(fd_, request, transfer);
        if (done == Transfer::Done)
            done = receiveFrame(fd_, answer, transfer);
        if (done == Transfer::Done)
            return Result::Answered;
        // After a failed transfer the stream may stop in mid-frame, or a late answer may still
        // arrive and be taken for the next request's. A fresh process and socket rule that out.
        const std::string ended = stop();
        switch (done) {
        case Transfer::Abandoned:
            why = "the compile was abandoned: the program is closing";
            return Result::Abandoned;
        case Transfer::TimedOut:
            why = "the shader compiler took longer than " + describeLimit(limit) + " on this source";
            return Result::Failed;
        default:
            // Only a broken connection gets here. The first one loops round to start, which spawns
            // a replacement; the second blames the source and reports how the process ended.
            if (attempt == 2) {
                why = "the shader compiler stopped on this source (" + ended + ")";
                return Result::Failed;
            }
        }
    }
}

} // namespace platform
