// The bytes of a compiled shader, as the compiler hands them out in its blob
// and the device reads them back in CreateVertexShader, CreatePixelShader,
// CreateGeometryShader and CreateInputLayout. The blob is self-describing:
// the SPIR-V, the GLSL 4.50 translation the OpenGL backend runs, and the
// reflection the device validates against.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class ShaderStage : std::uint32_t { Vertex = 0, Pixel = 1, Geometry = 2 };

enum class ComponentType : std::uint32_t { Float = 0, Int = 1, UInt = 2 };

// One input of the vertex stage: what an input-layout element must match.
struct ShaderInput {
    std::string semanticName; // upper case, without the index ("TEXCOORD")
    std::uint32_t semanticIndex = 0;
    std::uint32_t location = 0; // location of the input in the GLSL
    ComponentType componentType = ComponentType::Float;
    std::uint32_t componentCount = 0; // 1 to 4
};

// A cbuffer bound at register(bN). The GLSL reads it as the uniform block
// "<stage prefix>cbuffer_b<N>_block" holding "vec4 <stage prefix>cbuffer_b<N>
// [sizeBytes / 16]": the buffer's bytes as they are, one vec4 a register.
struct ShaderConstantBuffer {
    std::string name;
    std::uint32_t slot = 0;
    std::uint32_t sizeBytes = 0;
};

// A texture at register(tN) or a sampler at register(sN).
struct ShaderResourceSlot {
    std::string name;
    std::uint32_t slot = 0;
};

// A sampler2D of the GLSL made from one texture and one sampler; named
// "<stage prefix>combined_t<T>_s<S>" (with "_load" added for a texture read
// without a sampler).
struct CombinedSampler {
    std::string glslName;
    std::uint32_t textureSlot = 0;
    std::uint32_t samplerSlot = 0;
};

struct ShaderBinary {
    ShaderStage stage = ShaderStage::Vertex;
    std::string entryPoint;
    std::string profile; // "vs_4_0", "ps_5_0", ...
    std::vector<std::uint32_t> spirv;
    std::string glsl;
    std::vector<ShaderInput> inputs;
    std::vector<ShaderConstantBuffer> constantBuffers;
    std::vector<ShaderResourceSlot> textures;
    std::vector<ShaderResourceSlot> samplers;
    std::vector<CombinedSampler> combinedSamplers;
};

// OpenGL's binding points are shared by all the stages of a program, while
// each Direct3D stage has registers of its own. The GLSL therefore binds
// register N of a stage at glBinding(stage, N): uniform-block binding for a
// cbuffer, texture unit for a combined sampler (at its texture register).
constexpr std::uint32_t GL_STAGE_BINDINGS = 16;
constexpr std::uint32_t glBinding(ShaderStage stage, std::uint32_t slot)
{
    return static_cast<std::uint32_t>(stage) * GL_STAGE_BINDINGS + slot;
}

// Prefix of every GLSL name the translation makes for a stage, so that the
// stages of one program never share a uniform: "vs_", "ps_" or "gs_".
constexpr const char* glslStagePrefix(ShaderStage stage)
{
    return stage == ShaderStage::Vertex ? "vs_" : stage == ShaderStage::Pixel ? "ps_" : "gs_";
}

// Serialises a compiled shader into blob bytes.
std::vector<std::uint8_t> encodeShaderBinary(const ShaderBinary& shader);

// Reads blob bytes back; nothing for bytes that are not a whole, valid
// shader binary (wrong magic, truncated, sizes past the end).
std::optional<ShaderBinary> decodeShaderBinary(const void* bytes, std::size_t size);

} // namespace platform
