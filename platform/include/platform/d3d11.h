// The Direct3D 11 and DXGI names the engine draws with: the device, its
// immediate context, the swap chain of the game window, resources, views,
// states, shaders and input layouts, with their descriptions, formats and
// flags. Only what the game uses is here; values are those the interfaces
// define, so descriptions read the same as in any Direct3D 11 program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com.h"
#include "platform/win32.h"

// ---------------------------------------------------------------------------
// Formats and DXGI

enum DXGI_FORMAT : UINT {
    // The numbers jump because they follow DXGI's own table, so a new format must bring its DXGI
    // value and not the next free one.
    DXGI_FORMAT_UNKNOWN = 0,
    DXGI_FORMAT_R32G32B32A32_FLOAT = 2,
    DXGI_FORMAT_R32G32B32A32_UINT = 3,
    DXGI_FORMAT_R32G32B32A32_SINT = 4,
    DXGI_FORMAT_R32G32B32_FLOAT = 6,
    DXGI_FORMAT_R32G32B32_UINT = 7,
    DXGI_FORMAT_R32G32B32_SINT = 8,
    DXGI_FORMAT_R32G32_FLOAT = 16,
    DXGI_FORMAT_R32G32_UINT = 17,
    DXGI_FORMAT_R32G32_SINT = 18,
    DXGI_FORMAT_R8G8B8A8_UNORM = 28,
    DXGI_FORMAT_R8G8B8A8_UINT = 30,
    DXGI_FORMAT_D32_FLOAT = 40,
    DXGI_FORMAT_R32_FLOAT = 41,
    DXGI_FORMAT_R32_UINT = 42,
    DXGI_FORMAT_R32_SINT = 43,
    // Packs 24 depth bits and 8 stencil bits into one 32-bit pixel; it is the one format in this
    // list that gives stencil operations anything to work on.
    DXGI_FORMAT_D24_UNORM_S8_UINT = 45,
    // Direct3D 11 takes just this format and DXGI_FORMAT_R32_UINT for index buffers; 16-bit
    // indices reach 65536 different vertices before a base vertex is added.
    DXGI_FORMAT_R16_UINT = 57,
    // Blue comes first in memory, so turning these pixels into the RGBA8 rows that
    // readTexturePixels promises means swapping the first and third byte of each pixel.
    DXGI_FORMAT_B8G8R8A8_UNORM = 87,
};

struct DXGI_RATIONAL {
    UINT Numerator;
    UINT Denominator;
};

enum DXGI_MODE_SCANLINE_ORDER : UINT {
    DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED = 0,
    DXGI_MODE_SCANLINE_ORDER_PROGRESSIVE = 1,
};

enum DXGI_MODE_SCALING : UINT {
    DXGI_MODE_SCALING_UNSPECIFIED = 0,
    DXGI_MODE_SCALING_CENTERED = 1,
    DXGI_MODE_SCALING_STRETCHED = 2,
};

struct DXGI_MODE_DESC {
    UINT Width;
    UINT Height;
    DXGI_RATIONAL RefreshRate;
    DXGI_FORMAT Format;
    DXGI_MODE_SCANLINE_ORDER ScanlineOrdering;
    DXGI_MODE_SCALING Scaling;
};

// Count is the number of samples per pixel; plain rendering is Count 1 with Quality 0. A
// zero-filled description therefore does not mean "no multisampling" and needs Count set.
struct DXGI_SAMPLE_DESC {
    UINT Count;
    UINT Quality;
};

using DXGI_USAGE = UINT;
// The usage values are single bits, joined with | in DXGI_SWAP_CHAIN_DESC::BufferUsage.
constexpr DXGI_USAGE DXGI_USAGE_SHADER_INPUT = 0x00000010u;
constexpr DXGI_USAGE DXGI_USAGE_RENDER_TARGET_OUTPUT = 0x00000020u;

enum DXGI_SWAP_EFFECT : UINT {
    DXGI_SWAP_EFFECT_DISCARD = 0,
    DXGI_SWAP_EFFECT_SEQUENTIAL = 1,
};

enum DXGI_SWAP_CHAIN_FLAG : UINT {
    DXGI_SWAP_CHAIN_FLAG_NONPREROTATED = 1,
    DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH = 2,
};

struct DXGI_SWAP_CHAIN_DESC {
    DXGI_MODE_DESC BufferDesc;
    DXGI_SAMPLE_DESC SampleDesc;
    DXGI_USAGE BufferUsage;
    UINT BufferCount;
    HWND OutputWindow;
    BOOL Windowed;
    DXGI_SWAP_EFFECT SwapEffect;
    UINT Flags;
};

// The literal is above the largest positive 32-bit signed number, hence the cast. As Windows'
// signed HRESULT it becomes -2005270527, and that negative sign is what FAILED tests for.
constexpr HRESULT DXGI_ERROR_INVALID_CALL = static_cast<HRESULT>(0x887A0001u);
constexpr HRESULT DXGI_ERROR_UNSUPPORTED = static_cast<HRESULT>(0x887A0004u);
// Goes in the flags of IDXGISwapChain::Present to ask for the status of a present without showing
// a frame.
constexpr UINT DXGI_PRESENT_TEST = 0x1u;

// ---------------------------------------------------------------------------
// Enumerations and flags of Direct3D 11

