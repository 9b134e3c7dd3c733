/*
 * Compiles HLSL through the D3DX11 entry points and checks the blob that comes back: stage,
 * reflected inputs and registers, and the GLSL made from the source. compile() does one compile
 * from memory and gathers result, decoded binary and error text for a test to read. The compiling
 * runs in a separate process that stays alive between compiles, so tests share it; some of them
 * crash, kill, hang or replace it and follow it through /proc. Where a test needs that process to
 * do work, it appends a comment to the source so that the text differs from earlier ones.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <platform/backend.h>
#include <platform/d3d11.h>
#include <platform/d3dx.h>
#include <platform/fault.h>
#include <platform/shader_binary.h>
#include <platform/shader_compiler.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/hlsl_samples.h"
#include "tests/support/shader_compiler_stand_in.h"

namespace {

using hlsl_samples::SPRITE_PS;
using hlsl_samples::SPRITE_VS;

// Turns a point into a four-vertex strip. With integer division and remainder, i = 0 to 3 gives
// the corners (0,0), (0,1), (1,0) and (1,1), which also serve as texture coordinates. The incoming
// position is not used; the corners are scaled by the sprite size and placed by world. The pads
// fill up registers 4 and 5, so each size starts a register.
const char* const POINT_SPRITE_GS = R"(
cbuffer CB_GEOMETRY_POINT_SPRITE_2D : register(b0)
{
    float4x4 world;
    float spriteWidth; float3 pad0;
    float spriteHeight; float3 pad1;
};
struct GS_IN { float4 pos : SV_POSITION; };
struct GS_OUT { float4 pos : SV_POSITION; float2 uv : TEXCOORD0; };
[maxvertexcount(4)]
void GS(point GS_IN input[1], inout TriangleStream<GS_OUT> stream)
{
    GS_OUT o;
    for (int i = 0; i < 4; ++i) {
        float2 c = float2(i / 2, i % 2);
        o.pos = mul(float4(c.x * spriteWidth, c.y * spriteHeight, 0, 1), world);
        o.uv = c;
        stream.Append(o);
    }
}
)";

struct Compiled {
    // Starts as a failure so that an unfilled result never passes for success.
    HRESULT hr = E_FAIL;
    std::optional<platform::ShaderBinary> binary;
    std::string errors;
    // Tells a compile without code from one whose blob could not be decoded, as binary is empty in
    // both cases.
    bool gotCode = false;
};

// Compiles with flags 0 and no defines or includes, and releases both blobs before returning. The
// checks inside are EXPECT because the ASSERT macros return without a value and cannot be used in
// a function that returns one.
Compiled compile(const std::string& source, const char* entry, const char* profile, const char* name = "test.hlsl")
{
    ID3D10Blob* code = nullptr;
    ID3D10Blob* errors = nullptr;
    // S_FALSE is neither the expected success nor a failure, so the comparison below also shows
    // that the call wrote the result.
    HRESULT reported = S_FALSE;
    Compiled c;
    c.hr = D3DX11CompileFromMemory(source.data(), source.size(), name, nullptr, nullptr, entry, profile, 0, 0, nullptr,
                                   &code, &errors, &reported);
    EXPECT_EQ(reported, c.hr);
    if (code) {
        c.gotCode = true;
        // Decoded before Release, which may free the buffer.
        c.binary = platform::decodeShaderBinary(code->GetBufferPointer(), code->GetBufferSize());
        code->Release();
    }
    if (errors) {
        const char* text = static_cast<const char*>(errors->GetBufferPointer());
        // The size counts the closing NUL, so it is the last byte; the assignment below reads up
        // to it.
        EXPECT_EQ(text[errors->GetBufferSize() - 1], '\0') << "error text ends in a NUL";
        c.errors = text;
        errors->Release();
    }
    return c;
}

TEST(D3DXCompile, EveryStageCompilesAtBothShaderModels)
{
    const struct {
        const char* source;
        const char* entry;
        const char* profile;
        platform::ShaderStage stage;
    } cases[] = {
        {SPRITE_VS, "VS", "vs_4_0", platform::ShaderStage::Vertex},
        {SPRITE_VS, "VS", "vs_5_0", platform::ShaderStage::Vertex},
        {SPRITE_PS, "PS", "ps_4_0", platform::ShaderStage::Pixel},
        {SPRITE_PS, "PS", "ps_5_0", platform::ShaderStage::Pixel},
        {POINT_SPRITE_GS, "GS", "gs_4_0", platform::ShaderStage::Geometry},
        {POINT_SPRITE_GS, "GS", "gs_5_0", platform::ShaderStage::Geometry},
    };
    for (const auto& c : cases) {
        const Compiled r = compile(c.source, c.entry, c.profile);
        ASSERT_EQ(r.hr, S_OK) << c.profile << ": " << r.errors;
        ASSERT_TRUE(r.binary) << c.profile;
        EXPECT_EQ(r.binary->stage, c.stage);
        EXPECT_EQ(r.binary->entryPoint, c.entry);
        EXPECT_EQ(r.binary->profile, c.profile);
        EXPECT_FALSE(r.binary->spirv.empty());
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(r.binary->glsl.rfind("#version 450", 0), 0u) << r.binary->glsl;
        EXPECT_TRUE(r.errors.empty()) << r.errors;
    }
}

TEST(D3DXCompile, BrokenSourceFailsWithTheCompilersErrorText)
{
    // The rows cover undefined names, bad syntax, a missing entry point, a refused register and
    // unsupported profiles. ps_3_0 and cs_5_0 are real HLSL profile names, yet this compiler takes
    // neither.
    const struct {
        const char* source;
        const char* entry;
        const char* profile;
        const char* expected; // a piece of the error text
    } cases[] = {
        {"float4 VS(float3 p : POSITION) : SV_POSITION\n{\n    return float4(p, undefinedThing);\n}\n", "VS", "vs_4_0",
         "undefinedThing"},
        {"float4 PS(float2 uv : TEXCOORD0) : SV_Target\n{\n    return uv.xyzw +;\n}\n", "PS", "ps_5_0", "broken.hlsl"},
        {"[maxvertexcount(3)]\nvoid GS(point float4 p[1] : SV_POSITION, inout TriangleStream<float4> s)\n{\n"
         "    s.Append(missing);\n}\n",
         "GS", "gs_4_0", "missing"},
        {SPRITE_PS, "Main", "ps_4_0", "Entry point not found"},
        {"Texture2D t : register(t20);\nSamplerState s;\n"
         "float4 PS(float2 uv : TEXCOORD0) : SV_Target { return t.Sample(s, uv); }\n",
         "PS", "ps_4_0", "t20"},
        {SPRITE_PS, "PS", "ps_3_0", "unknown profile"},
        {SPRITE_PS, "PS", "cs_5_0", "unknown profile"},
    };
    for (const auto& c : cases) {
        const Compiled r = compile(c.source, c.entry, c.profile, "broken.hlsl");
        EXPECT_TRUE(FAILED(r.hr)) << c.expected;
        EXPECT_FALSE(r.gotCode) << c.expected;
        EXPECT_NE(r.errors.find(c.expected), std::string::npos) << r.errors;
    }
}

TEST(D3DXCompile, SyntaxErrorNamesTheSourceAndLine)
{
    const Compiled r = compile("float4 PS() : SV_Target\n{\n\n    return 1 +;\n}\n", "PS", "ps_4_0",
                               "GAMEDATA\\line_hlsl\\PixelShader\\common\\Simple.hlsl");
    ASSERT_TRUE(FAILED(r.hr));
    EXPECT_NE(r.errors.find("GAMEDATA\\line_hlsl\\PixelShader\\common\\Simple.hlsl:4"), std::string::npos)
        << r.errors;
}

TEST(D3DXCompile, ReflectsVertexInputsBySemantic)
{
    const Compiled r = compile(R"(
float4 VS(float3 pos : POSITION, float2 uv : TEXCOORD, float3 normal : NORMAL, float4 tangent : TANGENT0,
          uint id : BLENDINDICES3) : SV_POSITION
{
    return float4(pos + normal * tangent.x, uv.x + id);
}
)",
                               "VS", "vs_4_0");
    ASSERT_EQ(r.hr, S_OK) << r.errors;
    const auto& in = r.binary->inputs;
    ASSERT_EQ(in.size(), 5u);
    // A semantic without digits has index 0, so TEXCOORD and TANGENT0 both end with 0, while
    // BLENDINDICES3 is split into the name BLENDINDICES and the index 3.
    const struct {
        const char* semantic;
        std::uint32_t index;
        platform::ComponentType type;
        std::uint32_t components;
    } expected[] = {
        {"POSITION", 0, platform::ComponentType::Float, 3}, {"TEXCOORD", 0, platform::ComponentType::Float, 2},
        {"NORMAL", 0, platform::ComponentType::Float, 3},   {"TANGENT", 0, platform::ComponentType::Float, 4},
        {"BLENDINDICES", 3, platform::ComponentType::UInt, 1},
    };
    for (std::size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(in[i].semanticName, expected[i].semantic);
        EXPECT_EQ(in[i].semanticIndex, expected[i].index) << expected[i].semantic;
        EXPECT_EQ(in[i].componentType, expected[i].type) << expected[i].semantic;
        EXPECT_EQ(in[i].componentCount, expected[i].components) << expected[i].semantic;
        EXPECT_EQ(in[i].location, i) << expected[i].semantic;
        // The GLSL reads each input at the location the reflection gives.
        EXPECT_NE(r.binary->glsl.find("layout(location = " + std::to_string(in[i].location) + ") in "),
                  std::string::npos);
    }
}

TEST(D3DXCompile, ReflectsRegistersOfBuffersTexturesAndSamplers)
{
    // Explicit registers hold; the others take the lowest free register of
    // their class; an unused texture takes none.
    const Compiled r = compile(R"(
Texture2D unused;
Texture2D second : register(t1);
Texture2D first;
Texture2D third : register(t3);
SamplerState wrap;
SamplerState clamp : register(s0);
cbuffer Late { float4 late; };
cbuffer Early : register(b0) { float4 early; };
cbuffer Wide : register(b2) { float4x4 m; float a; float3 pad; float b; };
float4 PS(float2 uv : TEXCOORD0) : SV_Target
{
    return first.Sample(wrap, uv) + second.Sample(clamp, uv) + third.Sample(wrap, uv) + late + early + m[0] * b;
}
)",
                               "PS", "ps_4_0");
    ASSERT_EQ(r.hr, S_OK) << r.errors;
    const auto& b = *r.binary;

    // Lists are ordered by register, not by declaration. Early has b0 and Wide b2, so Late,
    // declared first without a register, gets the free b1.
    ASSERT_EQ(b.constantBuffers.size(), 3u);
    EXPECT_EQ(b.constantBuffers[0].name, "Early");
    EXPECT_EQ(b.constantBuffers[0].slot, 0u);
    EXPECT_EQ(b.constantBuffers[0].sizeBytes, 16u);
    EXPECT_EQ(b.constantBuffers[1].name, "Late");
    EXPECT_EQ(b.constantBuffers[1].slot, 1u);
    EXPECT_EQ(b.constantBuffers[2].name, "Wide");
    EXPECT_EQ(b.constantBuffers[2].slot, 2u);
    // The matrix takes 64 bytes, a and pad 16 more, and b begins a new register at 80; rounded up
    // to whole registers that is 96.
    EXPECT_EQ(b.constantBuffers[2].sizeBytes, 96u) << "a float and a float3 share one register";

    // With t1 and t3 taken, first gets t0. unused is declared ahead of it but never sampled, so it
    // neither appears nor uses up a register.
    ASSERT_EQ(b.textures.size(), 3u);
    EXPECT_EQ(b.textures[0].name, "first");
    EXPECT_EQ(b.textures[0].slot, 0u);
    EXPECT_EQ(b.textures[1].name, "second");
    EXPECT_EQ(b.textures[1].slot, 1u);
    EXPECT_EQ(b.textures[2].name, "third");
    EXPECT_EQ(b.textures[2].slot, 3u);
    // clamp holds s0, so wrap moves on to s1 although it is declared earlier.
    ASSERT_EQ(b.samplers.size(), 2u);
    EXPECT_EQ(b.samplers[0].name, "clamp");
    EXPECT_EQ(b.samplers[0].slot, 0u);
    EXPECT_EQ(b.samplers[1].name, "wrap");
    EXPECT_EQ(b.samplers[1].slot, 1u);

    // Each texture and sampler pair becomes one sampler2D bound for the
    // texture's register; each cbuffer a block of registers bound for its
    // own. The pixel stage's names and bindings are its own.
    ASSERT_EQ(b.combinedSamplers.size(), 3u);
    // The pairs are first with wrap, second with clamp and third with wrap: a sampler used with
    // two textures appears in two pairs. The expected binding comes from glBinding and not from
    // fixed numbers, so the test follows its numbering.
    for (const auto& cs : b.combinedSamplers) {
        EXPECT_EQ(cs.glslName.rfind("ps_combined_t" + std::to_string(cs.textureSlot) + "_s", 0), 0u) << cs.glslName;
        const std::string declaration = "layout(binding = " +
                                        std::to_string(platform::glBinding(platform::ShaderStage::Pixel, cs.textureSlot)) +
                                        ") uniform sampler2D " + cs.glslName + ";";
        EXPECT_NE(b.glsl.find(declaration), std::string::npos) << declaration << "\n" << b.glsl;
    }
    for (const auto& cb : b.constantBuffers) {
        const std::string declaration =
            "layout(binding = " + std::to_string(platform::glBinding(platform::ShaderStage::Pixel, cb.slot)) +
            ", std140) uniform ps_cbuffer_b" + std::to_string(cb.slot) + "_block";
        EXPECT_NE(b.glsl.find(declaration), std::string::npos) << declaration << "\n" << b.glsl;
    }
}

TEST(D3DXCompile, ConstantMatricesKeepTheirMeaningWithDefaultPacking)
{
    // With flags 0 a cbuffer matrix is packed column by column: the engine
    // writes transpose(world), so register i holds column i of world. For
    // mul(row vector, world) the GLSL must build the matrix from the
    // registers as its columns and multiply with the vector on the left,
    // giving component j = dot(v, column j) = (v * world)_j.
    const Compiled r = compile(SPRITE_VS, "VS", "vs_4_0");
    ASSERT_EQ(r.hr, S_OK) << r.errors;
    const std::string& glsl = r.binary->glsl;
    // [^;]* keeps the match within one statement, so the vector and the matrix have to be factors
    // of the same product.
    const std::regex product(R"(vec4\([^;]*\) \* mat4\(vs_cbuffer_b0\[0\], vs_cbuffer_b0\[1\], )"
                             R"(vs_cbuffer_b0\[2\], vs_cbuffer_b0\[3\]\))");
    EXPECT_TRUE(std::regex_search(glsl, product)) << glsl;
    // A transpose would swap rows and columns and turn the product into the one with the vector on
    // the other side.
    EXPECT_EQ(glsl.find("transpose("), std::string::npos) << glsl;
    // screenWidth and screenHeight sit at the start of registers 4 and 5.
    EXPECT_NE(glsl.find("vs_cbuffer_b0[4].x"), std::string::npos) << glsl;
    EXPECT_NE(glsl.find("vs_cbuffer_b0[5].x"), std::string::npos) << glsl;
    ASSERT_EQ(r.binary->constantBuffers.size(), 1u);
    // Four registers for the matrix and one each for screenWidth and screenHeight: 6 × 16 = 96
    // bytes.
    EXPECT_EQ(r.binary->constantBuffers[0].sizeBytes, 96u);
    EXPECT_NE(glsl.find("vec4 vs_cbuffer_b0[6];"), std::string::npos) << glsl;
}

TEST(D3DXCompile, StagesMeetBySemanticNotByDeclarationOrder)
{
    const Compiled vs = compile(SPRITE_VS, "VS", "vs_4_0");
    const Compiled ps = compile(SPRITE_PS, "PS", "ps_4_0");
    const Compiled gs = compile(POINT_SPRITE_GS, "GS", "gs_4_0");
    ASSERT_EQ(vs.hr, S_OK) << vs.errors;
    ASSERT_EQ(ps.hr, S_OK) << ps.errors;
    ASSERT_EQ(gs.hr, S_OK) << gs.errors;
    // The location of each semantic among the pixel shader's inputs...
    auto psLocation = [&](const std::string& semantic) -> std::optional<std::uint32_t> {
        for (const auto& in : ps.binary->inputs)
            if (in.semanticName == semantic && in.semanticIndex == 0)
                return in.location;
        return std::nullopt;
    };
    const auto uv = psLocation("TEXCOORD"), tint = psLocation("COLOR");
    ASSERT_TRUE(uv && tint);
    EXPECT_NE(*uv, *tint);
    // ...is where the vertex and geometry shaders write it.
    const std::regex vsUv("layout\\(location = " + std::to_string(*uv) + "\\) out vec2 ");
    const std::regex vsTint("layout\\(location = " + std::to_string(*tint) + "\\) out vec4 ");
    EXPECT_TRUE(std::regex_search(vs.binary->glsl, vsUv)) << vs.binary->glsl;
    EXPECT_TRUE(std::regex_search(vs.binary->glsl, vsTint)) << vs.binary->glsl;
    // The geometry shader writes a texture coordinate but no colour, so only the first is looked
    // for.
    EXPECT_TRUE(std::regex_search(gs.binary->glsl, vsUv)) << gs.binary->glsl;
    // Register b0 of each stage is a uniform block of its own.
    EXPECT_NE(vs.binary->glsl.find("uniform vs_cbuffer_b0_block"), std::string::npos);
    EXPECT_NE(ps.binary->glsl.find("uniform ps_cbuffer_b0_block"), std::string::npos);
    EXPECT_NE(gs.binary->glsl.find("uniform gs_cbuffer_b0_block"), std::string::npos);
    EXPECT_EQ(ps.binary->glsl.find("vs_"), std::string::npos);
}

// glslang dereferences null on this initializer list; the compile fails and
// the next one is served by a new compiler process that keeps the varying
// locations handed out before.
TEST(D3DXCompile, ATextThatCrashesTheCompilerFailsItsCompileOnly)
{
    const std::string shader = std::string(ORVALE_SOURCE_DIR) + "/tests/data/compiler_crash.hlsl";
    // Gives an empty map when there is no binary; the later lookups use at(), so a missing
    // semantic throws and fails the test instead of reading as location 0.
    auto inputLocations = [](const Compiled& c) {
        std::map<std::string, std::uint32_t> found;
        if (c.binary)
            for (const auto& in : c.binary->inputs)
                found[in.semanticName] = in.location;
        return found;
    };
    // No other source written out here uses these semantics, so their locations are first handed
    // out by this compile.
    const Compiled before = compile("float4 PS(float4 a : CRASHTESTA, float4 b : CRASHTESTB) : SV_Target"
                                    " { return a + b; }",
                                    "PS", "ps_4_0");
    ASSERT_EQ(before.hr, S_OK) << before.errors;

    // The second round asks for the same text again after the first crash and has to fail with the
    // same message.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ID3D10Blob* code = nullptr;
        ID3D10Blob* errors = nullptr;
        EXPECT_EQ(D3DX11CompileFromFileA(shader.c_str(), nullptr, nullptr, "PS", "ps_5_0", 0, 0, nullptr, &code,
                                         &errors, nullptr),
                  E_FAIL);
        EXPECT_EQ(code, nullptr);
        ASSERT_NE(errors, nullptr);
        const std::string text = static_cast<const char*>(errors->GetBufferPointer());
        errors->Release();
        EXPECT_NE(text.find("compiler_crash.hlsl: error: the shader compiler stopped"), std::string::npos) << text;
    }

    // The old semantics come back in reverse order behind a new one. Numbering by position would
    // give CRASHTESTNEW the location of CRASHTESTA, so the checks below pass only if locations are
    // remembered by semantic.
    const Compiled after = compile("float4 PS(float4 n : CRASHTESTNEW, float4 b : CRASHTESTB, "
                                   "float4 a : CRASHTESTA) : SV_Target { return a + b + n; }",
                                   "PS", "ps_4_0");
    ASSERT_EQ(after.hr, S_OK) << after.errors;
    const auto first = inputLocations(before), second = inputLocations(after);
    EXPECT_EQ(second.at("CRASHTESTA"), first.at("CRASHTESTA"));
    EXPECT_EQ(second.at("CRASHTESTB"), first.at("CRASHTESTB"));
    EXPECT_NE(second.at("CRASHTESTNEW"), first.at("CRASHTESTA"));
    EXPECT_NE(second.at("CRASHTESTNEW"), first.at("CRASHTESTB"));
}

// The compiler processes this test program has started and not yet reaped.
std::vector<pid_t> compilerChildren()
{
    std::vector<pid_t> found;
    // Each numbered folder in /proc is a process. Entries without a readable stat file, and
    // processes that end during the walk, are skipped.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // A line reads like 1234 (orvale_shaderc) S 1200, and a process name may itself hold
        // parentheses, so the last closing one ends the name. State and parent id begin two
        // characters after it.
        const std::size_t close = line.rfind(')');
        const std::size_t open = line.find('(');
        if (open == std::string::npos || close == std::string::npos || close + 4 > line.size())
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        // The kernel cuts this name to 15 characters; orvale_shaderc has 14, so it arrives whole.
        // A zombie counts too, because the state is read but not tested.
        if (parent == ::getpid() && line.substr(open + 1, close - open - 1) == "orvale_shaderc")
            found.push_back(static_cast<pid_t>(std::stol(line.substr(0, open))));
    }
    return found;
}

TEST(D3DXCompile, ACompilerKilledBetweenCompilesIsReplaced)
{
    // A compile comes first, so that there is a process to find and kill even when this test runs
    // alone.
    ASSERT_EQ(compile(SPRITE_PS, "PS", "ps_4_0").hr, S_OK);
    const std::vector<pid_t> running = compilerChildren();
    ASSERT_EQ(running.size(), 1u);
    ASSERT_EQ(::kill(running[0], SIGKILL), 0);
    // Until it has ended, the next compile could still find it alive.
    for (int i = 0; i < 500 && std::filesystem::exists("/proc/" + std::to_string(running[0]) + "/stat"); ++i) {
        // Polls at most 500 times with 10 ms between, about 5 seconds. A killed child stays in
        // /proc in state Z until its parent collects it, so either a missing file or a Z means it
        // has ended.
        std::ifstream stat("/proc/" + std::to_string(running[0]) + "/stat");
        std::string pid, name, state;
        if (stat >> pid >> name >> state && state == "Z")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const Compiled again = compile(std::string(SPRITE_PS) + "\n// a text not compiled before\n", "PS", "ps_4_0");
    EXPECT_EQ(again.hr, S_OK) << again.errors;
    const std::vector<pid_t> now = compilerChildren();
    // One process means that the killed one has been reaped and only its successor runs.
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], running[0]);
}

using testing_support::ShaderCompilerStandIn;

// Killed from outside (the out-of-memory killer, a stray kill), the process
// costs no compile: the same request goes to a new one.
TEST(D3DXCompile, ACompileWhoseCompilerIsKilledIsDoneOnceMoreInANewProcess)
{
    // Set up before compile() so that the request reaches this process instead of the real
    // compiler.
    ShaderCompilerStandIn killed(ShaderCompilerStandIn::KilledOnce);
    const Compiled r = compile(std::string(SPRITE_PS) + "\n// killed once\n", "PS", "ps_4_0");
    EXPECT_EQ(r.hr, S_OK) << r.errors;
    EXPECT_TRUE(r.binary);
    EXPECT_TRUE(killed.asked());
    EXPECT_EQ(killed.starts().size(), 2u);
}

// A compile that never ends fails with its own message once the limit has
// passed, and its process is stopped, not tried again.
TEST(D3DXCompile, AHungCompileFailsWithItsMessageAndItsProcessIsStopped)
{
    ShaderCompilerStandIn hung(ShaderCompilerStandIn::Hangs);
    const auto previous = platform::setShaderCompileLimit(std::chrono::milliseconds(300));
    const Compiled r = compile(std::string(SPRITE_PS) + "\n// hung\n", "PS", "ps_4_0", "hung.hlsl");
    // Restored before the checks, so that a failed ASSERT cannot leave later tests with the 300 ms
    // limit.
    platform::setShaderCompileLimit(previous);
    EXPECT_TRUE(FAILED(r.hr));
    EXPECT_FALSE(r.gotCode);
    EXPECT_NE(r.errors.find("hung.hlsl: error: the shader compiler took longer than 300 ms on this source"),
              std::string::npos)
        << r.errors;
    const std::vector<pid_t> starts = hung.starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(testing_support::processEnded(starts[0]));
}

// Only the running program's own folder holds the compiler, unless
// ORVALE_SHADER_COMPILER names another: this test program lies in the
// build's tests folder, away from the compiler of the build.
TEST(D3DXCompile, TheCompilerIsLookedForBesideTheProgramOrWhereTheEnvironmentSays)
{
    ShaderCompilerStandIn missing(ShaderCompilerStandIn::Missing);
    std::string problem = platform::startShaderCompiler();
    EXPECT_NE(problem.find(missing.path() + " could not be started: No such file or directory"), std::string::npos)
        << problem;
    // The same failure reaches a caller of the D3DX function as error text that carries the source
    // name.
    const Compiled r = compile(std::string(SPRITE_PS) + "\n// no compiler\n", "PS", "ps_4_0", "missing.hlsl");
    EXPECT_TRUE(FAILED(r.hr));
    EXPECT_NE(r.errors.find("missing.hlsl: error: the shader compiler " + missing.path()), std::string::npos)
        << r.errors;

    ::unsetenv("ORVALE_SHADER_COMPILER");
    // With the variable gone, the search falls back to the folder of the executable, which
    // /proc/self/exe gives below. The system's reason for the failure is not compared this time.
    problem = platform::startShaderCompiler();
    const std::filesystem::path beside = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "orvale_shaderc";
    EXPECT_NE(problem.find(beside.string() + " could not be started"), std::string::npos) << problem;
}

// Owns a randomly named folder under the system's temporary path, with a subfolder hlsl, and
// removes it with its contents when the test leaves the scope, also after a failed ASSERT. Copying
// is off because two owners would delete the same folder.
class TempFolder {
public:
    TempFolder()
    {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("orvale_d3dx_" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_ / "hlsl");
    }
    ~TempFolder()
    {
        std::error_code ec;
        // The overload with an error code reports a failed removal without throwing, as an
        // exception leaving a destructor would end the program.
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

TEST(D3DXCompile, CompilesLooseFilesNamedWithBackslashes)
{
    TempFolder folder;
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is compiled.
    std::ofstream(folder.path() / "hlsl" / "Simple.hlsl") << SPRITE_PS;
    // On Linux a backslash is an ordinary character in file names, so this path opens the file
    // only if the call turns backslashes into slashes.
    const std::string gamePath = folder.path().string() + "\\hlsl\\Simple.hlsl";

    ID3D10Blob* code = nullptr;
    ID3D10Blob* errors = nullptr;
    ASSERT_EQ(D3DX11CompileFromFileA(gamePath.c_str(), nullptr, nullptr, "PS", "ps_5_0", 0, 0, nullptr, &code, &errors,
                                     nullptr),
              S_OK);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(errors, nullptr);
    EXPECT_TRUE(platform::decodeShaderBinary(code->GetBufferPointer(), code->GetBufferSize()));
    // code keeps its old address after this, so the null checks in the loop pass only if the
    // failing call clears the pointer.
    code->Release();

    // A missing file or a folder fails with text that names it.
    for (const char* name : {"\\hlsl\\Missing.hlsl", "\\hlsl"}) {
        const std::string missing = folder.path().string() + name;
        HRESULT reported = S_OK;
        EXPECT_TRUE(FAILED(D3DX11CompileFromFileA(missing.c_str(), nullptr, nullptr, "PS", "ps_5_0", 0, 0, nullptr,
                                                  &code, &errors, &reported)));
        EXPECT_TRUE(FAILED(reported));
        EXPECT_EQ(code, nullptr);
        ASSERT_NE(errors, nullptr);
        EXPECT_NE(std::string(static_cast<const char*>(errors->GetBufferPointer())).find(missing), std::string::npos);
        errors->Release();
    }
}

TEST(D3DXCompile, InjectedFailuresFailWithErrorText)
{
    platform::fault::reset();
    // Without further arguments one call fails, the very next one by this name.
    platform::fault::failNext("D3DX11CompileFromMemory");
    Compiled r = compile(SPRITE_PS, "PS", "ps_4_0");
    EXPECT_TRUE(FAILED(r.hr));
    EXPECT_FALSE(r.gotCode);
    EXPECT_FALSE(r.errors.empty());
    r = compile(SPRITE_PS, "PS", "ps_4_0");
    EXPECT_EQ(r.hr, S_OK) << "only the planned call fails";

    TempFolder folder;
    std::ofstream(folder.path() / "ok.hlsl") << SPRITE_PS;
    platform::fault::failNext("D3DX11CompileFromFileA");
    ID3D10Blob* code = nullptr;
    ID3D10Blob* errors = nullptr;
    EXPECT_TRUE(FAILED(D3DX11CompileFromFileA((folder.path() / "ok.hlsl").c_str(), nullptr, nullptr, "PS", "ps_4_0", 0,
                                              0, nullptr, &code, &errors, nullptr)));
    EXPECT_EQ(code, nullptr);
    ASSERT_NE(errors, nullptr);
    errors->Release();
    platform::fault::reset();
}

// The device takes the compiler's blobs: shaders are made from them and
// input layouts are checked against the vertex shader's inputs.
TEST(D3DXCompile, DeviceMakesShadersAndLayoutsFromTheBlobs)
{
    // This test has no fixture, so it sets the override itself before creating the device and
    // clears it at the end.
    platform::setBackendOverride(platform::Family::Video, "null");
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    ASSERT_EQ(D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                            D3D11_SDK_VERSION, nullptr, nullptr, &device, nullptr, &context),
              S_OK);

    ID3D10Blob* vsCode = nullptr;
    ID3D10Blob* psCode = nullptr;
    ASSERT_EQ(D3DX11CompileFromMemory(SPRITE_VS, std::strlen(SPRITE_VS), "vs", nullptr, nullptr, "VS", "vs_5_0", 0, 0,
                                      nullptr, &vsCode, nullptr, nullptr),
              S_OK);
    ASSERT_EQ(D3DX11CompileFromMemory(SPRITE_PS, std::strlen(SPRITE_PS), "ps", nullptr, nullptr, "PS", "ps_5_0", 0, 0,
                                      nullptr, &psCode, nullptr, nullptr),
              S_OK);
    ID3D11VertexShader* vs = nullptr;
    ID3D11PixelShader* ps = nullptr;
    EXPECT_EQ(device->CreateVertexShader(vsCode->GetBufferPointer(), vsCode->GetBufferSize(), nullptr, &vs), S_OK);
    EXPECT_EQ(device->CreatePixelShader(psCode->GetBufferPointer(), psCode->GetBufferSize(), nullptr, &ps), S_OK);

    // The appended offset of TEXCOORD comes to 12, right after the three floats of POSITION.
    const D3D11_INPUT_ELEMENT_DESC matching[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    // Has the same number of elements but NORMAL where the shader reads TEXCOORD, so the count
    // alone cannot explain the refusal.
    const D3D11_INPUT_ELEMENT_DESC missingTexcoord[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    ID3D11InputLayout* layout = nullptr;
    EXPECT_EQ(device->CreateInputLayout(matching, 2, vsCode->GetBufferPointer(), vsCode->GetBufferSize(), &layout),
              S_OK);
    platform::safeRelease(layout);
    EXPECT_TRUE(FAILED(device->CreateInputLayout(missingTexcoord, 2, vsCode->GetBufferPointer(),
                                                 vsCode->GetBufferSize(), &layout)));
    EXPECT_EQ(layout, nullptr);

    platform::safeRelease(vs);
    platform::safeRelease(ps);
    vsCode->Release();
    psCode->Release();
    context->Release();
    device->Release();
    platform::setBackendOverride(platform::Family::Video, "");
}

} // namespace
