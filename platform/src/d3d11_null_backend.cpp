// The null video backend: no pixels at all. Objects keep their
// descriptions and data in the front end, the frame log records what was
// asked, and read-back answers with what the front end holds (the data a
// texture was made with, the colour a target was last cleared to).
#include "platform/d3d11_backend.h"

namespace platform::d3d11 {

namespace {

class NullBackend final : public VideoBackend {
public:
    HRESULT initialize(const DXGI_SWAP_CHAIN_DESC&, Texture2D&) override { return S_OK; }
    void copyResource(ID3D11Resource*, ID3D11Resource*) override {}
    void clearRenderTargetView(RenderTargetView&, const std::array<float, 4>&) override {}
    void clearDepthStencilView(DepthStencilView&, UINT, float, UINT8) override {}
    void draw(const PipelineState&, const DrawCall&) override {}
    HRESULT present(UINT, UINT) override { return S_OK; }
    HRESULT setFullscreenState(bool) override { return S_OK; }
    HRESULT readPixels(Texture2D& texture, std::vector<std::uint8_t>& rgba) override
    {
        return heldPixels(texture, rgba);
    }
    bool recordsByDefault() const override { return true; }
    bool ignoresDraws() const override { return true; }
};

} // namespace

std::unique_ptr<VideoBackend> makeNullBackend()
{
    return std::make_unique<NullBackend>();
}

} // namespace platform::d3d11