enum D3D_DRIVER_TYPE : UINT {
    D3D_DRIVER_TYPE_UNKNOWN = 0,
    D3D_DRIVER_TYPE_HARDWARE = 1,
    D3D_DRIVER_TYPE_REFERENCE = 2,
    D3D_DRIVER_TYPE_NULL = 3,
    D3D_DRIVER_TYPE_SOFTWARE = 4,
    D3D_DRIVER_TYPE_WARP = 5,
};

// The major version sits in the top hex digit and the minor in the next, so 0xa100 is 10.1. The
// values rise with capability, which lets code compare levels with < and >=.
enum D3D_FEATURE_LEVEL : UINT {
    D3D_FEATURE_LEVEL_9_1 = 0x9100,
    D3D_FEATURE_LEVEL_9_2 = 0x9200,
    D3D_FEATURE_LEVEL_9_3 = 0x9300,
    D3D_FEATURE_LEVEL_10_0 = 0xa000,
    D3D_FEATURE_LEVEL_10_1 = 0xa100,
    D3D_FEATURE_LEVEL_11_0 = 0xb000,
};

constexpr UINT D3D11_SDK_VERSION = 7;

enum D3D11_CREATE_DEVICE_FLAG : UINT {
    D3D11_CREATE_DEVICE_SINGLETHREADED = 0x1,
    D3D11_CREATE_DEVICE_DEBUG = 0x2,
    D3D11_CREATE_DEVICE_BGRA_SUPPORT = 0x20,
};

enum D3D_PRIMITIVE_TOPOLOGY : UINT {
    D3D_PRIMITIVE_TOPOLOGY_UNDEFINED = 0,
    D3D_PRIMITIVE_TOPOLOGY_POINTLIST = 1,
    D3D_PRIMITIVE_TOPOLOGY_LINELIST = 2,
    D3D_PRIMITIVE_TOPOLOGY_LINESTRIP = 3,
    D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST = 4,
    D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP = 5,
    // The D3D11_ spellings repeat the D3D_ values within the same enum so that either prefix
    // compiles. A switch can list just one spelling of each value, since the other would be a
    // duplicate case.
    D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED = 0,
    D3D11_PRIMITIVE_TOPOLOGY_POINTLIST = 1,
    D3D11_PRIMITIVE_TOPOLOGY_LINELIST = 2,
    D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP = 3,
    D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST = 4,
    D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP = 5,
};
using D3D11_PRIMITIVE_TOPOLOGY = D3D_PRIMITIVE_TOPOLOGY;

enum D3D11_RESOURCE_DIMENSION : UINT {
    D3D11_RESOURCE_DIMENSION_UNKNOWN = 0,
    D3D11_RESOURCE_DIMENSION_BUFFER = 1,
    D3D11_RESOURCE_DIMENSION_TEXTURE1D = 2,
    D3D11_RESOURCE_DIMENSION_TEXTURE2D = 3,
    D3D11_RESOURCE_DIMENSION_TEXTURE3D = 4,
};

// The usage decides how bytes may reach the resource. In Direct3D, DEFAULT is filled through
// UpdateSubresource, IMMUTABLE must get its data at creation, DYNAMIC is mapped for writing and
// needs D3D11_CPU_ACCESS_WRITE, and STAGING is for CPU copies and cannot be bound to the pipeline.
enum D3D11_USAGE : UINT {
    D3D11_USAGE_DEFAULT = 0,
    D3D11_USAGE_IMMUTABLE = 1,
    D3D11_USAGE_DYNAMIC = 2,
    D3D11_USAGE_STAGING = 3,
};

// Single bits, joined for a resource with several roles: a texture that is drawn into and later
// sampled has 0x20 | 0x8 = 0x28. Direct3D lets a constant buffer carry no other bind flag.
enum D3D11_BIND_FLAG : UINT {
    D3D11_BIND_VERTEX_BUFFER = 0x1,
    D3D11_BIND_INDEX_BUFFER = 0x2,
    D3D11_BIND_CONSTANT_BUFFER = 0x4,
    D3D11_BIND_SHADER_RESOURCE = 0x8,
    D3D11_BIND_STREAM_OUTPUT = 0x10,
    D3D11_BIND_RENDER_TARGET = 0x20,
    D3D11_BIND_DEPTH_STENCIL = 0x40,
    D3D11_BIND_UNORDERED_ACCESS = 0x80,
};

enum D3D11_CPU_ACCESS_FLAG : UINT {
    D3D11_CPU_ACCESS_WRITE = 0x10000,
    D3D11_CPU_ACCESS_READ = 0x20000,
};

// These are modes to choose one from, not bits to combine, even though READ_WRITE happens to equal
// READ | WRITE.
enum D3D11_MAP : UINT {
    D3D11_MAP_READ = 1,
    D3D11_MAP_WRITE = 2,
    D3D11_MAP_READ_WRITE = 3,
    // The old contents become undefined, so the caller must write again everything that later
    // draws will read, not just the part that changed.
    D3D11_MAP_WRITE_DISCARD = 4,
    // The caller promises not to touch bytes that earlier draws may still be reading. The usual
    // pattern appends with this mode and goes back to WRITE_DISCARD when the buffer is full.
    D3D11_MAP_WRITE_NO_OVERWRITE = 5,
};

enum D3D11_CLEAR_FLAG : UINT {
    D3D11_CLEAR_DEPTH = 0x1,
    D3D11_CLEAR_STENCIL = 0x2,
};

