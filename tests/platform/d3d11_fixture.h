// A null-backend device for the graphics tests, made with the same call and
// swap-chain description the engine uses, and small builders for shader
// blobs and common descriptions.
#pragma once

#include <gtest/gtest.h>

#include <platform/backend.h>
#include <platform/d3d11.h>
#include <platform/fault.h>
#include <platform/frame_log.h>
#include <platform/shader_binary.h>

#include <utility>
#include <vector>

namespace d3dtest {

// Owns one reference to an interface.
template <class T>
class Com {
public:
    Com() = default;
    // Copying is deleted because two owners would each release the same single reference.
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() { platform::safeRelease(p_); }
    // Releases what is held before handing out the address, so one Com can serve several creating
    // calls in turn without leaking; a raw pointer taken earlier with get() may dangle afterwards.
    T** put()
    {
        platform::safeRelease(p_);
        return &p_;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

inline DXGI_SWAP_CHAIN_DESC swapChainDesc(UINT width, UINT height, bool fullscreen = false)
{
    DXGI_SWAP_CHAIN_DESC d{};
    d.BufferDesc.Width = width;
    d.BufferDesc.Height = height;
    d.BufferDesc.RefreshRate = {60, 1};
    d.BufferDesc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    d.BufferDesc.ScanlineOrdering = DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED;
    d.BufferDesc.Scaling = DXGI_MODE_SCALING_UNSPECIFIED;
    d.SampleDesc = {1, 0};
    d.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    d.BufferCount = 1;
    // No window is created for this handle, so a device made from the description has to work
    // without touching it.
    d.OutputWindow = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1000));
    d.Windowed = fullscreen ? FALSE : TRUE;
    d.SwapEffect = DXGI_SWAP_EFFECT_SEQUENTIAL;
    d.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
    return d;
}

inline HRESULT createDevice(const DXGI_SWAP_CHAIN_DESC& desc, IDXGISwapChain** swapChain, ID3D11Device** device,
                            ID3D11DeviceContext** context, D3D_FEATURE_LEVEL* level = nullptr)
{
    // Feature levels are tried from first to last, so the highest comes first; the count of 3
    // passed below has to follow the length of this array.
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0};
    return D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr,
                                         D3D11_CREATE_DEVICE_SINGLETHREADED | D3D11_CREATE_DEVICE_BGRA_SUPPORT,
                                         levels, 3, D3D11_SDK_VERSION, &desc, swapChain, device, level, context);
}

inline platform::ShaderInput input(const char* semantic, std::uint32_t location, std::uint32_t components,
                                   platform::ComponentType type = platform::ComponentType::Float,
                                   std::uint32_t index = 0)
{
    platform::ShaderInput in;
    in.semanticName = semantic;
    in.semanticIndex = index;
    in.location = location;
    in.componentType = type;
    in.componentCount = components;
    return in;
}

// Encodes a blob whose stage, entry point, profile and inputs agree with each other. The code in
// it is one SPIR-V word and an empty main, enough for tests of stage and input checks but not for
// drawing.
inline std::vector<std::uint8_t> shaderBlob(platform::ShaderStage stage,
                                            std::vector<platform::ShaderInput> inputs = {})
{
    platform::ShaderBinary b;
    b.stage = stage;
    // Any stage other than Vertex or Pixel is taken for a geometry shader, here and in the
    // profile.
    b.entryPoint = stage == platform::ShaderStage::Vertex ? "VS" : stage == platform::ShaderStage::Pixel ? "PS" : "GS";
    b.profile = stage == platform::ShaderStage::Vertex ? "vs_5_0" : stage == platform::ShaderStage::Pixel ? "ps_5_0" : "gs_5_0";
    b.spirv = {0x07230203u};
    b.glsl = "#version 450\nvoid main() {}\n";
    b.inputs = std::move(inputs);
    return platform::encodeShaderBinary(b);
}

// The vertex shader of the sprite quads: position and texture coordinate.
inline std::vector<std::uint8_t> spriteVertexShader()
{
    return shaderBlob(platform::ShaderStage::Vertex, {input("POSITION", 0, 3), input("TEXCOORD", 1, 2)});
}

inline D3D11_BUFFER_DESC bufferDesc(UINT bytes, D3D11_USAGE usage, UINT bind, UINT cpu = 0)
{
    return {bytes, usage, bind, cpu, 0, 0};
}

inline D3D11_TEXTURE2D_DESC textureDesc(UINT width, UINT height, DXGI_FORMAT format, UINT bind)
{
    // One mip level, one array slice and one sample; tests that need other values change the
    // returned description.
    return {width, height, 1, 1, format, {1, 0}, D3D11_USAGE_DEFAULT, bind, 0, 0};
}

// A device on the null backend with a 640×480 window swap chain; every
// test starts with an empty log and no planned failures.
class NullDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The override has to come before createDevice, which could otherwise pick another
        // backend.
        platform::setBackendOverride(platform::Family::Video, "null");
        platform::fault::reset();
        platform::resetFrameLog();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use
        // device without a null check.
        ASSERT_EQ(createDevice(swapChainDesc(640, 480), swapChain.put(), device.put(), context.put()), S_OK);
    }
    void TearDown() override
    {
        platform::fault::reset();
        platform::setBackendOverride(platform::Family::Video, "");
    }

    // These outlive TearDown and are released with the fixture object, in reverse order: context,
    // device, swap chain.
    Com<IDXGISwapChain> swapChain;
    Com<ID3D11Device> device;
    Com<ID3D11DeviceContext> context;
};

} // namespace d3dtest
