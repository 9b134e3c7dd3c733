// A texture made from pixels in memory and registered as a loaded image
// would be, for the tests and benchmarks that draw images the data does not
// hold. Header only: the benchmarks use it without the tests' library.
#pragma once

#include <cstdint>
#include <string>

#include <kestrix/direct3d11_wrapper.h>
#include <platform/d3d11.h>

namespace testing_support {

// An RGBA8 texture of width x height registered in gfx under key, named
// after it for the frame log and in place of any texture the key held.
// rgba holds its pixels (rows top first), or is null for a blank one. False
// when the device refuses it.
inline bool addRgbaTexture(Kestrix::Direct3D11Wrapper& gfx, const std::string& key, UINT width, UINT height,
    const std::uint8_t* rgba = nullptr)
{
    if (!gfx.device)
        return false;
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    const D3D11_SUBRESOURCE_DATA pixels{rgba, width * 4, 0};
    ID3D11Texture2D* texture = nullptr;
    if (FAILED(gfx.device->CreateTexture2D(&desc, rgba ? &pixels : nullptr, &texture)))
        return false;
    ID3D11ShaderResourceView* view = nullptr;
    const HRESULT made = gfx.device->CreateShaderResourceView(texture, nullptr, &view);
    texture->Release();
    if (FAILED(made))
        return false;
    platform::setDebugName(view, key);
    ID3D11ShaderResourceView*& slot = gfx.textures[key];
    if (slot)
        slot->Release();
    slot = view;
    return true;
}

} // namespace testing_support
