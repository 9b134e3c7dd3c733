// The D3DX compile calls. The compiling itself happens in the shader
// compiler process (orvale_shaderc, beside the game): glslang can crash on a
// damaged shader text, and that must cost the game a failed compile, not
// its life. The process is started at the first compile and restarted after
// it dies; translated shaders are kept for the run, so that the pages and
// stages that set up the same shader again pay nothing. A device that
// really draws starts it at its creation, so that the process loads while
// the driver sets up the window's context.
#include "platform/d3dx.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/fault.h"

#include "d3dx_internal.h"
#include "shader_compiler_client.h"
#include "shader_compiler_protocol.h"

extern char** environ;

namespace platform {
namespace {

constexpr char COMPILER_NAME[] = "orvale_shaderc";
// The longest a compile may take before the process counts as hung.
constexpr int COMPILE_TIMEOUT_MS = 60000;

// Beside the running program first (the game's folder, or the build
// folder of a test), else where the build put it.
std::string compilerPath()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path beside = self.parent_path() / COMPILER_NAME;
        if (::access(beside.c_str(), X_OK) == 0)
            return beside.string();
    }
#ifdef ORVALE_SHADER_COMPILER
    return ORVALE_SHADER_COMPILER;
#else
    return COMPILER_NAME;
#endif
}

class CompilerProcess {
public:
    ~CompilerProcess() { stop(); }

    // One compile: the answer, or nothing when the process could not be
    // started, died or hung (it is stopped then, and started anew next time).
    std::optional<std::vector<std::uint8_t>> exchange(const std::vector<std::uint8_t>& request, std::string& why)
    {
        // One that ended between two compiles (killed from outside) is
        // replaced before it is given the text.
        if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            stop();
        }
        if (pid_ < 0 && !start(why))
            return std::nullopt;
        std::vector<std::uint8_t> answer;
        if (sendFrame(fd_, request) && receiveFrame(fd_, answer, COMPILE_TIMEOUT_MS))
            return answer;
        stop();
        why = "the shader compiler stopped on this source";
        return std::nullopt;
    }

    // Starts the process if none is running, without waiting for it; a
    // failure is left for the first compile to report.
    void startEarly()
    {
        std::string why;
        if (pid_ < 0)
            start(why);
    }

private:
    bool start(std::string& why)
    {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            why = "the shader compiler could not be started";
            return false;
        }
        // dup2 onto the descriptor itself would keep its close-on-exec flag.
        if (ends[1] == COMPILER_SOCKET_FD) {
            const int moved = ::fcntl(ends[1], F_DUPFD_CLOEXEC, COMPILER_SOCKET_FD + 1);
            ::close(ends[1]);
            ends[1] = moved;
        }
        const std::string path = compilerPath();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], COMPILER_SOCKET_FD);
        char serve[] = "--serve";
        std::string program = path;
        char* argv[] = {program.data(), serve, nullptr};
        pid_t pid = -1;
        const int spawned = ends[1] < 0 ? EBADF : ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (ends[1] >= 0)
            ::close(ends[1]);
        if (spawned != 0) {
            ::close(ends[0]);
            why = "the shader compiler " + path + " could not be started";
            return false;
        }
        pid_ = pid;
        fd_ = ends[0];
        return true;
    }

    void stop()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int fd_ = -1;
};

struct Outcome {
    bool ok = false;
    std::vector<std::uint8_t> binary;
    std::string messages; // errors on failure, warnings on success
};

Outcome fail(std::string message)
{
    Outcome o;
    o.messages = std::move(message);
    return o;
}

// The compiler process, the varying table every shader of the run shares,
// and the shaders compiled so far. One compile at a time.
class ShaderCompiler {
public:
    Outcome compile(const char* source, std::size_t size, const std::string& sourceName, const std::string& entry,
                    const std::string& profile)
    {
        if (size > static_cast<std::size_t>(INT_MAX) || size > MAX_COMPILER_FRAME / 2)
            return fail(sourceName + ": error: source too large");
        std::string key;
        key.reserve(sourceName.size() + entry.size() + profile.size() + size + 3);
        key.append(sourceName).append(1, '\0').append(entry).append(1, '\0').append(profile).append(1, '\0');
        key.append(source, size);

        std::lock_guard lock(mutex_);
        if (const auto it = compiled_.find(key); it != compiled_.end())
            return it->second;

        std::string why;
        const auto answer =
            process_.exchange(encodeCompileRequest(sourceName, entry, profile, source, size, varyings_), why);
        if (!answer)
            return fail(sourceName + ": error: " + why);
        HlslCompileResult result;
        VaryingLocations varyings;
        if (!decodeCompileAnswer(*answer, result, varyings))
            return fail(sourceName + ": error: the shader compiler gave an unreadable answer");
        varyings_ = std::move(varyings);
        Outcome o;
        o.ok = result.ok;
        o.binary = std::move(result.binary);
        o.messages = std::move(result.messages);
        if (o.ok)
            compiled_.emplace(std::move(key), o);
        return o;
    }