enum D3D11_FILL_MODE : UINT {
    // The numbering starts at 2, so a zero-filled D3D11_RASTERIZER_DESC holds no valid fill mode.
    // Cull modes, comparisons, stencil operations and blend factors have no zero value either;
    // such descriptions must be filled in before use.
    D3D11_FILL_WIREFRAME = 2,
    D3D11_FILL_SOLID = 3,
};

enum D3D11_CULL_MODE : UINT {
    D3D11_CULL_NONE = 1,
    D3D11_CULL_FRONT = 2,
    D3D11_CULL_BACK = 3,
};

// The incoming value stands on the left and the stored one on the right. With LESS, a pixel at
// depth 0.3 passes over a stored 0.5, and one at exactly 0.5 fails; LESS_EQUAL lets the equal one
// through.
enum D3D11_COMPARISON_FUNC : UINT {
    D3D11_COMPARISON_NEVER = 1,
    D3D11_COMPARISON_LESS = 2,
    D3D11_COMPARISON_EQUAL = 3,
    D3D11_COMPARISON_LESS_EQUAL = 4,
    D3D11_COMPARISON_GREATER = 5,
    D3D11_COMPARISON_NOT_EQUAL = 6,
    D3D11_COMPARISON_GREATER_EQUAL = 7,
    D3D11_COMPARISON_ALWAYS = 8,
};

enum D3D11_DEPTH_WRITE_MASK : UINT {
    // Turns off depth writes while the depth test still runs, as for see-through geometry that
    // solid objects must hide but that must not hide what is drawn after it.
    D3D11_DEPTH_WRITE_MASK_ZERO = 0,
    D3D11_DEPTH_WRITE_MASK_ALL = 1,
};

enum D3D11_STENCIL_OP : UINT {
    D3D11_STENCIL_OP_KEEP = 1,
    D3D11_STENCIL_OP_ZERO = 2,
    D3D11_STENCIL_OP_REPLACE = 3,
    // The _SAT pair stops at the ends of the 8-bit range, while the plain INCR and DECR wrap: from
    // 255, INCR_SAT stays at 255 and INCR gives 0.
    D3D11_STENCIL_OP_INCR_SAT = 4,
    D3D11_STENCIL_OP_DECR_SAT = 5,
    D3D11_STENCIL_OP_INVERT = 6,
    D3D11_STENCIL_OP_INCR = 7,
    D3D11_STENCIL_OP_DECR = 8,
};

// Each factor multiplies the source or the destination before the blend operation joins them. With
// SRC_ALPHA and INV_SRC_ALPHA under ADD, a source of 1.0 at alpha 0.25 over 0.4 gives 0.25 + 0.3 =
// 0.55.
enum D3D11_BLEND : UINT {
    D3D11_BLEND_ZERO = 1,
    D3D11_BLEND_ONE = 2,
    D3D11_BLEND_SRC_COLOR = 3,
    D3D11_BLEND_INV_SRC_COLOR = 4,
    D3D11_BLEND_SRC_ALPHA = 5,
    D3D11_BLEND_INV_SRC_ALPHA = 6,
    D3D11_BLEND_DEST_ALPHA = 7,
    D3D11_BLEND_INV_DEST_ALPHA = 8,
    D3D11_BLEND_DEST_COLOR = 9,
    D3D11_BLEND_INV_DEST_COLOR = 10,
    // For colour the factor is the smaller of source alpha and one minus destination alpha: 0.5
    // over a destination alpha of 0.75 gives 0.25. For the alpha channel it is 1.
    D3D11_BLEND_SRC_ALPHA_SAT = 11,
    // Takes its value from the blendFactor argument of OMSetBlendState, so the result depends on
    // the bind call as well as on the blend state.
    D3D11_BLEND_BLEND_FACTOR = 14,
    D3D11_BLEND_INV_BLEND_FACTOR = 15,
};

enum D3D11_BLEND_OP : UINT {
    D3D11_BLEND_OP_ADD = 1,
    // Order matters: SUBTRACT is source minus destination, REV_SUBTRACT is destination minus
    // source.
    D3D11_BLEND_OP_SUBTRACT = 2,
    D3D11_BLEND_OP_REV_SUBTRACT = 3,
    // MIN and MAX compare the unscaled source and destination; the blend factors have no effect on
    // them.
    D3D11_BLEND_OP_MIN = 4,
    D3D11_BLEND_OP_MAX = 5,
};

enum D3D11_COLOR_WRITE_ENABLE : UINT {
    D3D11_COLOR_WRITE_ENABLE_RED = 1,
    D3D11_COLOR_WRITE_ENABLE_GREEN = 2,
    D3D11_COLOR_WRITE_ENABLE_BLUE = 4,
    D3D11_COLOR_WRITE_ENABLE_ALPHA = 8,
    D3D11_COLOR_WRITE_ENABLE_ALL = 15,
};

// The values are built from bits: 0x01 for linear between mips, 0x04 for linear magnification,
// 0x10 for linear minification. MIN_MAG_LINEAR_MIP_POINT is thus 0x10 + 0x04 = 0x14, and
// ANISOTROPIC adds 0x40 to the all-linear 0x15.
enum D3D11_FILTER : UINT {
    D3D11_FILTER_MIN_MAG_MIP_POINT = 0x00,
    D3D11_FILTER_MIN_MAG_POINT_MIP_LINEAR = 0x01,
    D3D11_FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT = 0x04,
    D3D11_FILTER_MIN_POINT_MAG_MIP_LINEAR = 0x05,
    D3D11_FILTER_MIN_LINEAR_MAG_MIP_POINT = 0x10,
    D3D11_FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR = 0x11,
    D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT = 0x14,
    D3D11_FILTER_MIN_MAG_MIP_LINEAR = 0x15,
    D3D11_FILTER_ANISOTROPIC = 0x55,
};

