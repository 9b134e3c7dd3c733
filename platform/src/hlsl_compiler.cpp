// The HLSL compiler: glslang's HLSL front end makes SPIR-V, SPIRV-Cross
// reflects it and translates it to the GLSL 4.50 that the OpenGL backend
// runs. Everything lands in one shader binary blob.
// glslang is built with its HLSL front end; its header shows the HLSL
// switches only under this name.
#ifndef ENABLE_HLSL
#define ENABLE_HLSL 1
#endif

#include "hlsl_compiler.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_cross_c.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/shader_binary.h"

namespace platform {
namespace {

// glslang needs its process-wide set-up before it parses a shader. The once_flag lets each compile
// call this, from several threads if need be, while the set-up runs a single time.
void initialiseCompiler()
{
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

// glslang numbers the bindings of each register class from its own base.
constexpr unsigned REGISTER_CLASS_STRIDE = 1000;

// Pairs glslang's name for a stage with this program's own, so that one lookup of the profile
// settles both for the rest of the compile.
struct Profile {
    EShLanguage language;
    ShaderStage stage;
};

// "vs_4_0", "ps_5_0", "gs_4_1", ...
std::optional<Profile> parseProfile(const std::string& profile)
{
    // The length is tested first, which keeps the two index reads inside the string.
    if (profile.size() != 6 || profile[2] != '_' || profile[4] != '_')
        return std::nullopt;
    // For "ps_4_1" this is "4_1". The model is only checked here: Profile carries the stage alone,
    // so vs_4_0 and vs_5_0 go through the same compile and differ just in the profile text stored
    // in the binary.
    const std::string model = profile.substr(3);
    if (model != "4_0" && model != "4_1" && model != "5_0")
        return std::nullopt;
    const std::string prefix = profile.substr(0, 2);
    if (prefix == "vs")
        return Profile{EShLangVertex, ShaderStage::Vertex};
    if (prefix == "ps")
        return Profile{EShLangFragment, ShaderStage::Pixel};
    if (prefix == "gs")
        return Profile{EShLangGeometry, ShaderStage::Geometry};
    // Other prefixes, such as "cs" or "hs", end here and are reported by compileToBinary as an
    // unknown profile.
    return std::nullopt;
}

// A null log counts as an empty one. Trailing line ends and spaces go, so that a clean parse
// yields an empty message.
std::string trimmedLog(const char* log)
{
    std::string s = log ? log : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

// Splits "TEXCOORD1" into ("TEXCOORD", 1); the name is upper-cased, since
// semantics match without regard to case.
void splitSemantic(const std::string& semantic, std::string& name, std::uint32_t& index)
{
    // Walks back over the trailing digits only: "TEXCOORD12" stops at 8, and digits in the middle
    // of a name stay in the name. The casts to unsigned char are needed because isdigit and
    // toupper are undefined for negative values.
    std::size_t end = semantic.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(semantic[end - 1])))
        --end;
    name = semantic.substr(0, end);
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    index = 0;
    const std::string digits = semantic.substr(end);
    // At most eight digits are converted, so the largest index is 99999999, which fits 32 bits and
    // cannot make stoul throw. No digits, or nine and more, leave the index at 0.
    if (!digits.empty() && digits.size() < 9)
        index = static_cast<std::uint32_t>(std::stoul(digits));
}

// Owns a SPIRV-Cross context and collects its error text.
class CrossContext {
public:
    // The callback keeps a raw pointer to this object, so the object must stay where it is for as
    // long as the context lives. If creation fails, context_ is null, which translate tests
    // through get().
    CrossContext()
    {
        spvc_context_create(&context_);
        if (context_)
            spvc_context_set_error_callback(
                context_,
                [](void* self, const char* error) { static_cast<CrossContext*>(self)->error_ += error ? error : ""; },
                this);
    }
    // Destroying the context also frees what was made from it: the compiler, the resource lists
    // and the GLSL text. Results that outlive this object have to be copied out first.
    ~CrossContext()
    {
        if (context_)
            spvc_context_destroy(context_);
    }
    // A copy would destroy the same context twice, and the callback would still write to the first
    // object.
    CrossContext(const CrossContext&) = delete;
    CrossContext& operator=(const CrossContext&) = delete;

