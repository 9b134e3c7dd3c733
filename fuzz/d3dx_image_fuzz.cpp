// Image bytes from the archive go straight into the texture loader: any
// input must give a texture or a failure, never a crash or an overrun.
#include <platform/backend.h>
#include <platform/d3d11.h>
#include <platform/d3dx.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ID3D11Device* device = [] {
        platform::setBackendOverride(platform::Family::Video, "null");
        ID3D11Device* made = nullptr;
        D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                      nullptr, nullptr, &made, nullptr, nullptr);
        return made;
    }();
    ID3D11ShaderResourceView* view = nullptr;
    if (SUCCEEDED(D3DX11CreateShaderResourceViewFromMemory(device, data, size, nullptr, nullptr, &view, nullptr)))
        view->Release();
    return 0;
}
