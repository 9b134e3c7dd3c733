// Starting the configuration program, and keeping the display awake.
#include "platform/fault.h"
#include "platform/win32.h"
#include "win32_handles.h"

#include <SDL.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string>

// Starts a program from a Windows-style path, lets a caller wait for its exit code, and records
// the calls meant to keep the display awake. ShellExecuteExA turns the path into a local one,
// spawns it and, on request, wraps the child's pid in a ProcessObject behind a handle, which
// waitForProcess later looks up. The keep-awake calls share one record under one mutex, read and
// reset through the platform functions at the end.
extern char** environ;

namespace {

// Shell error values: anything up to 32 means failure.
constexpr std::uintptr_t SE_ERR_FNF = 2;
constexpr std::uintptr_t SE_ERR_ACCESSDENIED = 5;
constexpr std::uintptr_t STARTED = 42;

struct ProcessObject : platform::detail::KernelObject {
    // Not positive once the child has been waited for, so that neither a second wait nor the
    // destructor touches a pid the system may have given to another process.
    pid_t pid = -1;
    ~ProcessObject() override
    {
        // Reap it if it has already ended; a running child is left alone.
        if (pid > 0)
            ::waitpid(pid, nullptr, WNOHANG);
    }
};

HINSTANCE shellResult(std::uintptr_t value)
{
    return reinterpret_cast<HINSTANCE>(value);
}

// ".\Setwright.exe" -> "./Setwright": the program in the working folder.
std::string programPath(const char* file)
{
    std::string path = platform::loosePath(file);
    // The suffix is matched in either case, so "Setwright.EXE" becomes "./Setwright"; a path that
    // is only ".exe" keeps its name.
    if (path.size() > 4) {
        std::string suffix = path.substr(path.size() - 4);
        for (char& c : suffix)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (suffix == ".exe")
            path.erase(path.size() - 4);
    }
    if (path.find('/') == std::string::npos)
        path = "./" + path;
    return path;
}

std::mutex& keepAwakeMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

platform::KeepAwakeRecord& keepAwake()
{
    static auto* r = new platform::KeepAwakeRecord;
    return *r;
}

} // namespace

BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Cleared first, so that no failure below leaves an old handle in the caller's structure.
    info->hProcess = nullptr;
    if (platform::fault::shouldFail("ShellExecuteExA")) {
        info->hInstApp = shellResult(SE_ERR_ACCESSDENIED);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!info->lpFile || !*info->lpFile) {
        info->hInstApp = shellResult(SE_ERR_FNF);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    const std::string path = programPath(info->lpFile);
    // Checked before spawning, so that a missing or non-executable program is reported as not
    // found rather than as access denied.
    if (::access(path.c_str(), X_OK) != 0) {
        info->hInstApp = shellResult(SE_ERR_FNF);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Run directly: no shell, and no arguments beyond the program's name.
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) {
        info->hInstApp = shellResult(SE_ERR_ACCESSDENIED);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    info->hInstApp = shellResult(STARTED);
    // Only a caller that sets this flag gets a handle, and it must close it; otherwise hProcess
    // stays null.
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS) {
        auto process = std::make_unique<ProcessObject>();
        process->pid = pid;
        info->hProcess = platform::detail::addHandle(std::move(process));
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE flags)
{
    // The first call finds 0 here and therefore returns ES_CONTINUOUS; later calls return the
    // flags of the call before.
    EXECUTION_STATE previous = 0;
    {
        std::lock_guard lock(keepAwakeMutex());
        previous = keepAwake().lastExecutionState;
        ++keepAwake().executionStateCalls;
        keepAwake().lastExecutionState = flags;
    }
    if ((flags & ES_DISPLAY_REQUIRED) && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_DisableScreenSaver();
    // The call reports the previous state, never 0 (0 means failure).
    return previous ? previous : ES_CONTINUOUS;
}

UINT SendInput(UINT count, LPINPUT inputs, int size)
{
    if (!inputs || size != static_cast<int>(sizeof(INPUT))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Nothing is injected: mouse entries are counted, others ignored, and the full count is
    // returned as if all had been sent.
    std::lock_guard lock(keepAwakeMutex());
    for (UINT i = 0; i < count; ++i)
        if (inputs[i].type == INPUT_MOUSE)
            ++keepAwake().mouseInputs;
    return count;
}

namespace platform {

int waitForProcess(HANDLE process)
{
    auto* object = detail::findHandle<ProcessObject>(process);
    if (!object || object->pid <= 0)
        return -1;
    int status = 0;
    pid_t done = -1;
    // A signal handler can interrupt the wait, which does not mean that the child has ended.
    do
        done = ::waitpid(object->pid, &status, 0);
    while (done < 0 && errno == EINTR);
    object->pid = -1;
    if (done < 0)
        return -1;
    // A child ended by a signal has no exit code and gives -1, like an unknown handle or a failed
    // wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

KeepAwakeRecord keepAwakeRecord()
{
    std::lock_guard lock(keepAwakeMutex());
    return keepAwake();
}

void clearKeepAwakeRecord()
{
    std::lock_guard lock(keepAwakeMutex());
    keepAwake() = KeepAwakeRecord{};
}

} // namespace platform
