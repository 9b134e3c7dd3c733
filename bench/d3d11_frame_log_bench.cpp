// Cost of one sprite pass on the null device (the binds of the sprite
// helper, a constant-buffer fill and a draw), with the frame log recording
// and without: the game's tests draw thousands of sprites a frame this way.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <platform/backend.h>
#include <platform/d3d11.h>
#include <platform/frame_log.h>
#include <platform/shader_binary.h>

#include "bench/bench_support.h"

namespace {

// Times frames of identical sprite draws on a null device, once with the frame log off and once
// with it on. The stand-alone shader binaries made here let the device create its shaders and
// input layout without compiled game shaders. SpriteDevice builds every resource once, outside the
// timing, and the timed loop then only repeats its sprite pass and presents.
std::vector<std::uint8_t> blob(platform::ShaderStage stage)
{
    platform::ShaderBinary b;
    b.stage = stage;
    if (stage == platform::ShaderStage::Vertex) {
        b.inputs.resize(2);
        b.inputs[0].semanticName = "POSITION";
        b.inputs[0].componentCount = 3;
        b.inputs[1].semanticName = "TEXCOORD";
        b.inputs[1].location = 1;
        b.inputs[1].componentCount = 2;
    }
    return platform::encodeShaderBinary(b);
}

struct SpriteDevice {
    SpriteDevice()
    {
        // Has to come before the device is created below, so that the creation call sees the null
        // backend.
        platform::setBackendOverride(platform::Family::Video, "null");
        DXGI_SWAP_CHAIN_DESC d{};
        d.BufferDesc = {640, 480, {60, 1}, DXGI_FORMAT_B8G8R8A8_UNORM, DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED,
                        DXGI_MODE_SCALING_UNSPECIFIED};
        d.SampleDesc = {1, 0};
        d.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        d.BufferCount = 1;
        d.Windowed = TRUE;
        d.SwapEffect = DXGI_SWAP_EFFECT_SEQUENTIAL;
        D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                      &d, &swapChain, &device, nullptr, &context);
        // Kept in a variable because the input layout further down needs the same bytes: its
        // elements are matched against this shader's inputs.
        const auto vsBytes = blob(platform::ShaderStage::Vertex);
        const auto psBytes = blob(platform::ShaderStage::Pixel);
        device->CreateVertexShader(vsBytes.data(), vsBytes.size(), nullptr, &vs);
        device->CreatePixelShader(psBytes.data(), psBytes.size(), nullptr, &ps);
        const auto elements = bench_support::spriteLayout();
        device->CreateInputLayout(elements.data(), 2, vsBytes.data(), vsBytes.size(), &layout);
        const float quad[20] = {};
        // 80 bytes are the 20 floats of the quad: 4 vertices of 5 floats, three for the position
        // and two for the texture coordinate.
        const D3D11_BUFFER_DESC vbDesc{80, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
        const D3D11_SUBRESOURCE_DATA vbData{quad, 0, 0};
        device->CreateBuffer(&vbDesc, &vbData, &vb);
        // Dynamic with CPU write access, as the discarding Map in sprite() requires; 96 is a
        // multiple of 16, which Direct3D 11 demands of constant buffers.
        const D3D11_BUFFER_DESC cbDesc{96, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
        device->CreateBuffer(&cbDesc, nullptr, &cb);
        const std::uint32_t texel = 0xffffffffu;
        const D3D11_TEXTURE2D_DESC texDesc{1, 1, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT,
                                           D3D11_BIND_SHADER_RESOURCE, 0, 0};
        const D3D11_SUBRESOURCE_DATA texData{&texel, 4, 0};
        device->CreateTexture2D(&texDesc, &texData, &texture);
        device->CreateShaderResourceView(texture, nullptr, &srv);
        platform::setDebugName(srv, "TITLE_BACK");
    }
    ~SpriteDevice()
    {
        // Views and resources go before the context, the device and the swap chain that they were
        // made with. Members start as null, so one that was never created is skipped.
        for (IUnknown* o : std::initializer_list<IUnknown*>{srv, texture, cb, vb, layout, ps, vs, context, device,
                                                            swapChain})
            if (o)
                o->Release();
        platform::setBackendOverride(platform::Family::Video, "");
    }

    void sprite()
    {
        D3D11_MAPPED_SUBRESOURCE mapped{};
        if (SUCCEEDED(context->Map(cb, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
            // Fills all 96 bytes, since a discarding Map leaves the old contents undefined.
            std::memset(mapped.pData, 0, 96);
            context->Unmap(cb, 0);
        }
        // Passing the address of a null pointer clears slot 0 of the geometry and pixel stages;
        // only the vertex stage gets the constant buffer.
        ID3D11Buffer* none = nullptr;
        // Must equal the vertex size of spriteLayout(): 12 bytes of position and 8 of texture
        // coordinate.
        const UINT stride = 20;
        const UINT offset = 0;
        context->VSSetShader(vs, nullptr, 0);
        context->GSSetShader(nullptr, nullptr, 0);
        context->PSSetShader(ps, nullptr, 0);
        context->VSSetConstantBuffers(0, 1, &cb);
        context->GSSetConstantBuffers(0, 1, &none);
        context->PSSetConstantBuffers(0, 1, &none);
        context->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
        context->IASetInputLayout(layout);
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        context->PSSetShaderResources(0, 1, &srv);
        // Four vertices as a strip make the two triangles of one quad, without an index buffer.
        context->Draw(4, 0);
    }

    // Raw pointers that each own one reference, released by the destructor.
    IDXGISwapChain* swapChain = nullptr;
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    ID3D11VertexShader* vs = nullptr;
    ID3D11PixelShader* ps = nullptr;
    ID3D11InputLayout* layout = nullptr;
    ID3D11Buffer* vb = nullptr;
    ID3D11Buffer* cb = nullptr;
    ID3D11Texture2D* texture = nullptr;
    ID3D11ShaderResourceView* srv = nullptr;
};

// A frame of 1000 sprites and a present; argument 1 records, 0 does not.
void BM_NullDeviceSpriteFrame(benchmark::State& state)
{
    SpriteDevice d;
    platform::frameLog().setEnabled(state.range(0) != 0);
    platform::resetFrameLog();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            d.sprite();
        // Ends the frame; a sync interval of 0 means no wait for the vertical blank, which would
        // otherwise swamp the time measured.
        d.swapChain->Present(0, 0);
    }
    // The log setting is shared by the process, so it is switched on again for the benchmarks that
    // run after this one.
    platform::frameLog().setEnabled(true);
    platform::resetFrameLog();
}
// A frame holds 1000 sprites, so a result of 1 ms means about 1 microsecond a sprite, with a small
// share of the present in it.
BENCHMARK(BM_NullDeviceSpriteFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