    spvc_context get() const { return context_; }
    // Prefers the text gathered by the callback, then the context's last error, then a fixed
    // sentence, so that a failure carries some message.
    std::string error() const
    {
        if (!error_.empty())
            return error_;
        const char* last = context_ ? spvc_context_get_last_error_string(context_) : nullptr;
        return last && *last ? last : "shader translation failed";
    }

private:
    spvc_context context_ = nullptr;
    std::string error_;
};

// The result passed between the steps of a compile. Its binary is complete only when ok is true;
// compileHlsl encodes it in that case alone.
struct Outcome {
    bool ok = false;
    ShaderBinary binary;
    std::string messages; // errors on failure, warnings on success
};

// Leaves ok at its default of false, so returning fail(...) is enough to stop a compile with a
// message.
Outcome fail(std::string message)
{
    Outcome o;
    o.messages = std::move(message);
    return o;
}

// Calls visit on every reflected resource of `kind`; false when the list
// cannot be had or when visit returns false, which ends the walk.
template <class Visit>
bool forEachResource(spvc_resources resources, spvc_resource_type kind, Visit visit)
{
    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;
    // An empty list is a success: the loop does not run and the walk returns true.
    if (spvc_resources_get_resource_list_for_type(resources, kind, &list, &count) != SPVC_SUCCESS)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!visit(list[i]))
            return false;
    return true;
}

// The semantic of a stage input or output, split; the variable's name when
// it has none.
void semanticOf(spvc_compiler compiler, const spvc_reflected_resource& r, std::string& name, std::uint32_t& index)
{
    // The decoration is there because compileToBinary turns on glslang's HLSL functionality. The
    // fallback name is split and upper-cased in the same way, so both forms give comparable keys.
    const char* semantic = spvc_compiler_get_decoration_string(compiler, r.id, SpvDecorationUserSemantic);
    splitSemantic(semantic && *semantic ? semantic : r.name, name, index);
}

// Built-ins such as the vertex position travel in GLSL's own gl_ variables, so callers skip them
// and give them no location.
bool isBuiltIn(spvc_compiler compiler, const spvc_reflected_resource& r)
{
    return spvc_compiler_has_decoration(compiler, r.id, SpvDecorationBuiltIn);
}

// Sorts ascending by the member that key points to. std::sort is not stable, so items with equal
// keys may land in either order.
template <class Item, class Key>
void sortBy(std::vector<Item>& items, Key key)
{
    std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) { return a.*key < b.*key; });
}

// Counts locations as array elements times matrix columns: a float4 takes 1, a float4x4 takes 4,
// an array of two float4x4 takes 8. With perVertexArray set, a geometry input such as float4 a[3]
// counts as 1, since its array runs over the vertices of the primitive. Sizes of 0 are raised to
// 1.
std::uint32_t locationsTaken(spvc_compiler compiler, const spvc_reflected_resource& r, bool perVertexArray)
{
    spvc_type type = spvc_compiler_get_type_handle(compiler, r.type_id);
    std::uint32_t count = 1;
    const unsigned dims = spvc_type_get_num_array_dimensions(type);
    for (unsigned d = perVertexArray ? 1 : 0; d < dims; ++d)
        count *= std::max<std::uint32_t>(1, spvc_type_get_array_dimension(type, d));
    return count * std::max<std::uint32_t>(1, spvc_type_get_columns(type));
}

// Gives every varying of `kind` (stage inputs or outputs) the shared location
// of its semantic.
bool placeVaryings(spvc_compiler compiler, spvc_resources resources, spvc_resource_type kind, bool perVertexArray,
                   VaryingLocations& varyings, std::string& error)
{
    return forEachResource(resources, kind, [&](const spvc_reflected_resource& r) {
        if (isBuiltIn(compiler, r))
            return true;
        std::string name;
        std::uint32_t index = 0;
        semanticOf(compiler, r, name, index);
        // The index is always part of the key, so "COLOR" and "COLOR0" both become "COLOR0" and
        // meet at the same location.
        const std::string key = name + std::to_string(index);
        const auto location = varyings.locate(key, locationsTaken(compiler, r, perVertexArray));
        if (!location) {
            // Filling in error tells the caller that the table was full or refused the width; a
            // failure of the reflection call itself leaves it empty, and the caller then uses the
            // context's error.
            error = "no room to pass the semantic " + key + " between shader stages";
            return false;
        }
        // Replaces the location glslang mapped automatically. That one is chosen for a single
        // shader, whereas the next stage must read from the place this stage writes to.
        spvc_compiler_set_decoration(compiler, r.id, SpvDecorationLocation, *location);
        return true;
    });
}