    void startEarly()
    {
        std::lock_guard lock(mutex_);
        process_.startEarly();
    }

private:
    std::mutex mutex_;
    CompilerProcess process_;
    VaryingLocations varyings_;
    std::unordered_map<std::string, Outcome> compiled_;
};

ShaderCompiler& shaderCompiler()
{
    static ShaderCompiler compiler;
    return compiler;
}

HRESULT finish(const Outcome& outcome, ID3D10Blob** ppShader, ID3D10Blob** ppErrorMsgs, HRESULT* pHResult)
{
    if (ppShader)
        *ppShader = nullptr;
    if (ppErrorMsgs)
        *ppErrorMsgs = nullptr;
    const HRESULT hr = outcome.ok ? S_OK : E_FAIL;
    if (outcome.ok && ppShader)
        *ppShader = createBlob(outcome.binary.data(), outcome.binary.size());
    if (ppErrorMsgs && (!outcome.ok || !outcome.messages.empty())) {
        const std::string& text = outcome.messages.empty() ? std::string("error: compilation failed") : outcome.messages;
        *ppErrorMsgs = createBlob(text.c_str(), text.size() + 1);
    }
    if (pHResult)
        *pHResult = hr;
    return hr;
}

} // namespace

void startShaderCompilerEarly()
{
    shaderCompiler().startEarly();
}

} // namespace platform

HRESULT D3DX11CompileFromMemory(LPCSTR pSrcData, SIZE_T SrcDataLen, LPCSTR pFileName, const D3D10_SHADER_MACRO*,
                                LPD3D10INCLUDE, LPCSTR pFunctionName, LPCSTR pProfile, UINT, UINT,
                                ID3DX11ThreadPump*, ID3D10Blob** ppShader, ID3D10Blob** ppErrorMsgs, HRESULT* pHResult)
{
    using namespace platform;
    const std::string name = pFileName ? pFileName : "memory";
    if (fault::shouldFail("D3DX11CompileFromMemory"))
        return finish(fail(name + ": error: compilation refused"), ppShader, ppErrorMsgs, pHResult);
    if (!pSrcData && SrcDataLen > 0)
        return finish(fail(name + ": error: no source"), ppShader, ppErrorMsgs, pHResult);
    return finish(shaderCompiler().compile(pSrcData ? pSrcData : "", SrcDataLen, name,
                                           pFunctionName ? pFunctionName : "", pProfile ? pProfile : ""),
                  ppShader, ppErrorMsgs, pHResult);
}

HRESULT D3DX11CompileFromFileA(LPCSTR pSrcFile, const D3D10_SHADER_MACRO*, LPD3D10INCLUDE, LPCSTR pFunctionName,
                               LPCSTR pProfile, UINT, UINT, ID3DX11ThreadPump*, ID3D10Blob** ppShader,
                               ID3D10Blob** ppErrorMsgs, HRESULT* pHResult)
{
    using namespace platform;
    const std::string name = pSrcFile ? pSrcFile : "";
    if (fault::shouldFail("D3DX11CompileFromFileA"))
        return finish(fail(name + ": error: compilation refused"), ppShader, ppErrorMsgs, pHResult);
    std::vector<std::uint8_t> source;
    if (!pSrcFile || !readWholeFile(loosePath(name), source))
        return finish(fail(name + ": error: cannot open the source file"), ppShader, ppErrorMsgs, pHResult);
    const char* text = source.empty() ? "" : reinterpret_cast<const char*>(source.data());
    return finish(shaderCompiler().compile(text, source.size(), name, pFunctionName ? pFunctionName : "",
                                           pProfile ? pProfile : ""),
                  ppShader, ppErrorMsgs, pHResult);
}