// Says what a coordinate outside 0 to 1 reads. At 1.25, WRAP reads 0.25, MIRROR reads 0.75, CLAMP
// reads the edge, and BORDER gives the sampler's BorderColor. MIRROR_ONCE mirrors around 0 and
// then clamps, so -0.25 reads 0.25.
enum D3D11_TEXTURE_ADDRESS_MODE : UINT {
    D3D11_TEXTURE_ADDRESS_WRAP = 1,
    D3D11_TEXTURE_ADDRESS_MIRROR = 2,
    D3D11_TEXTURE_ADDRESS_CLAMP = 3,
    D3D11_TEXTURE_ADDRESS_BORDER = 4,
    D3D11_TEXTURE_ADDRESS_MIRROR_ONCE = 5,
};

enum D3D_SRV_DIMENSION : UINT {
    D3D_SRV_DIMENSION_UNKNOWN = 0,
    D3D_SRV_DIMENSION_BUFFER = 1,
    D3D_SRV_DIMENSION_TEXTURE1D = 2,
    D3D_SRV_DIMENSION_TEXTURE1DARRAY = 3,
    D3D_SRV_DIMENSION_TEXTURE2D = 4,
    D3D11_SRV_DIMENSION_UNKNOWN = 0,
    D3D11_SRV_DIMENSION_BUFFER = 1,
    D3D11_SRV_DIMENSION_TEXTURE1D = 2,
    D3D11_SRV_DIMENSION_TEXTURE1DARRAY = 3,
    D3D11_SRV_DIMENSION_TEXTURE2D = 4,
};
using D3D11_SRV_DIMENSION = D3D_SRV_DIMENSION;

enum D3D11_RTV_DIMENSION : UINT {
    D3D11_RTV_DIMENSION_UNKNOWN = 0,
    D3D11_RTV_DIMENSION_TEXTURE2D = 4,
};

enum D3D11_DSV_DIMENSION : UINT {
    D3D11_DSV_DIMENSION_UNKNOWN = 0,
    // The same idea has the value 4 in the render-target and shader-resource enums. Each view kind
    // has its own numbering, so a dimension must not be cast from one to another.
    D3D11_DSV_DIMENSION_TEXTURE2D = 3,
};

enum D3D11_INPUT_CLASSIFICATION : UINT {
    D3D11_INPUT_PER_VERTEX_DATA = 0,
    D3D11_INPUT_PER_INSTANCE_DATA = 1,
};

// As AlignedByteOffset, asks for the element to follow the one before it in the same slot. After
// an R32G32B32_FLOAT at offset 0 the next four-byte element lands at 12; InputElement::byteOffset
// holds the resolved number, not this marker.
constexpr UINT D3D11_APPEND_ALIGNED_ELEMENT = 0xffffffffu;
constexpr UINT D3D11_DEFAULT_SAMPLE_MASK = 0xffffffffu;
// Sizes PipelineState::vertexBuffers, as the constant buffer, resource and sampler counts below
// size the arrays of StageBindings. A start slot plus a count must stay within these limits.
constexpr UINT D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT = 16;
constexpr UINT D3D11_IA_VERTEX_INPUT_STRUCTURE_ELEMENT_COUNT = 32;
constexpr UINT D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT = 14;
constexpr UINT D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT = 128;
constexpr UINT D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT = 16;
constexpr UINT D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT = 8;
constexpr UINT D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE = 16;
constexpr UINT D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION = 16384;
// An element is one four-component register of 16 bytes, so a shader sees at most 4096 * 16 =
// 65536 bytes of a constant buffer.
constexpr UINT D3D11_REQ_CONSTANT_BUFFER_ELEMENT_COUNT = 4096;
constexpr float D3D11_FLOAT32_MAX = 3.402823466e+38f;

// ---------------------------------------------------------------------------
// Descriptions

struct D3D11_SUBRESOURCE_DATA {
    const void* pSysMem;
    // Bytes from the start of one row to the next, not pixels: tight RGBA8 rows 256 pixels wide
    // have a pitch of 1024. It has no meaning for a buffer.
    UINT SysMemPitch;
    UINT SysMemSlicePitch;
};

struct D3D11_MAPPED_SUBRESOURCE {
    void* pData;
    // May be larger than the width times the pixel size, so code that fills a mapped texture must
    // step rows by this value. The pointer beside it is valid until Unmap.
    UINT RowPitch;
    UINT DepthPitch;
};

struct D3D11_BUFFER_DESC {
    // Direct3D requires a multiple of 16 for a constant buffer, so a 12-byte structure has to be
    // padded to 16.
    UINT ByteWidth;
    D3D11_USAGE Usage;
    UINT BindFlags;
    UINT CPUAccessFlags;
    UINT MiscFlags;
    UINT StructureByteStride;
};

struct D3D11_TEXTURE2D_DESC {
    UINT Width;
    UINT Height;
    // Direct3D reads 0 as the full chain down to 1 by 1: a 256 by 64 texture gets 9 levels.
    UINT MipLevels;
    UINT ArraySize;
    DXGI_FORMAT Format;
    DXGI_SAMPLE_DESC SampleDesc;
    D3D11_USAGE Usage;
    UINT BindFlags;
    UINT CPUAccessFlags;
    UINT MiscFlags;
};