// Records the locations as they stand on the compiler now, so for pixel and geometry shaders this
// must run after placeVaryings has set the shared ones. Vertex inputs keep those glslang gave.
bool reflectInputs(spvc_compiler compiler, spvc_resources resources, ShaderBinary& out)
{
    const bool listed =
        forEachResource(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, [&](const spvc_reflected_resource& r) {
            if (isBuiltIn(compiler, r))
                return true;
            ShaderInput input;
            semanticOf(compiler, r, input.semanticName, input.semanticIndex);
            input.location = spvc_compiler_get_decoration(compiler, r.id, SpvDecorationLocation);
            spvc_type type = spvc_compiler_get_type_handle(compiler, r.type_id);
            switch (spvc_type_get_basetype(type)) {
            case SPVC_BASETYPE_INT32:
                input.componentType = ComponentType::Int;
                break;
            case SPVC_BASETYPE_UINT32:
                input.componentType = ComponentType::UInt;
                break;
            // Types other than 32-bit integers are recorded as Float.
            default:
                input.componentType = ComponentType::Float;
                break;
            }
            input.componentCount = spvc_type_get_vector_size(type);
            out.inputs.push_back(input);
            return true;
        });
    if (!listed)
        return false;
    sortBy(out.inputs, &ShaderInput::location);
    return true;
}

// Turns the bindings glslang gave (one range per register class) back into
// the register numbers of the source.
bool toRegisters(spvc_compiler compiler, spvc_resources resources, spvc_resource_type kind)
{
    // With a class based at 3000, binding 3002 becomes register 2. This relies on register numbers
    // below REGISTER_CLASS_STRIDE. A second run would change nothing, since the values are already
    // under the stride.
    return forEachResource(resources, kind, [&](const spvc_reflected_resource& r) {
        const unsigned binding = spvc_compiler_get_decoration(compiler, r.id, SpvDecorationBinding);
        spvc_compiler_set_decoration(compiler, r.id, SpvDecorationBinding, binding % REGISTER_CLASS_STRIDE);
        return true;
    });
}

bool reflectConstantBuffers(spvc_compiler compiler, spvc_resources resources, ShaderBinary& out)
{
    const bool listed =
        forEachResource(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, [&](const spvc_reflected_resource& r) {
            ShaderConstantBuffer cb;
            // The block's type name is preferred as the name of the cbuffer; the variable's name
            // is used only when the type has none.
            const char* typeName = spvc_compiler_get_name(compiler, r.base_type_id);
            cb.name = typeName && *typeName ? typeName : r.name;
            // This is already a register number, because translate runs toRegisters before it
            // reflects.
            cb.slot = spvc_compiler_get_decoration(compiler, r.id, SpvDecorationBinding);
            // The size is rounded up to whole registers: 20 bytes give (20 + 15) / 16 * 16 = 32,
            // while 32 stays 32.
            size_t size = 0;
            spvc_compiler_get_declared_struct_size(compiler, spvc_compiler_get_type_handle(compiler, r.base_type_id),
                                                   &size);
            // Constant buffers are made of whole 16-byte registers.
            cb.sizeBytes = static_cast<std::uint32_t>((size + 15) / 16 * 16);
            out.constantBuffers.push_back(cb);
            // Direct3D packs a cbuffer in ways std140 cannot always say (a
            // float3 right after a float), so the GLSL reads it as an array
            // of its 16-byte registers and picks the members out of those.
            if (cb.slot >= GL_STAGE_BINDINGS)
                return false;
            // bindRegisterArrays builds this same name to find the array in the finished GLSL, so
            // the two expressions must change together.
            const std::string arrayName = glslStagePrefix(out.stage) + ("cbuffer_b" + std::to_string(cb.slot));
            spvc_compiler_set_name(compiler, r.id, arrayName.c_str());
            spvc_compiler_set_name(compiler, r.base_type_id, arrayName.c_str());
            // Flattening is a request that takes effect when the GLSL is generated, so it has to
            // come before spvc_compiler_compile.
            return spvc_compiler_flatten_buffer_block(compiler, r.id) == SPVC_SUCCESS;
        });
    if (!listed)
        return false;
    sortBy(out.constantBuffers, &ShaderConstantBuffer::slot);
    return true;
}

