// Shader compiles as the game does them at start-up: a text seen for the
// first time goes to the compiler process, a text seen before comes from
// what the run has compiled already. The same compile inside this process
// shows what the trip to the compiler process costs.
#include <benchmark/benchmark.h>

#include <platform/d3dx.h>

#include <string>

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
