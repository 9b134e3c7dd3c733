// Pipelines drawn ahead of their first draw. A software rasterizer builds
// the code of a pipeline (a program with the state it draws under) at the
// first draw that needs it: some milliseconds each, and a frame that meets
// a dozen new ones misses its time. Every draw handed to the driver while a
// scene is recorded notes its pipeline as a recipe; the recipes are kept
// between runs (PipelineList), and when the game announces a scene ahead,
// present draws the scene's recipes a few each frame, with the same
// programs, into small targets of their own. Nothing the player sees is
// drawn, and the game's own draws are made as before.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>

#include "gl_backend.h"

namespace platform::d3d11::gl {

namespace {

std::atomic<std::uint64_t> g_programLinks{0};
std::atomic<std::uint64_t> g_recipesMadeAhead{0};
std::atomic<std::uint64_t> g_pipelinesBuiltAtDraws{0};

// The time present may spend on recipes in one frame; a recipe started is
// finished.
constexpr std::chrono::microseconds DRAW_AHEAD_BUDGET{4000};
// The side of the targets recipes are drawn into.
constexpr GLsizei SCRATCH_SIZE = 4;
// The stride of the vertices recipes read, all zeros.
constexpr std::uint32_t ZERO_STRIDE = 64;
// Times a vertex array is given new buffers before the driver takes it for
// one that changes every draw (a few more than it waits for).
constexpr int BUSY_REBINDS = 6;

std::uint32_t floatBits(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float bitsFloat(std::uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Takes a recipe's words in order; any word past the end reads as 0 and
// leaves the reader failed.
class RecipeReader {
public:
    explicit RecipeReader(const std::vector<std::uint32_t>& words) : words_(words) {}
    std::uint32_t next()
    {
        if (at_ >= words_.size()) {
            failed_ = true;
            return 0;
        }
        return words_[at_++];
    }
    // The next `count` words, as they stand.
    std::vector<std::uint32_t> take(std::size_t count)
    {
        if (count > words_.size() - std::min(at_, words_.size())) {
            failed_ = true;
            at_ = words_.size();
            return {};
        }
        std::vector<std::uint32_t> taken(words_.begin() + static_cast<std::ptrdiff_t>(at_),
                                         words_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
        at_ += count;
        return taken;
    }
    bool done() const { return !failed_ && at_ == words_.size(); }

private:
    const std::vector<std::uint32_t>& words_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

// The words of a render target's blend: enable, factors and operations.
constexpr std::size_t BLEND_WORDS = 7;
// The words of a sampler description, after its kind.
constexpr std::size_t SAMPLER_WORDS = 11;
// The words of one element of an input layout (see createInputLayout).
constexpr std::size_t ELEMENT_WORDS = 6;
// Kinds of a texture unit's sampler in a recipe.
enum SamplerKind : std::uint32_t { NO_SAMPLER, DEFAULT_SAMPLER, SAMPLER, ONE_LEVEL_SAMPLER };
// Kinds of vertex input in a recipe.
enum VertexKind : std::uint32_t { NO_INPUTS, FLAT_RUN, INPUT_LAYOUT };

// Whether the element of a recipe's vertex input at `at` is one a scratch
// vertex array can read.
bool scratchElement(const std::vector<std::uint32_t>& elements, std::size_t at)
{
    return elements[at + 2] < D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT && elements[at] < 16 &&
           elements[at + 3] < ZERO_STRIDE;
}

// The slots the elements read, one bit each.
std::uint32_t scratchSlots(const std::vector<std::uint32_t>& elements)
{
    std::uint32_t slots = 0;
    for (std::size_t at = 0; at + ELEMENT_WORDS <= elements.size(); at += ELEMENT_WORDS)
        if (scratchElement(elements, at))
            slots |= 1u << elements[at + 2];
    return slots;
}

bool samplerType(GLenum type)
{
    switch (type) {
    case GL_SAMPLER_1D:
    case GL_SAMPLER_2D:
    case GL_SAMPLER_3D:
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_2D_SHADOW:
    case GL_SAMPLER_2D_ARRAY:
    case GL_SAMPLER_BUFFER:
    case GL_INT_SAMPLER_2D:
    case GL_UNSIGNED_INT_SAMPLER_2D:
    case GL_INT_SAMPLER_2D_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_2D_ARRAY: return true;
    default: return false;
    }
}

// The name of element `index` of a uniform declared as `name` (with "[0]"
// for arrays).
std::string elementName(const std::string& name, GLint size, GLint index)
{
    if (size <= 1)
        return name;
    return name.substr(0, name.find('[')) + "[" + std::to_string(index) + "]";
}

// What a linked program was given: the unit of every sampler and the
// binding and size of every uniform block.
void readAssignments(GLuint program, ProgramText& text)
{
    text.samplers.clear();
    text.blocks.clear();
    GLint uniforms = 0;
    glGetProgramInterfaceiv(program, GL_UNIFORM, GL_ACTIVE_RESOURCES, &uniforms);
    for (GLint i = 0; i < uniforms; ++i) {
        const GLenum properties[] = {GL_TYPE, GL_ARRAY_SIZE, GL_BLOCK_INDEX, GL_NAME_LENGTH};
        GLint values[4] = {};
        glGetProgramResourceiv(program, GL_UNIFORM, static_cast<GLuint>(i), 4, properties, 4, nullptr, values);
        if (!samplerType(static_cast<GLenum>(values[0])) || values[2] != -1 || values[3] <= 0)
            continue;
        std::string name(static_cast<std::size_t>(values[3]), '\0');
        glGetProgramResourceName(program, GL_UNIFORM, static_cast<GLuint>(i), values[3], nullptr, name.data());
        name.resize(std::strlen(name.c_str()));
        ProgramText::Sampler sampler;
        sampler.name = name;
        for (GLint k = 0; k < std::max(values[1], 1); ++k) {
            GLint unit = 0;
            const GLint location = glGetUniformLocation(program, elementName(name, values[1], k).c_str());
            if (location >= 0)
                glGetUniformiv(program, location, &unit);
            sampler.units.push_back(unit);
        }
        text.samplers.push_back(std::move(sampler));
    }
    GLint blocks = 0;
    glGetProgramInterfaceiv(program, GL_UNIFORM_BLOCK, GL_ACTIVE_RESOURCES, &blocks);
    for (GLint i = 0; i < blocks; ++i) {
        const GLenum properties[] = {GL_BUFFER_BINDING, GL_BUFFER_DATA_SIZE, GL_NAME_LENGTH};
        GLint values[3] = {};
        glGetProgramResourceiv(program, GL_UNIFORM_BLOCK, static_cast<GLuint>(i), 3, properties, 3, nullptr, values);
        if (values[2] <= 0)
            continue;
        std::string name(static_cast<std::size_t>(values[2]), '\0');
        glGetProgramResourceName(program, GL_UNIFORM_BLOCK, static_cast<GLuint>(i), values[2], nullptr, name.data());
        name.resize(std::strlen(name.c_str()));
        text.blocks.push_back({name, static_cast<std::uint32_t>(values[0]), static_cast<std::uint32_t>(values[1])});
    }
}

// Gives a program the sampler units and block bindings of its text.
void applyAssignments(GLuint program, const ProgramText& text)
{
    for (const ProgramText::Sampler& sampler : text.samplers) {
        const auto size = static_cast<GLint>(sampler.units.size());
        for (GLint k = 0; k < size; ++k) {
            const GLint location = glGetUniformLocation(program, elementName(sampler.name, size, k).c_str());
            if (location >= 0)
                glProgramUniform1i(program, location, sampler.units[static_cast<std::size_t>(k)]);
        }
    }
    for (const ProgramText::Block& block : text.blocks) {
        const GLuint index = glGetUniformBlockIndex(program, block.name.c_str());
        if (index != GL_INVALID_INDEX)
            glUniformBlockBinding(program, index, block.binding);
    }
}

// Vertices a draw of a recipe gives the driver: a primitive's worth.
GLsizei verticesFor(GLenum mode)
{
    switch (mode) {
    case GL_POINTS: return 1;
    case GL_LINES:
    case GL_LINE_STRIP: return 2;
    case GL_TRIANGLES: return 3;
    case GL_TRIANGLE_STRIP: return 4;
    default: return 6;
    }
}

} // namespace

bool busyArraysReadOtherwise(const std::vector<std::uint32_t>& elements)
{
    return elements.size() > ELEMENT_WORDS || (elements.size() == ELEMENT_WORDS && elements[3] != 0);
}

// ---------------------------------------------------------------------------
// Programs by their text

GLuint ProgramStore::link(std::vector<ProgramText::Stage> stages, bool& ok)
{
    const std::uint64_t key = ProgramText::keyOf(stages);
    for (auto [it, end] = byKey_.equal_range(key); it != end; ++it) {
        Entry& entry = entries_.at(it->second);
        const auto same = [](const ProgramText::Stage& a, const ProgramText::Stage& b) {
            return a.type == b.type && a.source == b.source;
        };
        if (entry.ahead && std::equal(stages.begin(), stages.end(), entry.text.stages.begin(),
                                      entry.text.stages.end(), same)) {
            entry.ahead = false;
            ok = true;
            return it->second;
        }
    }
    ++g_programLinks;
    const GLuint program = glCreateProgram();
    std::array<GLuint, STAGE_COUNT> shaders{};
    std::size_t count = 0;
    bool compiled = stages.size() <= shaders.size();
    for (const ProgramText::Stage& stage : stages) {
        if (count == shaders.size())
            break;
        const GLuint shader = glCreateShader(stage.type);
        const char* text = stage.source.c_str();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint status = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
        compiled = compiled && status == GL_TRUE;
        glAttachShader(program, shader);
        shaders[count++] = shader;
    }
    GLint status = GL_FALSE;
    if (compiled) {
        glLinkProgram(program);
        glGetProgramiv(program, GL_LINK_STATUS, &status);
    }
    for (std::size_t i = 0; i < count; ++i) {
        glDetachShader(program, shaders[i]);
        glDeleteShader(shaders[i]);
    }
    ok = status == GL_TRUE;
    if (ok) {
        Entry& entry = entries_[program];
        entry.key = key;
        entry.text.stages = std::move(stages);
        byKey_.emplace(key, program);
        linked_.push_back(program);
    }
    return program;
}

std::vector<GLuint> ProgramStore::takeLinked()
{
    std::vector<GLuint> linked;
    linked.swap(linked_);
    return linked;
}

GLuint ProgramStore::linkAhead(const ProgramText& text)
{
    bool ok = false;
    const GLuint program = link(text.stages, ok);
    if (!ok) {
        glDeleteProgram(program);
        return 0;
    }
    applyAssignments(program, text);
    Entry& entry = entries_.at(program);
    entry.ahead = true;
    entry.text.samplers = text.samplers;
    entry.text.blocks = text.blocks;
    entry.assignmentsKnown = true;
    return program;
}

GLuint ProgramStore::find(std::uint64_t key) const
{
    const auto found = byKey_.find(key);
    return found == byKey_.end() ? 0 : found->second;
}

const ProgramText* ProgramStore::textOf(GLuint program, std::uint64_t* key)
{
    const auto found = entries_.find(program);
    if (found == entries_.end())
        return nullptr;
    Entry& entry = found->second;
    if (!entry.assignmentsKnown) {
        readAssignments(program, entry.text);
        entry.assignmentsKnown = true;
    }
    if (key)
        *key = entry.key;
    return &entry.text;
}

void ProgramStore::deleted(GLuint program)
{
    std::erase(linked_, program);
    const auto found = entries_.find(program);
    if (found == entries_.end())
        return;
    for (auto [it, end] = byKey_.equal_range(found->second.key); it != end; ++it) {
        if (it->second == program) {
            byKey_.erase(it);
            break;
        }
    }
    entries_.erase(found);
}

std::vector<GLuint> ProgramStore::aheadPrograms() const
{
    std::vector<GLuint> ahead;
    for (const auto& [program, entry] : entries_)
        if (entry.ahead)
            ahead.push_back(program);
    return ahead;
}

// ---------------------------------------------------------------------------
// Noting the pipelines drawn

std::size_t GlBackend::unitsRead(const GlProgram& program, GLuint name) const
{
    const std::size_t units = program.units.size();
    return name == program.batched ? units * program.textureSlots : units;
}

// Tells apart the states of the draws handed to the driver, by the names
// bound: cheap enough for every draw, and a new one is described in full.
std::uint64_t GlBackend::stateKey(GLenum mode, GLsizei indexSize, bool instanced) const
{
    std::array<std::uint64_t, 10 + 2 * MOST_TEXTURE_UNITS> words{};
    words[0] = applied_.program;
    words[1] = applied_.blend;
    words[2] = applied_.colourMaskKey;
    words[3] = applied_.depthStencil;
    words[4] = applied_.rasterizer;
    words[5] = applied_.framebuffer;
    words[6] = applied_.vao;
    words[7] = mode;
    words[8] = static_cast<std::uint64_t>(indexSize);
    words[9] = instanced ? 1 : 0;
    const std::size_t units = std::min(unitsRead(*pending_.program, applied_.program), MOST_TEXTURE_UNITS);
    std::size_t used = 10;
    for (std::size_t unit = 0; unit < units; ++unit) {
        words[used++] = applied_.textures[unit];
        words[used++] = applied_.samplers[unit];
    }
    return hashBytes(words.data(), used * sizeof(std::uint64_t));
}

void GlBackend::notePipeline(GLenum mode, GLsizei indexSize, bool instanced)
{
    if (!pending_.program || !notedStates_.insert(stateKey(mode, indexSize, instanced)).second)
        return;
    PipelineRecipe recipe;
    if (describePipeline(mode, indexSize, instanced, recipe))
        noteRecipe(std::move(recipe), applied_.program);
}

// A program linked, drawn or not: its recipe has no words, and is made
// ahead by linking it.
void GlBackend::noteLinkedPrograms()
{
    for (const GLuint program : programStore_.takeLinked()) {
        PipelineRecipe recipe;
        if (programStore_.textOf(program, &recipe.program))
            noteRecipe(std::move(recipe), program);
    }
}

void GlBackend::noteRecipe(PipelineRecipe recipe, GLuint program)
{
    // A program linked has no pipeline of its own yet.
    if (builtRecipes_.emplace(recipe.key(), recipe.program).second && !recipe.words.empty())
        ++g_pipelinesBuiltAtDraws;
    const ProgramText* text = pipelines_->knowsProgram(recipe.program) ? nullptr : programStore_.textOf(program);
    pipelines_->noteDrawn(recordedScene_, std::move(recipe), text);
}

// The recipe of the draw about to be handed to the driver, from what is
// applied: the program's text, the blend, the write masks, the formats of
// the targets, the depth state where a depth buffer is attached, the
// rasterizer, each texture unit the program reads (the texture's shape
// and the sampler), the vertex input and the kind of draw. False when a
// name bound is not one the backend made.
bool GlBackend::describePipeline(GLenum mode, GLsizei indexSize, bool instanced, PipelineRecipe& recipe)
{
    if (!programStore_.textOf(applied_.program, &recipe.program))
        return false;
    std::vector<std::uint32_t>& w = recipe.words;
    const D3D11_BLEND_DESC& blend = applied_.blendDesc;
    w.push_back(blend.IndependentBlendEnable ? 1 : 0);
    for (std::size_t i = 0; i < (blend.IndependentBlendEnable ? 8u : 1u); ++i) {
        const D3D11_RENDER_TARGET_BLEND_DESC& rt = blend.RenderTarget[i];
        w.insert(w.end(), {rt.BlendEnable ? 1u : 0u, static_cast<std::uint32_t>(rt.SrcBlend),
                           static_cast<std::uint32_t>(rt.DestBlend), static_cast<std::uint32_t>(rt.BlendOp),
                           static_cast<std::uint32_t>(rt.SrcBlendAlpha), static_cast<std::uint32_t>(rt.DestBlendAlpha),
                           static_cast<std::uint32_t>(rt.BlendOpAlpha)});
    }
    w.push_back(applied_.colourMaskKey);
    const auto formats = framebufferFormats_.find(applied_.framebuffer);
    if (formats == framebufferFormats_.end())
        return false;
    w.insert(w.end(), formats->second.begin(), formats->second.end());
    if (formats->second.back() != 0) {
        const D3D11_DEPTH_STENCIL_DESC& d = applied_.depthDesc;
        w.insert(w.end(), {d.DepthEnable ? 1u : 0u, static_cast<std::uint32_t>(d.DepthWriteMask),
                           static_cast<std::uint32_t>(d.DepthFunc), d.StencilEnable ? 1u : 0u, d.StencilReadMask,
                           d.StencilWriteMask});
        for (const D3D11_DEPTH_STENCILOP_DESC& face : {d.FrontFace, d.BackFace})
            w.insert(w.end(), {static_cast<std::uint32_t>(face.StencilFailOp),
                               static_cast<std::uint32_t>(face.StencilDepthFailOp),
                               static_cast<std::uint32_t>(face.StencilPassOp),
                               static_cast<std::uint32_t>(face.StencilFunc)});
    }
    const D3D11_RASTERIZER_DESC& r = applied_.rasterDesc;
    w.insert(w.end(), {static_cast<std::uint32_t>(r.FillMode), static_cast<std::uint32_t>(r.CullMode),
                       r.FrontCounterClockwise ? 1u : 0u, static_cast<std::uint32_t>(r.DepthBias),
                       floatBits(r.SlopeScaledDepthBias), r.DepthClipEnable ? 1u : 0u});
    const std::size_t units = std::min(unitsRead(*pending_.program, applied_.program), MOST_TEXTURE_UNITS);
    w.push_back(static_cast<std::uint32_t>(units));
    for (std::size_t unit = 0; unit < units; ++unit) {
        const GLuint texture = applied_.textures[unit];
        if (texture == blackTexture_) {
            w.insert(w.end(), {0u, 0u, 0u});
        } else {
            const auto shape = textureShapes_.find(texture);
            if (shape == textureShapes_.end())
                return false;
            w.insert(w.end(), {1u, static_cast<std::uint32_t>(shape->second),
                               static_cast<std::uint32_t>(shape->second >> 32)});
        }
        const GLuint sampler = applied_.samplers[unit];
        if (sampler == 0 || sampler == defaultSampler_) {
            w.push_back(sampler == 0 ? NO_SAMPLER : DEFAULT_SAMPLER);
            continue;
        }
        const auto facts = samplerFacts_.find(sampler);
        if (facts == samplerFacts_.end())
            return false;
        const D3D11_SAMPLER_DESC& s = facts->second.desc;
        w.insert(w.end(), {facts->second.oneLevel ? ONE_LEVEL_SAMPLER : SAMPLER, static_cast<std::uint32_t>(s.Filter),
                           static_cast<std::uint32_t>(s.AddressU), static_cast<std::uint32_t>(s.AddressV),
                           static_cast<std::uint32_t>(s.AddressW), floatBits(s.MipLODBias), floatBits(s.MinLOD),
                           floatBits(s.MaxLOD), floatBits(s.BorderColor[0]), floatBits(s.BorderColor[1]),
                           floatBits(s.BorderColor[2]), floatBits(s.BorderColor[3])});
    }
    if (applied_.vao == flatVao_ && flatVao_) {
        w.push_back(FLAT_RUN);
    } else if (applied_.vao == emptyLayout_->vao) {
        w.push_back(NO_INPUTS);
    } else if (applied_.layout && applied_.layout->vao == applied_.vao) {
        const std::vector<std::uint32_t>& elements = applied_.layout->recipeWords;
        w.insert(w.end(), {INPUT_LAYOUT, static_cast<std::uint32_t>(elements.size() / ELEMENT_WORDS)});
        w.insert(w.end(), elements.begin(), elements.end());
    } else {
        return false;
    }
    w.insert(w.end(), {mode, static_cast<std::uint32_t>(indexSize), instanced ? 1u : 0u});
    return true;
}

// ---------------------------------------------------------------------------
// Drawing recipes ahead

void GlBackend::prefetchPipelines(const std::string& scene)
{
    if (!pipelines_ || !makeCurrent())
        return;
    pipelines_->load();
    // The scenes closed since the last prefetch go to the file now, in a
    // frame that has room for it, not in the one that changes scenes.
    pipelines_->save();
    // Programs linked ahead for a scene before and never drawn by the game
    // are not wanted any more.
    for (const GLuint ahead : programStore_.aheadPrograms())
        deleteProgram(ahead);
    warmQueue_.clear();
    for (const PipelineRecipe& recipe : pipelines_->recipesOf(scene))
        if (!builtRecipes_.count(recipe.key()))
            warmQueue_.push_back(recipe);
}

void GlBackend::recordPipelinesFor(const std::string& scene)
{
    closeRecordedScene();
    if (!pipelines_ || scene.empty())
        return;
    pipelines_->load();
    recordedScene_ = scene;
    notedStates_.clear();
    programStore_.takeLinked();
}

void GlBackend::closeRecordedScene()
{
    if (!pipelines_ || recordedScene_.empty())
        return;
    if (makeCurrent())
        noteLinkedPrograms();
    pipelines_->closeScene(recordedScene_);
    recordedScene_.clear();
}

void GlBackend::drawQueuedPipelines()
{
    if (!makeCurrent())
        return;
    const auto start = std::chrono::steady_clock::now();
    while (!warmQueue_.empty() && std::chrono::steady_clock::now() - start < DRAW_AHEAD_BUDGET) {
        const PipelineRecipe recipe = std::move(warmQueue_.front());
        warmQueue_.pop_front();
        const std::uint64_t key = recipe.key();
        if (!builtRecipes_.count(key) && drawRecipe(recipe))
            builtRecipes_.emplace(key, recipe.program);
    }
    // The draws that follow apply their whole state again.
    forgetAppliedState();
    if (warmQueue_.empty())
        dropScratch();
}

bool GlBackend::drawRecipe(const PipelineRecipe& recipe)
{
    GLuint program = programStore_.find(recipe.program);
    if (!program) {
        const ProgramText* text = pipelines_->program(recipe.program);
        program = text ? programStore_.linkAhead(*text) : 0;
        if (!program)
            return false;
    }
    if (recipe.words.empty()) {
        ++g_recipesMadeAhead;
        return true;
    }
    const ProgramText* assigned = programStore_.textOf(program);
    RecipeReader in(recipe.words);
    D3D11_BLEND_DESC blend{};
    blend.IndependentBlendEnable = in.next() != 0;
    for (std::size_t i = 0; i < (blend.IndependentBlendEnable ? 8u : 1u); ++i) {
        D3D11_RENDER_TARGET_BLEND_DESC& rt = blend.RenderTarget[i];
        rt.BlendEnable = in.next() != 0;
        rt.SrcBlend = static_cast<D3D11_BLEND>(in.next());
        rt.DestBlend = static_cast<D3D11_BLEND>(in.next());
        rt.BlendOp = static_cast<D3D11_BLEND_OP>(in.next());
        rt.SrcBlendAlpha = static_cast<D3D11_BLEND>(in.next());
        rt.DestBlendAlpha = static_cast<D3D11_BLEND>(in.next());
        rt.BlendOpAlpha = static_cast<D3D11_BLEND_OP>(in.next());
    }
    const std::uint32_t masks = in.next();
    const std::uint32_t targets = in.next();
    if (targets > 8)
        return false;
    std::vector<std::uint32_t> formats = in.take(targets + 1);
    formats.insert(formats.begin(), targets);
    const bool depth = formats.back() != 0;
    D3D11_DEPTH_STENCIL_DESC tests{};
    if (depth) {
        tests.DepthEnable = in.next() != 0;
        tests.DepthWriteMask = static_cast<D3D11_DEPTH_WRITE_MASK>(in.next());
        tests.DepthFunc = static_cast<D3D11_COMPARISON_FUNC>(in.next());
        tests.StencilEnable = in.next() != 0;
        tests.StencilReadMask = static_cast<UINT8>(in.next());
        tests.StencilWriteMask = static_cast<UINT8>(in.next());
        for (D3D11_DEPTH_STENCILOP_DESC* face : {&tests.FrontFace, &tests.BackFace}) {
            face->StencilFailOp = static_cast<D3D11_STENCIL_OP>(in.next());
            face->StencilDepthFailOp = static_cast<D3D11_STENCIL_OP>(in.next());
            face->StencilPassOp = static_cast<D3D11_STENCIL_OP>(in.next());
            face->StencilFunc = static_cast<D3D11_COMPARISON_FUNC>(in.next());
        }
    }
    D3D11_RASTERIZER_DESC raster{};
    raster.FillMode = static_cast<D3D11_FILL_MODE>(in.next());
    raster.CullMode = static_cast<D3D11_CULL_MODE>(in.next());
    raster.FrontCounterClockwise = in.next() != 0;
    raster.DepthBias = static_cast<INT>(in.next());
    raster.SlopeScaledDepthBias = bitsFloat(in.next());
    raster.DepthClipEnable = in.next() != 0;
    const std::uint32_t units = in.next();
    if (units > MOST_TEXTURE_UNITS)
        return false;
    std::vector<std::pair<GLuint, GLuint>> bindings;
    for (std::uint32_t unit = 0; unit < units; ++unit) {
        const std::uint32_t kind = in.next();
        const std::uint64_t shape = in.next() | std::uint64_t{in.next()} << 32;
        const GLuint texture = kind == 0 ? blackTexture_ : scratchTexture(shape);
        const std::uint32_t samplerKind = in.next();
        GLuint sampler = samplerKind == DEFAULT_SAMPLER ? defaultSampler_ : 0;
        if (samplerKind == SAMPLER || samplerKind == ONE_LEVEL_SAMPLER) {
            std::vector<std::uint32_t> words = in.take(SAMPLER_WORDS);
            words.push_back(samplerKind);
            sampler = words.size() == SAMPLER_WORDS + 1 ? scratchSampler(words) : 0;
        }
        bindings.emplace_back(texture, sampler);
    }
    const std::uint32_t inputs = in.next();
    std::vector<std::uint32_t> elements;
    if (inputs == INPUT_LAYOUT) {
        const std::uint32_t count = in.next();
        if (count > D3D11_IA_VERTEX_INPUT_STRUCTURE_ELEMENT_COUNT)
            return false;
        elements = in.take(count * ELEMENT_WORDS);
    }
    const auto mode = static_cast<GLenum>(in.next());
    const std::uint32_t indexSize = in.next();
    const bool instanced = in.next() != 0;
    if (!in.done() || (indexSize != 0 && indexSize != 2 && indexSize != 4))
        return false;
    const GLuint fbo = scratchFramebuffer(formats);
    const GLuint arrays = inputs == FLAT_RUN ? flatArrays() : scratchArrays(elements, false);
    if (!fbo || !arrays)
        return false;

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glViewport(0, 0, SCRATCH_SIZE, SCRATCH_SIZE);
    applyBlendDesc(blend);
    applyColourMasks(masks);
    if (depth) {
        applyDepthStencilDesc(tests, 0);
    } else {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
    }
    applyRasterizerDesc(raster);
    for (std::size_t unit = 0; unit < bindings.size(); ++unit) {
        glBindTextureUnit(static_cast<GLuint>(unit), bindings[unit].first);
        glBindSampler(static_cast<GLuint>(unit), bindings[unit].second);
    }
    // The program's uniform blocks read zeros.
    std::uint32_t largest = 16;
    for (const ProgramText::Block& block : assigned ? assigned->blocks : std::vector<ProgramText::Block>{})
        largest = std::max(largest, block.size);
    const GLuint zeros = zeroBuffer(largest);
    for (const ProgramText::Block& block : assigned ? assigned->blocks : std::vector<ProgramText::Block>{})
        glBindBufferRange(GL_UNIFORM_BUFFER, block.binding, zeros, 0, std::max<GLsizeiptr>(block.size, 16));
    glUseProgram(program);
    const GLsizei vertices = verticesFor(mode);
    const auto drawOnce = [&] {
        if (indexSize != 0) {
            const GLenum type = indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
            if (instanced)
                glDrawElementsInstanced(mode, vertices, type, nullptr, 2);
            else
                glDrawElements(mode, vertices, type, nullptr);
        } else if (instanced) {
            glDrawArraysInstanced(mode, 0, vertices, 2);
        } else {
            glDrawArrays(mode, 0, vertices);
        }
        drawQueued();
    };
    glBindVertexArray(arrays);
    drawOnce();
    // The game's vertex arrays are given new buffers draw after draw, and
    // the driver soon reads their inputs otherwise: a build of the vertex
    // stage of its own, made here too with an array worn the same way.
    if (inputs == INPUT_LAYOUT && busyArraysReadOtherwise(elements)) {
        bool made = false;
        const GLuint busy = scratchArrays(elements, true, &made);
        glBindVertexArray(busy);
        for (int rebind = 0; made && rebind < BUSY_REBINDS; ++rebind) {
            rebindScratchArrays(busy, elements, (rebind + 1) % 2 * ZERO_STRIDE);
            drawOnce();
        }
        if (!made)
            drawOnce();
    }
    ++g_recipesMadeAhead;
    return true;
}

GLuint GlBackend::scratchFramebuffer(const std::vector<std::uint32_t>& formats)
{
    const auto found = scratchFramebuffers_.find(formats);
    if (found != scratchFramebuffers_.end())
        return found->second.fbo;
    ScratchTargets& made = scratchFramebuffers_[formats];
    glCreateFramebuffers(1, &made.fbo);
    const std::uint32_t count = formats.front();
    std::array<GLenum, 8> buffers{};
    const auto target = [&](std::uint32_t format, GLenum attachment) {
        GLuint texture = 0;
        glCreateTextures(GL_TEXTURE_2D, 1, &texture);
        glTextureStorage2D(texture, 1, format, SCRATCH_SIZE, SCRATCH_SIZE);
        glNamedFramebufferTexture(made.fbo, attachment, texture, 0);
        made.textures.push_back(texture);
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t format = formats[1 + i];
        buffers[i] = format ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        if (format)
            target(format, GL_COLOR_ATTACHMENT0 + i);
    }
    if (const std::uint32_t depth = formats.back())
        target(depth, depth == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT);
    if (count > 0)
        glNamedFramebufferDrawBuffers(made.fbo, static_cast<GLsizei>(count), buffers.data());
    else
        glNamedFramebufferDrawBuffer(made.fbo, GL_NONE);
    if (glCheckNamedFramebufferStatus(made.fbo, GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &made.fbo);
        made.fbo = 0;
    }
    return made.fbo;
}

// A texture of the shape: its format, the same levels, and a side that is
// a power of two where the shape's is.
GLuint GlBackend::scratchTexture(std::uint64_t shape)
{
    const auto found = scratchTextures_.find(shape);
    if (found != scratchTextures_.end())
        return found->second;
    const auto format = static_cast<GLenum>(shape >> 32);
    const GLsizei levels = std::clamp<GLsizei>(shapeLevels(shape), 1, 12);
    const GLsizei width = ((shape & 2) ? 1 : 3) << (levels - 1);
    const GLsizei height = ((shape & 1) ? 1 : 3) << (levels - 1);
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, levels, format, width, height);
    glTextureParameteri(texture, GL_TEXTURE_MAX_LEVEL, levels - 1);
    scratchTextures_.emplace(shape, texture);
    return texture;
}

GLuint GlBackend::scratchSampler(const std::vector<std::uint32_t>& words)
{
    const auto found = scratchSamplers_.find(words);
    if (found != scratchSamplers_.end())
        return found->second;
    D3D11_SAMPLER_DESC desc{};
    desc.Filter = static_cast<D3D11_FILTER>(words[0]);
    desc.AddressU = static_cast<D3D11_TEXTURE_ADDRESS_MODE>(words[1]);
    desc.AddressV = static_cast<D3D11_TEXTURE_ADDRESS_MODE>(words[2]);
    desc.AddressW = static_cast<D3D11_TEXTURE_ADDRESS_MODE>(words[3]);
    desc.MipLODBias = bitsFloat(words[4]);
    desc.MinLOD = bitsFloat(words[5]);
    desc.MaxLOD = bitsFloat(words[6]);
    for (std::size_t c = 0; c < 4; ++c)
        desc.BorderColor[c] = bitsFloat(words[7 + c]);
    GLuint sampler = 0;
    glCreateSamplers(1, &sampler);
    applySamplerDesc(sampler, desc, words[SAMPLER_WORDS] == ONE_LEVEL_SAMPLER);
    scratchSamplers_.emplace(words, sampler);
    return sampler;
}

// A vertex array of the elements, reading zeros: every slot and the
// element buffer are the zero buffer. `busy` asks for a second one of the
// same elements, to be given new buffers (`made` says whether it is new).
GLuint GlBackend::scratchArrays(const std::vector<std::uint32_t>& elements, bool busy, bool* made)
{
    // A busy array's key has one word more than any list of elements.
    std::vector<std::uint32_t> key = elements;
    if (busy)
        key.push_back(1);
    const auto found = scratchArrays_.find(key);
    if (made)
        *made = found == scratchArrays_.end();
    if (found != scratchArrays_.end())
        return found->second;
    GLuint vao = 0;
    glCreateVertexArrays(1, &vao);
    for (std::size_t at = 0; at + ELEMENT_WORDS <= elements.size(); at += ELEMENT_WORDS)
        if (scratchElement(elements, at))
            applyVertexElement(vao, elements[at], static_cast<DXGI_FORMAT>(elements[at + 1]), elements[at + 3],
                               elements[at + 2], elements[at + 4] != 0, elements[at + 5]);
    rebindScratchArrays(vao, elements, 0);
    glVertexArrayElementBuffer(vao, zeroBuffer(65536));
    scratchArrays_.emplace(std::move(key), vao);
    return vao;
}

// Every slot of the elements reads the zero buffer from `offset` on.
void GlBackend::rebindScratchArrays(GLuint vao, const std::vector<std::uint32_t>& elements, GLintptr offset)
{
    const GLuint zeros = zeroBuffer(65536);
    const std::uint32_t slots = scratchSlots(elements);
    for (std::uint32_t slot = 0; slot < D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT; ++slot)
        if (slots & (1u << slot))
            glVertexArrayVertexBuffer(vao, slot, zeros, offset, ZERO_STRIDE);
}

void GlBackend::dropScratch()
{
    for (auto& [formats, made] : scratchFramebuffers_) {
        if (made.fbo)
            glDeleteFramebuffers(1, &made.fbo);
        glDeleteTextures(static_cast<GLsizei>(made.textures.size()), made.textures.data());
    }
    scratchFramebuffers_.clear();
    for (auto& [shape, texture] : scratchTextures_)
        glDeleteTextures(1, &texture);
    scratchTextures_.clear();
    for (auto& [words, sampler] : scratchSamplers_)
        glDeleteSamplers(1, &sampler);
    scratchSamplers_.clear();
    for (auto& [elements, vao] : scratchArrays_)
        glDeleteVertexArrays(1, &vao);
    scratchArrays_.clear();
}

std::uint64_t programLinkCount()
{
    return g_programLinks;
}

std::uint64_t recipesMadeAhead()
{
    return g_recipesMadeAhead;
}

std::uint64_t pipelinesBuiltAtDraws()
{
    return g_pipelinesBuiltAtDraws;
}

} // namespace platform::d3d11::gl
