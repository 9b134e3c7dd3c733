// The OpenGL backend's context, resources, clears, copies, read-back and
// present. Drawing lives in gl_draw.cpp.
#include "gl_backend.h"

#include <algorithm>
#include <atomic>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/win32.h"

namespace platform::d3d11::gl {

namespace {

// The backend whose context was made current last on this thread.
thread_local GlBackend* t_current = nullptr;

std::atomic<std::uint64_t> g_compilerReleases{0};
std::atomic<std::uint64_t> g_textureBytesUploaded{0};

void GLAPIENTRY debugMessage(GLenum, GLenum type, GLuint, GLenum severity, GLsizei, const GLchar* message,
                             const void*)
{
    if (severity == GL_DEBUG_SEVERITY_NOTIFICATION)
        return;
    std::fprintf(stderr, "gl: %s%s\n", type == GL_DEBUG_TYPE_ERROR ? "error: " : "", message);
}

struct TextureFormat {
    GLenum internalFormat = 0;
    GLenum format = 0; // of CPU pixel rows
    GLenum type = 0;
    GLenum attachment = GL_COLOR_ATTACHMENT0;
    bool integer = false;
};

TextureFormat textureFormat(DXGI_FORMAT format)
{
    switch (format) {
    case DXGI_FORMAT_R8G8B8A8_UNORM: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case DXGI_FORMAT_B8G8R8A8_UNORM: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    case DXGI_FORMAT_R8G8B8A8_UINT: return {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, GL_COLOR_ATTACHMENT0, true};
    case DXGI_FORMAT_R32G32B32A32_FLOAT: return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
    case DXGI_FORMAT_R32G32B32_FLOAT: return {GL_RGB32F, GL_RGB, GL_FLOAT};
    case DXGI_FORMAT_R32G32_FLOAT: return {GL_RG32F, GL_RG, GL_FLOAT};
    case DXGI_FORMAT_R32_FLOAT: return {GL_R32F, GL_RED, GL_FLOAT};
    case DXGI_FORMAT_R32_UINT: return {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, GL_COLOR_ATTACHMENT0, true};
    case DXGI_FORMAT_D32_FLOAT: return {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, GL_DEPTH_ATTACHMENT};
    case DXGI_FORMAT_D24_UNORM_S8_UINT:
        return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, GL_DEPTH_STENCIL_ATTACHMENT};
    default: return {};
    }
}

GlTexture* glTexture(const Texture2D* texture)
{
    return texture ? static_cast<GlTexture*>(texture->backend.get()) : nullptr;
}

GlBuffer* glBuffer(const Buffer* buffer)
{
    return buffer ? static_cast<GlBuffer*>(buffer->backend.get()) : nullptr;
}

// The largest index an index buffer holds, so that draws can tell whether
// they read vertices past the end of their buffers.
std::uint32_t largestIndex(const Buffer& buffer)
{
    std::uint32_t largest = 0;
    const std::size_t n = buffer.data.size() / 4;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t v;
        std::memcpy(&v, buffer.data.data() + i * 4, 4);
        largest = std::max(largest, v);
    }
    // Sixteen-bit indices are covered too: a 32-bit word holds two of them,
    // the larger of which is at most the word's value.
    if (buffer.data.size() % 4 >= 2) {
        std::uint16_t v;
        std::memcpy(&v, buffer.data.data() + n * 4, 2);
        largest = std::max<std::uint32_t>(largest, v);
    }
    return largest;
}