// Serves textures and samplers alike: the caller picks the kind and the list to fill. As with the
// cbuffers, the bindings must have been turned into registers beforehand.
bool reflectSlots(spvc_compiler compiler, spvc_resources resources, spvc_resource_type kind,
                  std::vector<ShaderResourceSlot>& out)
{
    if (!forEachResource(resources, kind, [&](const spvc_reflected_resource& r) {
            out.push_back({r.name, spvc_compiler_get_decoration(compiler, r.id, SpvDecorationBinding)});
            return true;
        }))
        return false;
    sortBy(out, &ShaderResourceSlot::slot);
    return true;
}

// The translator declares each cbuffer as a plain "uniform vec4
// xs_cbuffer_bN[n];". Wraps every such array in a uniform block bound for
// the cbuffer's register, whose std140 layout is exactly Direct3D's.
bool bindRegisterArrays(ShaderBinary& shader, std::string& error)
{
    for (const ShaderConstantBuffer& cb : shader.constantBuffers) {
        const std::string name = glslStagePrefix(shader.stage) + ("cbuffer_b" + std::to_string(cb.slot));
        // Must match the translator's output character for character. A cbuffer of 32 bytes in
        // slot 1 is sought as an array named with the stage prefix and "cbuffer_b1", of size [2].
        const std::string declaration =
            "uniform vec4 " + name + "[" + std::to_string(std::max<std::uint32_t>(1, cb.sizeBytes / 16)) + "];";
        const std::size_t at = shader.glsl.find(declaration);
        // The declaration must occur exactly once. If it is missing or repeated, the compile fails
        // rather than leave a cbuffer without its binding.
        if (at == std::string::npos || shader.glsl.find(declaration, at + 1) != std::string::npos) {
            error = "cannot lay out the cbuffer " + cb.name;
            return false;
        }
        // The block has no instance name, so its member stays visible under the old array name and
        // the shader code that indexes it needs no change.
        shader.glsl.replace(at, declaration.size(),
                            "layout(binding = " + std::to_string(glBinding(shader.stage, cb.slot)) +
                                ", std140) uniform " + name +
                                "_block\n{\n    vec4 " + name + "[" +
                                std::to_string(std::max<std::uint32_t>(1, cb.sizeBytes / 16)) + "];\n};");
    }
    return true;
}

