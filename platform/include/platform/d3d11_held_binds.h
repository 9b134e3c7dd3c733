// For a caller that keeps what it bound last and leaves out a bind of what
// the context holds already, or makes a bind it was asked for later, just
// before the draw that needs it. The frame log still records each bind when
// it is asked for, as the context records that call, so a run draws the
// same sequence with the log on or off and its log reads as the calls were
// asked. A record made from what the context holds shows any bind a caller
// left out wrongly.
#pragma once

#include "platform/d3d11.h"

namespace platform {

// The binds a caller may leave out, each at slot 0 of its kind.
enum class HeldBind {
    VertexShader,
    GeometryShader,
    PixelShader,
    VertexConstantBuffer,
    GeometryConstantBuffer,
    PixelConstantBuffer,
    VertexBuffer,
    InputLayout,
    PrimitiveTopology,
    PixelTexture,
    // The render targets and the depth view, as OMSetRenderTargets records them.
    RenderTargets,
    DepthStencilState,
};

// Records, while the frame log is on, the call of `bind` as the context
// records it when it binds what it holds there now; binds nothing.
void logHeldBind(ID3D11DeviceContext* context, HeldBind bind);

// Records, while the frame log is on, OMSetBlendState of `state` as the
// context records it, and binds nothing: for a blend state the caller binds
// at the next draw, with bindBlendStateUnlogged.
void logBlendStateAsked(ID3D11DeviceContext* context, ID3D11BlendState* state);

// OMSetBlendState without a record.
void bindBlendStateUnlogged(
    ID3D11DeviceContext* context, ID3D11BlendState* state, const FLOAT blendFactor[4], UINT sampleMask);

} // namespace platform