struct D3D11_TEX2D_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
};

struct D3D11_SHADER_RESOURCE_VIEW_DESC {
    DXGI_FORMAT Format;
    D3D11_SRV_DIMENSION ViewDimension;
    // ViewDimension says which member is valid. There is one member here, but the unnamed union
    // keeps the usual desc.Texture2D spelling, and ViewDimension must still be set to match.
    union {
        D3D11_TEX2D_SRV Texture2D;
    };
};

struct D3D11_TEX2D_RTV {
    UINT MipSlice;
};

struct D3D11_RENDER_TARGET_VIEW_DESC {
    DXGI_FORMAT Format;
    D3D11_RTV_DIMENSION ViewDimension;
    union {
        D3D11_TEX2D_RTV Texture2D;
    };
};

struct D3D11_TEX2D_DSV {
    UINT MipSlice;
};

struct D3D11_DEPTH_STENCIL_VIEW_DESC {
    DXGI_FORMAT Format;
    D3D11_DSV_DIMENSION ViewDimension;
    UINT Flags;
    union {
        D3D11_TEX2D_DSV Texture2D;
    };
};

struct D3D11_RASTERIZER_DESC {
    D3D11_FILL_MODE FillMode;
    D3D11_CULL_MODE CullMode;
    // FALSE makes triangles that run clockwise on the target the front faces; flipping it swaps
    // what CullMode removes and which stencil face applies.
    BOOL FrontCounterClockwise;
    INT DepthBias;
    FLOAT DepthBiasClamp;
    FLOAT SlopeScaledDepthBias;
    // Zero-filling the structure turns depth clipping off, whereas Direct3D's default state has it
    // on, so this field needs setting by hand.
    BOOL DepthClipEnable;
    BOOL ScissorEnable;
    BOOL MultisampleEnable;
    BOOL AntialiasedLineEnable;
};

struct D3D11_DEPTH_STENCILOP_DESC {
    // One of three operations runs for each sample: this one when the stencil test fails, the next
    // when stencil passes but depth fails, and StencilPassOp when both pass.
    D3D11_STENCIL_OP StencilFailOp;
    D3D11_STENCIL_OP StencilDepthFailOp;
    D3D11_STENCIL_OP StencilPassOp;
    D3D11_COMPARISON_FUNC StencilFunc;
};

struct D3D11_DEPTH_STENCIL_DESC {
    BOOL DepthEnable;
    D3D11_DEPTH_WRITE_MASK DepthWriteMask;
    D3D11_COMPARISON_FUNC DepthFunc;
    BOOL StencilEnable;
    // Is ANDed into both the reference and the stored value before they are compared: with mask
    // 0x0F, a reference of 0x13 compares as 0x03. The write mask separately limits which bits an
    // operation may change.
    UINT8 StencilReadMask;
    UINT8 StencilWriteMask;
    D3D11_DEPTH_STENCILOP_DESC FrontFace;
    D3D11_DEPTH_STENCILOP_DESC BackFace;
};

struct D3D11_RENDER_TARGET_BLEND_DESC {
    BOOL BlendEnable;
    D3D11_BLEND SrcBlend;
    D3D11_BLEND DestBlend;
    D3D11_BLEND_OP BlendOp;
    // The alpha channel has its own factors and operation. Direct3D does not accept the _COLOR
    // factors here, so a colour setting cannot always be copied across.
    D3D11_BLEND SrcBlendAlpha;
    D3D11_BLEND DestBlendAlpha;
    D3D11_BLEND_OP BlendOpAlpha;
    UINT8 RenderTargetWriteMask;
};

struct D3D11_BLEND_DESC {
    BOOL AlphaToCoverageEnable;
    // While FALSE, RenderTarget[0] applies to all the targets and entries 1 to 7 are ignored.
    BOOL IndependentBlendEnable;
    D3D11_RENDER_TARGET_BLEND_DESC RenderTarget[8];
};

struct D3D11_SAMPLER_DESC {
    D3D11_FILTER Filter;
    D3D11_TEXTURE_ADDRESS_MODE AddressU;
    D3D11_TEXTURE_ADDRESS_MODE AddressV;
    D3D11_TEXTURE_ADDRESS_MODE AddressW;
    // Is added to the computed mip level before MinLOD and MaxLOD clamp it: level 2.3 with a bias
    // of -0.5 samples at 1.8, which looks sharper.
    FLOAT MipLODBias;
    UINT MaxAnisotropy;
    D3D11_COMPARISON_FUNC ComparisonFunc;
    FLOAT BorderColor[4];
    FLOAT MinLOD;
    FLOAT MaxLOD;
};

struct D3D11_INPUT_ELEMENT_DESC {
    // A borrowed pointer, so the string must live through CreateInputLayout; InputElement keeps
    // the name in a std::string. The digit of a shader semantic goes in SemanticIndex: TEXCOORD1
    // is "TEXCOORD" with index 1.
    LPCSTR SemanticName;
    UINT SemanticIndex;
    DXGI_FORMAT Format;
    UINT InputSlot;
    UINT AlignedByteOffset;
    D3D11_INPUT_CLASSIFICATION InputSlotClass;
    // How many instances share one element before the next is read; it must be 0 for per-vertex
    // data.
    UINT InstanceDataStepRate;
};