// SPIR-V to reflection and GLSL.
Outcome translate(const std::vector<std::uint32_t>& spirv, const Profile& profile, VaryingLocations& varyings)
{
    CrossContext context;
    if (!context.get())
        return fail("the shader translator could not start");
    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    // The compiler takes the parsed IR over, so ir is not used after this call.
    if (spvc_context_parse_spirv(context.get(), spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS ||
        spvc_context_create_compiler(context.get(), SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                     &compiler) != SPVC_SUCCESS)
        return fail(context.error());

    // Buffers, textures and samplers are reflected when the entry point uses
    // them; stage inputs and outputs as declared.
    Outcome o;
    // Set before reflection, because reflectConstantBuffers reads the stage to build the names of
    // its arrays.
    o.binary.stage = profile.stage;
    spvc_resources resources = nullptr, used = nullptr;
    spvc_set active = nullptr;
    // The || chain runs in order and stops at the first failure. The bindings become registers
    // over the full resource list before the active ones are reflected; the other way round, slots
    // would be recorded with their class base still added.
    if (spvc_compiler_create_shader_resources(compiler, &resources) != SPVC_SUCCESS ||
        spvc_compiler_get_active_interface_variables(compiler, &active) != SPVC_SUCCESS ||
        spvc_compiler_create_shader_resources_for_active_variables(compiler, &used, active) != SPVC_SUCCESS ||
        spvc_compiler_set_enabled_interface_variables(compiler, active) != SPVC_SUCCESS ||
        !toRegisters(compiler, resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER) ||
        !toRegisters(compiler, resources, SPVC_RESOURCE_TYPE_SEPARATE_IMAGE) ||
        !toRegisters(compiler, resources, SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS) ||
        !reflectConstantBuffers(compiler, used, o.binary) ||
        !reflectSlots(compiler, used, SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, o.binary.textures) ||
        !reflectSlots(compiler, used, SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS, o.binary.samplers))
        return fail(context.error());

    std::string error;
    const bool geometry = profile.stage == ShaderStage::Geometry;
    // Vertex inputs are left out because they come from vertex buffers, not from an earlier stage.
    // Pixel outputs are left out below because they go to render targets.
    if (profile.stage != ShaderStage::Vertex &&
        !placeVaryings(compiler, resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, geometry, varyings, error))
        return fail(error.empty() ? context.error() : error);
    if (profile.stage != ShaderStage::Pixel &&
        !placeVaryings(compiler, resources, SPVC_RESOURCE_TYPE_STAGE_OUTPUT, false, varyings, error))
        return fail(error.empty() ? context.error() : error);
    if (!reflectInputs(compiler, resources, o.binary))
        return fail(context.error());

    // GLSL samples through combined samplers: one per texture and sampler
    // pair, bound at the texture's register.
    spvc_variable_id dummySampler = 0;
    // Texture loads name no sampler, yet GLSL needs a combined one for them too. The dummy has to
    // exist before the pairs are built; the id stays 0 when the shader needs none.
    if (spvc_compiler_build_dummy_sampler_for_combined_images(compiler, &dummySampler) != SPVC_SUCCESS ||
        spvc_compiler_build_combined_image_samplers(compiler) != SPVC_SUCCESS)
        return fail(context.error());
    const spvc_combined_image_sampler* combined = nullptr;
    size_t combinedCount = 0;
    if (spvc_compiler_get_combined_image_samplers(compiler, &combined, &combinedCount) != SPVC_SUCCESS)
        return fail(context.error());
    for (size_t i = 0; i < combinedCount; ++i) {
        CombinedSampler cs;
        cs.textureSlot = spvc_compiler_get_decoration(compiler, combined[i].image_id, SpvDecorationBinding);
        // The dummy has no register, so 0 is recorded. The "_load" suffix then keeps its name
        // apart from a real s0: t2 sampled with s0 ends in "combined_t2_s0", t2 only loaded in
        // "combined_t2_s0_load".
        cs.samplerSlot = combined[i].sampler_id == dummySampler
                             ? 0
                             : spvc_compiler_get_decoration(compiler, combined[i].sampler_id, SpvDecorationBinding);
        // Checked before glBinding is called, so that it receives only slots within a stage's
        // share of bindings.
        if (cs.textureSlot >= GL_STAGE_BINDINGS)
            return fail("texture register t" + std::to_string(cs.textureSlot) + " is beyond the " +
                        std::to_string(GL_STAGE_BINDINGS) + " this renderer offers a stage");
        cs.glslName = glslStagePrefix(profile.stage) +
                      ("combined_t" + std::to_string(cs.textureSlot) + "_s" + std::to_string(cs.samplerSlot));
        if (combined[i].sampler_id == dummySampler)
            cs.glslName += "_load";
        // The same name goes into the GLSL and into the binary's record, which lets the two be
        // matched later.
        spvc_compiler_set_name(compiler, combined[i].combined_id, cs.glslName.c_str());
        spvc_compiler_set_decoration(compiler, combined[i].combined_id, SpvDecorationBinding,
                                     glBinding(profile.stage, cs.textureSlot));
        o.binary.combinedSamplers.push_back(cs);
    }

    spvc_compiler_options options = nullptr;
    const char* glsl = nullptr;
    // Desktop GLSL without Vulkan semantics is needed here: OpenGL takes combined samplers, and
    // the flattened cbuffers are plain uniform arrays outside any block, which Vulkan GLSL does
    // not allow.
    if (spvc_compiler_create_compiler_options(compiler, &options) != SPVC_SUCCESS ||
        spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 450) != SPVC_SUCCESS ||
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE) != SPVC_SUCCESS ||
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_VULKAN_SEMANTICS, SPVC_FALSE) !=
            SPVC_SUCCESS ||
        spvc_compiler_install_compiler_options(compiler, options) != SPVC_SUCCESS ||
        spvc_compiler_compile(compiler, &glsl) != SPVC_SUCCESS || !glsl)
        return fail(context.error());
    // Copied, since the text belongs to the context and goes away when translate returns.
    o.binary.glsl = glsl;
    if (!bindRegisterArrays(o.binary, error))
        return fail(error);
    // This is the code as glslang made it. The new names, registers and locations were set on the
    // compiler's own copy, so bindings in here still include their class base.
    o.binary.spirv = spirv;
    o.ok = true;
    return o;
}

