// The OpenGL backend's draw: the pipeline state of the moment becomes a
// linked program, a framebuffer and GL state. Everything applied is
// remembered, so a sprite that binds what the one before it bound costs
// no GL call beyond the draw.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "gl_backend.h"
#include "gl_draw_audit.h"

namespace platform::d3d11::gl {

namespace {

// Each stage has its own range of uniform-buffer bindings.
constexpr GLuint BLOCKS_PER_STAGE = D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT;
constexpr const char* STAGE_PREFIX[STAGE_COUNT] = {"vs_", "gs_", "ps_"};
// A draw that would read further than this past its buffers is dropped
// rather than given a zero-filled copy of that size.
constexpr GLsizeiptr PADDING_LIMIT = GLsizeiptr{64} << 20;
// Where the batched programs find the records of their instances: one
// uniform block holding up to MOST_MERGED records.
constexpr GLuint RECORD_BINDING = 60;
constexpr std::uint32_t MOST_MERGED = 256;
// A merged draw carries the vertices of draws of at most this many.
constexpr UINT MOST_CARRIED_VERTICES = 4;
// Shorter runs go one at a time: switching to the batched twin and back
// costs the driver more than the draws it saves.
constexpr std::uint32_t FEWEST_MERGED = 4;

std::atomic<std::uint64_t> g_mergedDraws{0};
std::atomic<std::uint64_t> g_sharedTargetDraws{0};
std::atomic<std::uint64_t> g_plainMergedDraws{0};


GlShader* glShader(const ObjectCore* core)
{
    return core ? static_cast<GlShader*>(core->backend.get()) : nullptr;
}

GlTexture* glTexture(const Texture2D* texture)
{
    return texture ? static_cast<GlTexture*>(texture->backend.get()) : nullptr;
}

GLenum blendFactor(D3D11_BLEND blend)
{
    switch (blend) {
    case D3D11_BLEND_ZERO: return GL_ZERO;
    case D3D11_BLEND_ONE: return GL_ONE;
    case D3D11_BLEND_SRC_COLOR: return GL_SRC_COLOR;
    case D3D11_BLEND_INV_SRC_COLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3D11_BLEND_SRC_ALPHA: return GL_SRC_ALPHA;
    case D3D11_BLEND_INV_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3D11_BLEND_DEST_ALPHA: return GL_DST_ALPHA;
    case D3D11_BLEND_INV_DEST_ALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3D11_BLEND_DEST_COLOR: return GL_DST_COLOR;
    case D3D11_BLEND_INV_DEST_COLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3D11_BLEND_SRC_ALPHA_SAT: return GL_SRC_ALPHA_SATURATE;
    case D3D11_BLEND_BLEND_FACTOR: return GL_CONSTANT_COLOR;
    case D3D11_BLEND_INV_BLEND_FACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: break;
    }
    switch (static_cast<UINT>(blend)) {
    case 16: return GL_SRC1_COLOR;
    case 17: return GL_ONE_MINUS_SRC1_COLOR;
    case 18: return GL_SRC1_ALPHA;
    case 19: return GL_ONE_MINUS_SRC1_ALPHA;
    default: return GL_ONE;
    }
}

GLenum blendEquation(D3D11_BLEND_OP op)
{
    switch (op) {
    case D3D11_BLEND_OP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3D11_BLEND_OP_REV_SUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3D11_BLEND_OP_MIN: return GL_MIN;
    case D3D11_BLEND_OP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// Direct3D's comparisons run in GL's order, from NEVER to ALWAYS.
GLenum comparison(D3D11_COMPARISON_FUNC f)
{
    const UINT i = static_cast<UINT>(f);
    return i >= 1 && i <= 8 ? GL_NEVER + (i - 1) : GL_ALWAYS;
}

GLenum stencilOp(D3D11_STENCIL_OP op)
{
    switch (op) {
    case D3D11_STENCIL_OP_ZERO: return GL_ZERO;
    case D3D11_STENCIL_OP_REPLACE: return GL_REPLACE;
    case D3D11_STENCIL_OP_INCR_SAT: return GL_INCR;
    case D3D11_STENCIL_OP_DECR_SAT: return GL_DECR;
    case D3D11_STENCIL_OP_INVERT: return GL_INVERT;
    case D3D11_STENCIL_OP_INCR: return GL_INCR_WRAP;
    case D3D11_STENCIL_OP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

GLenum primitiveMode(D3D11_PRIMITIVE_TOPOLOGY topology)
{
    switch (topology) {
    case D3D11_PRIMITIVE_TOPOLOGY_POINTLIST: return GL_POINTS;
    case D3D11_PRIMITIVE_TOPOLOGY_LINELIST: return GL_LINES;
    case D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP: return GL_LINE_STRIP;
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST: return GL_TRIANGLES;
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    default: return GL_NONE;
    }
}

void setCapability(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

std::string programLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    return log;
}

// A twin program from its vertex source and its geometry and pixel sources
// (null for none); 0 when a source is empty or does not compile or link.
GLuint linkTwin(ProgramStore& store, const std::string& vertexSource, const std::string* geometrySource,
                const std::string* pixelSource)
{
    if (vertexSource.empty() || (geometrySource && geometrySource->empty()) || (pixelSource && pixelSource->empty()))
        return 0;
    std::vector<ProgramText::Stage> stages{{GL_VERTEX_SHADER, vertexSource}};
    if (geometrySource)
        stages.push_back({GL_GEOMETRY_SHADER, *geometrySource});
    if (pixelSource)
        stages.push_back({GL_FRAGMENT_SHADER, *pixelSource});
    bool ok = false;
    const GLuint linked = store.link(std::move(stages), ok);
    if (!ok) {
        glDeleteProgram(linked);
        store.deleted(linked);
        return 0;
    }
    return linked;
}

} // namespace

bool identifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Replaces every use of `name` as a whole identifier, from `from` on.
void replaceIdentifier(std::string& glsl, const std::string& name, const std::string& with, std::size_t from)
{
    std::size_t at = from;
    while ((at = glsl.find(name, at)) != std::string::npos) {
        const std::size_t end = at + name.size();
        if ((at > 0 && identifierChar(glsl[at - 1])) || (end < glsl.size() && identifierChar(glsl[end]))) {
            at = end;
            continue;
        }
        glsl.replace(at, name.size(), with);
        at += with.size();
    }
}

namespace {

// Components of a float type of GLSL: 0 for any other type.
int floatComponents(const std::string& type)
{
    if (type == "float")
        return 1;
    if (type.size() == 4 && type.starts_with("vec") && type[3] >= '2' && type[3] <= '4')
        return type[3] - '0';
    return 0;
}

// The vertex inputs the shader declares.
std::size_t inputCount(const std::string& glsl)
{
    std::size_t count = 0;
    for (std::size_t at = 0; (at = glsl.find(") in ", at)) != std::string::npos; ++at)
        count += glsl.rfind("layout(location = ", at) != std::string::npos;
    return count;
}

// The registers of the record the pixel stage reads: its uniform arrays,
// then, with texture slots, the register naming them.
GLsizei handedRegisters(const GlProgram& program)
{
    GLsizei registers = program.textureSlots > 1 ? 1 : 0;
    for (const GlProgram::Uniform& u : program.uniforms)
        registers += u.stage == PS ? u.registers : 0;
    return registers;
}

// The line of `glsl` around `at`, without its end.
std::string lineAround(const std::string& glsl, std::size_t at)
{
    const std::size_t start = glsl.rfind('\n', at);
    const std::size_t begin = start == std::string::npos ? 0 : start + 1;
    const std::size_t end = glsl.find('\n', at);
    return glsl.substr(begin, (end == std::string::npos ? glsl.size() : end) - begin);
}

std::size_t occurrences(const std::string& glsl, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = glsl.find(what); at != std::string::npos; at = glsl.find(what, at + 1))
        ++count;
    return count;
}

// Whether the pixel shader writes one colour to its first two targets: its
// output struct gets "target0 = colour; target1 = colour;" or "target0 =
// ...; target1 = target0;" on two lines of their own just before it is
// returned, and nothing else touches either member.
bool writesOneColourToBoth(const std::string& glsl)
{
    const char* handedOn[] = {"layout(location = 0) out vec4 _entryPointOutput_target0;",
                              "layout(location = 1) out vec4 _entryPointOutput_target1;",
                              "    _entryPointOutput_target0 = flattenTemp.target0;\n",
                              "    _entryPointOutput_target1 = flattenTemp.target1;\n"};
    for (const char* line : handedOn)
        if (occurrences(glsl, line) != 1)
            return false;
    const std::size_t at0 = glsl.find(".target0 = ");
    const std::size_t at1 = glsl.find(".target1 = ");
    if (at0 == std::string::npos || at1 == std::string::npos || occurrences(glsl, ".target0 = ") != 1 ||
        occurrences(glsl, ".target1 = ") != 1 || occurrences(glsl, ".target1") != 2)
        return false;
    const std::string line0 = lineAround(glsl, at0);
    const std::string line1 = lineAround(glsl, at1);
    // "    S.target0 = E;" then "    S.target1 = E;" (or "S.target0;"), then "    return S;".
    const std::size_t indent = line0.find_first_not_of(' ');
    const std::size_t dot = line0.find(".target0 = ");
    if (indent == std::string::npos || !line0.ends_with(";") || !line1.ends_with(";"))
        return false;
    const std::string pad = line0.substr(0, indent);
    const std::string output = line0.substr(indent, dot - indent);
    const std::string value0 = line0.substr(dot + 11, line0.size() - dot - 12);
    const std::string head1 = pad + output + ".target1 = ";
    if (output.empty() || !std::all_of(output.begin(), output.end(), identifierChar) || !line1.starts_with(head1))
        return false;
    const std::string value1 = line1.substr(head1.size(), line1.size() - head1.size() - 1);
    const std::size_t next = glsl.find(line0 + "\n" + line1 + "\n" + pad + "return " + output + ";\n");
    if (next == std::string::npos)
        return false;
    if (value1 == output + ".target0")
        return occurrences(glsl, ".target0") == 3;
    return value1 == value0 && !value0.empty() && std::all_of(value0.begin(), value0.end(), identifierChar) &&
           occurrences(glsl, ".target0") == 2;
}

// The write masks of the draw buffers, four bits each: the blend's, and
// none for targets the shader leaves alone (`outputs`).
std::uint32_t colourMasks(const D3D11_BLEND_DESC& desc, std::uint32_t outputs, UINT targets)
{
    std::uint32_t masks = 0;
    for (UINT i = 0; i < targets; ++i) {
        const UINT8 mask = desc.RenderTarget[desc.IndependentBlendEnable ? i : 0].RenderTargetWriteMask;
        if (outputs & (1u << i))
            masks |= static_cast<std::uint32_t>(mask & 0x0F) << (4 * i);
    }
    // Draw buffers past the bound targets copy the first one's mask: the
    // driver then sees one blend for all of them, its fast path.
    for (UINT i = std::max<UINT>(targets, 1); i < 8; ++i)
        masks |= (masks & 0x0F) << (4 * i);
    return masks;
}

// Whether the blend gives the first two targets the same treatment.
bool sameBlendForTwo(const D3D11_BLEND_DESC& desc)
{
    const D3D11_RENDER_TARGET_BLEND_DESC& rt = desc.RenderTarget[0];
    // Factors of a second source colour read the second output.
    for (D3D11_BLEND factor : {rt.SrcBlend, rt.DestBlend, rt.SrcBlendAlpha, rt.DestBlendAlpha})
        if (static_cast<UINT>(factor) >= 16)
            return false;
    return !desc.IndependentBlendEnable || std::memcmp(&rt, &desc.RenderTarget[1], sizeof rt) == 0;
}

// The uniform block of a twin's records, as each of its stages declares it.
std::string recordBlock(const GlProgram& program)
{
    return "layout(std140, binding = " + std::to_string(RECORD_BINDING) +
           ") uniform orvale_records\n{\n    vec4 orvale_record[" +
           std::to_string(program.mostMerged * static_cast<std::uint32_t>(program.batchRegisters)) + "];\n};\n";
}

// The end of a twin's geometry stage (`glsl`, its main renamed already):
// its uniform arrays are filled (`loads`) from the record of the instance
// the vertex stage hands it, and with every vertex it emits it hands on
// what the pixel stage reads, the instance or (`byVaryings`) the registers
// (`handing`). What these read is declared before the shader's functions.
// The primitives of each instance are numbered from 0 again, as in a draw
// of its own, which the point sprites' test of their first triangle needs.
std::string batchedGeometry(std::string glsl, const GlProgram& program, bool handOn, bool byVaryings,
                            const std::string& loads, const std::string& handing)
{
    const std::size_t layout = glsl.find("layout(max_vertices");
    const std::size_t lineEnd = layout == std::string::npos ? layout : glsl.find('\n', layout);
    if (lineEnd == std::string::npos)
        return {};
    std::string declared = recordBlock(program) + "flat in int orvale_instance[];\nint orvale_base;\n";
    std::string emit;
    if (handOn && byVaryings) {
        declared += "flat out vec4 orvale_hand[" + std::to_string(handedRegisters(program)) + "];\n";
        emit = handing;
    } else if (handOn) {
        declared += "flat out int orvale_gs_instance;\n";
        emit = "    orvale_gs_instance = orvale_instance[0];\n";
    }
    glsl.insert(lineEnd + 1, declared);
    const std::string vertex = "EmitVertex();";
    const std::string handed = "{\n" + emit + "    " + vertex + "\n}";
    for (std::size_t at = glsl.find(vertex); !emit.empty() && at != std::string::npos; at = glsl.find(vertex, at)) {
        glsl.replace(at, vertex.size(), handed);
        at += handed.size();
    }
    return glsl + "\nvoid main()\n{\n    orvale_base = orvale_instance[0] * " + std::to_string(program.batchRegisters) +
           ";\n" + loads + "    orvale_main();\n}\n";
}

// A stage of a program's batched twin: the stage's uniform arrays become
// plain globals, filled from the instance's record before the shader's own
// main runs. The stage before the pixel stage (the geometry stage where
// there is one, which the vertex stage hands the instance) hands on to it
// either the instance, whose record the pixel stage then reads for every
// pixel, or (`byVaryings`) the record's registers the pixel stage reads,
// as flat varyings: a software rasterizer reads those once for a triangle.
// With texture slots each sampler becomes an array, indexed by the slot the
// record names; with a vertex layout the vertex inputs come from the record
// when it carries the vertices. Empty when the source is not in the
// expected shape.
std::string batchedSource(const std::string& source, const GlProgram& program, int stage, bool handOn,
                          bool byVaryings, const std::vector<GlLayout::Packed>* vertices)
{
    std::string glsl = source;
    std::string loads;
    const GLsizei handed = handedRegisters(program);
    const bool fromHanded = stage == PS && byVaryings;
    const bool hands = handOn && byVaryings && (stage == GS || (stage == VS && !program.shaders[GS]));
    // The copies of the pixel stage's registers into the varyings
    // (`handing`), in the order of the uniforms; `next` counts the
    // registers handed so far.
    std::string handing;
    GLsizei next = 0;
    for (const GlProgram::Uniform& u : program.uniforms) {
        if (hands && u.stage == PS) {
            handing += "    for (int i = 0; i < " + std::to_string(u.registers) + "; ++i)\n        orvale_hand[" +
                       std::to_string(next) + " + i] = orvale_record[orvale_base + " + std::to_string(u.first) +
                       " + i];\n";
            next += u.registers;
        }
        if (u.stage != stage)
            continue;
        const std::string array = STAGE_PREFIX[stage] + ("cbuffer_b" + std::to_string(u.slot));
        const std::string uniform = "uniform ";
        const std::size_t at = glsl.find(uniform + "vec4 " + array + "[");
        if (at == std::string::npos)
            return {};
        glsl.erase(at, uniform.size());
        const std::string from = fromHanded ? "orvale_hand[" + std::to_string(next)
                                            : "orvale_record[orvale_base + " + std::to_string(u.first);
        loads += "    for (int i = 0; i < " + std::to_string(u.registers) + "; ++i)\n        " + array + "[i] = " +
                 from + " + i];\n";
        if (fromHanded)
            next += u.registers;
    }
    if (hands && program.textureSlots > 1)
        handing += "    orvale_hand[" + std::to_string(handed - 1) + "] = orvale_record[orvale_base + " +
                   std::to_string(program.recordRegisters) + "];\n";
    const std::string info = fromHanded ? "orvale_hand[" + std::to_string(handed - 1) + "]"
                                        : "orvale_record[orvale_base + " + std::to_string(program.recordRegisters) + "]";
    for (std::size_t unit = 0; program.textureSlots > 1 && unit < program.units.size(); ++unit) {
        if (program.units[unit].stage != stage)
            continue;
        // "layout(binding = N) uniform sampler2D name;"
        const std::string& name = program.units[unit].sampler;
        const std::size_t at = glsl.find(" " + name + ";");
        const std::size_t line = at == std::string::npos ? at : glsl.rfind('\n', at) + 1;
        const std::size_t uniform = at == std::string::npos ? at : glsl.find("uniform ", line);
        if (uniform == std::string::npos || uniform > at)
            return {};
        const std::string type = glsl.substr(uniform + 8, at - uniform - 8);
        const std::string array = "orvale_t" + std::to_string(unit);
        const std::string slot = "orvale_slot" + std::to_string(unit);
        const std::string declared = "uniform " + type + " " + array + "[" + std::to_string(program.textureSlots) +
                                     "];\nint " + slot + ";";
        glsl.replace(line, at + name.size() + 2 - line, declared);
        replaceIdentifier(glsl, name, array + "[" + slot + "]", line + declared.size());
        loads += "    " + slot + " = int(" + info + "[" + std::to_string(unit) + "]);\n";
    }
    std::string fromInputs, fromRecord;
    if (stage == VS && vertices) {
        if (inputCount(glsl) != vertices->size())
            return {};
        GLsizei word = 0;
        for (const GlLayout::Packed& p : *vertices) {
            // "layout(location = L) in vec3 name;"
            const std::string head = "layout(location = " + std::to_string(p.location) + ") in ";
            const std::size_t at = glsl.find(head);
            const std::size_t end = at == std::string::npos ? at : glsl.find(';', at);
            if (end == std::string::npos)
                return {};
            const std::string declaration = glsl.substr(at + head.size(), end - at - head.size());
            const std::size_t space = declaration.find(' ');
            const std::string type = declaration.substr(0, space);
            const std::string name = space == std::string::npos ? std::string() : declaration.substr(space + 1);
            const int components = floatComponents(type);
            if (!components || name.empty())
                return {};
            const std::string input = "orvale_in" + std::to_string(p.location);
            glsl.replace(at, end - at, head + type + " " + input + ";\n" + type + " " + name);
            fromInputs += "        " + name + " = " + input + ";\n";
            // Missing components read as GL fills them: 0, 0, 0, 1.
            std::string value = type + "(";
            for (int c = 0; c < components; ++c) {
                value += c ? ", " : "";
                value += c < p.words ? "orvale_word(orvale_vertex + " + std::to_string(word + c) + ")"
                                     : (c == 3 ? "1.0" : "0.0");
            }
            fromRecord += "        " + name + " = " + value + ");\n";
            word += p.words;
        }
    }
    const std::string entry = "void main()";
    const std::size_t main = glsl.find(entry);
    if (main == std::string::npos || glsl.find(entry, main + 1) != std::string::npos)
        return {};
    glsl.replace(main, entry.size(), "void orvale_main()");
    if (stage == GS)
        return batchedGeometry(glsl, program, handOn, byVaryings, loads, handing);
    // The pixel stage's instance, from the stage before it.
    const std::string pixelInstance = program.shaders[GS] ? "orvale_gs_instance" : "orvale_instance";
    if (fromHanded) {
        glsl += "\nflat in vec4 orvale_hand[" + std::to_string(handed) + "];\nvoid main()\n{\n" + loads;
    } else {
        glsl += "\n" + recordBlock(program);
        if (stage == VS && handOn)
            glsl += hands ? "flat out vec4 orvale_hand[" + std::to_string(handed) + "];\n"
                          : "flat out int orvale_instance;\n";
        if (stage == PS)
            glsl += "flat in int " + pixelInstance + ";\n";
        std::string instance = stage == VS ? "gl_InstanceID" : pixelInstance;
        if (!fromRecord.empty()) {
            // A run whose draws all carry their vertices goes as one plain
            // draw (`orvale_flat`): each draw owns MOST_CARRIED_VERTICES
            // vertex numbers in turn, the first of them its record's.
            glsl += "uniform int orvale_flat;\nfloat orvale_word(int w)\n{\n    return orvale_record[w >> 2][w & 3];\n}\n";
            instance = "orvale_draw";
        }
        glsl += "void main()\n{\n";
        if (!fromRecord.empty())
            glsl += "    int orvale_draw = orvale_flat != 0 ? gl_VertexID / " + std::to_string(MOST_CARRIED_VERTICES) +
                    " : gl_InstanceID;\n";
        glsl += "    int orvale_base = " + instance + " * " + std::to_string(program.batchRegisters) + ";\n" + loads;
    }
    if (!fromRecord.empty()) {
        // The record's fourth number: 0 when the vertices are the bound
        // buffer's, else one more than the draw's first vertex.
        glsl += "    int orvale_first = int(" + info + ".w);\n    if (orvale_first == 0) {\n" + fromInputs +
                "    } else {\n        int orvale_vertex = (orvale_base + " +
                std::to_string(program.recordRegisters + 1) + ") * 4 + (orvale_flat != 0 ? gl_VertexID % " +
                std::to_string(MOST_CARRIED_VERTICES) + " : gl_VertexID - orvale_first + 1) * " +
                std::to_string(program.vertexWords) + ";\n" + fromRecord + "    }\n";
    }
    if (stage == VS && handOn)
        glsl += hands ? handing
                      : "    orvale_instance = " + std::string(fromRecord.empty() ? "gl_InstanceID" : "orvale_draw") +
                            ";\n";
    glsl += "    orvale_main();\n}\n";
    return glsl;
}

// The batched twin of `program` for records as its fields lay them out,
// reading carried vertices as `vertices` lays them out; 0 when it cannot be
// made. The pixel stage's registers go to it as flat varyings where the
// stages have room for them, else it reads them from the record for every
// pixel.
GLuint linkTwin(ProgramStore& store, const GlProgram& program)
{
    const GlShader* vertex = program.shaders[VS];
    const GlShader* geometry = program.shaders[GS];
    const GlShader* pixel = program.shaders[PS];
    const std::vector<GlLayout::Packed>* vertices = program.vertexLayout ? &program.vertexPacked : nullptr;
    const bool pixelReads =
        program.textureSlots > 1 || std::any_of(program.uniforms.begin(), program.uniforms.end(),
                                                [](const GlProgram::Uniform& u) { return u.stage == PS; });
    GLuint linked = 0;
    for (const bool byVaryings : {true, false}) {
        if (byVaryings && !pixelReads)
            continue;
        const std::string pixelSource =
            pixelReads ? batchedSource(pixel->source, program, PS, false, byVaryings, nullptr) : std::string();
        // A geometry stage takes the instance from the vertex stage and
        // hands the pixel stage what it reads.
        const std::string geometrySource =
            geometry ? batchedSource(geometry->source, program, GS, pixelReads, byVaryings, nullptr) : std::string();
        const bool vertexHands = pixelReads || geometry != nullptr;
        linked = linkTwin(store, batchedSource(vertex->source, program, VS, vertexHands, byVaryings, vertices),
                          geometry ? &geometrySource : nullptr,
                          pixelReads ? &pixelSource : pixel ? &pixel->source : nullptr);
        if (linked)
            break;
    }
    const std::size_t units = program.units.size();
    for (std::size_t unit = 0; linked && unit < units; ++unit) {
        if (program.textureSlots > 1) {
            std::vector<GLint> slots(program.textureSlots);
            for (std::size_t j = 0; j < slots.size(); ++j)
                slots[j] = static_cast<GLint>(unit + j * units);
            const GLint location = glGetUniformLocation(linked, ("orvale_t" + std::to_string(unit)).c_str());
            if (location >= 0)
                glProgramUniform1iv(linked, location, static_cast<GLsizei>(program.textureSlots), slots.data());
            continue;
        }
        const GLint location = glGetUniformLocation(linked, program.units[unit].sampler.c_str());
        if (location >= 0)
            glProgramUniform1i(linked, location, static_cast<GLint>(unit));
    }
    return linked;
}

// The twin of a program with texture slots for runs of one texture for each
// unit: it reads the first slot only, without the texture arrays, which
// cost the software rasterizer on every pixel.
GLuint linkTwinWithoutSlots(ProgramStore& store, const GlProgram& program)
{
    GlProgram one = program;
    one.textureSlots = 1;
    return linkTwin(store, one);
}

// The twin with texture slots of a program whose records are laid out.
void linkTwinWithSlots(ProgramStore& store, GlProgram& program)
{
    program.batched = linkTwin(store, program);
    program.slotsFailed = !program.batched;
}

} // namespace

// ---------------------------------------------------------------------------
// Programs

GlProgram* GlBackend::program(const PipelineState& state)
{
    GlShader* stages[STAGE_COUNT] = {glShader(state.vertexShader.get()), glShader(state.geometryShader.get()),
                                     glShader(state.pixelShader.get())};
    if (!stages[VS])
        return nullptr;
    const std::array<std::uint64_t, 3> key{stages[VS]->serial, stages[GS] ? stages[GS]->serial : 0,
                                           stages[PS] ? stages[PS]->serial : 0};
    if (lastProgram_.program && lastProgram_.key == key)
        return lastProgram_.program;
    auto found = programs_.find(key);
    if (found == programs_.end()) {
        GlProgram linked;
        linked.shaders = {stages[VS], stages[GS], stages[PS]};
        std::vector<ProgramText::Stage> sources;
        for (const GlShader* shader : stages)
            if (shader)
                sources.push_back({shader->type, shader->source});
        linked.name = programStore_.link(std::move(sources), linked.linked);
        if (!linked.linked) {
            std::fprintf(stderr, "gl: the shaders %s/%s/%s do not link; their draws are dropped:\n%s\n",
                         stages[VS]->binary->entryPoint.c_str(), stages[GS] ? "GS" : "-", stages[PS] ? "PS" : "-",
                         programLog(linked.name).c_str());
        } else {
            describeProgram(linked);
        }
        found = programs_.emplace(key, std::move(linked)).first;
    }
    lastProgram_ = {key, &found->second};
    return &found->second;
}

void GlBackend::describeProgram(GlProgram& linked)
{
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        if (!linked.shaders[stage])
            continue;
        const ShaderBinary& binary = *linked.shaders[stage]->binary;
        const std::string prefix = STAGE_PREFIX[stage];
        // Constant buffers at their registers, in the stage's range.
        for (const ShaderConstantBuffer& cb : binary.constantBuffers) {
            if (cb.slot >= BLOCKS_PER_STAGE)
                continue;
            const std::string array = prefix + "cbuffer_b" + std::to_string(cb.slot);
            const GLuint index = glGetUniformBlockIndex(linked.name, (array + "_block").c_str());
            if (index == GL_INVALID_INDEX) {
                GlProgram::Uniform u;
                u.stage = stage;
                u.slot = cb.slot;
                u.location = glGetUniformLocation(linked.name, array.c_str());
                GLint registers = 0;
                const GLuint uniformIndex = glGetProgramResourceIndex(linked.name, GL_UNIFORM,
                                                                      (array + "[0]").c_str());
                const GLenum property = GL_ARRAY_SIZE;
                if (uniformIndex != GL_INVALID_INDEX)
                    glGetProgramResourceiv(linked.name, GL_UNIFORM, uniformIndex, 1, &property, 1, nullptr,
                                           &registers);
                u.registers = registers;
                u.first = linked.recordRegisters;
                if (u.location >= 0 && u.registers > 0) {
                    linked.uniforms.push_back(u);
                    linked.recordRegisters += u.registers;
                }
                continue;
            }
            GlProgram::Block b;
            b.stage = stage;
            b.slot = cb.slot;
            b.binding = static_cast<GLuint>(stage) * BLOCKS_PER_STAGE + cb.slot;
            GLint size = 0;
            glGetActiveUniformBlockiv(linked.name, index, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            b.size = size;
            glUniformBlockBinding(linked.name, index, b.binding);
            linked.blocks.push_back(b);
        }
        // One texture unit for each texture-and-sampler pair.
        for (const CombinedSampler& cs : binary.combinedSamplers) {
            // The translation names its samplers with the stage's prefix already.
            const std::string samplerName =
                cs.glslName.starts_with(prefix) ? cs.glslName : prefix + cs.glslName;
            const GLint location = glGetUniformLocation(linked.name, samplerName.c_str());
            if (location < 0)
                continue;
            GlProgram::Unit unit;
            unit.stage = stage;
            unit.textureSlot = cs.textureSlot;
            unit.samplerSlot = cs.samplerSlot;
            unit.fetchOnly = cs.glslName.ends_with("_load");
            unit.sampler = samplerName;
            if (unit.textureSlot >= D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT ||
                unit.samplerSlot >= D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT ||
                linked.units.size() >= applied_.textures.size())
                continue;
            glProgramUniform1i(linked.name, location, static_cast<GLint>(linked.units.size()));
            linked.units.push_back(unit);
        }
    }
    // The colour outputs, so that targets the pixel shader does not
    // write keep their pixels.
    GLint outputs = 0;
    glGetProgramInterfaceiv(linked.name, GL_PROGRAM_OUTPUT, GL_ACTIVE_RESOURCES, &outputs);
    for (GLint i = 0; i < outputs; ++i) {
        const GLenum property = GL_LOCATION;
        GLint location = -1;
        glGetProgramResourceiv(linked.name, GL_PROGRAM_OUTPUT, static_cast<GLuint>(i), 1, &property, 1,
                               nullptr, &location);
        if (location >= 0 && location < 8)
            linked.outputs |= 1u << location;
    }
    linked.sameColours =
        linked.shaders[PS] && (linked.outputs & 3u) == 3u && writesOneColourToBoth(linked.shaders[PS]->source);
    linked.uploaded.assign(static_cast<std::size_t>(linked.recordRegisters) * 16, 0);
    // Draws merge into instances of a twin that reads the records
    // from a uniform block: not with uniform blocks of their own,
    // nor where the shaders use instances.
    const auto usesAny = [&](std::initializer_list<const char*> words) {
        for (const GlShader* shader : linked.shaders)
            for (const char* word : words)
                if (shader && shader->source.find(word) != std::string::npos)
                    return true;
        return false;
    };
    linked.mergeable = mergeDraws_ && linked.blocks.empty() &&
                       linked.recordRegisters < recordBlockRegisters_ / 2 &&
                       !usesAny({"gl_InstanceID", "gl_BaseInstance", "orvale_"});
    linked.readsVertexId = usesAny({"gl_VertexID"});
    linked.batchRegisters = linked.recordRegisters;
    linked.mostMerged = std::min<std::uint32_t>(
        MOST_MERGED, static_cast<std::uint32_t>(recordBlockRegisters_ / std::max(linked.recordRegisters, 1)));
}

// ---------------------------------------------------------------------------
// Targets and output state

GLuint GlBackend::framebuffer(const std::array<GLuint, 8>& colours, const std::array<GLint, 8>& levels, UINT count,
                              GLuint depth, GLint depthLevel, GLenum depthAttachment)
{
    FramebufferKey key{colours, levels, count, depth, depthLevel};
    // Draws mostly go to the targets of the draw before.
    if (lastFramebuffer_.known && lastFramebuffer_.key == key)
        return lastFramebuffer_.name;
    auto found = framebuffers_.find(key);
    if (found != framebuffers_.end()) {
        lastFramebuffer_ = {key, found->second, true};
        return found->second;
    }
    GLuint fbo = 0;
    glCreateFramebuffers(1, &fbo);
    std::array<GLenum, 8> buffers{};
    for (UINT i = 0; i < count; ++i) {
        buffers[i] = colours[i] ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        if (colours[i])
            glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0 + i, colours[i], levels[i]);
    }
    if (depth)
        glNamedFramebufferTexture(fbo, depthAttachment, depth, depthLevel);
    if (count > 0)
        glNamedFramebufferDrawBuffers(fbo, static_cast<GLsizei>(count), buffers.data());
    else
        glNamedFramebufferDrawBuffer(fbo, GL_NONE);
    glNamedFramebufferReadBuffer(fbo, count > 0 && colours[0] ? GL_COLOR_ATTACHMENT0 : GL_NONE);
    if (glCheckNamedFramebufferStatus(fbo, GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "gl: these render targets cannot be drawn to together\n");
        glDeleteFramebuffers(1, &fbo);
        fbo = 0;
    }
    framebuffers_.emplace(key, fbo);
    lastFramebuffer_ = {key, fbo, true};
    if (fbo) {
        // What a pipeline recipe names of it: the format of each colour
        // target drawn to, then the depth buffer's.
        std::vector<std::uint32_t>& formats = framebufferFormats_[fbo];
        formats.assign(1, count);
        const auto formatOf = [this](GLuint name) {
            const auto shape = textureShapes_.find(name);
            return shape == textureShapes_.end() ? 0u : static_cast<std::uint32_t>(shape->second >> 32);
        };
        for (UINT i = 0; i < count; ++i)
            formats.push_back(colours[i] ? formatOf(colours[i]) : 0u);
        formats.push_back(depth ? formatOf(depth) : 0u);
    }
    return fbo;
}

bool GlBackend::bindTargets(const PipelineState& state, const GlProgram& program)
{
    std::array<GLuint, 8> colours{};
    std::array<GLint, 8> levels{};
    const UINT count = static_cast<UINT>(std::min<std::size_t>(state.renderTargets.size(), 8));
    bool any = false;
    for (UINT i = 0; i < count; ++i) {
        const RenderTargetView* view = state.renderTargets[i].get();
        const GlTexture* texture = view ? glTexture(view->texture.get()) : nullptr;
        if (!texture)
            continue;
        colours[i] = texture->name;
        levels[i] = static_cast<GLint>(view->desc.Texture2D.MipSlice);
        any = true;
    }
    // The depth buffer is attached only for draws that test or write it:
    // without the tests it changes no pixel, and it needs no storage yet.
    const DepthStencilView* depthView = state.depthStencilView.get();
    GlTexture* depth = depthView ? glTexture(depthView->texture.get()) : nullptr;
    const D3D11_DEPTH_STENCIL_DESC& tests = state.depthStencilDesc();
    if (depth && !tests.DepthEnable && !(tests.StencilEnable && depth->attachment == GL_DEPTH_STENCIL_ATTACHMENT))
        depth = nullptr;
    if (!any && !depth)
        return false;
    if (depth)
        store(*depth);
    // The held clears of the targets drawn to are done as clears of the
    // framebuffer; a depth buffer's waits for a draw that tests it.
    const GLuint depthName = depth ? depth->name : 0;
    std::array<HeldClear, 9> clears{};
    std::uint32_t held = 0;
    if (!heldClears_.empty()) {
        for (UINT i = 0; i <= count; ++i) {
            const GLuint name = i < count ? colours[i] : depthName;
            const auto found = std::find_if(heldClears_.begin(), heldClears_.end(),
                                            [name](const HeldClear& c) { return c.name == name; });
            // (Integer targets are cleared as their textures.)
            if (name && found != heldClears_.end() && found->kind != HeldClear::Kind::Integer) {
                clears[i] = *found;
                heldClears_.erase(found);
                handOnPair(name);
                held |= 1u << i;
            }
        }
    }
    const UINT drawn = shareTargets(state, program, colours, levels, count);
    const GLuint fbo = framebuffer(colours, levels, drawn, depth ? depth->name : 0,
                                   depth ? static_cast<GLint>(depthView->desc.Texture2D.MipSlice) : 0,
                                   depth ? depth->attachment : GL_NONE);
    if (!fbo) {
        for (UINT i = 0; i <= count; ++i) {
            if (held & (1u << i)) {
                holdClear(clears[i]);
                settleClear(clears[i].name);
            }
        }
        return false;
    }
    if (held)
        clearHeld(fbo, clears, held, drawn, count);
    if (applied_.framebuffer != fbo) {
        flushDraws();
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        applied_.framebuffer = fbo;
    }
    applyBlend(state, program, drawn);
    return true;
}

// Does the clears taken for a draw's targets on its framebuffer: those of
// colour targets it draws to (`drawn` of `count`; the second of a shared
// pair holds the first's pixels and needs none), then that of its depth
// buffer (index `count`). The write masks are opened for them.
void GlBackend::clearHeld(GLuint fbo, const std::array<HeldClear, 9>& clears, std::uint32_t held, UINT drawn,
                          UINT count)
{
    flushDraws();
    // A clear is never limited to the scissor rectangle.
    glDisable(GL_SCISSOR_TEST);
    applied_.rasterizer = ~0ull;
    for (UINT i = 0; i < drawn; ++i) {
        if (!(held & (1u << i)))
            continue;
        glColorMaski(i, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        applied_.colourMaskKey = ~0u;
        glClearNamedFramebufferfv(fbo, GL_COLOR, static_cast<GLint>(i), clears[i].colour.data());
    }
    if (!(held & (1u << count)))
        return;
    const HeldClear& depth = clears[count];
    glDepthMask(GL_TRUE);
    applied_.depthStencil = ~0ull;
    if (depth.kind == HeldClear::Kind::Depth) {
        glClearNamedFramebufferfv(fbo, GL_DEPTH, 0, depth.colour.data());
    } else {
        glStencilMask(0xFF);
        glClearNamedFramebufferfi(fbo, GL_DEPTH_STENCIL, 0, depth.colour[0], depth.stencil);
    }
}

// The targets the draw binds: the first alone where the second holds the
// same pixels and the draw keeps it so, else all of them.
UINT GlBackend::shareTargets(const PipelineState& state, const GlProgram& program, const std::array<GLuint, 8>& colours,
                             const std::array<GLint, 8>& levels, UINT count)
{
    const GLuint first = colours[0];
    const GLuint second = count == 2 ? colours[1] : 0;
    if (shareTargets_ && first && second && first != second && levels[0] == 0 && levels[1] == 0 &&
        program.sameColours && sameBlendForTwo(state.blendDesc())) {
        const auto pair = std::find_if(sharedPairs_.begin(), sharedPairs_.end(),
                                       [&](const SharedPair& t) { return t.first == first && t.second == second; });
        if (pair != sharedPairs_.end()) {
            ++g_sharedTargetDraws;
            return 1;
        }
        const auto cleared = [&](GLuint name) {
            return std::find_if(cleared_.begin(), cleared_.end(), [name](const Cleared& c) { return c.name == name; });
        };
        const auto a = cleared(first);
        const auto b = cleared(second);
        const auto paired = [&](GLuint name) {
            return std::any_of(sharedPairs_.begin(), sharedPairs_.end(),
                               [name](const SharedPair& t) { return t.first == name || t.second == name; });
        };
        if (a != cleared_.end() && b != cleared_.end() && a->colour == b->colour && a->format == b->format &&
            a->width == b->width && a->height == b->height && !paired(first) && !paired(second)) {
            sharedPairs_.push_back({first, second, a->width, a->height});
            std::erase_if(cleared_, [&](const Cleared& c) { return c.name == first || c.name == second; });
            ++g_sharedTargetDraws;
            return 1;
        }
    }
    for (UINT i = 0; i < count; ++i)
        if (colours[i])
            touchTexture(colours[i], Touch::Write);
    return count;
}

void GlBackend::touchTexture(GLuint name, Touch how)
{
    if (!heldClears_.empty()) {
        if (how == Touch::Overwrite)
            std::erase_if(heldClears_, [name](const HeldClear& c) { return c.name == name; });
        else
            settleClear(name);
    }
    if (how != Touch::Read && !cleared_.empty())
        std::erase_if(cleared_, [name](const Cleared& c) { return c.name == name; });
    const auto pair = std::find_if(sharedPairs_.begin(), sharedPairs_.end(),
                                   [name](const SharedPair& t) { return t.first == name || t.second == name; });
    if (pair == sharedPairs_.end() || (how == Touch::Read && pair->first == name))
        return;
    // The second gets the pixels it has been spared, unless they are all
    // about to be replaced.
    if (how == Touch::Overwrite && pair->second == name)
        sharedPairs_.erase(pair);
    else
        handOnPair(pair->first);
}

// The second of the pair `first` leads gets the pixels it has been spared,
// and the two go their own ways.
void GlBackend::handOnPair(GLuint first)
{
    const auto pair = std::find_if(sharedPairs_.begin(), sharedPairs_.end(),
                                   [first](const SharedPair& t) { return t.first == first; });
    if (pair == sharedPairs_.end())
        return;
    flushDraws();
    glCopyImageSubData(pair->first, GL_TEXTURE_2D, 0, 0, 0, 0, pair->second, GL_TEXTURE_2D, 0, 0, 0, 0, pair->width,
                       pair->height, 1);
    sharedPairs_.erase(pair);
}

bool GlBackend::targetCleared(const Texture2D& texture, GLint level, const std::array<float, 4>& colour)
{
    const GlTexture* data = glTexture(&texture);
    if (!data)
        return false;
    const bool whole = level == 0 && texture.desc.MipLevels <= 1 && texture.desc.ArraySize <= 1;
    if (!whole) {
        touchTexture(data->name, Touch::Write);
        return false;
    }
    // A pair's first keeps its pair while its clear is held: its pixels are
    // still the second's.
    const bool leads = std::any_of(sharedPairs_.begin(), sharedPairs_.end(),
                                   [&](const SharedPair& t) { return t.first == data->name; });
    if (!leads)
        touchTexture(data->name, Touch::Overwrite);
    std::erase_if(cleared_, [&](const Cleared& c) { return c.name == data->name; });
    if (!data->integer)
        cleared_.push_back({data->name, colour, data->internalFormat, static_cast<GLsizei>(texture.desc.Width),
                            static_cast<GLsizei>(texture.desc.Height)});
    HeldClear held;
    held.name = data->name;
    held.kind = data->integer ? HeldClear::Kind::Integer : HeldClear::Kind::Colour;
    held.colour = colour;
    for (std::size_t i = 0; i < 4; ++i)
        held.integers[i] = static_cast<GLuint>(std::max(0.0f, colour[i]));
    holdClear(held);
    return true;
}

void GlBackend::holdClear(const HeldClear& clear)
{
    const auto found = std::find_if(heldClears_.begin(), heldClears_.end(),
                                    [&](const HeldClear& c) { return c.name == clear.name; });
    if (found != heldClears_.end())
        *found = clear;
    else
        heldClears_.push_back(clear);
}

bool GlBackend::takeHeldClear(GLuint name, HeldClear& clear)
{
    const auto found =
        std::find_if(heldClears_.begin(), heldClears_.end(), [name](const HeldClear& c) { return c.name == name; });
    if (found == heldClears_.end())
        return false;
    clear = *found;
    heldClears_.erase(found);
    return true;
}

// Does the held clear of `name` now, the pixels before it handed on first
// where it leads a pair.
void GlBackend::settleClear(GLuint name)
{
    HeldClear clear;
    if (!takeHeldClear(name, clear))
        return;
    flushDraws();
    handOnPair(name);
    switch (clear.kind) {
    case HeldClear::Kind::Colour:
        glClearTexImage(name, 0, GL_RGBA, GL_FLOAT, clear.colour.data());
        break;
    case HeldClear::Kind::Integer:
        glClearTexImage(name, 0, GL_RGBA_INTEGER, GL_UNSIGNED_INT, clear.integers.data());
        break;
    case HeldClear::Kind::Depth:
        glClearTexImage(name, 0, GL_DEPTH_COMPONENT, GL_FLOAT, clear.colour.data());
        break;
    case HeldClear::Kind::DepthStencil: {
        const struct {
            float depth;
            std::uint32_t stencil;
        } value{clear.colour[0], static_cast<std::uint32_t>(clear.stencil)};
        glClearTexImage(name, 0, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, &value);
        break;
    }
    }
}

void applyBlendDesc(const D3D11_BLEND_DESC& desc)
{
    if (!desc.IndependentBlendEnable) {
        const D3D11_RENDER_TARGET_BLEND_DESC& rt = desc.RenderTarget[0];
        setCapability(GL_BLEND, rt.BlendEnable);
        if (rt.BlendEnable) {
            glBlendFuncSeparate(blendFactor(rt.SrcBlend), blendFactor(rt.DestBlend), blendFactor(rt.SrcBlendAlpha),
                                blendFactor(rt.DestBlendAlpha));
            glBlendEquationSeparate(blendEquation(rt.BlendOp), blendEquation(rt.BlendOpAlpha));
        }
        return;
    }
    for (GLuint i = 0; i < 8; ++i) {
        const D3D11_RENDER_TARGET_BLEND_DESC& rt = desc.RenderTarget[i];
        if (rt.BlendEnable) {
            glEnablei(GL_BLEND, i);
            glBlendFuncSeparatei(i, blendFactor(rt.SrcBlend), blendFactor(rt.DestBlend), blendFactor(rt.SrcBlendAlpha),
                                 blendFactor(rt.DestBlendAlpha));
            glBlendEquationSeparatei(i, blendEquation(rt.BlendOp), blendEquation(rt.BlendOpAlpha));
        } else {
            glDisablei(GL_BLEND, i);
        }
    }
}

void applyColourMasks(std::uint32_t key)
{
    for (GLuint i = 0; i < 8; ++i) {
        const std::uint32_t m = (key >> (4 * i)) & 0x0F;
        glColorMaski(i, (m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0);
    }
}

void applyDepthStencilDesc(const D3D11_DEPTH_STENCIL_DESC& d, UINT stencilRef)
{
    setCapability(GL_DEPTH_TEST, d.DepthEnable);
    glDepthMask(d.DepthEnable && d.DepthWriteMask == D3D11_DEPTH_WRITE_MASK_ALL ? GL_TRUE : GL_FALSE);
    glDepthFunc(comparison(d.DepthFunc));
    setCapability(GL_STENCIL_TEST, d.StencilEnable);
    const auto ref = static_cast<GLint>(stencilRef & 0xFF);
    const struct {
        GLenum face;
        const D3D11_DEPTH_STENCILOP_DESC& ops;
    } faces[] = {{GL_FRONT, d.FrontFace}, {GL_BACK, d.BackFace}};
    for (const auto& f : faces) {
        glStencilFuncSeparate(f.face, comparison(f.ops.StencilFunc), ref, d.StencilReadMask);
        glStencilOpSeparate(f.face, stencilOp(f.ops.StencilFailOp), stencilOp(f.ops.StencilDepthFailOp),
                            stencilOp(f.ops.StencilPassOp));
        glStencilMaskSeparate(f.face, d.StencilWriteMask);
    }
}

void applyRasterizerDesc(const D3D11_RASTERIZER_DESC& d)
{
    glPolygonMode(GL_FRONT_AND_BACK, d.FillMode == D3D11_FILL_WIREFRAME ? GL_LINE : GL_FILL);
    setCapability(GL_CULL_FACE, d.CullMode != D3D11_CULL_NONE);
    if (d.CullMode != D3D11_CULL_NONE)
        glCullFace(d.CullMode == D3D11_CULL_FRONT ? GL_FRONT : GL_BACK);
    // GL names the winding as seen on the screen here too: Direct3D's
    // front is clockwise unless told otherwise.
    glFrontFace(d.FrontCounterClockwise ? GL_CCW : GL_CW);
    setCapability(GL_DEPTH_CLAMP, !d.DepthClipEnable);
    // The rectangle itself is applyScissor's.
    setCapability(GL_SCISSOR_TEST, d.ScissorEnable);
    const bool bias = d.DepthBias != 0 || d.SlopeScaledDepthBias != 0.0f;
    setCapability(GL_POLYGON_OFFSET_FILL, bias);
    if (bias)
        glPolygonOffset(d.SlopeScaledDepthBias, static_cast<float>(d.DepthBias));
}

void GlBackend::applyBlend(const PipelineState& state, const GlProgram& program, UINT targets)
{
    const D3D11_BLEND_DESC& desc = state.blendDesc();
    const std::uint64_t serial = state.blendState ? state.blendState->serial : 0;
    if (applied_.blend != serial) {
        flushDraws();
        applied_.blend = serial;
        applied_.blendDesc = desc;
        applyBlendDesc(desc);
    }
    if (applied_.blendFactor != state.blendFactor) {
        flushDraws();
        applied_.blendFactor = state.blendFactor;
        glBlendColor(state.blendFactor[0], state.blendFactor[1], state.blendFactor[2], state.blendFactor[3]);
    }
    // Write masks: the state's, and none for targets the shader leaves
    // alone; worked out again only when one of those changes.
    if (masks_.blend != serial || masks_.outputs != program.outputs || masks_.targets != targets)
        masks_ = {serial, program.outputs, targets, colourMasks(desc, program.outputs, targets)};
    const std::uint32_t maskKey = masks_.key;
    if (applied_.colourMaskKey != maskKey) {
        flushDraws();
        applied_.colourMaskKey = maskKey;
        applyColourMasks(maskKey);
    }
}

void GlBackend::applyDepthStencil(const PipelineState& state)
{
    const std::uint64_t serial = state.depthStencilState ? state.depthStencilState->serial : 0;
    if (applied_.depthStencil == serial && applied_.stencilRef == state.stencilRef)
        return;
    flushDraws();
    applied_.depthStencil = serial;
    applied_.stencilRef = state.stencilRef;
    applied_.depthDesc = state.depthStencilDesc();
    applyDepthStencilDesc(applied_.depthDesc, state.stencilRef);
}

void GlBackend::applyRasterizer(const PipelineState& state)
{
    const std::uint64_t serial = state.rasterizerState ? state.rasterizerState->serial : 0;
    if (applied_.rasterizer == serial)
        return;
    flushDraws();
    applied_.rasterizer = serial;
    applied_.rasterDesc = state.rasterizerDesc();
    applied_.rasterDesc.ScissorEnable = applied_.rasterDesc.ScissorEnable && scissorDraws_;
    applyRasterizerDesc(applied_.rasterDesc);
}

// Direct3D limits a draw to the first scissor rectangle, or to nothing
// when none is set.
void GlBackend::applyScissor(const PipelineState& state)
{
    if (!state.rasterizerDesc().ScissorEnable || !scissorDraws_)
        return;
    const D3D11_RECT r = state.scissorRects.empty() ? D3D11_RECT{0, 0, 0, 0} : state.scissorRects.front();
    const std::array<LONG, 4> rect{r.left, r.top, r.right, r.bottom};
    if (applied_.scissor == rect)
        return;
    flushDraws();
    applied_.scissor = rect;
    glScissorIndexed(0, r.left, r.top, std::max<GLsizei>(0, r.right - r.left), std::max<GLsizei>(0, r.bottom - r.top));
}

void GlBackend::applyViewport(const PipelineState& state)
{
    const D3D11_VIEWPORT& v = state.viewports.front();
    const std::array<float, 6> values{v.TopLeftX, v.TopLeftY, v.Width, v.Height, v.MinDepth, v.MaxDepth};
    if (applied_.viewport == values)
        return;
    flushDraws();
    applied_.viewport = values;
    glViewportIndexedf(0, v.TopLeftX, v.TopLeftY, v.Width, v.Height);
    glDepthRangeIndexed(0, v.MinDepth, v.MaxDepth);
}

// ---------------------------------------------------------------------------
// Shader inputs

GLuint GlBackend::zeroBuffer(GLsizeiptr bytes)
{
    if (!zeros_ || zerosSize_ < bytes) {
        flushDraws();
        if (!zeros_)
            glCreateBuffers(1, &zeros_);
        zerosSize_ = std::max<GLsizeiptr>(bytes, 65536);
        glNamedBufferData(zeros_, zerosSize_, nullptr, GL_STATIC_DRAW);
        const std::uint32_t zero = 0;
        glClearNamedBufferData(zeros_, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, &zero);
        for (GLuint& bound : applied_.uniformBuffers)
            if (bound == zeros_)
                bound = ~0u;
    }
    return zeros_;
}

GLuint GlBackend::readableBuffer(Buffer& buffer, GLsizeiptr bytes)
{
    auto* data = static_cast<GlBuffer*>(buffer.backend.get());
    if (!data)
        return zeroBuffer(bytes);
    if (bytes <= data->size)
        return data->name;
    if (bytes > PADDING_LIMIT)
        return 0;
    if (!data->padded || data->paddedSize < bytes || data->paddedStale) {
        flushDraws();
        if (!data->padded)
            glCreateBuffers(1, &data->padded);
        if (data->paddedSize < bytes) {
            data->paddedSize = (bytes + 255) / 256 * 256;
            glNamedBufferData(data->padded, data->paddedSize, nullptr, GL_STATIC_DRAW);
        }
        const std::uint32_t zero = 0;
        glClearNamedBufferData(data->padded, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, &zero);
        glNamedBufferSubData(data->padded, 0, data->size, buffer.data.data());
        data->paddedStale = false;
    }
    return data->padded;
}

void GlBackend::bindUniformRange(GLuint binding, GLuint name, GLintptr offset, GLsizeiptr size)
{
    if (applied_.uniformBuffers[binding] == name && applied_.uniformOffsets[binding] == offset &&
        applied_.uniformSizes[binding] == size)
        return;
    flushDraws();
    glBindBufferRange(GL_UNIFORM_BUFFER, binding, name, offset, size);
    applied_.uniformBuffers[binding] = name;
    applied_.uniformOffsets[binding] = offset;
    applied_.uniformSizes[binding] = size;
}

void GlBackend::bindConstantBuffers(const PipelineState& state, GlProgram& program)
{
    // Uniform blocks read a copy in the ring, made again when the buffer
    // has changed (or the ring has moved on since). Held-back draws go
    // first, so that the fences set after this draw cover it.
    if (!program.blocks.empty())
        flushDraws();
    for (GlProgram::Block& block : program.blocks) {
        Buffer* buffer = state.stages[static_cast<std::size_t>(block.stage)].constantBuffers[block.slot].get();
        const auto* data = buffer ? static_cast<const GlBuffer*>(buffer->backend.get()) : nullptr;
        const std::uint64_t serial = data ? buffer->serial : 0;
        const std::uint64_t version = data ? data->version : 0;
        if (block.buffer != serial || block.version != version || block.turn != ring_.turn()) {
            GLintptr offset = 0;
            std::uint8_t* to = ring_.allocate(block.size, uniformAlignment_, offset);
            if (!to)
                continue;
            // An empty slot reads zeros, as in Direct3D; so does a buffer
            // smaller than the shader's cbuffer, past its end.
            const std::size_t bytes = static_cast<std::size_t>(block.size);
            const std::size_t held = data ? std::min(bytes, buffer->data.size()) : 0;
            if (held)
                std::memcpy(to, buffer->data.data(), held);
            std::memset(to + held, 0, bytes - held);
            block = {block.stage, block.slot, block.binding, block.size, serial, version, ring_.turn(), offset};
        }
        bindUniformRange(block.binding, ring_.name(), block.offset, block.size);
    }
}

// The registers of the program's uniform arrays as this draw's buffers hold
// them; an empty slot, or registers past a buffer's end, read zeros.
void GlBackend::gatherRecord(const PipelineState& state, const GlProgram& program, std::uint8_t* record) const
{
    for (const GlProgram::Uniform& u : program.uniforms) {
        const Buffer* buffer = state.stages[static_cast<std::size_t>(u.stage)].constantBuffers[u.slot].get();
        const std::size_t bytes = static_cast<std::size_t>(u.registers) * 16;
        std::uint8_t* to = record + static_cast<std::size_t>(u.first) * 16;
        if (u.first == program.memberRegister) {
            const std::array<float, 4> member{static_cast<float>(drawMember_), 0.0f, 0.0f, 0.0f};
            std::memcpy(to, member.data(), sizeof member);
            continue;
        }
        const std::size_t held = buffer && buffer->backend ? std::min(bytes, buffer->data.size()) : 0;
        if (held)
            std::memcpy(to, buffer->data.data(), held);
        std::memset(to + held, 0, bytes - held);
    }
}

GlBackend::UnitBinding GlBackend::unitBinding(const PipelineState& state, const GlProgram::Unit& unit) const
{
    const StageBindings& bindings = state.stages[static_cast<std::size_t>(unit.stage)];
    const ShaderResourceView* view = bindings.shaderResources[unit.textureSlot].get();
    const GlTexture* texture = view ? glTexture(view->texture.get()) : nullptr;
    UnitBinding binding{texture ? texture->name : blackTexture_, 0,
                        texture ? texture->shape : textureShape(GL_RGBA8, 1, 1, 1)};
    if (!unit.fetchOnly) {
        const SamplerState* s = bindings.samplers[unit.samplerSlot].get();
        const auto* data = s ? static_cast<const GlSampler*>(s->backend.get()) : nullptr;
        if (!data)
            binding.sampler = defaultSampler_;
        else
            binding.sampler = oneLevelSamplers_ && shapeLevels(binding.shape) == 1 ? data->oneLevel : data->name;
    }
    return binding;
}

void GlBackend::bindTextures(const GlProgram& program, const UnitBinding* units)
{
    for (std::size_t unit = 0; unit < program.units.size(); ++unit) {
        const UnitBinding& wanted = units[unit];
        if (applied_.textures[unit] != wanted.texture) {
            flushDraws();
            glBindTextureUnit(static_cast<GLuint>(unit), wanted.texture);
            applied_.textures[unit] = wanted.texture;
        }
        if (applied_.samplers[unit] != wanted.sampler) {
            flushDraws();
            glBindSampler(static_cast<GLuint>(unit), wanted.sampler);
            applied_.samplers[unit] = wanted.sampler;
        }
    }
}

// Whether the held-back run can take this draw's textures: those it reads
// already, or room for them in further slots of its batched draw.
bool GlBackend::texturesFitRun(const GlProgram& program, const UnitBinding* units) const
{
    // A run of one texture for each unit, long enough to go through the
    // twin without texture slots, takes no other: the slots would cost
    // more on every pixel than the draw they save.
    const bool keepSingle = pending_.draws >= FEWEST_MERGED && runOfOneTexture(program);
    for (std::size_t unit = 0; unit < program.units.size(); ++unit) {
        const UnitBinding& wanted = units[unit];
        // A unit this draw leaves alone, or that no draw of the run reads
        // yet, takes anything.
        if (!(program.units[unit].readers & (1u << drawMember_)) ||
            (unit < Pending::MOST_UNITS && (pending_.unread & (1u << unit))))
            continue;
        // Other textures go to slots only once a run has asked for the
        // twin with slots; until then they break the run.
        if (program.textureSlots == 1 || !program.batched) {
            if (applied_.textures[unit] != wanted.texture || applied_.samplers[unit] != wanted.sampler)
                return false;
            continue;
        }
        // Another texture must be of the first one's shape and sampler.
        const auto& slots = pending_.slots[unit];
        const std::uint32_t used = pending_.slotsUsed[unit];
        if (std::find(slots.begin(), slots.begin() + used, wanted) == slots.begin() + used &&
            (keepSingle || used >= program.textureSlots || wanted.shape != slots[0].shape ||
             wanted.sampler != slots[0].sampler))
            return false;
    }
    return true;
}

// Whether the held-back run reads one texture for each unit and the
// program has, or may yet link, a twin for that.
bool GlBackend::runOfOneTexture(const GlProgram& program) const
{
    return !program.batchedSingleFailed && program.textureSlots > 1 &&
           std::all_of(pending_.slotsUsed.begin(), pending_.slotsUsed.begin() + program.units.size(),
                       [](std::uint32_t used) { return used == 1; });
}

void GlBackend::bindUnit(std::size_t unit, const UnitBinding& binding)
{
    if (applied_.textures[unit] != binding.texture) {
        glBindTextureUnit(static_cast<GLuint>(unit), binding.texture);
        applied_.textures[unit] = binding.texture;
    }
    if (applied_.samplers[unit] != binding.sampler) {
        glBindSampler(static_cast<GLuint>(unit), binding.sampler);
        applied_.samplers[unit] = binding.sampler;
    }
}

// Puts this draw's textures in the held-back run's slots (they fit): a new
// one goes to a unit of its own, which no held-back draw reads.
void GlBackend::slotTextures(const GlProgram& program, const UnitBinding* bindings, float* slots)
{
    // (Only a joint program, of at most Pending::MOST_UNITS units, has
    // units that some draws leave alone.)
    if (program.textureSlots == 1 && !program.joint)
        return;
    const std::size_t units = program.units.size();
    for (std::size_t unit = 0; unit < units; ++unit) {
        const std::uint32_t bit = unit < Pending::MOST_UNITS ? 1u << unit : 0u;
        if (!(program.units[unit].readers & (1u << drawMember_))) {
            slots[unit] = 0.0f;
            continue;
        }
        // The first draw of the run to read a joint program's unit gives
        // it its texture.
        if (pending_.unread & bit) {
            pending_.unread &= ~bit;
            pending_.slots[unit][0] = bindings[unit];
            bindUnit(unit, bindings[unit]);
            slots[unit] = 0.0f;
            continue;
        }
        if (program.textureSlots == 1)
            continue;
        const UnitBinding& wanted = bindings[unit];
        auto& held = pending_.slots[unit];
        std::uint32_t& used = pending_.slotsUsed[unit];
        const auto found = std::find(held.begin(), held.begin() + used, wanted);
        const auto slot = static_cast<std::size_t>(found - held.begin());
        if (slot == used) {
            held[slot] = wanted;
            ++used;
            bindUnit(unit + slot * units, wanted);
        }
        slots[unit] = static_cast<float>(slot);
    }
}

// With `mayCarry`, a vertex buffer other than the bound one is not bound:
// the draw carries its vertices in its record instead (`carried`).
bool GlBackend::bindVertexInput(const PipelineState& state, const DrawCall& call, GLsizei indexSize, bool mayCarry,
                                bool& carried)
{
    carried = false;
    auto* layout = state.inputLayout ? static_cast<GlLayout*>(state.inputLayout->backend.get()) : nullptr;
    GlLayout& arrays = layout ? *layout : *emptyLayout_;
    if (applied_.vao != arrays.vao) {
        flushDraws();
        glBindVertexArray(arrays.vao);
        applied_.vao = arrays.vao;
        applied_.layout = &arrays;
    }
    Buffer* indices = call.indexed ? state.indexBuffer.get() : nullptr;
    if (call.indexed && !indices)
        return false;
    // The last vertex the draw reads; Direct3D reads zeros past the end of
    // a buffer, so a buffer too short is read through a zero-extended copy.
    GLsizeiptr lastVertex = 0;
    if (indices) {
        const auto* data = static_cast<const GlBuffer*>(indices->backend.get());
        lastVertex = std::max<GLsizeiptr>(0, static_cast<GLsizeiptr>(data ? data->maxIndex : 0) + call.baseVertex);
    } else {
        lastVertex = static_cast<GLsizeiptr>(call.startVertex) + call.count - 1;
    }
    for (std::uint32_t left = arrays.slotsUsed; left; left &= left - 1) {
        const auto slot = static_cast<UINT>(std::countr_zero(left));
        const VertexBufferBinding& binding = state.vertexBuffers[slot];
        const bool perInstance = (arrays.instanceSlots & (1u << slot)) != 0;
        GlLayout::Bound wanted;
        if (binding.buffer) {
            // Strides are not bounded: keep the arithmetic from overflowing.
            if (!perInstance && static_cast<double>(binding.stride) * static_cast<double>(lastVertex) > 1e15)
                return false;
            const GLsizeiptr need = static_cast<GLsizeiptr>(binding.offset) +
                                    (perInstance ? 0 : static_cast<GLsizeiptr>(binding.stride) * lastVertex) +
                                    arrays.slotEnd[slot];
            if (mayCarry) {
                const auto* data = static_cast<const GlBuffer*>(binding.buffer->backend.get());
                const GlLayout::Bound& bound = arrays.bound[slot];
                if (!data || need > data->size || bound.name != data->name ||
                    bound.offset != static_cast<GLintptr>(binding.offset) ||
                    bound.stride != static_cast<GLsizei>(binding.stride)) {
                    carried = true;
                    continue;
                }
            }
            wanted = {readableBuffer(*binding.buffer, need), static_cast<GLintptr>(binding.offset),
                      static_cast<GLsizei>(binding.stride)};
            if (!wanted.name)
                return false;
        } else {
            wanted = {zeroBuffer(arrays.slotEnd[slot]), 0, 0};
        }
        GlLayout::Bound& bound = arrays.bound[slot];
        if (bound.name != wanted.name || bound.offset != wanted.offset || bound.stride != wanted.stride) {
            flushDraws();
            glVertexArrayVertexBuffer(arrays.vao, slot, wanted.name, wanted.offset, wanted.stride);
            bound = wanted;
        }
    }
    if (indices) {
        const GLsizeiptr need = static_cast<GLsizeiptr>(state.indexOffset) +
                                (static_cast<GLsizeiptr>(call.startIndex) + call.count) * indexSize;
        const GLuint name = readableBuffer(*indices, need);
        if (!name)
            return false;
        if (arrays.boundElements != name) {
            flushDraws();
            glVertexArrayElementBuffer(arrays.vao, name);
            arrays.boundElements = name;
        }
    }
    return true;
}

// The vertices the draw reads, packed as the twin reads them from a
// record; bytes past the buffer's end read zeros, as in Direct3D.
void GlBackend::packVertices(const PipelineState& state, const DrawCall& call, const GlLayout& layout,
                             std::uint8_t* to) const
{
    const VertexBufferBinding& binding = state.vertexBuffers[0];
    const std::vector<std::uint8_t>& bytes = binding.buffer->data;
    // Vertices stored as packed, inside the buffer: copied whole.
    if (layout.packedAsStored && binding.stride == static_cast<UINT>(layout.packedWords) * 4) {
        const std::uint64_t first = std::uint64_t{binding.offset} + std::uint64_t{call.startVertex} * binding.stride;
        const std::uint64_t size = std::uint64_t{call.count} * binding.stride;
        if (first + size <= bytes.size()) {
            std::memcpy(to, bytes.data() + first, static_cast<std::size_t>(size));
            return;
        }
    }
    for (UINT v = 0; v < call.count; ++v) {
        const std::uint64_t vertex = std::uint64_t{binding.offset} +
                                     (std::uint64_t{call.startVertex} + v) * std::uint64_t{binding.stride};
        for (const GlLayout::Packed& element : layout.packed) {
            const std::uint64_t start = vertex + element.byteOffset;
            const auto size = static_cast<std::size_t>(element.words) * 4;
            if (start + size <= bytes.size()) {
                std::memcpy(to, bytes.data() + start, size);
                to += size;
                continue;
            }
            for (GLsizei c = 0; c < element.words; ++c, to += 4) {
                const std::uint64_t from = start + 4u * static_cast<std::uint64_t>(c);
                if (from + 4 <= bytes.size())
                    std::memcpy(to, bytes.data() + from, 4);
                else
                    std::memset(to, 0, 4);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The draw

namespace {

// Whether draws of `count` vertices of `mode` are triangles a run can list
// one after the other: one triangle, or a strip of two.
bool flatTriangles(GLenum mode, UINT count)
{
    return (mode == GL_TRIANGLE_STRIP && (count == 3 || count == 4)) || (mode == GL_TRIANGLES && count == 3);
}

} // namespace

void GlBackend::draw(const PipelineState& state, const DrawCall& call)
{
    const GLenum mode = primitiveMode(state.topology);
    // Without a vertex shader or a viewport Direct3D rasterizes nothing.
    if (mode == GL_NONE || !state.vertexShader || state.viewports.empty() || !makeCurrent())
        return;
    GlProgram* linked = program(state);
    if (!linked || !linked->linked)
        return;
    linked = jointFor(*linked);
    // What each texture unit of the program is to hold, worked out once. A
    // joint program's units that other members sample keep what they hold
    // (an empty one the texture that reads as nothing).
    const std::size_t unitCount = linked->units.size();
    const std::uint32_t member = 1u << drawMember_;
    for (std::size_t unit = 0; unit < unitCount; ++unit) {
        if (linked->units[unit].readers & member)
            drawUnits_[unit] = unitBinding(state, linked->units[unit]);
        else if (applied_.textures[unit])
            drawUnits_[unit] = {applied_.textures[unit], applied_.samplers[unit], 0};
        else
            drawUnits_[unit] = {blackTexture_, defaultSampler_, textureShape(GL_RGBA8, 1, 1, 1)};
    }
    if (!sharedPairs_.empty() || !heldClears_.empty())
        for (std::size_t unit = 0; unit < unitCount; ++unit)
            if (linked->units[unit].readers & member)
                touchTexture(drawUnits_[unit].texture, Touch::Read);
    if (!bindTargets(state, *linked))
        return;
    applyDepthStencil(state);
    applyRasterizer(state);
    applyScissor(state);
    applyViewport(state);
    bindConstantBuffers(state, *linked);
    const GLsizei indexSize = call.indexed && state.indexFormat == DXGI_FORMAT_R16_UINT ? 2 : 4;
    const std::uintptr_t indexOffset =
        call.indexed ? static_cast<std::uintptr_t>(state.indexOffset) +
                           static_cast<std::uintptr_t>(call.startIndex) * static_cast<std::uintptr_t>(indexSize)
                     : 0;
    // Every output state this draw needs is applied, and a change of any
    // would have issued the held-back draws: this one joins them when it is
    // the same draw of the same program and its textures fit the run.
    const auto* layout = state.inputLayout ? static_cast<const GlLayout*>(state.inputLayout->backend.get()) : nullptr;
    const bool mergeable = linked->mergeable && !(layout && layout->instanceSlots);
    if (pending_.draws) {
        const DrawCall& held = pending_.call;
        const bool same = mergeable && pending_.program == linked && pending_.mode == mode &&
                          held.indexed == call.indexed && held.count == call.count &&
                          held.startVertex == call.startVertex && held.baseVertex == call.baseVertex &&
                          pending_.indexSize == indexSize && pending_.indexOffset == indexOffset;
        const bool fit = texturesFitRun(*linked, drawUnits_.data());
        // A run broken by another texture or quad asks for the twin, so
        // that the next such run can merge.
        if (same && !fit)
            pending_.twinWanted = true;
        if (!same || pending_.draws >= linked->mostMerged || !fit)
            drawPending();
    }
    // A quad with vertices of its own rides in the run's records.
    const bool carries = linked->vertexLayout && layout && layout->serial == linked->vertexLayout &&
                         !call.indexed && call.count <= MOST_CARRIED_VERTICES && call.startVertex < (1u << 24);
    const bool mayCarry = pending_.draws && carries;
    // While every draw of a run can carry its vertices, each does: the run
    // then goes as one plain draw of triangles.
    const bool flat = carries && !linked->readsVertexId && state.vertexBuffers[0].buffer &&
                      flatTriangles(mode, call.count) && (!pending_.draws || pending_.flat);
    bool carried = false;
    std::array<float, 4> info{};
    if (!bindVertexInput(state, call, indexSize, mayCarry, carried))
        return;
    if (pending_.draws)
        slotTextures(*linked, drawUnits_.data(), info.data());
    else
        bindTextures(*linked, drawUnits_.data());
    // Last, as issuing held-back draws may leave their batched twin in use.
    if (applied_.program != linked->name) {
        flushDraws();
        glUseProgram(linked->name);
        applied_.program = linked->name;
    }
    if (!pending_.draws) {
        pending_.program = linked;
        pending_.mode = mode;
        pending_.call = call;
        pending_.indexSize = indexSize;
        pending_.indexOffset = indexOffset;
        pending_.records.clear();
        pending_.layout = layout;
        pending_.wide = false;
        // A joint program's draws come with other quads and textures in
        // turn: its first run asks for the twin that takes them.
        pending_.twinWanted = linked->joint && !linked->twinLaidOut;
        pending_.unread = 0;
        for (std::size_t unit = 0; unit < std::min(linked->units.size(), Pending::MOST_UNITS); ++unit) {
            pending_.slots[unit][0] = drawUnits_[unit];
            pending_.slotsUsed[unit] = 1;
            if (!(linked->units[unit].readers & member))
                pending_.unread |= 1u << unit;
        }
    }
    const std::size_t recordBytes = static_cast<std::size_t>(linked->batchRegisters) * 16;
    const std::size_t at = pending_.records.size();
    pending_.records.resize(at + recordBytes);
    std::uint8_t* record = pending_.records.data() + at;
    gatherRecord(state, *linked, record);
    pending_.flat = flat;
    if (linked->batchRegisters > linked->recordRegisters) {
        if (carried || flat) {
            info[3] = static_cast<float>(call.startVertex + 1);
            packVertices(state, call, *layout, record + (linked->recordRegisters + 1) * 16);
        }
        pending_.wide = pending_.wide || carried || info[0] != 0 || info[1] != 0 || info[2] != 0;
        std::memcpy(record + linked->recordRegisters * 16, info.data(), sizeof info);
    }
    ++pending_.draws;
    if (g_drawAuditOn)
        auditHeldDraw();
    if (!mergeable)
        drawPending();
}

void GlBackend::issueDraw(GLsizei instances)
{
    if (!recordedScene_.empty())
        notePipeline(pending_.mode, pending_.call.indexed ? pending_.indexSize : 0, instances != 1);
    if (g_drawAuditOn)
        auditBeforeDraw();
    issueDrawCall(instances);
    if (g_drawAuditOn)
        auditAfterDraw(static_cast<std::uint32_t>(instances));
    ring_.fenceLeftSegments();
    drawQueued();
}

void GlBackend::issueDrawCall(GLsizei instances)
{
    const DrawCall& call = pending_.call;
    if (call.indexed) {
        const GLenum type = pending_.indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
        const auto* offset = reinterpret_cast<const void*>(pending_.indexOffset);
        if (instances == 1)
            glDrawElementsBaseVertex(pending_.mode, static_cast<GLsizei>(call.count), type, offset, call.baseVertex);
        else
            glDrawElementsInstancedBaseVertex(pending_.mode, static_cast<GLsizei>(call.count), type, offset, instances,
                                              call.baseVertex);
    } else if (instances == 1) {
        glDrawArrays(pending_.mode, static_cast<GLint>(call.startVertex), static_cast<GLsizei>(call.count));
    } else {
        glDrawArraysInstanced(pending_.mode, static_cast<GLint>(call.startVertex), static_cast<GLsizei>(call.count),
                              instances);
    }
}

// The vertex array of runs drawn as one plain draw: no inputs, and an
// element buffer that numbers the triangles of MOST_MERGED quads, then of
// as many single triangles. A strip's second triangle takes its first two
// vertices the other way round.
GLuint GlBackend::flatArrays()
{
    if (flatVao_)
        return flatVao_;
    constexpr std::array<std::uint32_t, 6> quad{0, 1, 2, 2, 1, 3};
    std::vector<GLushort> indices;
    indices.reserve(MOST_MERGED * 9);
    for (std::uint32_t d = 0; d < MOST_MERGED; ++d)
        for (const std::uint32_t k : quad)
            indices.push_back(static_cast<GLushort>(d * MOST_CARRIED_VERTICES + k));
    for (std::uint32_t d = 0; d < MOST_MERGED; ++d)
        for (std::uint32_t k = 0; k < 3; ++k)
            indices.push_back(static_cast<GLushort>(d * MOST_CARRIED_VERTICES + k));
    glCreateBuffers(1, &flatIndices_);
    glNamedBufferStorage(flatIndices_, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(), 0);
    glCreateVertexArrays(1, &flatVao_);
    glVertexArrayElementBuffer(flatVao_, flatIndices_);
    return flatVao_;
}

// A run whose draws all carry their vertices, as one plain draw of the
// twin in use: draw d's vertex k is vertex number d * MOST_CARRIED_VERTICES
// + k, and the triangles are listed in the order, and with their vertices
// in the order, that the run's own primitives give them.
void GlBackend::issueFlatDraw(GLsizei draws)
{
    const GLuint arrays = flatArrays();
    if (applied_.vao != arrays) {
        glBindVertexArray(arrays);
        applied_.vao = arrays;
        applied_.layout = nullptr;
    }
    if (!recordedScene_.empty())
        notePipeline(GL_TRIANGLES, 2, false);
    const bool quads = pending_.call.count == 4;
    const GLsizei perDraw = quads ? 6 : 3;
    const auto* offset = reinterpret_cast<const void*>(quads ? 0 : std::uintptr_t{MOST_MERGED} * 6 * sizeof(GLushort));
    if (g_drawAuditOn)
        auditBeforeDraw();
    glDrawElements(GL_TRIANGLES, draws * perDraw, GL_UNSIGNED_SHORT, offset);
    if (g_drawAuditOn)
        auditAfterDraw(static_cast<std::uint32_t>(draws));
    ring_.fenceLeftSegments();
    drawQueued();
}

// Lays out the records of the program's batched draws and links the twin
// that draws a run of them as instances: first records that also take runs
// that differ in texture and carry their vertices (read as `layout` lays
// them out), then textures alone, else plain ones. Where the records name
// texture slots, the twin with slots is linked only when a run wants them
// (`slots`), else the one without, which reads the first slot; the other
// is linked when a run first wants it.
bool GlBackend::linkBatched(GlProgram& program, const GlLayout* layout, bool slots)
{
    program.batchedFailed = true;
    const std::size_t units = program.units.size();
    const bool pixelUnitsOnly =
        units > 0 && units <= Pending::MOST_UNITS &&
        std::all_of(program.units.begin(), program.units.end(), [](const GlProgram::Unit& u) { return u.stage == PS; });
    const auto slotsOffered = static_cast<std::uint32_t>(std::min<GLint>(fragmentUnits_, 64) / std::max<GLint>(1, static_cast<GLint>(units)));
    // Textures and vertices from the records, textures only, then neither.
    for (const int wide : {2, 1, 0}) {
        program.textureSlots = wide && pixelUnitsOnly ? std::min<std::uint32_t>(Pending::MOST_SLOTS, slotsOffered) : 1;
        if (program.textureSlots < 2)
            program.textureSlots = 1;
        // A geometry stage's vertices come from the vertex stage alone.
        if (wide == 2 && program.shaders[GS])
            continue;
        const GlLayout* vertices = wide == 2 && layout && !layout->packed.empty() ? layout : nullptr;
        program.vertexLayout = vertices ? vertices->serial : 0;
        program.vertexWords = vertices ? vertices->packedWords : 0;
        program.vertexPacked = vertices ? vertices->packed : std::vector<GlLayout::Packed>{};
        program.batchRegisters = program.recordRegisters + 1 + program.vertexWords;
        program.mostMerged = std::min<std::uint32_t>(
            MOST_MERGED, static_cast<std::uint32_t>(recordBlockRegisters_ / program.batchRegisters));
        if (program.mostMerged < 2)
            continue;
        const GLuint single = program.textureSlots > 1 && !slots ? linkTwinWithoutSlots(programStore_, program) : 0;
        const GLuint linked = single ? 0 : linkTwin(programStore_, program);
        if (!single && !linked)
            continue;
        program.batchedSingle = single;
        program.batchedSingleFailed = program.textureSlots < 2 || (!slots && !single);
        program.batched = linked;
        program.slotsFailed = false;
        program.twinLaidOut = true;
        program.batchedFailed = false;
        return true;
    }
    program.textureSlots = 1;
    program.vertexLayout = 0;
    program.vertexWords = 0;
    program.vertexPacked.clear();
    program.batchRegisters = program.recordRegisters;
    program.mostMerged = std::min<std::uint32_t>(
        MOST_MERGED, static_cast<std::uint32_t>(recordBlockRegisters_ / std::max(program.recordRegisters, 1)));
    return false;
}

// Links the twin of the held-back run's program (of `draws` draws); the
// records gathered so far make room for the twin's registers. The twin
// is linked only when a program is seen to need it: linking it in the
// middle of setting up a draw, or for every program, costs the software
// rasterizer dearly on every draw after.
void GlBackend::linkForRun(GlProgram& program, std::uint32_t draws)
{
    const auto before = static_cast<std::size_t>(program.batchRegisters) * 16;
    if (!linkBatched(program, pending_.layout, pending_.twinWanted))
        return;
    const auto after = static_cast<std::size_t>(program.batchRegisters) * 16;
    std::vector<std::uint8_t> widened(draws * after);
    for (std::size_t d = 0; d < draws; ++d)
        std::memcpy(widened.data() + d * after, pending_.records.data() + d * before, before);
    pending_.records.swap(widened);
}

void GlBackend::drawPending()
{
    GlProgram& program = *pending_.program;
    const std::uint32_t draws = pending_.draws;
    pending_.draws = 0; // nothing below may issue them again
    if (draws > 1 && program.recordRegisters == 0 && !pending_.wide) {
        issueDraw(static_cast<GLsizei>(draws));
        g_mergedDraws += draws;
        return;
    }
    // A run that reads several textures or carries vertices can only go as
    // one batched draw; the twin was linked before it began.
    if (draws >= FEWEST_MERGED && !program.twinLaidOut && !program.batchedFailed)
        linkForRun(program, draws);
    const std::size_t recordBytes = static_cast<std::size_t>(program.batchRegisters) * 16;
    // (A long run gathered before its twin was linked may hold more draws
    // than a batched draw takes: it goes one at a time.)
    if ((pending_.wide || (draws >= FEWEST_MERGED && draws <= program.mostMerged)) && program.twinLaidOut) {
        // A run of one texture for each unit goes through the twin without
        // texture slots, which reads the first slot's units. Otherwise the
        // slots left over read the first texture again, so that the driver
        // sees one mix of textures for the program, whatever the run held.
        const std::size_t units = program.units.size();
        if (runOfOneTexture(program) && !program.batchedSingle) {
            program.batchedSingle = linkTwinWithoutSlots(programStore_, program);
            program.batchedSingleFailed = !program.batchedSingle;
        }
        const bool single = runOfOneTexture(program);
        if (!single && !program.batched && !program.slotsFailed)
            linkTwinWithSlots(programStore_, program);
        const GLuint twin = single ? program.batchedSingle : program.batched;
        for (std::size_t unit = 0; !single && program.textureSlots > 1 && unit < units; ++unit)
            for (std::size_t slot = pending_.slotsUsed[unit]; slot < program.textureSlots; ++slot)
                bindUnit(unit + slot * units, pending_.slots[unit][0]);
        // Only the records of these draws are bound: a software rasterizer
        // copies the whole bound range for every draw.
        const auto bytes = static_cast<GLsizeiptr>(draws * recordBytes);
        GLintptr offset = 0;
        std::uint8_t* to = twin ? ring_.allocate(bytes, uniformAlignment_, offset) : nullptr;
        if (to) {
            std::memcpy(to, pending_.records.data(), static_cast<std::size_t>(bytes));
            bindUniformRange(RECORD_BINDING, ring_.name(), offset, bytes);
            if (applied_.program != twin) {
                glUseProgram(twin);
                applied_.program = twin;
            }
            // The twin is told whether it reads the run by instances or as
            // one plain draw.
            GlProgram::FlatSwitch& flat = program.flatSwitches[single ? 1 : 0];
            if (flat.twin != twin)
                flat = {twin, glGetUniformLocation(twin, "orvale_flat"), 0};
            const GLint plain = pending_.flat && flat.location >= 0 ? 1 : 0;
            if (flat.value != plain) {
                glProgramUniform1i(twin, flat.location, plain);
                flat.value = plain;
            }
            if (plain) {
                issueFlatDraw(static_cast<GLsizei>(draws));
                g_plainMergedDraws += draws;
            } else {
                issueDraw(static_cast<GLsizei>(draws));
            }
            g_mergedDraws += draws;
            linkWantedTwin(program);
            return;
        }
    }
    // One at a time, through the program's own uniforms (a joint program's
    // draws through their members').
    if (!program.joint && applied_.program != program.name) {
        glUseProgram(program.name);
        applied_.program = program.name;
    }
    for (std::uint32_t d = 0; d < draws; ++d) {
        const std::uint8_t* record = pending_.records.data() + d * recordBytes;
        if (program.joint) {
            drawAsMember(program, record);
            continue;
        }
        for (const GlProgram::Uniform& u : program.uniforms)
            setUniform(program, u, record + static_cast<std::size_t>(u.first) * 16);
        issueDraw(1);
    }
    linkWantedTwin(program);
}

void GlBackend::setUniform(GlProgram& program, const GlProgram::Uniform& u, const std::uint8_t* values)
{
    const std::size_t first = static_cast<std::size_t>(u.first) * 16;
    const std::size_t bytes = static_cast<std::size_t>(u.registers) * 16;
    if (std::memcmp(program.uploaded.data() + first, values, bytes) == 0)
        return;
    std::memcpy(program.uploaded.data() + first, values, bytes);
    glProgramUniform4fv(program.name, u.location, u.registers, reinterpret_cast<const GLfloat*>(values));
}

// After a run broken by another texture: the twin with texture slots, so
// that the next such run can merge.
void GlBackend::linkWantedTwin(GlProgram& program)
{
    if (!pending_.twinWanted || program.batchedFailed)
        return;
    if (!program.twinLaidOut)
        linkBatched(program, pending_.layout, true);
    else if (!program.batched && !program.slotsFailed)
        linkTwinWithSlots(programStore_, program);
}

} // namespace platform::d3d11::gl

std::uint64_t platform::d3d11::mergedDrawCount()
{
    return gl::g_mergedDraws;
}

std::uint64_t platform::d3d11::gl::sharedTargetDrawCount()
{
    return gl::g_sharedTargetDraws;
}

std::uint64_t platform::d3d11::gl::plainMergedDrawCount()
{
    return gl::g_plainMergedDraws;
}