// Right, bottom and back lie just outside the box: left 16 and right 48 cover 32 texels. A 2D
// texture needs front 0 and back 1, since equal ends make an empty box. For a buffer, left and
// right count bytes.
struct D3D11_BOX {
    UINT left;
    UINT top;
    UINT front;
    UINT right;
    UINT bottom;
    UINT back;
};

// Maps clip space onto the target with y turned over. In a 1280 by 720 viewport at the origin, the
// point (0.5, 0.5) lands at x = 1.5 * 640 = 960 and y = 0.5 * 360 = 180.
struct D3D11_VIEWPORT {
    FLOAT TopLeftX;
    FLOAT TopLeftY;
    FLOAT Width;
    FLOAT Height;
    FLOAT MinDepth;
    FLOAT MaxDepth;
};

// A scissor rectangle in target pixels: left and top inside, right and
// bottom just outside.
using D3D11_RECT = RECT;

// ---------------------------------------------------------------------------
// Interfaces

// Interface identifiers, for GetBuffer and QueryInterface. Only their
// identity matters.
#define ORVALE_DEFINE_IID(iface, n) \
    static constexpr IID iid = {0x6f72760au + (n), 0x1d3d, 0x0b11, {0x80, 0, 0, 0, 0, 0, 0, (n)}}

// __uuidof(Interface) gives the identifier of an interface type.
#define __uuidof(iface) (iface::iid)

// Names a debug object: ID3D11DeviceChild::SetPrivateData with this key and
// the name's bytes.
inline constexpr GUID WKPDID_D3DDebugObjectName = {0x429b8c22u, 0x9188, 0x4b0c, {0x87, 0x42, 0xac, 0xb0, 0xbf, 0x85, 0xc2, 0x00}};

struct ID3D11Device;
// This and the next three names are only declared, which is enough for the pointer parameters that
// mention them.
struct ID3D11ClassLinkage;
struct ID3D11ClassInstance;
struct IDXGIAdapter;
struct IDXGIOutput;

struct ID3D11DeviceChild : IUnknown {
    // Each interface needs this line with a number of its own. The identifier is a static member
    // that derived types inherit, so leaving it out would make __uuidof quietly return the
    // parent's. The number also fills the last byte and so must fit in 8 bits.
    ORVALE_DEFINE_IID(ID3D11DeviceChild, 1);
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual void GetDevice(ID3D11Device** device) = 0;
    virtual HRESULT GetPrivateData(REFGUID guid, UINT* dataSize, void* data) = 0;
    // The size counts bytes, so a name passed under WKPDID_D3DDebugObjectName needs no terminating
    // zero.
    virtual HRESULT SetPrivateData(REFGUID guid, UINT dataSize, const void* data) = 0;
};

struct ID3D11Resource : ID3D11DeviceChild {
    ORVALE_DEFINE_IID(ID3D11Resource, 2);
    // Callers holding only the base interface learn the kind here before they treat the resource
    // as a buffer or a texture, whose GetDesc calls fill different structures.
    virtual void GetType(D3D11_RESOURCE_DIMENSION* dimension) = 0;
};

struct ID3D11Buffer : ID3D11Resource {
    ORVALE_DEFINE_IID(ID3D11Buffer, 3);
    virtual void GetDesc(D3D11_BUFFER_DESC* desc) = 0;
};

struct ID3D11Texture2D : ID3D11Resource {
    ORVALE_DEFINE_IID(ID3D11Texture2D, 4);
    virtual void GetDesc(D3D11_TEXTURE2D_DESC* desc) = 0;
};

// The front end's view classes hold a counted reference to their texture, so a texture outlives
// the caller's own release for as long as a view of it exists.
struct ID3D11View : ID3D11DeviceChild {
    ORVALE_DEFINE_IID(ID3D11View, 5);
    // The resource behind the view, with a new reference.
    virtual void GetResource(ID3D11Resource** resource) = 0;
};

struct ID3D11RenderTargetView : ID3D11View {
    ORVALE_DEFINE_IID(ID3D11RenderTargetView, 6);
    virtual void GetDesc(D3D11_RENDER_TARGET_VIEW_DESC* desc) = 0;
};

struct ID3D11DepthStencilView : ID3D11View {
    ORVALE_DEFINE_IID(ID3D11DepthStencilView, 7);
    virtual void GetDesc(D3D11_DEPTH_STENCIL_VIEW_DESC* desc) = 0;
};

struct ID3D11ShaderResourceView : ID3D11View {
    ORVALE_DEFINE_IID(ID3D11ShaderResourceView, 8);
    virtual void GetDesc(D3D11_SHADER_RESOURCE_VIEW_DESC* desc) = 0;
};

struct ID3D11VertexShader : ID3D11DeviceChild {
    ORVALE_DEFINE_IID(ID3D11VertexShader, 9);
};

struct ID3D11PixelShader : ID3D11DeviceChild {
    ORVALE_DEFINE_IID(ID3D11PixelShader, 10);
};

struct ID3D11GeometryShader : ID3D11DeviceChild {
    ORVALE_DEFINE_IID(ID3D11GeometryShader, 11);
};

struct ID3D11InputLayout : ID3D11DeviceChild {
    ORVALE_DEFINE_IID(ID3D11InputLayout, 12);
};

struct ID3D11SamplerState : ID3D11DeviceChild {
    ORVALE_DEFINE_IID(ID3D11SamplerState, 13);
    virtual void GetDesc(D3D11_SAMPLER_DESC* desc) = 0;
};