Outcome compileToBinary(const char* source, std::size_t size, const std::string& sourceName, const std::string& entry,
                        const std::string& profileName, VaryingLocations& varyings)
{
    const auto profile = parseProfile(profileName);
    if (!profile)
        return fail(sourceName + ": error: unknown profile '" + profileName + "'");
    if (entry.empty())
        return fail(sourceName + ": error: no entry point");
    // glslang takes string lengths as int, so a larger size would not survive the cast below.
    if (size > static_cast<std::size_t>(INT_MAX))
        return fail(sourceName + ": error: source too large");

    initialiseCompiler();

    // Selects HLSL as the source language, the SPIR-V and Vulkan rules for the output, and HLSL's
    // packing for cbuffer member offsets.
    const auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl |
                                                   EShMsgHlslOffsets);
    glslang::TShader shader(profile->language);
    const char* strings[] = {source};
    const int lengths[] = {static_cast<int>(size)};
    const char* names[] = {sourceName.c_str()};
    // The shader keeps these pointers instead of copying the text, so the three arrays and the
    // source must live until parse has run.
    shader.setStringsWithLengthsAndNames(strings, lengths, names, 1);
    shader.setEntryPoint(entry.c_str());
    shader.setSourceEntryPoint(entry.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, profile->language, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // Makes glslang write the HLSL semantics into the SPIR-V as decorations. Without them
    // semanticOf would fall back to variable names, and the stages would be matched by those.
    shader.setEnvTargetHlslFunctionality1();
    shader.setAutoMapBindings(true);
    shader.setAutoMapLocations(true);
    // Each register class gets its own range of bindings, so that a
    // resource without register() takes the lowest free register of its
    // class, as in Direct3D.
    for (int res = 0; res < glslang::EResCount; ++res)
        shader.setShiftBinding(static_cast<glslang::TResourceType>(res), REGISTER_CLASS_STRIDE * (res + 1));
    shader.setHlslIoMapping(true);

    if (!shader.parse(GetDefaultResources(), 100, false, messages))
        return fail(trimmedLog(shader.getInfoLog()));
    // Taken after a successful parse, so what is left in the log is warnings; they become the
    // messages of a successful outcome.
    std::string warnings = trimmedLog(shader.getInfoLog());

    // Declared after the shader so that it is destroyed first: glslang requires a program to go
    // before the shaders added to it.
    glslang::TProgram program;
    program.addShader(&shader);
    // mapIO is the step that applies the binding shifts and the automatic bindings and locations
    // asked for above, and it needs a linked program.
    if (!program.link(messages) || !program.mapIO())
        return fail(trimmedLog(program.getInfoLog()));

    std::vector<std::uint32_t> spirv;
    spv::SpvBuildLogger logger;
    glslang::SpvOptions spvOptions;
    spvOptions.validate = false;
    glslang::GlslangToSpv(*program.getIntermediate(profile->language), spirv, &logger, &spvOptions);
    // GlslangToSpv returns no status, so empty output is taken as the sign of failure and the
    // logger's text is added.
    if (spirv.empty())
        return fail(sourceName + ": error: no code generated\n" + logger.getAllMessages());

    Outcome o = translate(spirv, *profile, varyings);
    if (!o.ok) {
        o.messages = sourceName + ": error: " + o.messages;
        return o;
    }
    o.binary.stage = profile->stage;
    o.binary.entryPoint = entry;
    o.binary.profile = profileName;
    o.messages = warnings;
    return o;
}

} // namespace

