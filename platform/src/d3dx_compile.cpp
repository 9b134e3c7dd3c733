// The D3DX compile calls. The compiling itself happens in the shader
// compiler process (orvale_shaderc, beside the game): glslang can crash on a
// damaged shader text, and that must cost the game a failed compile, not
// its life. The process is started at the first compile and restarted after
// it dies; translated shaders are kept for the run, so that the pages and
// stages that set up the same shader again pay nothing. The game starts it
// at start-up, and a device that really draws at its creation, so that the
// process loads while the rest is set up.
#include "platform/d3dx.h"
#include "platform/shader_compiler.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/fault.h"

#include "close_signals.h"
#include "d3dx_internal.h"
#include "shader_compiler_process.h"
#include "shader_compiler_protocol.h"

namespace platform {
namespace {

// The longest a compile may take before the process counts as hung. The
// slowest of the game's shaders, the process's start included, takes some
// tenths of a second in a sanitized build on a shared core, and up to two
// at the very first start after a build (BM_CompileEveryGameShader): this
// is far beyond both.
constexpr std::chrono::milliseconds COMPILE_LIMIT{20000};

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

        Outcome o;
        bool abandoned = false;
        {
            std::lock_guard lock(mutex_);
            if (const auto it = compiled_.find(key); it != compiled_.end())
                return it->second;
            o = compileLocked(std::move(key), source, size, sourceName, entry, profile, abandoned);
        }
        // A termination signal came while the compile waited. The message
        // loop, which would close the program, cannot turn before this
        // thread returns, and start-up may have many compiles to go: the
        // loop's own thread ends the program here, its exit handlers (the
        // writes under way) running as at any other end. Another thread
        // only fails its compile and leaves the closing to the loop.
        if (abandoned && ::gettid() == ::getpid())
            std::exit(EXIT_SUCCESS);
        return o;
    }

    std::string start()
    {
        std::lock_guard lock(mutex_);
        return process_.start();
    }

    void stop()
    {
        std::lock_guard lock(mutex_);
        process_.stop();
    }

    std::chrono::milliseconds setLimit(std::chrono::milliseconds limit)
    {
        std::lock_guard lock(mutex_);
        return std::exchange(limit_, limit);
    }

private:
    Outcome compileLocked(std::string key, const char* source, std::size_t size, const std::string& sourceName,
                          const std::string& entry, const std::string& profile, bool& abandoned)
    {
        const int signals = closeSignalsReceived();
        const auto closing = [signals] { return closeSignalWaiting() || closeSignalsReceived() != signals; };
        std::vector<std::uint8_t> answer;
        std::string why;
        const auto result = process_.exchange(encodeCompileRequest(sourceName, entry, profile, source, size, varyings_),
                                              answer, limit_, closing, why);
        abandoned = result == ShaderCompilerProcess::Result::Abandoned;
        if (result != ShaderCompilerProcess::Result::Answered)
            return fail(sourceName + ": error: " + why);
        HlslCompileResult compiled;
        VaryingLocations varyings;
        if (!decodeCompileAnswer(answer, compiled, varyings))
            return fail(sourceName + ": error: the shader compiler gave an unreadable answer");
        varyings_ = std::move(varyings);
        Outcome o;
        o.ok = compiled.ok;
        o.binary = std::move(compiled.binary);
        o.messages = std::move(compiled.messages);
        if (o.ok)
            compiled_.emplace(std::move(key), o);
        return o;
    }

    std::mutex mutex_;
    ShaderCompilerProcess process_;
    std::chrono::milliseconds limit_ = COMPILE_LIMIT;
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

std::string startShaderCompiler()
{
    return shaderCompiler().start();
}

void stopShaderCompiler()
{
    shaderCompiler().stop();
}

std::chrono::milliseconds setShaderCompileLimit(std::chrono::milliseconds limit)
{
    return shaderCompiler().setLimit(limit);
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
