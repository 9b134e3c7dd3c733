// The OpenGL backend's draw: the pipeline state of the moment becomes a
// linked program, a framebuffer and GL state. Everything applied is
// remembered, so a sprite that binds what the one before it bound costs
// no GL call beyond the draw.
#include <algorithm>
#include <cstdio>
#include <string>

#include "gl_backend.h"

namespace platform::d3d11::gl {

namespace {

// Each stage has its own range of uniform-buffer bindings.
constexpr GLuint BLOCKS_PER_STAGE = D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT;
constexpr const char* STAGE_PREFIX[STAGE_COUNT] = {"vs_", "gs_", "ps_"};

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
        linked.name = glCreateProgram();
        for (GlShader* shader : stages)
            if (shader)
                glAttachShader(linked.name, shader->shader);
        glLinkProgram(linked.name);
        GLint ok = GL_FALSE;
        glGetProgramiv(linked.name, GL_LINK_STATUS, &ok);
        linked.linked = ok == GL_TRUE;
        if (!linked.linked) {
            std::fprintf(stderr, "gl: the shaders %s/%s/%s do not link; their draws are dropped:\n%s\n",
                         stages[VS]->binary->entryPoint.c_str(), stages[GS] ? "GS" : "-", stages[PS] ? "PS" : "-",
                         programLog(linked.name).c_str());
        } else {
            for (int stage = 0; stage < STAGE_COUNT; ++stage) {
                if (!stages[stage])
                    continue;
                const ShaderBinary& binary = *stages[stage]->binary;
                const std::string prefix = STAGE_PREFIX[stage];
                // Constant buffers at their registers, in the stage's range.
                for (const ShaderConstantBuffer& cb : binary.constantBuffers) {
                    if (cb.slot >= BLOCKS_PER_STAGE)
                        continue;
                    const std::string block = prefix + "cbuffer_b" + std::to_string(cb.slot) + "_block";
                    const GLuint index = glGetUniformBlockIndex(linked.name, block.c_str());
                    if (index == GL_INVALID_INDEX)
                        continue;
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
                    const GLint location = glGetUniformLocation(linked.name, (prefix + cs.glslName).c_str());
                    if (location < 0)
                        continue;
                    GlProgram::Unit unit;
                    unit.stage = stage;
                    unit.textureSlot = cs.textureSlot;
                    unit.samplerSlot = cs.samplerSlot;
                    unit.fetchOnly = cs.glslName.ends_with("_load");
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
        }
        found = programs_.emplace(key, std::move(linked)).first;
    }
    lastProgram_ = {key, &found->second};
    return &found->second;
}

// ---------------------------------------------------------------------------
// Targets and output state

GLuint GlBackend::framebuffer(const std::array<GLuint, 8>& colours, const std::array<GLint, 8>& levels, UINT count,
                              GLuint depth, GLint depthLevel, GLenum depthAttachment)
{
    FramebufferKey key{colours, levels, count, depth, depthLevel};
    auto found = framebuffers_.find(key);
    if (found != framebuffers_.end())
        return found->second;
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
    const DepthStencilView* depthView = state.depthStencilView.get();
    const GlTexture* depth = depthView ? glTexture(depthView->texture.get()) : nullptr;
    if (!any && !depth)
        return false;
    const GLuint fbo = framebuffer(colours, levels, count, depth ? depth->name : 0,
                                   depthView ? static_cast<GLint>(depthView->desc.Texture2D.MipSlice) : 0,
                                   depth ? depth->attachment : GL_NONE);
    if (!fbo)
        return false;
    if (applied_.framebuffer != fbo) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        applied_.framebuffer = fbo;
    }
    applyBlend(state, program, count);
    return true;
}

void GlBackend::applyBlend(const PipelineState& state, const GlProgram& program, UINT targets)
{
    const D3D11_BLEND_DESC& desc = state.blendDesc();
    const std::uint64_t serial = state.blendState ? state.blendState->serial : 0;
    if (applied_.blend != serial) {
        applied_.blend = serial;
        if (!desc.IndependentBlendEnable) {
            const D3D11_RENDER_TARGET_BLEND_DESC& rt = desc.RenderTarget[0];
            setCapability(GL_BLEND, rt.BlendEnable);
            if (rt.BlendEnable) {
                glBlendFuncSeparate(blendFactor(rt.SrcBlend), blendFactor(rt.DestBlend), blendFactor(rt.SrcBlendAlpha),
                                    blendFactor(rt.DestBlendAlpha));
                glBlendEquationSeparate(blendEquation(rt.BlendOp), blendEquation(rt.BlendOpAlpha));
            }
        } else {
            for (GLuint i = 0; i < 8; ++i) {
                const D3D11_RENDER_TARGET_BLEND_DESC& rt = desc.RenderTarget[i];
                if (rt.BlendEnable) {
                    glEnablei(GL_BLEND, i);
                    glBlendFuncSeparatei(i, blendFactor(rt.SrcBlend), blendFactor(rt.DestBlend),
                                         blendFactor(rt.SrcBlendAlpha), blendFactor(rt.DestBlendAlpha));
                    glBlendEquationSeparatei(i, blendEquation(rt.BlendOp), blendEquation(rt.BlendOpAlpha));
                } else {
                    glDisablei(GL_BLEND, i);
                }
            }
        }
    }
    if (applied_.blendFactor != state.blendFactor) {
        applied_.blendFactor = state.blendFactor;
        glBlendColor(state.blendFactor[0], state.blendFactor[1], state.blendFactor[2], state.blendFactor[3]);
    }
    // Write masks: the state's, and none for targets the shader leaves alone.
    std::uint32_t maskKey = 0;
    for (UINT i = 0; i < targets; ++i) {
        const UINT8 mask = desc.RenderTarget[desc.IndependentBlendEnable ? i : 0].RenderTargetWriteMask;
        if (program.outputs & (1u << i))
            maskKey |= static_cast<std::uint32_t>(mask & 0x0F) << (4 * i);
    }
    if (applied_.colourMaskKey != maskKey) {
        applied_.colourMaskKey = maskKey;
        for (GLuint i = 0; i < 8; ++i) {
            const std::uint32_t m = (maskKey >> (4 * i)) & 0x0F;
            glColorMaski(i, (m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0);
        }
    }
}

void GlBackend::applyDepthStencil(const PipelineState& state)
{
    const std::uint64_t serial = state.depthStencilState ? state.depthStencilState->serial : 0;
    if (applied_.depthStencil == serial && applied_.stencilRef == state.stencilRef)
        return;
    applied_.depthStencil = serial;
    applied_.stencilRef = state.stencilRef;
    const D3D11_DEPTH_STENCIL_DESC& d = state.depthStencilDesc();
    setCapability(GL_DEPTH_TEST, d.DepthEnable);
    glDepthMask(d.DepthEnable && d.DepthWriteMask == D3D11_DEPTH_WRITE_MASK_ALL ? GL_TRUE : GL_FALSE);
    glDepthFunc(comparison(d.DepthFunc));
    setCapability(GL_STENCIL_TEST, d.StencilEnable);
    const auto ref = static_cast<GLint>(state.stencilRef & 0xFF);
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

void GlBackend::applyRasterizer(const PipelineState& state)
{
    const std::uint64_t serial = state.rasterizerState ? state.rasterizerState->serial : 0;
    if (applied_.rasterizer == serial)
        return;
    applied_.rasterizer = serial;
    const D3D11_RASTERIZER_DESC& d = state.rasterizerDesc();
    glPolygonMode(GL_FRONT_AND_BACK, d.FillMode == D3D11_FILL_WIREFRAME ? GL_LINE : GL_FILL);
    setCapability(GL_CULL_FACE, d.CullMode != D3D11_CULL_NONE);
    if (d.CullMode != D3D11_CULL_NONE)
        glCullFace(d.CullMode == D3D11_CULL_FRONT ? GL_FRONT : GL_BACK);
    // GL names the winding as seen on the screen here too: Direct3D's
    // front is clockwise unless told otherwise.
    glFrontFace(d.FrontCounterClockwise ? GL_CCW : GL_CW);
    setCapability(GL_DEPTH_CLAMP, !d.DepthClipEnable);
    // There are no scissor rectangles to set: the test stays off.
    glDisable(GL_SCISSOR_TEST);
    const bool bias = d.DepthBias != 0 || d.SlopeScaledDepthBias != 0.0f;
    setCapability(GL_POLYGON_OFFSET_FILL, bias);
    if (bias)
        glPolygonOffset(d.SlopeScaledDepthBias, static_cast<float>(d.DepthBias));
}

void GlBackend::applyViewport(const PipelineState& state)
{
    const D3D11_VIEWPORT& v = state.viewports.front();
    const std::array<float, 6> values{v.TopLeftX, v.TopLeftY, v.Width, v.Height, v.MinDepth, v.MaxDepth};
    if (applied_.viewport == values)
        return;
    applied_.viewport = values;
    glViewportIndexedf(0, v.TopLeftX, v.TopLeftY, v.Width, v.Height);
    glDepthRangeIndexed(0, v.MinDepth, v.MaxDepth);
}

// ---------------------------------------------------------------------------
// Shader inputs

GLuint GlBackend::zeroBuffer(GLsizeiptr bytes)
{
    if (!zeros_ || zerosSize_ < bytes) {
        if (!zeros_)
            glCreateBuffers(1, &zeros_);
        zerosSize_ = std::max<GLsizeiptr>(bytes, 65536);
        glNamedBufferData(zeros_, zerosSize_, nullptr, GL_STATIC_DRAW);
        const std::uint32_t zero = 0;
        glClearNamedBufferData(zeros_, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, &zero);
        for (auto& range : applied_.uniformBuffers)
            if (range.name == zeros_)
                range.name = ~0u;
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
    if (!data->padded || data->paddedSize < bytes || data->paddedStale) {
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

void GlBackend::bindConstantBuffers(const PipelineState& state, const GlProgram& program)
{
    for (const GlProgram::Block& block : program.blocks) {
        Buffer* buffer = state.stages[static_cast<std::size_t>(block.stage)].constantBuffers[block.slot].get();
        // An empty slot reads zeros, as in Direct3D; so does a buffer
        // smaller than the shader's cbuffer, past its end.
        const GLuint name = buffer ? readableBuffer(*buffer, block.size) : zeroBuffer(block.size);
        Applied::Range& applied = applied_.uniformBuffers[block.binding];
        if (applied.name != name) {
            glBindBufferBase(GL_UNIFORM_BUFFER, block.binding, name);
            applied.name = name;
        }
    }
}

void GlBackend::bindTextures(const PipelineState& state, const GlProgram& program)
{
    for (std::size_t unit = 0; unit < program.units.size(); ++unit) {
        const GlProgram::Unit& u = program.units[unit];
        const StageBindings& bindings = state.stages[static_cast<std::size_t>(u.stage)];
        const ShaderResourceView* view = bindings.shaderResources[u.textureSlot].get();
        const GlTexture* texture = view ? glTexture(view->texture.get()) : nullptr;
        const GLuint name = texture ? texture->name : blackTexture_;
        if (applied_.textures[unit] != name) {
            glBindTextureUnit(static_cast<GLuint>(unit), name);
            applied_.textures[unit] = name;
        }
        GLuint sampler = 0;
        if (!u.fetchOnly) {
            const SamplerState* s = bindings.samplers[u.samplerSlot].get();
            const auto* data = s ? static_cast<const GlSampler*>(s->backend.get()) : nullptr;
            sampler = data ? data->name : defaultSampler_;
        }
        if (applied_.samplers[unit] != sampler) {
            glBindSampler(static_cast<GLuint>(unit), sampler);
            applied_.samplers[unit] = sampler;
        }
    }
}

bool GlBackend::bindVertexInput(const PipelineState& state, const DrawCall& call, GLsizei& indexSize)
{
    auto* layout = state.inputLayout ? static_cast<GlLayout*>(state.inputLayout->backend.get()) : nullptr;
    GlLayout& arrays = layout ? *layout : *emptyLayout_;
    if (applied_.vao != arrays.vao) {
        glBindVertexArray(arrays.vao);
        applied_.vao = arrays.vao;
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
    for (UINT slot = 0; slot < D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT; ++slot) {
        if (!(arrays.slotsUsed & (1u << slot)))
            continue;
        const VertexBufferBinding& binding = state.vertexBuffers[slot];
        const bool perInstance = (arrays.instanceSlots & (1u << slot)) != 0;
        GlLayout::Bound wanted;
        if (binding.buffer) {
            const GLsizeiptr need = static_cast<GLsizeiptr>(binding.offset) +
                                    (perInstance ? 0 : static_cast<GLsizeiptr>(binding.stride) * lastVertex) +
                                    arrays.slotEnd[slot];
            wanted = {readableBuffer(*binding.buffer, need), static_cast<GLintptr>(binding.offset),
                      static_cast<GLsizei>(binding.stride)};
        } else {
            wanted = {zeroBuffer(arrays.slotEnd[slot]), 0, 0};
        }
        GlLayout::Bound& bound = arrays.bound[slot];
        if (bound.name != wanted.name || bound.offset != wanted.offset || bound.stride != wanted.stride) {
            glVertexArrayVertexBuffer(arrays.vao, slot, wanted.name, wanted.offset, wanted.stride);
            bound = wanted;
        }
    }
    if (indices) {
        indexSize = state.indexFormat == DXGI_FORMAT_R16_UINT ? 2 : 4;
        const GLsizeiptr need = static_cast<GLsizeiptr>(state.indexOffset) +
                                (static_cast<GLsizeiptr>(call.startIndex) + call.count) * indexSize;
        const GLuint name = readableBuffer(*indices, need);
        if (arrays.boundElements != name) {
            glVertexArrayElementBuffer(arrays.vao, name);
            arrays.boundElements = name;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// The draw

void GlBackend::draw(const PipelineState& state, const DrawCall& call)
{
    const GLenum mode = primitiveMode(state.topology);
    // Without a vertex shader or a viewport Direct3D rasterizes nothing.
    if (mode == GL_NONE || !state.vertexShader || state.viewports.empty() || !makeCurrent())
        return;
    GlProgram* linked = program(state);
    if (!linked || !linked->linked)
        return;
    if (!bindTargets(state, *linked))
        return;
    applyDepthStencil(state);
    applyRasterizer(state);
    applyViewport(state);
    if (applied_.program != linked->name) {
        glUseProgram(linked->name);
        applied_.program = linked->name;
    }
    bindConstantBuffers(state, *linked);
    bindTextures(state, *linked);
    GLsizei indexSize = 4;
    if (!bindVertexInput(state, call, indexSize))
        return;
    if (call.indexed) {
        const auto offset = static_cast<std::uintptr_t>(state.indexOffset) +
                            static_cast<std::uintptr_t>(call.startIndex) * static_cast<std::uintptr_t>(indexSize);
        glDrawElementsBaseVertex(mode, static_cast<GLsizei>(call.count),
                                 indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                 reinterpret_cast<const void*>(offset), call.baseVertex);
    } else {
        glDrawArrays(mode, static_cast<GLint>(call.startVertex), static_cast<GLsizei>(call.count));
    }
}

} // namespace platform::d3d11::gl