// Shaders that are to run together must be compiled with the same varyings table, since that is
// what gives a semantic one location in both stages. On failure the result holds messages and no
// encoded binary.
HlslCompileResult compileHlsl(const char* source, std::size_t size, const std::string& sourceName,
                              const std::string& entry, const std::string& profile, VaryingLocations& varyings)
{
    const Outcome outcome = compileToBinary(source, size, sourceName, entry, profile, varyings);
    HlslCompileResult result;
    result.ok = outcome.ok;
    result.messages = outcome.messages;
    if (outcome.ok)
        result.binary = encodeShaderBinary(outcome.binary);
    return result;
}

// ---------------------------------------------------------------------------
// Varying locations

VaryingLocations::VaryingLocations()
{
    // These common semantics have set locations, TEXCOORD0 to TEXCOORD7 at 0 to 7 and the rest at
    // 8 to 13, so they do not depend on the order in which shaders are compiled. Others are handed
    // out from FIRST_FREE on.
    for (std::uint32_t i = 0; i < 8; ++i)
        fixed("TEXCOORD" + std::to_string(i), i);
    fixed("COLOR0", 8);
    fixed("COLOR1", 9);
    fixed("NORMAL0", 10);
    fixed("TANGENT0", 11);
    fixed("BINORMAL0", 12);
    fixed("POSITION0", 13);
    next_ = FIRST_FREE;
}

std::optional<std::uint32_t> VaryingLocations::locate(const std::string& key, std::uint32_t width)
{
    const auto it = ranges_.find(key);
    if (it != ranges_.end()) {
        // A fixed semantic keeps its location whatever the width asked for; it is refused only
        // when its end would pass LIMIT.
        if (it->second.fixed)
            return it->second.first + width <= LIMIT ? std::optional<std::uint32_t>(it->second.first) : std::nullopt;
        // Ranges are handed out back to back, so a known one cannot grow without running into its
        // neighbour. A narrower request is refused as well.
        if (it->second.width != width)
            return std::nullopt;
        return it->second.first;
    }
    // A refusal leaves the table as it was. Otherwise, with next_ at 20, a width of 3 takes 20 to
    // 22 and moves next_ to 23, provided LIMIT is at least 23.
    if (next_ + width > LIMIT)
        return std::nullopt;
    ranges_[key] = Range{next_, width, false};
    next_ += width;
    return ranges_[key].first;
}

void VaryingLocations::encode(ByteWriter& out) const
{
    std::uint32_t count = 0;
    // Fixed ranges are neither counted nor written, because the constructor puts them back. The
    // count must skip the same entries as the loop below, or decode would read the wrong number of
    // them.
    for (const auto& [key, range] : ranges_)
        count += range.fixed ? 0 : 1;
    out.u32(count);
    for (const auto& [key, range] : ranges_) {
        if (range.fixed)
            continue;
        out.str(key);
        out.u32(range.first);
        out.u32(range.width);
    }
}

bool VaryingLocations::decode(ByteReader& in)
{
    // Decoding fills a new table, which already holds the fixed semantics, and replaces this one
    // only at the end. Bad input therefore leaves the current table untouched.
    VaryingLocations table;
    std::uint32_t count = 0;
    if (!in.count(count, 12))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string key;
        Range range;
        // Each range must be non-empty and lie between FIRST_FREE and LIMIT. Testing first against
        // LIMIT before subtracting keeps the difference from wrapping, and comparing the width
        // with it avoids a sum that could overflow. The emplace fails on a repeated key, including
        // one of the fixed semantics.
        if (!in.str(key) || !in.u32(range.first) || !in.u32(range.width) || range.width == 0 ||
            range.first < FIRST_FREE || range.first > LIMIT || range.width > LIMIT - range.first ||
            !table.ranges_.emplace(key, range).second)
            return false;
        // Takes the furthest end seen, so the entries may come in any order: ends of 23 and then
        // 18 leave next_ at 23, and new semantics start behind the decoded ranges.
        table.next_ = std::max(table.next_, range.first + range.width);
    }
    *this = std::move(table);
    return true;
}

} // namespace platform
