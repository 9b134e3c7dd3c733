// The built-in rasterizer, depth-stencil and blend states, samplers, and
// binding them by name.
#include <kestrix/direct3d11_wrapper.h>

#include <string_view>

#include <platform/frame_log.h>

#include "loaded_frame_log.h"

namespace Kestrix {

namespace {

struct RasterizerRow {
    const char* name;
    D3D11_FILL_MODE fill;
    D3D11_CULL_MODE cull;
};

const RasterizerRow kRasterizerStates[] = {
    {"SOLID_CULL_NONE", D3D11_FILL_SOLID, D3D11_CULL_NONE},
    {"SOLID_CULL_FRONT", D3D11_FILL_SOLID, D3D11_CULL_FRONT},
    {"SOLID_CULL_BACK", D3D11_FILL_SOLID, D3D11_CULL_BACK},
    {"WIRE_CULL_NONE", D3D11_FILL_WIREFRAME, D3D11_CULL_NONE},
    {"WIRE_CULL_FRONT", D3D11_FILL_WIREFRAME, D3D11_CULL_FRONT},
    {"WIRE_CULL_BACK", D3D11_FILL_WIREFRAME, D3D11_CULL_BACK},
};

struct DepthStencilRow {
    const char* name;
    BOOL depthEnable;
    BOOL stencilEnable;
    UINT8 stencilWriteMask;
    D3D11_STENCIL_OP failOp;
    D3D11_STENCIL_OP depthFailOp;
    D3D11_STENCIL_OP passOp;
    D3D11_COMPARISON_FUNC func;
};

const DepthStencilRow kDepthStencilStates[] = {
    {"DEPTH_ONLY", TRUE, FALSE, 0xFF, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_INCR, D3D11_COMPARISON_ALWAYS},
    {"STENCIL_WRITE", FALSE, TRUE, 0xFF, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_INCR, D3D11_COMPARISON_ALWAYS},
    {"STENCIL_ONLY", FALSE, TRUE, 0x00, D3D11_STENCIL_OP_ZERO, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_EQUAL},
    {"STENCIL_ONLY_INV", FALSE, TRUE, 0x00, D3D11_STENCIL_OP_ZERO, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_NOT_EQUAL},
    {"DEPTH_STENCIL", TRUE, TRUE, 0x00, D3D11_STENCIL_OP_ZERO, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_EQUAL},
    {"DEPTH_STENCIL_INV", TRUE, TRUE, 0x00, D3D11_STENCIL_OP_ZERO, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_NOT_EQUAL},
    {"NOTHING", FALSE, FALSE, 0x00, D3D11_STENCIL_OP_ZERO, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_NOT_EQUAL},
};

struct BlendRow {
    const char* name;
    BOOL enable;
    D3D11_BLEND source;
    D3D11_BLEND destination;
    D3D11_BLEND_OP op;
};

const BlendRow kBlendStates[] = {
    {"NOTHING", FALSE, D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD},
    {"ALPHA", TRUE, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_OP_ADD},
    {"ADD", TRUE, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_ONE, D3D11_BLEND_OP_ADD},
    {"SUB", TRUE, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_ONE, D3D11_BLEND_OP_REV_SUBTRACT},
    {"MUL", TRUE, D3D11_BLEND_ZERO, D3D11_BLEND_SRC_COLOR, D3D11_BLEND_OP_ADD},
    {"BURN", TRUE, D3D11_BLEND_ZERO, D3D11_BLEND_DEST_COLOR, D3D11_BLEND_OP_ADD},
    {"INV", TRUE, D3D11_BLEND_INV_DEST_COLOR, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD},
    {"SCREEN", TRUE, D3D11_BLEND_INV_DEST_COLOR, D3D11_BLEND_ONE, D3D11_BLEND_OP_ADD},
};

} // namespace

// Creation results are not checked: every name is registered, null when
// its state could not be made. Each state has a twin of its name plus
// "_SCISSOR" that limits draws to the scissor rectangle.
void Direct3D11Wrapper::createRasterizerState()
{
    if (!device)
        return;
    for (const RasterizerRow& row : kRasterizerStates) {
        for (const BOOL scissor : {FALSE, TRUE}) {
            D3D11_RASTERIZER_DESC desc{};
            desc.FillMode = row.fill;
            desc.CullMode = row.cull;
            desc.FrontCounterClockwise = FALSE;
            desc.DepthBias = 0;
            desc.DepthBiasClamp = 0.0f;
            desc.SlopeScaledDepthBias = 0.0f;
            desc.DepthClipEnable = FALSE;
            desc.ScissorEnable = scissor;
            desc.MultisampleEnable = FALSE;
            desc.AntialiasedLineEnable = FALSE;
            ID3D11RasterizerState* state = nullptr;
            if (FAILED(device->CreateRasterizerState(&desc, &state)))
                state = nullptr;
            const std::string name = scissor ? std::string(row.name) + "_SCISSOR" : std::string(row.name);
            nameGraphicsObject(state, name);
            registerObject(rasterizerStates, name, state);
        }
    }
}

void Direct3D11Wrapper::createDepthStencilState()
{
    if (!device)
        return;
    for (const DepthStencilRow& row : kDepthStencilStates) {
        D3D11_DEPTH_STENCIL_DESC desc{};
        desc.DepthEnable = row.depthEnable;
        desc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
        desc.DepthFunc = D3D11_COMPARISON_LESS;
        desc.StencilEnable = row.stencilEnable;
        desc.StencilReadMask = 0xFF;
        desc.StencilWriteMask = row.stencilWriteMask;
        desc.FrontFace.StencilFailOp = row.failOp;
        desc.FrontFace.StencilDepthFailOp = row.depthFailOp;
        desc.FrontFace.StencilPassOp = row.passOp;
        desc.FrontFace.StencilFunc = row.func;
        desc.BackFace = desc.FrontFace;
        ID3D11DepthStencilState* state = nullptr;
        if (FAILED(device->CreateDepthStencilState(&desc, &state)))
            state = nullptr;
        nameGraphicsObject(state, row.name);
        registerObject(depthStencilStates, row.name, state);
    }
}

void Direct3D11Wrapper::createBlendState()
{
    if (!device)
        return;
    for (const BlendRow& row : kBlendStates) {
        D3D11_BLEND_DESC desc{};
        desc.AlphaToCoverageEnable = FALSE;
        desc.IndependentBlendEnable = FALSE;
        D3D11_RENDER_TARGET_BLEND_DESC& target = desc.RenderTarget[0];
        target.BlendEnable = row.enable;
        target.SrcBlend = row.source;
        target.DestBlend = row.destination;
        target.BlendOp = row.op;
        target.SrcBlendAlpha = D3D11_BLEND_ONE;
        target.DestBlendAlpha = D3D11_BLEND_ZERO;
        target.BlendOpAlpha = D3D11_BLEND_OP_ADD;
        target.RenderTargetWriteMask = 0x0F;
        ID3D11BlendState* state = nullptr;
        if (FAILED(device->CreateBlendState(&desc, &state)))
            state = nullptr;
        nameGraphicsObject(state, row.name);
        registerObject(blendStates, row.name, state);
    }
}

void Direct3D11Wrapper::setRasterizerState(const std::string& name)
{
    ID3D11RasterizerState* state = getHashTableValue(rasterizerStates, name);
    if (deviceContext)
        deviceContext->RSSetState(state);
}

void Direct3D11Wrapper::setScissorRect(LONG left, LONG top, LONG right, LONG bottom)
{
    const D3D11_RECT rect{left, top, right, bottom};
    if (deviceContext)
        deviceContext->RSSetScissorRects(1, &rect);
}

void Direct3D11Wrapper::setDepthStencilState(const std::string& name)
{
    ID3D11DepthStencilState* state = getHashTableValue(depthStencilStates, name);
    if (deviceContext)
        bindDepthStencilState(state);
}

void Direct3D11Wrapper::setDepthStencilState(
    const std::string& name, RememberedName<ID3D11DepthStencilState*>& remembered)
{
    ID3D11DepthStencilState* state = getHashTableValue(depthStencilStates, name, remembered);
    if (deviceContext)
        bindDepthStencilState(state);
}

void Direct3D11Wrapper::setBlendState(const std::string& name)
{
    ID3D11BlendState* state = getHashTableValue(blendStates, name);
    if (deviceContext)
        bindBlendState(state, blendFactorOf(name));
}

void Direct3D11Wrapper::setBlendStateByName(const std::string& name, RememberedName<ID3D11BlendState*>& remembered)
{
    ID3D11BlendState* state = getHashTableValue(blendStates, name, remembered);
    if (deviceContext)
        bindBlendState(state, blendFactorOf(name));
}

bool Direct3D11Wrapper::createSamplerState(const std::string& name, D3D11_FILTER filter, D3D11_TEXTURE_ADDRESS_MODE addressMode)
{
    D3D11_SAMPLER_DESC desc{};
    desc.Filter = filter;
    desc.AddressU = addressMode;
    desc.AddressV = addressMode;
    desc.AddressW = addressMode;
    ID3D11SamplerState* sampler = nullptr;
    if (!device || FAILED(device->CreateSamplerState(&desc, &sampler))) {
        showGraphicsError("サンプラーの作成に失敗しました。");
        return false;
    }
    nameGraphicsObject(sampler, name);
    return registerObject(samplerStates, name, sampler);
}

void Direct3D11Wrapper::samplerStateToPixelShader(const std::string& name)
{
    ID3D11SamplerState* sampler = getHashTableValue(samplerStates, name);
    if (deviceContext)
        deviceContext->PSSetSamplers(0, 1, &sampler);
}

} // namespace Kestrix
