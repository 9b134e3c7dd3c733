// One frame of 2,000 sprites at 640 x 480, each drawn with the game's
// per-sprite pattern (views, states, world matrix and pixel constants,
// shaders, constant buffers, vertex buffer, layout, topology, texture,
// draw), then presented. On the OpenGL backend (Mesa's software rasterizer
// when there is no display) the frame ends by reading the back buffer
// back, so that the time includes the rasterizing itself; the target is
// below 16.7 ms. The null backend shows what the front end costs alone.
// The sprites cycle through eight kinds, so that no two in a row share a
// texture; in the game a pattern's bullets are mostly of one kind and drawn
// one after another, which the "ByKind" runs show.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <kestrix/direct3d11_wrapper.h>
#include <kestrix/memory_map_manager.h>
#include <platform/win32.h>

#include "bench/bench_support.h"

namespace {

constexpr int SPRITES = 2000;
constexpr int KINDS = 8; // textures and quads the sprites cycle through

// The game's common sprite resources, compiled from the repository's data.
bool createResources(Kestrix::Direct3D11Wrapper& gfx)
{
    const std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
    const std::string lineHlsl = (root / "GAMEDATA" / "line_hlsl").string();
    auto sprite = bench_support::spriteLayout();
    if (!gfx.createVertexShader(
            lineHlsl + "/VertexShader/common/Draw2D.hlsl", "2D_VS", "2D_LAYOUT", sprite.data(), 2) ||
        !gfx.createPixelShader(lineHlsl + "/PixelShader/common/Simple_Alpha.hlsl", "SIMPLE_ALPHA_PS") ||
        !gfx.createSamplerState("LINEARSAMPLER", D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_WRAP))
        return false;
    gfx.createConstantBuffer<Kestrix::CB_VERTEX_2D>("CB_VERTEX_2D");
    gfx.createConstantBuffer<Kestrix::CB_PIXEL_ALPHA>("CB_PIXEL_ALPHA");
    for (int k = 0; k < KINDS; ++k) {
        // A 32 x 32 bullet-like disc in its own colour.
        std::vector<std::uint8_t> rgba(32 * 32 * 4);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const int dx = x - 16, dy = y - 16;
                std::uint8_t* p = &rgba[static_cast<std::size_t>(y * 32 + x) * 4];
                p[0] = static_cast<std::uint8_t>(40 * k);
                p[1] = static_cast<std::uint8_t>(255 - 30 * k);
                p[2] = 200;
                p[3] = dx * dx + dy * dy < 256 ? 255 : 0;
            }
        if (!bench_support::addRgbaTexture(gfx, "BULLET_" + std::to_string(k), 32, 32, rgba.data()))
            return false;
    }
    return true;
}

void frameOf2000Sprites(benchmark::State& state, const char* backend, bool byKind = false)
{
    bench_support::VideoSession session(backend);
    MemoryMapManager::createMemoryMapManager("no-archive-here.dat");
    {
        Kestrix::Direct3D11Wrapper gfx;
        if (!session.startGraphics(gfx) || !createResources(gfx)) {
            state.SkipWithError("no graphics device on this backend here");
        } else {
            gfx.samplerStateToPixelShader("LINEARSAMPLER");
            ID3D11Resource* backBuffer = nullptr;
            gfx.renderTargetViews["DEFAULT"]->GetResource(&backBuffer);
            std::vector<std::uint8_t> pixels;
            std::array<std::string, KINDS> buffers, textures;
            for (int k = 0; k < KINDS; ++k) {
                textures[static_cast<std::size_t>(k)] = "BULLET_" + std::to_string(k);
                buffers[static_cast<std::size_t>(k)] = textures[static_cast<std::size_t>(k)] + "_VB";
            }
            std::uint32_t seed = 12345;
            auto frame = [&] {
                gfx.clearViews("DEFAULT", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
                gfx.clearViews("SECOND", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
                for (int i = 0; i < SPRITES; ++i) {
                    seed = seed * 1664525u + 1013904223u;
                    const double x = 32.0 + static_cast<double>(seed % 384);
                    const double y = static_cast<double>((seed >> 9) % 480);
                    const auto k = static_cast<std::size_t>(byKind ? i * KINDS / SPRITES : i % KINDS);
                    gfx.setViews("DEF_SEC");
                    gfx.setDepthStencilState("NOTHING");
                    gfx.setBlendState("ALPHA");
                    D3DXMATRIX world;
                    gfx.createWorldMatrix2D(&world, x, y, 32, 32, 1.0, 1.0, static_cast<double>(i % 360));
                    gfx.prepareCBVertex2D("CB_VERTEX_2D", &world);
                    gfx.prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.8);
                    gfx.setVertexShader("2D_VS");
                    gfx.setGeometryShader("");
                    gfx.setPixelShader("SIMPLE_ALPHA_PS");
                    gfx.constantBufferToVertexShader("CB_VERTEX_2D", 0);
                    gfx.constantBufferToGeometryShader("", 0);
                    gfx.constantBufferToPixelShader("CB_PIXEL_ALPHA", 0);
                    gfx.setVertexBuffer<Kestrix::POSITION_TEXTURE_VERTEX>(buffers[k]);
                    gfx.setInputLayout("2D_LAYOUT");
                    gfx.setPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
                    gfx.textureToPixelShader(textures[k], 0);
                    gfx.draw(4);
                    gfx.setBlendState("NOTHING");
                }
                gfx.presentBackBuffer();
                UINT width = 0, height = 0;
                platform::readTexturePixels(backBuffer, pixels, width, height);
                benchmark::DoNotOptimize(pixels.data());
            };
            // The driver compiles its shader variants during the first
            // frames; the game pays that once, at its start.
            for (int warmUp = 0; warmUp < 3; ++warmUp)
                frame();
            // A digest of the pixels of one frame, which a change of the
            // backend must leave as it is (with ORVALE_GL_NO_MERGE too).
            std::uint32_t digest = 2166136261u;
            for (std::uint8_t byte : pixels)
                digest = (digest ^ byte) * 16777619u;
            state.counters["pixel_digest"] = static_cast<double>(digest);
            const double cpu = bench_support::processCpuSeconds();
            for (auto _ : state)
                frame();
            // The CPU time of all threads, the driver's included.
            state.counters["cpu_frame"] = benchmark::Counter(
                (bench_support::processCpuSeconds() - cpu) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1)));
            backBuffer->Release();
            state.SetLabel(std::to_string(SPRITES) + " sprites per frame at 640x480");
        }
        gfx.release();
    }
}

} // namespace

BENCHMARK_CAPTURE(frameOf2000Sprites, gl, "gl")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(frameOf2000Sprites, null, "null")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(frameOf2000Sprites, glByKind, "gl", true)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