struct ID3D11BlendState : ID3D11DeviceChild {
    ORVALE_DEFINE_IID(ID3D11BlendState, 14);
    virtual void GetDesc(D3D11_BLEND_DESC* desc) = 0;
};

struct ID3D11DepthStencilState : ID3D11DeviceChild {
    ORVALE_DEFINE_IID(ID3D11DepthStencilState, 15);
    virtual void GetDesc(D3D11_DEPTH_STENCIL_DESC* desc) = 0;
};

struct ID3D11RasterizerState : ID3D11DeviceChild {
    ORVALE_DEFINE_IID(ID3D11RasterizerState, 16);
    virtual void GetDesc(D3D11_RASTERIZER_DESC* desc) = 0;
};

// Set calls change state that stays bound until it is replaced or ClearState runs. A draw uses the
// whole state of that moment, so it also picks up whatever earlier code left bound.
struct ID3D11DeviceContext : ID3D11DeviceChild {
    ORVALE_DEFINE_IID(ID3D11DeviceContext, 17);

    // Input assembler
    virtual void IASetInputLayout(ID3D11InputLayout* inputLayout) = 0;
    // The three arrays run in parallel, one entry per slot from startSlot on; strides and offsets
    // are in bytes.
    virtual void IASetVertexBuffers(UINT startSlot, UINT numBuffers, ID3D11Buffer* const* buffers,
                                    const UINT* strides, const UINT* offsets) = 0;
    virtual void IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset) = 0;
    virtual void IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology) = 0;

    // Shader stages
    virtual void VSSetShader(ID3D11VertexShader* shader, ID3D11ClassInstance* const* classInstances,
                             UINT numClassInstances) = 0;
    virtual void VSSetConstantBuffers(UINT startSlot, UINT numBuffers, ID3D11Buffer* const* buffers) = 0;
    virtual void VSSetShaderResources(UINT startSlot, UINT numViews,
                                      ID3D11ShaderResourceView* const* views) = 0;
    virtual void VSSetSamplers(UINT startSlot, UINT numSamplers, ID3D11SamplerState* const* samplers) = 0;
    // A null shader switches the geometry stage off, and it must be unbound this way or later
    // draws still pass through it.
    virtual void GSSetShader(ID3D11GeometryShader* shader, ID3D11ClassInstance* const* classInstances,
                             UINT numClassInstances) = 0;
    virtual void GSSetConstantBuffers(UINT startSlot, UINT numBuffers, ID3D11Buffer* const* buffers) = 0;
    virtual void GSSetShaderResources(UINT startSlot, UINT numViews,
                                      ID3D11ShaderResourceView* const* views) = 0;
    virtual void GSSetSamplers(UINT startSlot, UINT numSamplers, ID3D11SamplerState* const* samplers) = 0;
    virtual void PSSetShader(ID3D11PixelShader* shader, ID3D11ClassInstance* const* classInstances,
                             UINT numClassInstances) = 0;
    virtual void PSSetConstantBuffers(UINT startSlot, UINT numBuffers, ID3D11Buffer* const* buffers) = 0;
    virtual void PSSetShaderResources(UINT startSlot, UINT numViews,
                                      ID3D11ShaderResourceView* const* views) = 0;
    virtual void PSSetSamplers(UINT startSlot, UINT numSamplers, ID3D11SamplerState* const* samplers) = 0;

    // Rasterizer and output merger
    virtual void RSSetState(ID3D11RasterizerState* state) = 0;
    virtual void RSSetViewports(UINT numViewports, const D3D11_VIEWPORT* viewports) = 0;
    // Draws under a rasterizer state with ScissorEnable reach only the
    // first rectangle (nothing without one); clears are not limited.
    virtual void RSSetScissorRects(UINT numRects, const D3D11_RECT* rects) = 0;
    // Replaces the whole set: targets beyond numViews and a null depth view end up unbound, so a
    // pass that still needs depth must name its view again.
    virtual void OMSetRenderTargets(UINT numViews, ID3D11RenderTargetView* const* renderTargetViews,
                                    ID3D11DepthStencilView* depthStencilView) = 0;
    // A null state selects the default blend, and a null factor stands for (1, 1, 1, 1).
    virtual void OMSetBlendState(ID3D11BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) = 0;
    virtual void OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef) = 0;

    // Clears, draws, resource updates
    virtual void ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT colorRGBA[4]) = 0;
    virtual void ClearDepthStencilView(ID3D11DepthStencilView* view, UINT clearFlags, FLOAT depth,
                                       UINT8 stencil) = 0;
    virtual void Draw(UINT vertexCount, UINT startVertexLocation) = 0;
    // The start counts indices, not bytes, and the base is added to each index read: index 5 with
    // base 100 fetches vertex 105. The base is signed, so it may also shift downwards.
    virtual void DrawIndexed(UINT indexCount, UINT startIndexLocation, INT baseVertexLocation) = 0;
    // Pair each successful call with Unmap. The backend hears of new buffer bytes at Unmap,
    // through bufferUpdated, so a draw must come after it.
    virtual HRESULT Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP mapType, UINT mapFlags,
                        D3D11_MAPPED_SUBRESOURCE* mapped) = 0;
    virtual void Unmap(ID3D11Resource* resource, UINT subresource) = 0;
    // A null box means the whole subresource. The pitches describe the layout of the source data,
    // not of the resource.
    virtual void UpdateSubresource(ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box,
                                   const void* data, UINT rowPitch, UINT depthPitch) = 0;
    // The destination comes first, and both must be of the same kind and size.
    virtual void CopyResource(ID3D11Resource* destination, ID3D11Resource* source) = 0;

    // Unbinds everything and restores the default states.
    virtual void ClearState() = 0;
    virtual void Flush() = 0;
};

