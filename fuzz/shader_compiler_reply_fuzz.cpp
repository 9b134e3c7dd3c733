// What the game does with whatever its shader compiler process sends back.
// After its first byte, each input is the raw stream of one reply (length,
// answer, messages, shader binary, varying table), cut short, too long or
// malformed as it comes, written over the game's real socket by a stand-in
// process (replaying_shader_compiler.cpp). The first byte says whether that
// process serves on, exits or is killed after writing, and which stage is
// compiled. The compile call must give a shader or a failure with a
// message, never a crash, a hang or a socket left open, and the device
// must take or refuse the shader.
#include <platform/backend.h>
#include <platform/d3d11.h>
#include <platform/d3dx.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

int replyFile = -1;
ID3D11Device* device = nullptr;
std::size_t socketsAtStart = 0;

// Sockets only: the fuzzer itself opens pipes and files as it reports.
std::size_t openSockets()
{
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        count += std::filesystem::read_symlink(entry.path(), error).string().rfind("socket:", 0) == 0;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    ::setenv("ORVALE_SHADER_COMPILER", (self.parent_path() / "replaying_shader_compiler").c_str(), 1);
    std::string replyPath = (std::filesystem::temp_directory_path() / "orvale_fuzz_reply_XXXXXX").string();
    replyFile = ::mkostemp(replyPath.data(), O_CLOEXEC);
    if (replyFile < 0)
        std::abort();
    ::setenv("ORVALE_FUZZ_REPLY", replyPath.c_str(), 1);
    // The file goes with this process; the stand-ins read it by name meanwhile.
    std::atexit([] { ::unlink(std::getenv("ORVALE_FUZZ_REPLY")); });

    platform::setBackendOverride(platform::Family::Video, "null");
    D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                  nullptr, nullptr, &device, nullptr, nullptr);
    if (!device)
        std::abort();
    socketsAtStart = openSockets();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (::ftruncate(replyFile, 0) != 0 ||
        (size > 0 && ::pwrite(replyFile, data, size, 0) != static_cast<ssize_t>(size)))
        std::abort();

    // The stage asked for comes from the first byte too, beside what the
    // stand-in reads of it. The source is the input itself, so that a new
    // input is never a text the game has compiled, and kept, before.
    static const char* const entries[] = {"VS", "PS", "GS"};
    static const char* const profiles[] = {"vs_5_0", "ps_5_0", "gs_5_0"};
    const int stage = size > 0 ? (data[0] / 3) % 3 : 0;
    ID3D10Blob* code = nullptr;
    ID3D10Blob* errors = nullptr;
    const HRESULT hr = D3DX11CompileFromMemory(reinterpret_cast<const char*>(data), size, "fuzz.hlsl", nullptr,
                                               nullptr, entries[stage], profiles[stage], 0, 0, nullptr, &code,
                                               &errors, nullptr);
    if (FAILED(hr)) {
        // The player is told why: a failure always carries a message.
        if (code || !errors || errors->GetBufferSize() < 2 ||
            static_cast<const char*>(errors->GetBufferPointer())[errors->GetBufferSize() - 1] != '\0')
            __builtin_trap();
    } else if (!code) {
        __builtin_trap();
    }
    if (errors)
        errors->Release();

    if (code) {
        const void* bytes = code->GetBufferPointer();
        const SIZE_T length = code->GetBufferSize();
        switch (stage) {
        case 0: {
            ID3D11VertexShader* shader = nullptr;
            if (SUCCEEDED(device->CreateVertexShader(bytes, length, nullptr, &shader)))
                shader->Release();
            const D3D11_INPUT_ELEMENT_DESC layout[] = {
                {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
                {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT,
                 D3D11_INPUT_PER_VERTEX_DATA, 0},
            };
            ID3D11InputLayout* made = nullptr;
            if (SUCCEEDED(device->CreateInputLayout(layout, 2, bytes, length, &made)))
                made->Release();
            break;
        }
        case 1: {
            ID3D11PixelShader* shader = nullptr;
            if (SUCCEEDED(device->CreatePixelShader(bytes, length, nullptr, &shader)))
                shader->Release();
            break;
        }
        default: {
            ID3D11GeometryShader* shader = nullptr;
            if (SUCCEEDED(device->CreateGeometryShader(bytes, length, nullptr, &shader)))
                shader->Release();
            break;
        }
        }
        code->Release();
    }

    // The game holds at most the socket of its running compiler process:
    // a stopped one's is closed, whatever the reply was.
    if (openSockets() > socketsAtStart + 1)
        __builtin_trap();
    return 0;
}
