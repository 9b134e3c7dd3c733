// Shader compiles as the game does them at start-up: a text seen for the
// first time goes to the compiler process, a text seen before comes from
// what the run has compiled already. The same compile inside this process
// shows what the trip to the compiler process costs. The slowest compile of
// the game's own shaders, from a cold start of the process, is what the
// limit on one compile is measured against.
#include <benchmark/benchmark.h>

#include <platform/d3dx.h>
#include <platform/shader_compiler.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/src/hlsl_compiler.h"
#include "tests/support/hlsl_samples.h"

namespace {

bool compilePixelShader(const std::string& text)
{
    ID3D10Blob* code = nullptr;
    const HRESULT hr = D3DX11CompileFromMemory(text.data(), text.size(), "bench.hlsl", nullptr, nullptr, "PS",
                                               "ps_5_0", 0, 0, nullptr, &code, nullptr, nullptr);
    if (code)
        code->Release();
    return SUCCEEDED(hr);
}

} // namespace

static void BM_CompileNewShaderText(benchmark::State& state)
{
    int serial = 0;
    for (auto _ : state)
        if (!compilePixelShader(std::string(hlsl_samples::SPRITE_PS) + "\n// " + std::to_string(serial++)))
            state.SkipWithError("compile failed");
}
BENCHMARK(BM_CompileNewShaderText)->Unit(benchmark::kMillisecond);

static void BM_CompileRepeatedShaderText(benchmark::State& state)
{
    const std::string text = hlsl_samples::SPRITE_PS;
    if (!compilePixelShader(text))
        state.SkipWithError("compile failed");
    for (auto _ : state)
        if (!compilePixelShader(text))
            state.SkipWithError("compile failed");
}
BENCHMARK(BM_CompileRepeatedShaderText)->Unit(benchmark::kMicrosecond);

static void BM_CompileInThisProcess(benchmark::State& state)
{
    const std::string text = hlsl_samples::SPRITE_PS;
    platform::VaryingLocations varyings;
    for (auto _ : state)
        if (!platform::compileHlsl(text.data(), text.size(), "bench.hlsl", "PS", "ps_5_0", varyings).ok)
            state.SkipWithError("compile failed");
}
BENCHMARK(BM_CompileInThisProcess)->Unit(benchmark::kMillisecond);

namespace {

struct GameShader {
    std::string name;
    std::string text;
    std::string entry;
    std::string profilePrefix;
};

// Every shader of the repository's data, with the entry point and profile
// its folder gives it.
std::vector<GameShader> gameShaders()
{
    namespace fs = std::filesystem;
    static const struct {
        const char* folder;
        const char* entry;
        const char* profilePrefix;
    } stages[] = {{"VertexShader", "VS", "vs_"}, {"PixelShader", "PS", "ps_"}, {"GeometryShader", "GS", "gs_"}};
    std::vector<GameShader> shaders;
    const fs::path root = fs::path(ORVALE_SOURCE_DIR) / "data" / "GAMEDATA" / "line_hlsl";
    for (const auto& stage : stages) {
        std::error_code error;
        for (const auto& file : fs::recursive_directory_iterator(root / stage.folder, error)) {
            if (!file.is_regular_file() || file.path().extension() != ".hlsl")
                continue;
            std::ifstream in(file.path(), std::ios::binary);
            shaders.push_back({fs::relative(file.path(), root).string(),
                               std::string(std::istreambuf_iterator<char>(in), {}), stage.entry, stage.profilePrefix});
        }
    }
    return shaders;
}

} // namespace

// Each round starts a new compiler process and compiles every game shader
// for both shader models, as texts it has not seen; the counter is the
// slowest single compile seen in any round, the first of a round (the
// process's start) included, and the label names it.
static void BM_CompileEveryGameShader(benchmark::State& state)
{
    const std::vector<GameShader> shaders = gameShaders();
    if (shaders.empty())
        state.SkipWithError("no shaders under data/GAMEDATA/line_hlsl");
    double slowest = 0.0;
    std::string slowestName;
    // Across runs too: the compiled texts are kept for the process.
    static int round = 0;
    for (auto _ : state) {
        platform::stopShaderCompiler();
        ++round;
        for (const GameShader& shader : shaders) {
            for (const char* model : {"5_0", "4_0"}) {
                const std::string text = shader.text + "\n// round " + std::to_string(round) + "\n";
                const std::string profile = shader.profilePrefix + model;
                ID3D10Blob* code = nullptr;
                const auto begin = std::chrono::steady_clock::now();
                const HRESULT hr =
                    D3DX11CompileFromMemory(text.data(), text.size(), shader.name.c_str(), nullptr, nullptr,
                                            shader.entry.c_str(), profile.c_str(), 0, 0, nullptr, &code, nullptr, nullptr);
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
                if (code)
                    code->Release();
                if (FAILED(hr))
                    state.SkipWithError(("compile failed: " + shader.name).c_str());
                if (ms > slowest) {
                    slowest = ms;
                    slowestName = shader.name + " " + profile;
                }
            }
        }
    }
    state.counters["slowest_ms"] = slowest;
    state.SetLabel(slowestName);
}
BENCHMARK(BM_CompileEveryGameShader)->Unit(benchmark::kMillisecond);