struct ID3D11Device : IUnknown {
    ORVALE_DEFINE_IID(ID3D11Device, 18);
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;

    virtual HRESULT CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                 ID3D11Buffer** buffer) = 0;
    virtual HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                    ID3D11Texture2D** texture) = 0;
    // A null description makes a view of the entire resource in its own format, here and in the
    // two calls below.
    virtual HRESULT CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                             ID3D11ShaderResourceView** view) = 0;
    virtual HRESULT CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                           ID3D11RenderTargetView** view) = 0;
    virtual HRESULT CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                           ID3D11DepthStencilView** view) = 0;
    // The bytecode is that of a vertex shader whose inputs the elements are matched against; an
    // element the shader does not read gets no location.
    virtual HRESULT CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT numElements,
                                      const void* shaderBytecode, SIZE_T bytecodeLength,
                                      ID3D11InputLayout** inputLayout) = 0;
    virtual HRESULT CreateVertexShader(const void* shaderBytecode, SIZE_T bytecodeLength,
                                       ID3D11ClassLinkage* classLinkage, ID3D11VertexShader** shader) = 0;
    virtual HRESULT CreateGeometryShader(const void* shaderBytecode, SIZE_T bytecodeLength,
                                         ID3D11ClassLinkage* classLinkage, ID3D11GeometryShader** shader) = 0;
    virtual HRESULT CreatePixelShader(const void* shaderBytecode, SIZE_T bytecodeLength,
                                      ID3D11ClassLinkage* classLinkage, ID3D11PixelShader** shader) = 0;
    virtual HRESULT CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state) = 0;
    virtual HRESULT CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc,
                                            ID3D11DepthStencilState** state) = 0;
    virtual HRESULT CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** state) = 0;
    virtual HRESULT CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** state) = 0;

    virtual D3D_FEATURE_LEVEL GetFeatureLevel() = 0;
    // The immediate context, with a new reference.
    virtual void GetImmediateContext(ID3D11DeviceContext** context) = 0;
};

struct IDXGISwapChain : IUnknown {
    ORVALE_DEFINE_IID(IDXGISwapChain, 19);
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    // Back buffer `buffer` as the interface `riid` (ID3D11Texture2D or
    // ID3D11Resource), with a new reference.
    virtual HRESULT GetBuffer(UINT buffer, REFIID riid, void** surface) = 0;
    // The interval counts vertical refreshes to wait for: 0 does not wait, 1 follows a 60 Hz
    // display at 60 frames a second, 2 at 30. Prefetched pipelines are also drawn during these
    // calls, so they advance only while frames are presented.
    virtual HRESULT Present(UINT syncInterval, UINT flags) = 0;
    virtual HRESULT SetFullscreenState(BOOL fullscreen, IDXGIOutput* target) = 0;
    virtual HRESULT GetFullscreenState(BOOL* fullscreen, IDXGIOutput** target) = 0;
    virtual HRESULT GetDesc(DXGI_SWAP_CHAIN_DESC* desc) = 0;
};

// Makes the device, its immediate context and the swap chain of a window
// in one step, on the video backend chosen by platform::backendName
// (E_FAIL when no backend of that name exists). The null backend needs no
// window: OutputWindow may then be null.
HRESULT D3D11CreateDeviceAndSwapChain(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, HMODULE software,
                                      UINT flags, const D3D_FEATURE_LEVEL* featureLevels, UINT numFeatureLevels,
                                      UINT sdkVersion, const DXGI_SWAP_CHAIN_DESC* swapChainDesc,
                                      IDXGISwapChain** swapChain, ID3D11Device** device,
                                      D3D_FEATURE_LEVEL* featureLevel, ID3D11DeviceContext** immediateContext);

namespace platform {

// Attaches a name to a device object (a texture, view, buffer, shader,
// state...): the frame log shows it beside the object. The engine names
// each object after its registry key.
void setDebugName(ID3D11DeviceChild* object, std::string_view name);

// The name attached to an object; empty when it has none or is null.
std::string debugName(ID3D11DeviceChild* object);

// The pixels of a 2D texture (a loaded image, a render target, the back
// buffer) as tightly packed RGBA8 rows, top row first. S_OK with the size
// filled in; E_INVALIDARG for a null or non-2D resource or a format that
// has no colour (depth).
HRESULT readTexturePixels(ID3D11Resource* texture, std::vector<std::uint8_t>& rgba, UINT& width, UINT& height);

// A software rasterizer builds the code of each pipeline (shaders with the
// state they draw under) at its first draw, which can cost a frame. The
// pipelines drawn while a scene is recorded are kept between runs; when
// the scene is prefetched, the next Presents draw them ahead, a few
// milliseconds' worth each, into targets of their own (nothing shown
// changes). Backends that build nothing at a first draw do nothing.
void prefetchPipelines(ID3D11Device* device, const std::string& scene);
// The pipelines drawn from now on belong to `scene`, until the next call;
// an empty name records none.
void recordPipelinesFor(ID3D11Device* device, const std::string& scene);
// True when the last prefetched scene's pipelines are all drawn.
bool prefetchedPipelinesReady(ID3D11Device* device);

} // namespace platform
