/*
 * Turns a ShaderBinary into one flat run of bytes and back. The encoder writes a magic, a version
 * and then the fields in a fixed order, each list preceded by its count; the decoder reads them in
 * that same order. Nothing in the bytes names a field, so a change to one function needs the same
 * change in the other and a new VERSION. Decoding gives up at the first failed read or
 * out-of-range value and returns nullopt, never a half-filled shader.
 */
#include "platform/shader_binary.h"

#include <cstring>

#include "byte_codec.h"

namespace platform {
namespace {

constexpr char MAGIC[4] = {'O', 'V', 'S', 'H'};
// The decoder accepts exactly this number, so raising it makes all blobs written earlier
// unreadable.
constexpr std::uint32_t VERSION = 1;

void writeSlots(ByteWriter& w, const std::vector<ShaderResourceSlot>& slots)
{
    w.u32(static_cast<std::uint32_t>(slots.size()));
    for (const auto& s : slots) {
        w.str(s.name);
        w.u32(s.slot);
    }
}

bool readSlots(ByteReader& r, std::vector<ShaderResourceSlot>& slots)
{
    std::uint32_t n = 0;
    // The second argument follows the fields of one entry, four for each: 8 for a name and a slot
    // here, 4 for a SPIR-V word, 20 for an input's name and four numbers. It has to change when an
    // entry gains a field.
    if (!r.count(n, 8))
        return false;
    slots.resize(n);
    for (auto& s : slots)
        if (!r.str(s.name) || !r.u32(s.slot))
            return false;
    return true;
}

} // namespace

std::vector<std::uint8_t> encodeShaderBinary(const ShaderBinary& shader)
{
    ByteWriter w;
    w.bytes.insert(w.bytes.end(), MAGIC, MAGIC + 4);
    w.u32(VERSION);
    w.u32(static_cast<std::uint32_t>(shader.stage));
    w.str(shader.entryPoint);
    w.str(shader.profile);
    w.u32(static_cast<std::uint32_t>(shader.spirv.size()));
    for (std::uint32_t word : shader.spirv)
        w.u32(word);
    w.str(shader.glsl);
    w.u32(static_cast<std::uint32_t>(shader.inputs.size()));
    for (const auto& in : shader.inputs) {
        w.str(in.semanticName);
        w.u32(in.semanticIndex);
        w.u32(in.location);
        w.u32(static_cast<std::uint32_t>(in.componentType));
        w.u32(in.componentCount);
    }
    w.u32(static_cast<std::uint32_t>(shader.constantBuffers.size()));
    for (const auto& cb : shader.constantBuffers) {
        w.str(cb.name);
        w.u32(cb.slot);
        w.u32(cb.sizeBytes);
    }
    writeSlots(w, shader.textures);
    writeSlots(w, shader.samplers);
    w.u32(static_cast<std::uint32_t>(shader.combinedSamplers.size()));
    for (const auto& cs : shader.combinedSamplers) {
        w.str(cs.glslName);
        w.u32(cs.textureSlot);
        w.u32(cs.samplerSlot);
    }
    // bytes is a member of w and not a local itself, so without the move the whole buffer would be
    // copied.
    return std::move(w.bytes);
}

std::optional<ShaderBinary> decodeShaderBinary(const void* bytes, std::size_t size)
{
    // Eight bytes are the magic and the version. The null and size checks must precede memcmp, and
    // they keep size - 4 below from wrapping.
    if (!bytes || size < 8 || std::memcmp(bytes, MAGIC, 4) != 0)
        return std::nullopt;
    ByteReader r(static_cast<const std::uint8_t*>(bytes) + 4, size - 4);
    ShaderBinary s;
    std::uint32_t version = 0, stage = 0, n = 0;
    // The stage is checked as a plain number before the cast, so the enum only ever receives 0, 1
    // or 2. The component type of each input is treated the same way.
    if (!r.u32(version) || version != VERSION || !r.u32(stage) || stage > 2)
        return std::nullopt;
    s.stage = static_cast<ShaderStage>(stage);
    if (!r.str(s.entryPoint) || !r.str(s.profile) || !r.count(n, 4))
        return std::nullopt;
    s.spirv.resize(n);
    for (auto& word : s.spirv)
        if (!r.u32(word))
            return std::nullopt;
    if (!r.str(s.glsl) || !r.count(n, 20))
        return std::nullopt;
    s.inputs.resize(n);
    for (auto& in : s.inputs) {
        std::uint32_t type = 0;
        if (!r.str(in.semanticName) || !r.u32(in.semanticIndex) || !r.u32(in.location) || !r.u32(type) || type > 2 ||
            !r.u32(in.componentCount))
            return std::nullopt;
        in.componentType = static_cast<ComponentType>(type);
    }
    if (!r.count(n, 12))
        return std::nullopt;
    s.constantBuffers.resize(n);
    for (auto& cb : s.constantBuffers)
        if (!r.str(cb.name) || !r.u32(cb.slot) || !r.u32(cb.sizeBytes))
            return std::nullopt;
    if (!readSlots(r, s.textures) || !readSlots(r, s.samplers) || !r.count(n, 12))
        return std::nullopt;
    s.combinedSamplers.resize(n);
    for (auto& cs : s.combinedSamplers)
        if (!r.str(cs.glslName) || !r.u32(cs.textureSlot) || !r.u32(cs.samplerSlot))
            return std::nullopt;
    return s;
}

} // namespace platform