GLenum addressMode(D3D11_TEXTURE_ADDRESS_MODE mode)
{
    switch (mode) {
    case D3D11_TEXTURE_ADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3D11_TEXTURE_ADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3D11_TEXTURE_ADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3D11_TEXTURE_ADDRESS_MIRROR_ONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Counterparts

GlBuffer::~GlBuffer()
{
    if (owner->makeCurrent()) {
        owner->bufferGone(name);
        if (name)
            glDeleteBuffers(1, &name);
        if (padded)
            glDeleteBuffers(1, &padded);
    }
}

GlTexture::~GlTexture()
{
    if (owner->makeCurrent()) {
        owner->textureGone(name);
        glDeleteTextures(1, &name);
    }
}

bool GlTexture::heldPixels(const Texture2D& texture, std::vector<std::uint8_t>& rgba) const
{
    return SUCCEEDED(owner->readBack(texture, rgba));
}

GlShader::~GlShader()
{
    // (The backend's own shaders, serial 0, go with their joint program.)
    if (serial && owner->makeCurrent())
        owner->shaderGone(serial);
}

GlLayout::~GlLayout()
{
    if (owner->makeCurrent()) {
        owner->layoutGone(*this);
        glDeleteVertexArrays(1, &vao);
    }
}

GlSampler::~GlSampler()
{
    if (owner->makeCurrent()) {
        owner->samplerGone(*this);
        glDeleteSamplers(1, &name);
        glDeleteSamplers(1, &oneLevel);
    }
}

// ---------------------------------------------------------------------------
// Upload ring

bool UploadRing::create(GLsizeiptr size)
{
    size_ = size / SEGMENTS * SEGMENTS;
    glCreateBuffers(1, &name_);
    constexpr GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    glNamedBufferStorage(name_, size_, nullptr, access);
    mapped_ = static_cast<std::uint8_t*>(glMapNamedBufferRange(name_, 0, size_, access));
    return mapped_ != nullptr;
}

void UploadRing::destroy()
{
    for (GLsync& fence : fences_) {
        if (fence)
            glDeleteSync(fence);
        fence = nullptr;
    }
    if (name_) {
        if (mapped_)
            glUnmapNamedBuffer(name_);
        glDeleteBuffers(1, &name_);
    }
    name_ = 0;
    mapped_ = nullptr;
}

std::uint8_t* UploadRing::allocate(GLsizeiptr bytes, GLsizeiptr alignment, GLintptr& offset)
{
    const GLsizeiptr segment = segmentSize();
    if (!mapped_ || bytes > segment)
        return nullptr;
    GLsizeiptr at = (head_ + alignment - 1) / alignment * alignment;
    if (at + bytes > (segment_ + 1) * segment) {
        // On to the next segment, once the GPU has done with it. The one
        // left is fenced after the draw being prepared.
        unfenced_ |= 1u << segment_;
        segment_ = (segment_ + 1) % SEGMENTS;
        ++turn_;
        if (unfenced_ & (1u << segment_))
            placeFences();
        GLsync& fence = fences_[static_cast<std::size_t>(segment_)];
        if (fence) {
            GLenum waited = GL_TIMEOUT_EXPIRED;
            for (int tries = 0; tries < 10 && waited == GL_TIMEOUT_EXPIRED; ++tries)
                waited = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
            glDeleteSync(fence);
            fence = nullptr;
        }
        at = segment_ * segment;
    }
    head_ = at + bytes;
    offset = at;
    return mapped_ + at;
}

void UploadRing::placeFences()
{
    for (int s = 0; s < SEGMENTS; ++s) {
        if (!(unfenced_ & (1u << s)))
            continue;
        GLsync& fence = fences_[static_cast<std::size_t>(s)];
        if (fence)
            glDeleteSync(fence);
        fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
    unfenced_ = 0;
}

// ---------------------------------------------------------------------------
// Context

GlBackend::GlBackend()
{
    forgetAppliedState();
}

GlBackend::~GlBackend()
{
    closeRecordedScene();
    if (pipelines_)
        pipelines_->save();
    if (context_) {
        pending_.draws = 0;
        emptyLayout_.reset();
        if (makeCurrent()) {
            for (auto& [key, program] : programs_) {
                glDeleteProgram(program.name);
                if (program.batched)
                    glDeleteProgram(program.batched);
                if (program.batchedSingle)
                    glDeleteProgram(program.batchedSingle);
            }
            for (auto& [key, joint] : joints_)
                for (const GLuint name : {joint.program.name, joint.program.batched, joint.program.batchedSingle})
                    if (name)
                        glDeleteProgram(name);
            for (const GLuint ahead : programStore_.aheadPrograms())
                glDeleteProgram(ahead);
            dropScratch();
            ring_.destroy();
            if (flushFence_)
                glDeleteSync(flushFence_);
            for (auto& [key, name] : framebuffers_)
                glDeleteFramebuffers(1, &name);
            glDeleteTextures(1, &blackTexture_);
            glDeleteSamplers(1, &defaultSampler_);
            if (zeros_)
                glDeleteBuffers(1, &zeros_);
            if (flatVao_)
                glDeleteVertexArrays(1, &flatVao_);
            if (flatIndices_)
                glDeleteBuffers(1, &flatIndices_);
        }
        if (t_current == this)
            t_current = nullptr;
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
}

bool GlBackend::makeCurrent()
{
    if (!context_)
        return false;
    if (t_current == this && SDL_GL_GetCurrentContext() == context_)
        return true;
    // The window may have been destroyed under the context.
    if (platform::sdlWindow(window_) != sdl_ || SDL_GL_MakeCurrent(sdl_, context_) != 0) {
        if (t_current == this)
            t_current = nullptr;
        return false;
    }
    t_current = this;
    return true;
}

void GlBackend::forgetAppliedState()
{
    applied_ = Applied{};
    applied_.uniformBuffers.fill(~0u);
    applied_.uniformOffsets.fill(0);
    applied_.textures.fill(~0u);
    applied_.samplers.fill(~0u);
}

HRESULT GlBackend::initialize(const DXGI_SWAP_CHAIN_DESC& desc, Texture2D& backBuffer)
{
    window_ = desc.OutputWindow;
    sdl_ = platform::sdlWindow(window_);
    if (!sdl_) {
        std::fprintf(stderr, "gl: the swap chain's window has no OpenGL surface\n");
        return E_FAIL;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    const bool debug = std::getenv("ORVALE_GL_DEBUG") != nullptr;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, debug ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);
    context_ = SDL_GL_CreateContext(sdl_);
    if (!context_) {
        std::fprintf(stderr, "gl: cannot create an OpenGL 4.5 core context: %s\n", SDL_GetError());
        return E_FAIL;
    }
    t_current = this;
    if (epoxy_gl_version() < 45) {
        std::fprintf(stderr, "gl: OpenGL 4.5 is needed, the driver offers %d.%d\n", epoxy_gl_version() / 10,
                     epoxy_gl_version() % 10);
        return E_FAIL;
    }
    if (debug) {
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        glDebugMessageCallback(debugMessage, nullptr);
    }
    // The frame rate is the game's business, not the display's.
    SDL_GL_SetSwapInterval(0);

    // Direct3D's conventions: clip-space y up with the first memory row at
    // the top, depth from 0 to 1.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    emptyLayout_ = std::make_unique<GlLayout>(*this);
    glCreateVertexArrays(1, &emptyLayout_->vao);
    glCreateTextures(GL_TEXTURE_2D, 1, &blackTexture_);
    glTextureStorage2D(blackTexture_, 1, GL_RGBA8, 1, 1);
    textureShapes_[blackTexture_] = textureShape(GL_RGBA8, 1, 1, 1);
    const std::uint8_t black[4] = {0, 0, 0, 0};
    glTextureSubImage2D(blackTexture_, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, black);
    // Direct3D's sampler while none is bound: linear, clamped.
    glCreateSamplers(1, &defaultSampler_);
    glSamplerParameteri(defaultSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(defaultSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(defaultSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(defaultSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(defaultSampler_, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);

    // The back buffer is an ordinary colour texture, so that it can share a
    // framebuffer with another target; Present blits it to the window.
    width_ = backBuffer.desc.Width;
    height_ = backBuffer.desc.Height;
    if (const HRESULT hr = createTexture2D(backBuffer); FAILED(hr))
        return hr;
    backBuffer_ = glTexture(&backBuffer)->name;

    // The upload ring carries the records of merged draws and the copies of
    // large constant buffers.
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &uniformAlignment_);
    uniformAlignment_ = std::max(uniformAlignment_, 16);
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &fragmentUnits_);
    GLint blockBytes = 0;
    glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &blockBytes);
    // The records of a batched draw fill one uniform block: 16 KiB on
    // every driver, up to 64 KiB where the driver offers it.
    recordBlockRegisters_ = std::clamp<GLsizei>(blockBytes / 16, 1024, 4096);
    mergeDraws_ = std::getenv("ORVALE_GL_NO_MERGE") == nullptr;
    jointDraws_ = std::getenv("ORVALE_GL_NO_JOINT") == nullptr;
    shareTargets_ = std::getenv("ORVALE_GL_SEPARATE_TARGETS") == nullptr;
    oneLevelSamplers_ = std::getenv("ORVALE_GL_MIPMAP_SAMPLERS") == nullptr;
    scissorDraws_ = std::getenv("ORVALE_GL_NO_SCISSOR") == nullptr;
    // Its pages stay resident once written, so it is kept small: a frame
    // of sprites writes about 170 bytes of records per sprite (a quarter
    // of a megabyte for the stage-2 sky, one segment), and a segment, an
    // eighth of the ring, still holds the largest batched draw four times
    // over; a segment is written again some eight frames after it was read.
    if (!ring_.create(GLsizeiptr{2} << 20)) {
        std::fprintf(stderr, "gl: cannot map an upload buffer\n");
        return E_FAIL;
    }
    if (const std::filesystem::path list = pipelineListPath(); !list.empty())
        pipelines_ = std::make_unique<PipelineList>(list);
    return S_OK;
}

HRESULT GlBackend::setFullscreenState(bool fullscreen)
{
    if (!makeCurrent())
        return DXGI_ERROR_INVALID_CALL;
    return SDL_SetWindowFullscreen(sdl_, fullscreen ? SDL_WINDOW_FULLSCREEN : 0) == 0 ? S_OK : E_FAIL;
}

HRESULT GlBackend::present(UINT, UINT)
{
    if (!makeCurrent())
        return S_OK;
    flushDraws();
    touchTexture(backBuffer_, Touch::Read);
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(sdl_, &drawableWidth, &drawableHeight);
    std::array<GLuint, 8> colours{};
    std::array<GLint, 8> levels{};
    colours[0] = backBuffer_;
    const GLuint source = framebuffer(colours, levels, 1, 0, 0, 0);
    if (source && drawableWidth > 0 && drawableHeight > 0) {
        // Blits obey the scissor test; the window shows the whole picture,
        // its first row at the top.
        glDisable(GL_SCISSOR_TEST);
        const bool sameSize = static_cast<UINT>(drawableWidth) == width_ && static_cast<UINT>(drawableHeight) == height_;
        glBlitNamedFramebuffer(source, 0, 0, 0, static_cast<GLint>(width_), static_cast<GLint>(height_), 0,
                               drawableHeight, drawableWidth, 0, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
        applied_.rasterizer = ~0ull;
    }
    SDL_GL_SwapWindow(sdl_);
    releaseHeapAfterLinks();
    if (!recordedScene_.empty())
        noteLinkedPrograms();
    if (!warmQueue_.empty())
        drawQueuedPipelines();
    return S_OK;
}

// Each program the driver links frees the compiled shaders it was linked
// from, which leaves room inside the heap that the C library keeps rather
// than handing back. Once a second of frames has gone by without a link
// (the links of a new scene come in a burst), the driver's compiler lets go
// of its library of built-in functions (some 6 MB, built again by the next
// compile in a few milliseconds of the tens a link takes), and the free
// pages go back to the system; the heap's top stays, as the program keeps
// it for its frames.
void GlBackend::releaseHeapAfterLinks()
{
    constexpr std::uint32_t QUIET_FRAMES = 60;
    const std::uint64_t links = programLinkCount();
    if (links != linksSeen_) {
        linksSeen_ = links;
        framesSinceLink_ = 0;
        heapReleased_ = false;
        return;
    }
    if (heapReleased_ || ++framesSinceLink_ < QUIET_FRAMES)
        return;
    heapReleased_ = true;
    glReleaseShaderCompiler();
    ++g_compilerReleases;
#ifdef __GLIBC__
    constexpr std::size_t KEPT_TOP_BYTES = std::size_t{32} << 20;
    malloc_trim(KEPT_TOP_BYTES);
#endif
}

// A software rasterizer queues a frame's draws before it draws them, each
// with its own copy of the state it changed: some 60 KB a draw, so that the
// stage-2 sky, a thousand clouds drawn one at a time, held 80 MB until the
// frame ended. Every DRAWS_PER_FLUSH draws the queue is handed on, and the
// hand-over before last waited for: at most two such runs are held at once.
// The rasterizer draws the one while the next is queued, and the pixels are
// the same.
void GlBackend::drawQueued()
{
    if (++drawsSinceFlush_ < DRAWS_PER_FLUSH)
        return;
    drawsSinceFlush_ = 0;
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    if (flushFence_) {
        glClientWaitSync(flushFence_, 0, 1'000'000'000);
        glDeleteSync(flushFence_);
    }
    flushFence_ = fence;
}

// ---------------------------------------------------------------------------
// Resources

HRESULT GlBackend::createBuffer(Buffer& buffer)
{
    if (!makeCurrent())
        return E_FAIL;
    auto data = std::make_unique<GlBuffer>(*this);
    data->size = static_cast<GLsizeiptr>(buffer.desc.ByteWidth);
    data->dynamic = buffer.desc.Usage == D3D11_USAGE_DYNAMIC;
    data->constant = (buffer.desc.BindFlags & D3D11_BIND_CONSTANT_BUFFER) != 0;
    if (!data->constant) {
        glCreateBuffers(1, &data->name);
        glNamedBufferData(data->name, data->size, buffer.data.data(), data->dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    }
    if (buffer.desc.BindFlags & D3D11_BIND_INDEX_BUFFER)
        data->maxIndex = largestIndex(buffer);
    buffer.backend = std::move(data);
    return S_OK;
}

void GlBackend::bufferUpdated(Buffer& buffer)
{
    GlBuffer* data = glBuffer(&buffer);
    if (!data)
        return;
    ++data->version;
    // Constant buffers change for every sprite; draws take their values
    // when they are made, so the held-back ones keep theirs.
    if (data->constant || !makeCurrent())
        return;
    flushDraws();
    // Fresh storage for a dynamic buffer spares the driver waiting for the
    // draws that still read the old contents.
    if (data->dynamic)
        glNamedBufferData(data->name, data->size, buffer.data.data(), GL_STREAM_DRAW);
    else
        glNamedBufferSubData(data->name, 0, data->size, buffer.data.data());
    data->paddedStale = true;
    if (buffer.desc.BindFlags & D3D11_BIND_INDEX_BUFFER)
        data->maxIndex = largestIndex(buffer);
}

HRESULT GlBackend::createTexture2D(Texture2D& texture)
{
    if (!makeCurrent())
        return E_FAIL;
    const TextureFormat format = textureFormat(texture.desc.Format);
    if (!format.internalFormat)
        return E_INVALIDARG;
    auto data = std::make_unique<GlTexture>(*this);
    data->internalFormat = format.internalFormat;
    data->attachment = format.attachment;
    data->integer = format.integer;
    const GLsizei levels = static_cast<GLsizei>(std::max<UINT>(1, texture.desc.MipLevels));
    data->width = static_cast<GLsizei>(texture.desc.Width);
    data->height = static_cast<GLsizei>(texture.desc.Height);
    glCreateTextures(GL_TEXTURE_2D, 1, &data->name);
    data->shape = textureShape(format.internalFormat, texture.desc.Width, texture.desc.Height, levels);
    textureShapes_[data->name] = data->shape;
    if (format.attachment != GL_COLOR_ATTACHMENT0 && texture.pixels.empty() && levels == 1) {
        data->stored = false;
        texture.backend = std::move(data);
        return S_OK;
    }
    glTextureStorage2D(data->name, levels, format.internalFormat, data->width, data->height);
    glTextureParameteri(data->name, GL_TEXTURE_MAX_LEVEL, levels - 1);
    if (!texture.pixels.empty()) {
        glTextureSubImage2D(data->name, 0, 0, 0, static_cast<GLsizei>(texture.desc.Width),
                            static_cast<GLsizei>(texture.desc.Height), format.format, format.type,
                            texture.pixels.data());
        g_textureBytesUploaded += texture.pixels.size();
        if (levels > 1)
            glGenerateTextureMipmap(data->name);
    } else if (format.attachment == GL_COLOR_ATTACHMENT0) {
        // A texture made without data starts out as zeros, as in Direct3D.
        for (GLint level = 0; level < levels; ++level)
            glClearTexImage(data->name, level, format.format, format.type, nullptr);
    }
    texture.backend = std::move(data);
    letCopyGo(texture);
    return S_OK;
}

// The driver holds the pixels now, so the front end's copy of an RGBA8
// image goes; the clear colour marks them as held elsewhere, and a later
// partial update fetches them back from here first.
void GlBackend::letCopyGo(Texture2D& texture)
{
    if (texture.pixels.empty() || !formatInfo(texture.desc.Format).colour8)
        return;
    std::vector<std::uint8_t>().swap(texture.pixels);
    texture.clearColor = std::array<float, 4>{};
}

namespace {

// Clears the whole of a depth buffer's level: the depth, and the stencil
// where it has one.
void clearWholeDepth(const GlTexture& texture, GLint level, float depth, UINT8 stencil)
{
    if (texture.attachment == GL_DEPTH_ATTACHMENT) {
        glClearTexImage(texture.name, level, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        return;
    }
    struct {
        float depth;
        std::uint32_t stencil;
    } value{depth, stencil};
    glClearTexImage(texture.name, level, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, &value);
}

} // namespace

void GlBackend::store(GlTexture& texture)
{
    if (texture.stored)
        return;
    texture.stored = true;
    glTextureStorage2D(texture.name, 1, texture.internalFormat, texture.width, texture.height);
    glTextureParameteri(texture.name, GL_TEXTURE_MAX_LEVEL, 0);
    if (texture.deferredClear.pending)
        clearWholeDepth(texture, 0, texture.deferredClear.depth, texture.deferredClear.stencil);
    texture.deferredClear = {};
}

void GlBackend::textureUpdated(Texture2D& texture)
{
    GlTexture* data = glTexture(&texture);
    if (!data || texture.pixels.empty() || !makeCurrent())
        return;
    flushDraws();
    store(*data);
    touchTexture(data->name, Touch::Write);
    const TextureFormat format = textureFormat(texture.desc.Format);
    glTextureSubImage2D(data->name, 0, 0, 0, static_cast<GLsizei>(texture.desc.Width),
                        static_cast<GLsizei>(texture.desc.Height), format.format, format.type, texture.pixels.data());
    g_textureBytesUploaded += texture.pixels.size();
    letCopyGo(texture);
}

HRESULT GlBackend::createRenderTargetView(RenderTargetView& view)
{
    const GlTexture* texture = glTexture(view.texture.get());
    return texture && texture->attachment == GL_COLOR_ATTACHMENT0 ? S_OK : E_INVALIDARG;
}

HRESULT GlBackend::createDepthStencilView(DepthStencilView& view)
{
    const GlTexture* texture = glTexture(view.texture.get());
    return texture && texture->attachment != GL_COLOR_ATTACHMENT0 ? S_OK : E_INVALIDARG;
}

HRESULT GlBackend::createShaderResourceView(ShaderResourceView& view)
{
    GlTexture* texture = glTexture(view.texture.get());
    if (!texture)
        return E_INVALIDARG;
    if (!texture->stored) {
        if (!makeCurrent())
            return E_FAIL;
        store(*texture);
    }
    return S_OK;
}

void applySamplerDesc(GLuint sampler, const D3D11_SAMPLER_DESC& d, bool oneLevel)
{
    // The filter's bits: 0x01 mip linear, 0x04 magnification linear, 0x10
    // minification linear; anisotropic filtering stands in as linear.
    const bool anisotropic = d.Filter == D3D11_FILTER_ANISOTROPIC;
    const bool mipLinear = anisotropic || (d.Filter & 0x01);
    const bool magLinear = anisotropic || (d.Filter & 0x04);
    const bool minLinear = anisotropic || (d.Filter & 0x10);
    const GLenum minFilter = oneLevel    ? (minLinear ? GL_LINEAR : GL_NEAREST)
                             : minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                         : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(addressMode(d.AddressU)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(addressMode(d.AddressV)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, static_cast<GLint>(addressMode(d.AddressW)));
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, d.MipLODBias);
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, d.MinLOD);
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, d.MaxLOD);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, d.BorderColor);
}

HRESULT GlBackend::createSamplerState(SamplerState& sampler)
{
    if (!makeCurrent())
        return E_FAIL;
    auto data = std::make_unique<GlSampler>(*this);
    glCreateSamplers(1, &data->name);
    // Its twin without mipmaps samples textures of one level: the same
    // pixels, without the software rasterizer choosing a level per pixel.
    glCreateSamplers(1, &data->oneLevel);
    applySamplerDesc(data->name, sampler.desc, false);
    applySamplerDesc(data->oneLevel, sampler.desc, true);
    samplerFacts_[data->name] = {sampler.desc, false};
    samplerFacts_[data->oneLevel] = {sampler.desc, true};
    sampler.backend = std::move(data);
    return S_OK;
}

void applyVertexElement(GLuint vao, GLuint location, DXGI_FORMAT format, UINT byteOffset, UINT slot, bool perInstance,
                        UINT stepRate)
{
    const FormatInfo info = formatInfo(format);
    const auto size = static_cast<GLint>(info.components);
    glEnableVertexArrayAttrib(vao, location);
    switch (format) {
    case DXGI_FORMAT_R8G8B8A8_UNORM:
        glVertexArrayAttribFormat(vao, location, 4, GL_UNSIGNED_BYTE, GL_TRUE, byteOffset);
        break;
    case DXGI_FORMAT_B8G8R8A8_UNORM:
        glVertexArrayAttribFormat(vao, location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, byteOffset);
        break;
    case DXGI_FORMAT_R8G8B8A8_UINT:
        glVertexArrayAttribIFormat(vao, location, 4, GL_UNSIGNED_BYTE, byteOffset);
        break;
    case DXGI_FORMAT_R16_UINT:
        glVertexArrayAttribIFormat(vao, location, 1, GL_UNSIGNED_SHORT, byteOffset);
        break;
    default:
        if (info.type == ComponentType::Float)
            glVertexArrayAttribFormat(vao, location, size, GL_FLOAT, GL_FALSE, byteOffset);
        else
            glVertexArrayAttribIFormat(vao, location, size, info.type == ComponentType::Int ? GL_INT : GL_UNSIGNED_INT,
                                       byteOffset);
        break;
    }
    glVertexArrayAttribBinding(vao, location, slot);
    if (perInstance)
        glVertexArrayBindingDivisor(vao, slot, stepRate);
}

HRESULT GlBackend::createInputLayout(InputLayout& layout)
{
    if (!makeCurrent())
        return E_FAIL;
    auto data = std::make_unique<GlLayout>(*this);
    glCreateVertexArrays(1, &data->vao);
    bool allPackable = true;
    for (const InputElement& e : layout.elements) {
        if (!e.location)
            continue;
        const FormatInfo info = formatInfo(e.format);
        const GLuint location = *e.location;
        const bool perInstance = e.inputSlotClass == D3D11_INPUT_PER_INSTANCE_DATA;
        applyVertexElement(data->vao, location, e.format, e.byteOffset, e.inputSlot, perInstance,
                           e.instanceDataStepRate);
        data->recipeWords.insert(data->recipeWords.end(),
                                 {location, static_cast<std::uint32_t>(e.format), e.inputSlot, e.byteOffset,
                                  perInstance ? 1u : 0u, perInstance ? e.instanceDataStepRate : 0u});
        data->slotsUsed |= 1u << e.inputSlot;
        data->slotEnd[e.inputSlot] =
            std::max<GLsizeiptr>(data->slotEnd[e.inputSlot], static_cast<GLsizeiptr>(e.byteOffset + info.bytesPerPixel));
        if (perInstance)
            data->instanceSlots |= 1u << e.inputSlot;
        const bool packable = e.inputSlot == 0 && !perInstance && info.type == ComponentType::Float &&
                              info.bytesPerPixel == 4 * info.components;
        if (!packable)
            allPackable = false;
        data->packed.push_back({location, e.byteOffset, static_cast<GLsizei>(info.components)});
        data->packedWords += static_cast<GLsizei>(info.components);
    }
    if (!allPackable) {
        data->packed.clear();
        data->packedWords = 0;
    }
    UINT packedBytes = 0;
    data->packedAsStored = !data->packed.empty();
    for (const GlLayout::Packed& p : data->packed) {
        data->packedAsStored = data->packedAsStored && p.byteOffset == packedBytes;
        packedBytes += static_cast<UINT>(p.words) * 4;
    }
    data->serial = layout.serial;
    layout.backend = std::move(data);
    return S_OK;
}

namespace {

// Gives every name that starts with `stem` (and not inside a longer
// identifier) the stage's prefix, so that the blocks and samplers of two
// stages stay apart in one program.
void prefixNames(std::string& glsl, const std::string& stem, const std::string& prefix)
{
    std::size_t at = 0;
    while ((at = glsl.find(stem, at)) != std::string::npos) {
        const bool inside = at > 0 && (std::isalnum(static_cast<unsigned char>(glsl[at - 1])) || glsl[at - 1] == '_');
        if (!inside) {
            glsl.insert(at, prefix);
            at += prefix.size();
        }
        at += stem.size();
    }
}

// Small cbuffers become plain uniform arrays: drivers take a change of
// those between draws in their stride, where a change of uniform-buffer
// binding can cost a great deal (a software rasterizer flushing its work).
void plainUniforms(std::string& glsl, const std::string& prefix)
{
    constexpr int MOST_REGISTERS = 64;
    const std::string head = "layout(binding = ";
    std::size_t at = 0;
    while ((at = glsl.find(head, at)) != std::string::npos) {
        const std::size_t blockName = glsl.find("uniform " + prefix + "cbuffer_b", at);
        const std::size_t lineEnd = glsl.find('\n', at);
        if (blockName == std::string::npos || blockName > lineEnd) {
            at = lineEnd;
            continue;
        }
        // "layout(...) uniform P_cbuffer_bN_block\n{\n    vec4 P_cbuffer_bN[K];\n};"
        const std::size_t open = glsl.find("{\n    vec4 ", lineEnd);
        const std::size_t close = glsl.find("\n};", lineEnd);
        if (open != lineEnd + 1 || close == std::string::npos) {
            at = lineEnd;
            continue;
        }
        const std::string member = glsl.substr(open + 2, close - open - 2); // "    vec4 P_cbuffer_bN[K];"
        const std::size_t bracket = member.find('[');
        const int registers = bracket == std::string::npos ? 0 : std::atoi(member.c_str() + bracket + 1);
        if (registers <= 0 || registers > MOST_REGISTERS) {
            at = close;
            continue;
        }
        glsl.replace(at, close + 3 - at, "uniform " + member.substr(member.find("vec4")));
        at += 1;
    }
}

} // namespace

HRESULT GlBackend::createShader(ShaderCode& code, ObjectCore& core, GLenum type, const char* prefix)
{
    if (!makeCurrent())
        return E_FAIL;
    std::string glsl = code.binary.glsl;
    prefixNames(glsl, "cbuffer_b", prefix);
    prefixNames(glsl, "combined_t", prefix);
    plainUniforms(glsl, prefix);
    // The driver checks the source now, so that a shader it rejects fails
    // here; the compiled object is not kept. Every program linked later
    // compiles its stages from the source again and lets them go once
    // linked: a compiled shader held for the program's life costs the
    // driver a copy of its whole intermediate form.
    const GLuint shader = glCreateShader(type);
    const char* source = glsl.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        glDeleteShader(shader);
        std::fprintf(stderr, "gl: the driver rejects the translated %s shader %s:\n%s\n", prefix,
                     code.binary.entryPoint.c_str(), log.c_str());
        return E_FAIL;
    }
    glDeleteShader(shader);
    auto data = std::make_unique<GlShader>(*this);
    data->serial = core.serial;
    data->binary = &code.binary;
    data->type = type;
    data->source = std::move(glsl);
    core.backend = std::move(data);
    return S_OK;
}

HRESULT GlBackend::createVertexShader(VertexShader& shader) { return createShader(shader, shader, GL_VERTEX_SHADER, "vs_"); }
HRESULT GlBackend::createPixelShader(PixelShader& shader) { return createShader(shader, shader, GL_FRAGMENT_SHADER, "ps_"); }
HRESULT GlBackend::createGeometryShader(GeometryShader& shader)
{
    return createShader(shader, shader, GL_GEOMETRY_SHADER, "gs_");
}

void GlBackend::textureGone(GLuint name)
{
    flushDraws();
    touchTexture(name, Touch::Overwrite);
    lastFramebuffer_.known = false;
    for (auto it = framebuffers_.begin(); it != framebuffers_.end();) {
        const FramebufferKey& key = it->first;
        const bool uses = name != 0 && (key.depth == name ||
                                        std::find(key.colours.begin(), key.colours.end(), name) != key.colours.end());
        if (uses) {
            if (applied_.framebuffer == it->second)
                applied_.framebuffer = ~0u;
            framebufferFormats_.erase(it->second);
            glDeleteFramebuffers(1, &it->second);
            it = framebuffers_.erase(it);
        } else {
            ++it;
        }
    }
    textureShapes_.erase(name);
    forgetUnits();
}

void GlBackend::forgetUnits()
{
    flushDraws();
    // Names are reused: forget what the units hold, and the states noted
    // with them.
    applied_.textures.fill(~0u);
    applied_.samplers.fill(~0u);
    notedStates_.clear();
}

void GlBackend::samplerGone(const GlSampler& sampler)
{
    forgetUnits();
    samplerFacts_.erase(sampler.name);
    samplerFacts_.erase(sampler.oneLevel);
}

void GlBackend::layoutGone(const GlLayout& layout)
{
    flushDraws();
    // The driver unbinds a deleted vertex array, and may give its name to
    // the next one made.
    if (applied_.vao == layout.vao) {
        applied_.vao = ~0u;
        applied_.layout = nullptr;
    }
    notedStates_.clear();
}

void GlBackend::deleteProgram(GLuint name)
{
    if (applied_.program == name)
        applied_.program = ~0u;
    std::uint64_t key = 0;
    if (programStore_.textOf(name, &key))
        std::erase_if(builtRecipes_, [key](const auto& built) { return built.second == key; });
    programStore_.deleted(name);
    glDeleteProgram(name);
    notedStates_.clear();
}

void GlBackend::shaderGone(std::uint64_t serial)
{
    flushDraws();
    for (auto it = programs_.begin(); it != programs_.end();) {
        if (std::find(it->first.begin(), it->first.end(), serial) != it->first.end()) {
            deleteProgram(it->second.name);
            if (it->second.batched)
                deleteProgram(it->second.batched);
            if (it->second.batchedSingle)
                deleteProgram(it->second.batchedSingle);
            it = programs_.erase(it);
        } else {
            ++it;
        }
    }
    lastProgram_ = {};
    dropJoints(serial);
}

void GlBackend::bufferGone(GLuint name)
{
    flushDraws();
    if (!name)
        return;
    for (GLuint& bound : applied_.uniformBuffers)
        if (bound == name)
            bound = ~0u;
    // Vertex arrays keep their own record; a reused name must not look bound.
    applied_.vao = ~0u;
}

// ---------------------------------------------------------------------------
// Clears, copies, read-back

void GlBackend::clearRenderTargetView(RenderTargetView& view, const std::array<float, 4>& colour)
{
    GlTexture* texture = glTexture(view.texture.get());
    if (!texture || !makeCurrent())
        return;
    flushDraws();
    const auto level = static_cast<GLint>(view.desc.Texture2D.MipSlice);
    if (targetCleared(*view.texture, level, colour))
        return;
    if (texture->integer) {
        std::array<GLuint, 4> values{};
        for (std::size_t i = 0; i < 4; ++i)
            values[i] = static_cast<GLuint>(std::max(0.0f, colour[i]));
        glClearTexImage(texture->name, level, GL_RGBA_INTEGER, GL_UNSIGNED_INT, values.data());
    } else {
        glClearTexImage(texture->name, level, GL_RGBA, GL_FLOAT, colour.data());
    }
}

void GlBackend::clearDepthStencilView(DepthStencilView& view, UINT flags, float depth, UINT8 stencil)
{
    GlTexture* texture = glTexture(view.texture.get());
    if (!texture || !makeCurrent())
        return;
    flushDraws();
    const auto level = static_cast<GLint>(view.desc.Texture2D.MipSlice);
    const bool clearDepth = (flags & D3D11_CLEAR_DEPTH) != 0;
    const bool clearStencil = (flags & D3D11_CLEAR_STENCIL) != 0;
    const bool depthOnly = texture->attachment == GL_DEPTH_ATTACHMENT;
    const bool whole = clearDepth && (clearStencil || depthOnly);
    if (whole && !texture->stored) {
        // Without storage yet, the clear waits for it.
        texture->deferredClear = {true, depth, stencil};
        return;
    }
    const D3D11_TEXTURE2D_DESC& desc = view.texture->desc;
    if (whole && level == 0 && desc.MipLevels <= 1 && desc.ArraySize <= 1) {
        touchTexture(texture->name, Touch::Overwrite);
        HeldClear held;
        held.name = texture->name;
        held.kind = depthOnly ? HeldClear::Kind::Depth : HeldClear::Kind::DepthStencil;
        held.colour[0] = depth;
        held.stencil = stencil;
        holdClear(held);
        return;
    }
    touchTexture(texture->name, Touch::Write);
    if (whole) {
        clearWholeDepth(*texture, level, depth, stencil);
        return;
    }
    if (depthOnly)
        return;
    store(*texture);
    // One half of a depth-stencil buffer: a framebuffer clear, with the
    // write masks opened for it.
    std::array<GLuint, 8> none{};
    std::array<GLint, 8> levels{};
    const GLuint fbo = framebuffer(none, levels, 0, texture->name, level, texture->attachment);
    if (!fbo)
        return;
    glDisable(GL_SCISSOR_TEST);
    if (clearDepth) {
        glDepthMask(GL_TRUE);
        glClearNamedFramebufferfv(fbo, GL_DEPTH, 0, &depth);
    } else {
        glStencilMask(0xFF);
        const GLint value = stencil;
        glClearNamedFramebufferiv(fbo, GL_STENCIL, 0, &value);
    }
    applied_.depthStencil = ~0ull;
    applied_.rasterizer = ~0ull;
}

void GlBackend::copyResource(ID3D11Resource* destination, ID3D11Resource* source)
{
    if (!makeCurrent())
        return;
    flushDraws();
    if (Buffer* bd = asBuffer(destination)) {
        GlBuffer* d = glBuffer(bd);
        GlBuffer* s = glBuffer(asBuffer(source));
        if (d && s) {
            // The front end has copied the bytes already; a constant buffer
            // keeps nothing else.
            if (d->name && s->name)
                glCopyNamedBufferSubData(s->name, d->name, 0, 0, std::min(d->size, s->size));
            else if (d->name)
                glNamedBufferSubData(d->name, 0, std::min<GLsizeiptr>(d->size, static_cast<GLsizeiptr>(bd->data.size())),
                                     bd->data.data());
            d->paddedStale = true;
            ++d->version;
            d->maxIndex = std::max(d->maxIndex, s->maxIndex);
        }
        return;
    }
    Texture2D* td = asTexture2D(destination);
    Texture2D* ts = asTexture2D(source);
    GlTexture* d = glTexture(td);
    GlTexture* s = glTexture(ts);
    if (!d || !s)
        return;
    store(*s);
    store(*d);
    touchTexture(s->name, Touch::Read);
    touchTexture(d->name, Touch::Write);
    glCopyImageSubData(s->name, GL_TEXTURE_2D, 0, 0, 0, 0, d->name, GL_TEXTURE_2D, 0, 0, 0, 0,
                       static_cast<GLsizei>(ts->desc.Width), static_cast<GLsizei>(ts->desc.Height), 1);
}

HRESULT GlBackend::readPixels(Texture2D& texture, std::vector<std::uint8_t>& rgba)
{
    return readBack(texture, rgba);
}

HRESULT GlBackend::readBack(const Texture2D& texture, std::vector<std::uint8_t>& rgba)
{
    GlTexture* data = glTexture(&texture);
    if (!data || data->attachment != GL_COLOR_ATTACHMENT0 || data->integer)
        return E_INVALIDARG;
    if (!makeCurrent())
        return E_FAIL;
    flushDraws();
    touchTexture(data->name, Touch::Read);
    const std::size_t bytes = static_cast<std::size_t>(texture.desc.Width) * texture.desc.Height * 4;
    rgba.assign(bytes, 0);
    // Memory row 0 is the top row here as in Direct3D: no turning over.
    glGetTextureImage(data->name, 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(bytes), rgba.data());
    return S_OK;
}

namespace {

// Mesa's software rasterizer re-examines its "linear" fast paths at every
// draw that blends after a texture change, which costs more than the draw
// itself when every sprite binds its own texture. The knob must be set
// before the driver starts, so it is set when the program loads (unless the
// user set it); other drivers ignore it. Only the rasterizer's fast path is
// switched off: the same knob's "no_linear" would sample every texture with
// the nearest texel, whatever filter the game asked for.
//
// Its rasterizer threads meet at every draw that changes state; with one
// thread per core they contend with the game's own thread and the frame of
// sprites takes three times as long. Half the cores, at most four, keep a
// 640 x 480 frame fed best.
const bool g_softwareRasterizerTuned = [] {
    setenv("LP_PERF", "no_rast_linear", 0);
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned threads = std::clamp(cores / 2, 1u, 4u);
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
    return true;
}();

const VideoBackendRegistration g_registration("gl", [] { return std::make_unique<GlBackend>(); });

} // namespace

std::uint64_t compilerReleaseCount()
{
    return g_compilerReleases;
}

std::uint64_t textureBytesUploaded()
{
    return g_textureBytesUploaded;
}

} // namespace platform::d3d11::gl
