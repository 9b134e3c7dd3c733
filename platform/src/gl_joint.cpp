// Joint programs: draws of programs that share their vertex and geometry
// shaders and take turns (a laser's beam with one pixel shader, its head
// with another, laser after laser) go through one program whose pixel
// stage runs the pixel shader of each draw's member. The draws then form
// one run that merges like the draws of one program, where each would
// otherwise break the run of the one before: a software rasterizer sets up
// its pixel state again for every draw that changes program.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "gl_backend.h"

namespace platform::d3d11::gl {

namespace {

constexpr GLuint BLOCKS_PER_STAGE = D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT;

// A line "type name(...)" that begins a function: its name, else empty.
std::string functionName(std::string_view line)
{
    if (line.empty() || !(std::isalpha(static_cast<unsigned char>(line[0])) || line[0] == '_') || line.back() != ')')
        return {};
    const std::size_t open = line.find('(');
    std::size_t start = open;
    while (start > 0 && identifierChar(line[start - 1]))
        --start;
    if (start == open || start < 2 || line[start - 1] != ' ')
        return {};
    const std::string_view type = line.substr(0, start - 1);
    if (!std::all_of(type.begin(), type.end(), identifierChar))
        return {};
    return std::string(line.substr(start, open - start));
}

// The name a declaration declares: a struct's, else the last identifier
// before its ';' and any array size; the whole text when there is none.
std::string declared(const std::string& text)
{
    if (text.starts_with("struct ")) {
        std::size_t end = 7;
        while (end < text.size() && identifierChar(text[end]))
            ++end;
        return text.substr(0, end);
    }
    std::size_t end = text.size() - 1; // at the ';'
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    if (end > 0 && text[end - 1] == ']') {
        const std::size_t open = text.rfind('[', end);
        if (open == std::string::npos)
            return text;
        end = open;
    }
    std::size_t start = end;
    while (start > 0 && identifierChar(text[start - 1]))
        --start;
    return start == end ? text : text.substr(start, end - start);
}

// The registers of "uniform vec4 name[N];", else 0.
int plainArrayRegisters(const std::string& text)
{
    const std::string head = "uniform vec4 ";
    const std::size_t open = text.find('[');
    if (!text.starts_with(head) || open == std::string::npos || !text.ends_with("];"))
        return 0;
    return std::atoi(text.c_str() + open + 1);
}

// A pixel shader cut where its first function begins: its top-level
// declarations, each with the name it declares, and its functions.
struct Parts {
    std::vector<std::pair<std::string, std::string>> declarations;
    std::string functions;
    std::vector<std::string> functionNames;
};

bool cut(const std::string& glsl, Parts& parts)
{
    // The functions begin at the first "type name(...)" line followed by "{".
    std::size_t begin = std::string::npos;
    for (std::size_t line = 0; line < glsl.size();) {
        const std::size_t end = glsl.find('\n', line);
        if (end == std::string::npos)
            break;
        if (!functionName(std::string_view(glsl).substr(line, end - line)).empty() &&
            glsl.compare(end + 1, 2, "{\n") == 0) {
            begin = line;
            break;
        }
        line = end + 1;
    }
    if (begin == std::string::npos)
        return false;
    for (std::size_t at = 0; at < begin;) {
        if (std::isspace(static_cast<unsigned char>(glsl[at]))) {
            ++at;
            continue;
        }
        std::size_t end = at;
        if (glsl[at] == '#') {
            end = glsl.find('\n', at);
        } else {
            int depth = 0;
            for (; end < begin && !(glsl[end] == ';' && depth == 0); ++end)
                depth += glsl[end] == '{' ? 1 : glsl[end] == '}' ? -1 : 0;
            if (end == begin)
                return false;
            ++end;
        }
        std::string text = glsl.substr(at, end - at);
        std::string name = text[0] == '#' ? text : declared(text);
        parts.declarations.emplace_back(std::move(name), std::move(text));
        at = end;
    }
    parts.functions = glsl.substr(begin);
    // Every line that begins at the margin opens or closes a function.
    for (std::size_t line = 0; line < parts.functions.size();) {
        std::size_t end = parts.functions.find('\n', line);
        if (end == std::string::npos)
            end = parts.functions.size();
        const std::string_view text = std::string_view(parts.functions).substr(line, end - line);
        if (!text.empty() && text != "{" && text != "}" && !std::isspace(static_cast<unsigned char>(text[0]))) {
            std::string name = functionName(text);
            if (name.empty())
                return false;
            parts.functionNames.push_back(std::move(name));
        }
        line = end + 1;
    }
    return true;
}

} // namespace

std::string jointName(std::size_t member, const std::string& name)
{
    // A sampler keeps its stage's prefix.
    const bool sampler = name.starts_with("ps_");
    std::string joined = sampler ? "ps_j" : "orvale_j";
    joined += std::to_string(member);
    if (sampler || !name.starts_with("_"))
        joined += '_';
    joined.append(name, sampler ? 3 : 0, std::string::npos);
    return joined;
}

std::string jointPixelSource(const std::vector<const std::string*>& members,
                             const std::vector<std::vector<std::string>>& samplers, const std::string& selector)
{
    std::vector<std::string> order;
    std::map<std::string, std::string> byName;
    std::string functions;
    std::vector<std::string> mains;
    for (std::size_t i = 0; i < members.size(); ++i) {
        std::string glsl = *members[i];
        for (const std::string& sampler : samplers[i])
            replaceIdentifier(glsl, sampler, jointName(i, sampler), 0);
        Parts parts;
        if (!cut(glsl, parts) || std::find(parts.functionNames.begin(), parts.functionNames.end(), "main") ==
                                     parts.functionNames.end())
            return {};
        for (auto& [name, text] : parts.declarations) {
            const auto [found, added] = byName.try_emplace(name, text);
            if (added) {
                order.push_back(name);
                continue;
            }
            if (found->second == text)
                continue;
            // Members read the same constant buffer slot, each as far as it reads.
            const int held = plainArrayRegisters(found->second);
            const int wanted = plainArrayRegisters(text);
            if (!held || !wanted)
                return {};
            if (wanted > held)
                found->second = text;
        }
        for (const std::string& name : parts.functionNames)
            replaceIdentifier(parts.functions, name, jointName(i, name), 0);
        functions += parts.functions + "\n";
        mains.push_back(jointName(i, "main"));
    }
    if (byName.count(selector))
        return {};
    std::string glsl;
    for (const std::string& name : order)
        glsl += byName[name] + "\n";
    glsl += "uniform vec4 " + selector + "[1];\n\n" + functions + "void main()\n{\n    int orvale_member = int(" +
            selector + "[0].x);\n";
    for (std::size_t i = 0; i < mains.size(); ++i) {
        if (i + 1 == mains.size())
            glsl += i ? "    else\n" : "";
        else
            glsl += std::string(i ? "    else " : "    ") + "if (orvale_member == " + std::to_string(i) + ")\n";
        glsl += "        " + mains[i] + "();\n";
    }
    return glsl + "}\n";
}

// ---------------------------------------------------------------------------

GlProgram* GlBackend::jointFor(GlProgram& plain)
{
    drawMember_ = 0;
    const GlProgram* last = recentPrograms_[0];
    GlJoint* joint = nullptr;
    const auto memberOf = [&plain](const GlJoint& j) {
        return static_cast<std::size_t>(std::find(j.members.begin(), j.members.begin() + j.count, &plain) -
                                        j.members.begin());
    };
    // A program drawn twice in a row draws on its own.
    if (jointDraws_ && plain.mergeable && plain.shaders[PS] && last && last != &plain) {
        if (lastJoint_ && memberOf(*lastJoint_) < lastJoint_->count)
            joint = lastJoint_;
        // The draws take turns: this program was drawn two or three draws
        // ago, and not twice in a row before the other came between (a run
        // of it that another draw broke once goes on on its own).
        for (std::size_t back = 1; !joint && back < GlJoint::MOST_MEMBERS; ++back) {
            if (recentPrograms_[back] != &plain)
                continue;
            if (back + 1 < GlJoint::MOST_MEMBERS && recentPrograms_[back + 1] == &plain)
                break;
            std::array<GlProgram*, GlJoint::MOST_MEMBERS> members{};
            std::size_t count = 0;
            bool joinable = true;
            for (std::size_t k = 0; k <= back; ++k) {
                GlProgram* p = recentPrograms_[k];
                joinable = joinable && p && p->mergeable && p->shaders[PS] && p->shaders[VS] == plain.shaders[VS] &&
                           p->shaders[GS] == plain.shaders[GS];
                if (joinable && std::find(members.begin(), members.begin() + count, p) == members.begin() + count)
                    members[count++] = p;
            }
            if (!joinable)
                break;
            // In the order of their pixel shaders, whichever came first.
            for (std::size_t m = 1; m < count; ++m)
                for (std::size_t k = m; k > 0 && members[k]->shaders[PS]->serial < members[k - 1]->shaders[PS]->serial;
                     --k)
                    std::swap(members[k], members[k - 1]);
            std::array<std::uint64_t, 2 + GlJoint::MOST_MEMBERS> key{
                plain.shaders[VS]->serial, plain.shaders[GS] ? plain.shaders[GS]->serial : 0};
            for (std::size_t m = 0; m < count; ++m)
                key[2 + m] = members[m]->shaders[PS]->serial;
            const auto [found, made] = joints_.try_emplace(key);
            if (made) {
                found->second.members = members;
                found->second.count = count;
                makeJoint(found->second);
            }
            if (found->second.program.linked)
                joint = &found->second;
            break;
        }
    }
    recentPrograms_ = {&plain, recentPrograms_[0], recentPrograms_[1]};
    lastJoint_ = joint;
    if (!joint)
        return &plain;
    drawMember_ = static_cast<std::uint32_t>(memberOf(*joint));
    return &joint->program;
}

// Links the joint program of the members, or leaves it unlinked: its
// members then draw on their own.
void GlBackend::makeJoint(GlJoint& joint)
{
    GlProgram& linked = joint.program;
    const GlProgram& first = *joint.members[0];
    // The pixel stage reads every member's constant buffers and its own
    // textures, and the member's number from a slot none of them uses.
    ShaderBinary& binary = joint.binary;
    binary.stage = ShaderStage::Pixel;
    binary.entryPoint = "joint";
    std::vector<const std::string*> sources;
    std::vector<std::vector<std::string>> samplers;
    std::uint32_t slotsUsed = 0;
    for (std::size_t m = 0; m < joint.count; ++m) {
        const GlShader& pixel = *joint.members[m]->shaders[PS];
        sources.push_back(&pixel.source);
        samplers.emplace_back();
        for (const ShaderConstantBuffer& cb : pixel.binary->constantBuffers) {
            slotsUsed |= cb.slot < BLOCKS_PER_STAGE ? 1u << cb.slot : 0u;
            const auto held = std::find_if(binary.constantBuffers.begin(), binary.constantBuffers.end(),
                                           [&cb](const ShaderConstantBuffer& c) { return c.slot == cb.slot; });
            if (held == binary.constantBuffers.end())
                binary.constantBuffers.push_back(cb);
            else
                held->sizeBytes = std::max(held->sizeBytes, cb.sizeBytes);
        }
        for (const CombinedSampler& cs : pixel.binary->combinedSamplers) {
            const std::string name = cs.glslName.starts_with("ps_") ? cs.glslName : "ps_" + cs.glslName;
            samplers.back().push_back(name);
            binary.combinedSamplers.push_back({jointName(m, name), cs.textureSlot, cs.samplerSlot});
        }
    }
    UINT selector = BLOCKS_PER_STAGE;
    while (selector > 0 && (slotsUsed & (1u << (selector - 1))))
        --selector;
    if (selector == 0)
        return;
    --selector;
    const std::string selectorName = "ps_cbuffer_b" + std::to_string(selector);
    binary.constantBuffers.push_back({selectorName, selector, 16});
    std::string source = jointPixelSource(sources, samplers, selectorName);
    if (source.empty())
        return;
    joint.pixel = std::make_unique<GlShader>(*this);
    joint.pixel->type = GL_FRAGMENT_SHADER;
    joint.pixel->binary = &binary;
    joint.pixel->source = std::move(source);
    linked.shaders = {first.shaders[VS], first.shaders[GS], joint.pixel.get()};
    std::vector<ProgramText::Stage> stages;
    for (const GlShader* shader : linked.shaders)
        if (shader)
            stages.push_back({shader->type, shader->source});
    linked.name = programStore_.link(std::move(stages), linked.linked);
    if (linked.linked) {
        describeProgram(linked);
        for (GlProgram::Uniform& u : linked.uniforms)
            if (u.stage == PS && u.slot == selector)
                linked.memberRegister = u.first;
        linked.joint = &joint;
        for (GlProgram::Unit& unit : linked.units) {
            unit.readers = 0;
            for (std::size_t m = 0; m < joint.count; ++m)
                if (unit.sampler.starts_with(jointName(m, "ps_")))
                    unit.readers |= 1u << m;
        }
        for (std::size_t m = 0; m < joint.count; ++m) {
            const GlProgram& member = *joint.members[m];
            for (const GlProgram::Unit& own : member.units) {
                const std::string name = jointName(m, own.sampler);
                const auto found = std::find_if(linked.units.begin(), linked.units.end(),
                                                [&name](const GlProgram::Unit& u) { return u.sampler == name; });
                joint.unitsOf[m].push_back(static_cast<std::size_t>(found - linked.units.begin()));
            }
            for (const GlProgram::Uniform& own : member.uniforms) {
                const auto found = std::find_if(linked.uniforms.begin(), linked.uniforms.end(),
                                                [&own](const GlProgram::Uniform& u) {
                                                    return u.stage == own.stage && u.slot == own.slot &&
                                                           u.registers >= own.registers;
                                                });
                joint.uniformsOf[m].push_back(found == linked.uniforms.end() ? -1 : found->first);
            }
        }
        // What holds for every member holds for the joint.
        linked.sameColours = std::all_of(joint.members.begin(), joint.members.begin() + joint.count,
                                         [](const GlProgram* p) { return p->sameColours; });
        // Each member reads what it read on its own.
        const auto lost = [&](std::size_t m) {
            return std::count(joint.uniformsOf[m].begin(), joint.uniformsOf[m].end(), -1) ||
                   std::count(joint.unitsOf[m].begin(), joint.unitsOf[m].end(), linked.units.size());
        };
        bool whole = true;
        for (std::size_t m = 0; m < joint.count; ++m)
            whole = whole && !lost(m);
        linked.mergeable = whole && linked.blocks.empty() && linked.memberRegister >= 0 &&
                           linked.units.size() <= Pending::MOST_UNITS &&
                           linked.recordRegisters < recordBlockRegisters_ / 2;
    }
    if (!linked.linked || !linked.mergeable) {
        if (linked.name)
            deleteProgram(linked.name);
        linked = GlProgram{};
    }
}

// A draw of a joint program's run too short to merge goes through its
// member's own program: a software rasterizer runs the code of every
// member for every pixel of the joint's. Its textures are those the run
// gave the member's units of the joint.
void GlBackend::drawAsMember(const GlProgram& joint, const std::uint8_t* record)
{
    float number = 0.0f;
    std::memcpy(&number, record + static_cast<std::size_t>(joint.memberRegister) * 16, sizeof number);
    const auto m = static_cast<std::size_t>(number);
    if (m >= joint.joint->count)
        return;
    GlProgram& member = *joint.joint->members[m];
    const std::vector<std::size_t>& units = joint.joint->unitsOf[m];
    for (std::size_t k = 0; k < units.size(); ++k)
        bindUnit(k, pending_.slots[units[k]][0]);
    const std::vector<GLsizei>& uniforms = joint.joint->uniformsOf[m];
    for (std::size_t i = 0; i < uniforms.size(); ++i)
        setUniform(member, member.uniforms[i], record + static_cast<std::size_t>(uniforms[i]) * 16);
    if (applied_.program != member.name) {
        glUseProgram(member.name);
        applied_.program = member.name;
    }
    // The pipeline noted is the member's.
    GlProgram* const held = pending_.program;
    pending_.program = &member;
    issueDraw(1);
    pending_.program = held;
}

void GlBackend::dropJoints(std::uint64_t serial)
{
    for (auto it = joints_.begin(); it != joints_.end();) {
        if (std::find(it->first.begin(), it->first.end(), serial) == it->first.end()) {
            ++it;
            continue;
        }
        const GlProgram& program = it->second.program;
        for (const GLuint name : {program.name, program.batched, program.batchedSingle})
            if (name)
                deleteProgram(name);
        it = joints_.erase(it);
    }
    recentPrograms_ = {};
    lastJoint_ = nullptr;
}

} // namespace platform::d3d11::gl
