// On the OpenGL backend the driver holds an image's pixels and the front end
// lets its own copy go; read-back and partial updates still see them all.
#include <platform/d3d11_backend.h>

#include "gl_fixture.h"
#include "tests/platform/d3d11_fixture.h"

namespace gl_test {
namespace {

using GlTextureCopy = GlTest;

TEST_F(GlTextureCopy, PartialUpdateKeepsThePixelsOnlyTheDriverHolds)
{
    for (const DXGI_FORMAT format : {DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_B8G8R8A8_UNORM}) {
        // 2 x 2 texels in memory order: 10, 20, 30, 40 in every channel but alpha.
        const std::vector<std::uint8_t> start{10, 11, 12, 255, 20, 21, 22, 255, 30, 31, 32, 255, 40, 41, 42, 255};
        const D3D11_TEXTURE2D_DESC desc = d3dtest::textureDesc(2, 2, format, D3D11_BIND_SHADER_RESOURCE);
        D3D11_SUBRESOURCE_DATA data{start.data(), 8, 0};
        ID3D11Texture2D* texture = nullptr;
        ASSERT_TRUE(SUCCEEDED(gfx.device->CreateTexture2D(&desc, &data, &texture)));
        EXPECT_TRUE(platform::d3d11::asTexture2D(texture)->pixels.empty());

        // The bottom-right texel only.
        const std::uint8_t texel[4] = {90, 91, 92, 93};
        const D3D11_BOX box{1, 1, 0, 2, 2, 1};
        gfx.deviceContext->UpdateSubresource(texture, 0, &box, texel, 4, 0);

        std::vector<std::uint8_t> rgba = pixelsOf(texture);
        const bool bgra = format == DXGI_FORMAT_B8G8R8A8_UNORM;
        const std::vector<std::uint8_t> expected =
            bgra ? std::vector<std::uint8_t>{12, 11, 10, 255, 22, 21, 20, 255, 32, 31, 30, 255, 92, 91, 90, 93}
                 : std::vector<std::uint8_t>{10, 11, 12, 255, 20, 21, 22, 255, 30, 31, 32, 255, 90, 91, 92, 93};
        EXPECT_EQ(rgba, expected) << (bgra ? "BGRA" : "RGBA");
        EXPECT_TRUE(platform::d3d11::asTexture2D(texture)->pixels.empty());
        texture->Release();
    }
}

} // namespace
} // namespace gl_test
