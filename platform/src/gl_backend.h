// The OpenGL 4.5 video backend: Direct3D 11 objects become GL objects on
// a core context of the swap chain's SDL window. glClipControl(UPPER_LEFT,
// ZERO_TO_ONE) keeps Direct3D's clip space, so the first row of every
// texture and target in memory is the top row, as in Direct3D; only the
// final blit to the window turns the picture over.
#pragma once

#include <epoxy/gl.h>

#include <SDL.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "gl_pipeline_list.h"
#include "platform/d3d11_backend.h"

namespace platform::d3d11::gl {

class GlBackend;

// Every GL counterpart knows its backend, so that it can delete its names
// with the right context current (or not at all once the window is gone,
// when the context takes them with it).
struct GlData : BackendData {
    explicit GlData(GlBackend& backend) : owner(&backend) {}
    GlBackend* owner;
};

struct GlBuffer final : GlData {
    using GlData::GlData;
    ~GlBuffer() override;
    // Constant buffers have no storage of their own: the shaders read them
    // as plain uniforms, or from a copy in the upload ring.
    GLuint name = 0;
    GLsizeiptr size = 0;
    bool constant = false;
    bool dynamic = false;
    // A zero-extended copy for draws that read past the end: Direct3D reads
    // zeros there, GL promises nothing.
    GLuint padded = 0;
    GLsizeiptr paddedSize = 0;
    bool paddedStale = true;
    std::uint32_t maxIndex = 0; // largest index held (index buffers)
    std::uint64_t version = 0; // counts the changes of the contents
};

struct GlTexture final : GlData {
    using GlData::GlData;
    ~GlTexture() override;
    bool heldPixels(const Texture2D& texture, std::vector<std::uint8_t>& rgba) const override;
    GLuint name = 0;
    GLenum internalFormat = 0;
    GLenum attachment = GL_COLOR_ATTACHMENT0; // where a framebuffer takes it
    bool integer = false;
    std::uint64_t shape = 0; // see textureShape
    // A depth buffer gets its storage when a draw first tests or writes it,
    // or something else reads it: most targets' depth buffers are only
    // ever cleared. A whole clear before then is remembered and made then.
    bool stored = true;
    GLsizei width = 0;
    GLsizei height = 0;
    struct DepthClear {
        bool pending = false;
        float depth = 1.0f;
        UINT8 stencil = 0;
    } deferredClear;
};

// What a shader compiled for one texture assumes of it: textures of one
// shape can share the slots of a merged draw without the driver compiling
// the shader again for every mix of them.
constexpr std::uint64_t textureShape(GLenum internalFormat, UINT width, UINT height, GLsizei levels)
{
    const auto powerOfTwo = [](UINT n) { return n != 0 && (n & (n - 1)) == 0; };
    return std::uint64_t{internalFormat} << 32 | static_cast<std::uint64_t>(levels) << 2 |
           std::uint64_t{powerOfTwo(width)} << 1 | std::uint64_t{powerOfTwo(height)};
}

constexpr GLsizei shapeLevels(std::uint64_t shape)
{
    return static_cast<GLsizei>((shape & 0xFFFFFFFFu) >> 2);
}

struct GlShader final : GlData {
    using GlData::GlData;
    ~GlShader() override;
    GLenum type = 0; // GL_VERTEX_SHADER, ...
    std::uint64_t serial = 0;
    const ShaderBinary* binary = nullptr;
    // The GLSL the driver accepted, compiled again for each program.
    std::string source;
};

struct GlLayout final : GlData {
    using GlData::GlData;
    ~GlLayout() override;
    GLuint vao = 0;
    // Per input slot: bytes an element reads past a vertex's start, and
    // whether the slot advances per instance.
    std::array<GLsizeiptr, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> slotEnd{};
    std::uint32_t slotsUsed = 0;
    std::uint32_t instanceSlots = 0;
    struct Bound {
        GLuint name = ~0u;
        GLintptr offset = 0;
        GLsizei stride = 0;
    };
    std::array<Bound, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> bound{};
    GLuint boundElements = ~0u;
    // The float elements of slot 0 the shader reads, packed one after the
    // other: how a merged draw carries a quad's vertices in its record.
    // Empty when the layout has elements of other kinds or slots.
    struct Packed {
        std::uint32_t location = 0;
        UINT byteOffset = 0;
        GLsizei words = 0;
    };
    std::vector<Packed> packed;
    GLsizei packedWords = 0;
    // The packed elements lie one after the other from the vertex's start,
    // in their order: a vertex of packedWords words is its own packing.
    bool packedAsStored = false;
    std::uint64_t serial = 0;
    // The elements as a pipeline recipe names them (see recipeElements).
    std::vector<std::uint32_t> recipeWords;
};

struct GlSampler final : GlData {
    using GlData::GlData;
    ~GlSampler() override;
    GLuint name = 0;
    GLuint oneLevel = 0; // the same filters without mipmaps
};

// Every program the backend links, by the text it is linked from: what a
// pipeline recipe names it by. A program can be linked ahead of its first
// draw; the first link of the same text then takes it instead of linking
// again, and with it whatever the driver compiled for its draws.
class ProgramStore {
public:
    ProgramStore() = default;
    ProgramStore(const ProgramStore&) = delete;
    ProgramStore& operator=(const ProgramStore&) = delete;

    // A program of these stages, each compiled for it and let go once
    // linked (the driver keeps what the program needs), or the one linked
    // ahead from the same text; `ok` tells whether all compiled and linked.
    // The program is made either way, for its log.
    GLuint link(std::vector<ProgramText::Stage> stages, bool& ok);
    // Links `text` ahead and gives it what it was given once linked; the
    // store keeps it until a link takes it. 0 when it does not link.
    GLuint linkAhead(const ProgramText& text);
    // A program of the text of that key, taken or linked ahead; 0 if none.
    GLuint find(std::uint64_t key) const;
    // The key and text of a program the store made; null for others.
    const ProgramText* textOf(GLuint program, std::uint64_t* key = nullptr);
    // Its owner deleted the program.
    void deleted(GLuint program);
    // The programs linked ahead that no link has taken.
    std::vector<GLuint> aheadPrograms() const;
    // The programs linked (not taken from ahead) since the last call.
    std::vector<GLuint> takeLinked();

private:
    struct Entry {
        std::uint64_t key = 0;
        ProgramText text;
        bool ahead = false;
        // The sampler units and block bindings are read back once, the
        // first time a recipe names the program.
        bool assignmentsKnown = false;
    };
    std::unordered_map<GLuint, Entry> entries_;
    std::unordered_multimap<std::uint64_t, GLuint> byKey_;
    std::vector<GLuint> linked_;
};

struct GlJoint;

// A program linked from one vertex, geometry and pixel shader.
struct GlProgram {
    GLuint name = 0;
    bool linked = false;
    struct Unit {
        int stage = 0;
        UINT textureSlot = 0;
        UINT samplerSlot = 0;
        bool fetchOnly = false; // texel loads: no sampler
        std::string sampler;    // the GLSL sampler's name
        // The members of a joint program that sample it (bit i: member i);
        // every draw of a program of one pixel shader.
        std::uint32_t readers = ~0u;
    };
    std::vector<Unit> units; // index = texture unit
    // Large constant buffers are uniform blocks, read from a copy of the
    // buffer in the upload ring.
    struct Block {
        int stage = 0;
        UINT slot = 0;
        GLuint binding = 0;
        GLsizeiptr size = 0;
        // The copy last made: of which buffer and version, where, in which turn.
        std::uint64_t buffer = ~0ull;
        std::uint64_t version = ~0ull;
        std::uint64_t turn = ~0ull;
        GLintptr offset = 0;
    };
    std::vector<Block> blocks;
    // Small constant buffers are plain uniform arrays of the program. A
    // draw's values of all of them, in this order, make its record.
    struct Uniform {
        int stage = 0;
        UINT slot = 0;
        GLint location = -1;
        GLsizei registers = 0;
        GLsizei first = 0; // register of the record where this one starts
    };
    std::vector<Uniform> uniforms;
    GLsizei recordRegisters = 0;
    std::array<const GlShader*, STAGE_COUNT> shaders{};
    std::vector<std::uint8_t> uploaded; // the record the uniforms hold now
    std::uint32_t outputs = 0; // colour outputs the pixel shader writes
    // The pixel shader writes one colour to its first two targets.
    bool sameColours = false;
    // Draws of this program may be merged into one instanced draw of its
    // batched twin, which reads each instance's record from the ring.
    bool mergeable = false;
    std::uint32_t mostMerged = 1; // draws one batched draw takes
    // The records are laid out for the twins once a run first wants one;
    // each twin is linked when a run first wants it.
    bool twinLaidOut = false;
    GLuint batched = 0; // the twin, with texture slots where there are slots
    GLuint batchedSingle = 0; // the twin without texture slots, where there are slots
    bool batchedFailed = false; // no twin can be made
    bool slotsFailed = false;
    bool batchedSingleFailed = true; // or not wanted: no texture slots
    // A batched draw's record: the uniforms, then one register telling the
    // instance's texture slot for each unit and whether its vertices follow,
    // then those vertices (packed as the twin's input layout packs them).
    GLsizei batchRegisters = 0;
    // The textures a batched draw can spread over for each unit: unit u,
    // slot j is texture unit u + j * units.size().
    std::uint32_t textureSlots = 1;
    // The input layout whose vertices the twin reads from records; 0 none.
    std::uint64_t vertexLayout = 0;
    GLsizei vertexWords = 0;
    std::vector<GlLayout::Packed> vertexPacked; // that layout's packing
    // The vertex shader numbers vertices itself: its runs stay instanced,
    // as a plain draw of a run numbers them otherwise.
    bool readsVertexId = false;
    // Whether each twin (with slots, without) reads its run as one plain
    // draw: the twin the switch was found for, where, and what it holds.
    struct FlatSwitch {
        GLuint twin = 0;
        GLint location = -1;
        GLint value = 0;
    };
    std::array<FlatSwitch, 2> flatSwitches{};
    // A joint program's register whose first number tells which member's
    // pixel shader a draw runs; -1 for other programs.
    GLsizei memberRegister = -1;
    const GlJoint* joint = nullptr; // the joint this program is of
};

// Programs that differ only in their pixel shader, whose draws take turns
// (a laser's beam, then its head), each break the other's run: a software
// rasterizer then sets up its pixel state again at every draw. Their draws
// go through one joint program instead, whose pixel stage runs the shader
// of the draw's member, so that the run merges. Each member samples
// texture units of its own, which the other members' draws leave alone.
struct GlJoint {
    static constexpr std::size_t MOST_MEMBERS = 3;
    std::array<GlProgram*, MOST_MEMBERS> members{};
    std::size_t count = 0;
    ShaderBinary binary; // what the joint pixel stage reads
    std::unique_ptr<GlShader> pixel;
    GlProgram program; // not linked when the members cannot be joined
    // For each member: the joint's unit of each of its own units, and the
    // register of the joint's record where each of its uniforms starts.
    std::array<std::vector<std::size_t>, MOST_MEMBERS> unitsOf;
    std::array<std::vector<GLsizei>, MOST_MEMBERS> uniformsOf;
};

// A persistently mapped buffer the CPU fills for the GPU in turns: the
// buffer is cut into segments, and a segment is written again only once
// the GPU has passed the fence set after the last draw that reads it.
class UploadRing {
public:
    bool create(GLsizeiptr size);
    void destroy();
    // Room for `bytes` at an offset aligned to `alignment`: where to write,
    // null when more than a segment is asked for.
    std::uint8_t* allocate(GLsizeiptr bytes, GLsizeiptr alignment, GLintptr& offset);
    // After a draw: fences the segments left behind. Draws read only what
    // was written in the current segment or just before moving on.
    void fenceLeftSegments()
    {
        if (unfenced_)
            placeFences();
    }
    GLuint name() const { return name_; }
    // Counts the moves to a new segment: a copy made in the current turn
    // may be read by further draws.
    std::uint64_t turn() const { return turn_; }
    GLsizeiptr segmentSize() const { return size_ / SEGMENTS; }

private:
    static constexpr int SEGMENTS = 8;
    void placeFences();
    GLuint name_ = 0;
    std::uint8_t* mapped_ = nullptr;
    GLsizeiptr size_ = 0;
    GLsizeiptr head_ = 0;
    int segment_ = 0;
    std::uint64_t turn_ = 0;
    std::uint32_t unfenced_ = 0; // segments left without a fence yet
    std::array<GLsync, SEGMENTS> fences_{};
};

class GlBackend final : public VideoBackend {
public:
    GlBackend();
    ~GlBackend() override;

    HRESULT initialize(const DXGI_SWAP_CHAIN_DESC& desc, Texture2D& backBuffer) override;

    HRESULT createBuffer(Buffer& buffer) override;
    HRESULT createTexture2D(Texture2D& texture) override;
    HRESULT createRenderTargetView(RenderTargetView& view) override;
    HRESULT createDepthStencilView(DepthStencilView& view) override;
    HRESULT createShaderResourceView(ShaderResourceView& view) override;
    HRESULT createVertexShader(VertexShader& shader) override;
    HRESULT createPixelShader(PixelShader& shader) override;
    HRESULT createGeometryShader(GeometryShader& shader) override;
    HRESULT createInputLayout(InputLayout& layout) override;
    HRESULT createSamplerState(SamplerState& sampler) override;

    void bufferUpdated(Buffer& buffer) override;
    void textureUpdated(Texture2D& texture) override;
    void copyResource(ID3D11Resource* destination, ID3D11Resource* source) override;
    void clearRenderTargetView(RenderTargetView& view, const std::array<float, 4>& colour) override;
    void clearDepthStencilView(DepthStencilView& view, UINT flags, float depth, UINT8 stencil) override;
    void draw(const PipelineState& state, const DrawCall& call) override;
    HRESULT present(UINT syncInterval, UINT flags) override;
    HRESULT setFullscreenState(bool fullscreen) override;
    HRESULT readPixels(Texture2D& texture, std::vector<std::uint8_t>& rgba) override;

    // Makes this backend's context current; false when its window is gone.
    bool makeCurrent();
    void prefetchPipelines(const std::string& scene) override;
    void recordPipelinesFor(const std::string& scene) override;
    bool prefetchedPipelinesReady() const override { return warmQueue_.empty(); }
    HRESULT readBack(const Texture2D& texture, std::vector<std::uint8_t>& rgba);
    // Called by counterparts as they go.
    void textureGone(GLuint name);
    void shaderGone(std::uint64_t serial);
    void bufferGone(GLuint name);
    void samplerGone(const GlSampler& sampler);
    void layoutGone(const GlLayout& layout);
    void forgetUnits();
    // What is about to be done with a texture's pixels, for textures that
    // share them with another (see SharedPair).
    enum class Touch { Read, Write, Overwrite };
    void touchTexture(GLuint name, Touch how);
    // A whole clear of a single-level target is held back (true), else the
    // caller clears at once.
    bool targetCleared(const Texture2D& texture, GLint level, const std::array<float, 4>& colour);
    // Gives a depth buffer made without storage its storage (and the clear
    // it was given meanwhile).
    void store(GlTexture& texture);
    // Issues the draws held back for merging.
    void flushDraws()
    {
        if (pending_.draws)
            drawPending();
    }

private:
    HRESULT createShader(ShaderCode& code, ObjectCore& core, GLenum type, const char* prefix);
    void letCopyGo(Texture2D& texture);
    GlProgram* program(const PipelineState& state);
    // Reads what a linked program's stages use: its uniforms and blocks,
    // texture units, outputs, and whether its draws can merge.
    void describeProgram(GlProgram& linked);
    // The program a draw of `plain` goes through: the joint program of the
    // programs it takes turns with (`drawMember_` tells which member it
    // is), else `plain` itself.
    GlProgram* jointFor(GlProgram& plain);
    void makeJoint(GlJoint& joint);
    void drawAsMember(const GlProgram& joint, const std::uint8_t* record);
    // Sets a uniform array of the program to `values`, unless it holds them.
    void setUniform(GlProgram& program, const GlProgram::Uniform& u, const std::uint8_t* values);
    void dropJoints(std::uint64_t serial);
    GLuint framebuffer(const std::array<GLuint, 8>& colours, const std::array<GLint, 8>& levels, UINT count,
                       GLuint depth, GLint depthLevel, GLenum depthAttachment);
    bool bindTargets(const PipelineState& state, const GlProgram& program);
    UINT shareTargets(const PipelineState& state, const GlProgram& program, const std::array<GLuint, 8>& colours,
                      const std::array<GLint, 8>& levels, UINT count);
    // Held-back clears (see HeldClear).
    struct HeldClear;
    void holdClear(const HeldClear& clear);
    bool takeHeldClear(GLuint name, HeldClear& clear);
    void settleClear(GLuint name);
    void handOnPair(GLuint first);
    void clearHeld(GLuint fbo, const std::array<HeldClear, 9>& clears, std::uint32_t held, UINT drawn, UINT count);
    void applyBlend(const PipelineState& state, const GlProgram& program, UINT targets);
    void applyDepthStencil(const PipelineState& state);
    void applyRasterizer(const PipelineState& state);
    void applyViewport(const PipelineState& state);
    void applyScissor(const PipelineState& state);
    void bindConstantBuffers(const PipelineState& state, GlProgram& program);
    void gatherRecord(const PipelineState& state, const GlProgram& program, std::uint8_t* record) const;
    struct UnitBinding {
        GLuint texture = 0;
        GLuint sampler = 0;
        std::uint64_t shape = 0;
        bool operator==(const UnitBinding&) const = default;
    };
    UnitBinding unitBinding(const PipelineState& state, const GlProgram::Unit& unit) const;
    // These take the draw's bindings of the program's units, in its order.
    bool texturesFitRun(const GlProgram& program, const UnitBinding* units) const;
    bool runOfOneTexture(const GlProgram& program) const;
    void bindTextures(const GlProgram& program, const UnitBinding* units);
    void slotTextures(const GlProgram& program, const UnitBinding* bindings, float* slots);
    void bindUnit(std::size_t unit, const UnitBinding& binding);
    bool bindVertexInput(const PipelineState& state, const DrawCall& call, GLsizei indexSize, bool mayCarry,
                         bool& carried);
    void packVertices(const PipelineState& state, const DrawCall& call, const GlLayout& layout,
                      std::uint8_t* to) const;
    void bindUniformRange(GLuint binding, GLuint name, GLintptr offset, GLsizeiptr size);
    bool linkBatched(GlProgram& program, const GlLayout* layout, bool slots);
    void linkWantedTwin(GlProgram& program);
    void linkForRun(GlProgram& program, std::uint32_t draws);
    void drawPending();
    void issueDraw(GLsizei instances);
    void issueDrawCall(GLsizei instances);
    void issueFlatDraw(GLsizei draws);
    // Counts a draw handed to the driver; every DRAWS_PER_FLUSH of them the
    // driver's queue is handed on, and the hand-over before waited for.
    void drawQueued();
    static constexpr std::uint32_t DRAWS_PER_FLUSH = 64;
    // A buffer name that holds at least `bytes`: the buffer itself, or its
    // zero-extended copy.
    GLuint readableBuffer(Buffer& buffer, GLsizeiptr bytes);
    GLuint zeroBuffer(GLsizeiptr bytes);
    void forgetAppliedState();
    void releaseHeapAfterLinks();
    void deleteProgram(GLuint name);

    // Pipelines drawn ahead (gl_pipelines.cpp). A draw handed to the driver
    // in a recorded scene notes its pipeline, and present the programs
    // linked in the frame; present draws the queued recipes of a
    // prefetched scene into small targets of their own, a few
    // milliseconds' worth each frame.
    void notePipeline(GLenum mode, GLsizei indexSize, bool instanced);
    void noteLinkedPrograms();
    void noteRecipe(PipelineRecipe recipe, GLuint program);
    std::uint64_t stateKey(GLenum mode, GLsizei indexSize, bool instanced) const;
    bool describePipeline(GLenum mode, GLsizei indexSize, bool instanced, PipelineRecipe& recipe);
    std::size_t unitsRead(const GlProgram& program, GLuint name) const;
    void drawQueuedPipelines();
    bool drawRecipe(const PipelineRecipe& recipe);
    GLuint scratchFramebuffer(const std::vector<std::uint32_t>& formats);
    GLuint scratchTexture(std::uint64_t shape);
    GLuint scratchSampler(const std::vector<std::uint32_t>& words);
    GLuint scratchArrays(const std::vector<std::uint32_t>& elements, bool busy, bool* made = nullptr);
    void rebindScratchArrays(GLuint vao, const std::vector<std::uint32_t>& elements, GLintptr offset);
    void dropScratch();
    void closeRecordedScene();
    GLuint flatArrays();
    HWND window_ = nullptr;
    SDL_Window* sdl_ = nullptr;
    SDL_GLContext context_ = nullptr;
    UINT width_ = 0;
    UINT height_ = 0;
    GLuint backBuffer_ = 0; // the swap chain's colour texture (owned by its counterpart)

    std::unique_ptr<GlLayout> emptyLayout_; // the vertex arrays of draws without an input layout
    // A run whose draws carry their vertices goes as one list of triangles:
    // a vertex array without inputs, whose element buffer numbers the
    // triangles of MOST_MERGED quads, then of as many single triangles.
    GLuint flatVao_ = 0;
    GLuint flatIndices_ = 0;
    GLuint blackTexture_ = 0; // what an empty texture slot reads: transparent black
    GLuint defaultSampler_ = 0;
    GLuint zeros_ = 0;
    GLsizeiptr zerosSize_ = 0;
    UploadRing ring_;
    GLint uniformAlignment_ = 256;
    GLint fragmentUnits_ = 16;
    GLsizei recordBlockRegisters_ = 1024;
    bool mergeDraws_ = true;
    // Off (ORVALE_GL_NO_JOINT): programs that take turns are not joined.
    bool jointDraws_ = true;
    // Off (ORVALE_GL_NO_SCISSOR): draws ignore their scissor rectangle, to
    // show that a clipped draw changes no pixel that is seen.
    bool scissorDraws_ = true;
    // Textures of one level are sampled through their sampler's twin
    // without mipmaps.
    bool oneLevelSamplers_ = true;
    std::uint32_t drawsSinceFlush_ = 0;
    // Links seen at the last frame, and frames since the count last moved.
    std::uint64_t linksSeen_ = 0;
    std::uint32_t framesSinceLink_ = 0;
    bool heapReleased_ = true;
    GLsync flushFence_ = nullptr;

    // Draws held back: the same draw, under the same state, of one
    // mergeable program, differing only in their records. State is applied
    // as usual; whatever would change it first issues these draws.
    struct Pending {
        GlProgram* program = nullptr;
        GLenum mode = GL_NONE;
        DrawCall call{};
        GLsizei indexSize = 0;
        std::uintptr_t indexOffset = 0;
        std::uint32_t draws = 0;
        std::vector<std::uint8_t> records; // batchRegisters each
        const GlLayout* layout = nullptr;
        // Draws that bound other textures or vertices than the run's first
        // can go only as one batched draw.
        bool wide = false;
        bool twinWanted = false;
        // Every draw so far carries its vertices in its record: the run can
        // go as one plain draw.
        bool flat = false;
        static constexpr std::size_t MOST_SLOTS = 8;
        static constexpr std::size_t MOST_UNITS = 3;
        std::array<std::array<UnitBinding, MOST_SLOTS>, MOST_UNITS> slots{};
        std::array<std::uint32_t, MOST_UNITS> slotsUsed{};
        // Units of a joint program that no draw of the run reads yet (bit u: unit u).
        std::uint32_t unread = 0;
    } pending_;

    ProgramStore programStore_;
    std::map<std::array<std::uint64_t, 3>, GlProgram> programs_;
    struct LastProgram {
        std::array<std::uint64_t, 3> key{};
        GlProgram* program = nullptr;
    } lastProgram_;
    // Joint programs by their vertex, geometry and members' pixel shaders.
    std::map<std::array<std::uint64_t, 2 + GlJoint::MOST_MEMBERS>, GlJoint> joints_;
    // The programs of the last draws, the last first, and the joint program
    // the last went through.
    std::array<GlProgram*, GlJoint::MOST_MEMBERS> recentPrograms_{};
    GlJoint* lastJoint_ = nullptr;
    std::uint32_t drawMember_ = 0;

    struct FramebufferKey {
        std::array<GLuint, 8> colours{};
        std::array<GLint, 8> levels{};
        UINT count = 0;
        GLuint depth = 0;
        GLint depthLevel = 0;
        auto operator<=>(const FramebufferKey&) const = default;
    };
    std::map<FramebufferKey, GLuint> framebuffers_;
    // The framebuffer found last, forgotten whenever a texture goes: the
    // driver may give its name to the next texture made.
    struct LastFramebuffer {
        FramebufferKey key{};
        GLuint name = 0;
        bool known = false;
    } lastFramebuffer_;

    // A pair of targets cleared alike and then drawn to together, every
    // draw writing one colour to both, hold the same pixels: the second is
    // left alone and the draws go to the first only, which halves the
    // software rasterizer's blending and stores. Whatever else reads or
    // writes either of them first copies the first's pixels to the second.
    struct SharedPair {
        GLuint first = 0;
        GLuint second = 0;
        GLsizei width = 0;
        GLsizei height = 0;
    };
    std::vector<SharedPair> sharedPairs_;
    // Single-level colour targets cleared and not written since.
    struct Cleared {
        GLuint name = 0;
        std::array<float, 4> colour{};
        GLenum format = 0;
        GLsizei width = 0;
        GLsizei height = 0;
    };
    std::vector<Cleared> cleared_;
    bool shareTargets_ = true;

    // A whole clear of a target not done yet. It is done when something
    // first reads or writes the target: by the next draw to it, as a clear
    // of the framebuffer that draw binds, which the software rasterizer
    // folds into its tiles on its own threads, else with glClearTexImage,
    // which fills the texture on this thread after waiting for the draws
    // before. A target cleared again, or deleted, first is never cleared;
    // a depth buffer only once a draw tests depth or stencil. A pair's
    // first cleared keeps its pair until then, so that its pixels go to the
    // second only if the second is not cleared first.
    struct HeldClear {
        enum class Kind { Colour, Integer, Depth, DepthStencil };
        GLuint name = 0;
        Kind kind = Kind::Colour;
        std::array<float, 4> colour{}; // the depth in [0]
        std::array<GLuint, 4> integers{};
        GLint stencil = 0;
    };
    std::vector<HeldClear> heldClears_;

    // What is set on the GL context, so that repeated binds cost nothing.
    // It stays: each draw hands over the device's whole pipeline state, and
    // only this says which of it the driver has already; alike sprites
    // would otherwise make a dozen GL calls each. Whatever sets GL state
    // outside the draws forgets the part it touched. The frame log plays
    // no part here, so logged and unlogged runs apply the same.
    static constexpr std::size_t MOST_TEXTURE_UNITS = 64;
    struct Applied {
        GLuint program = ~0u;
        GLuint framebuffer = ~0u;
        UINT drawBuffers = ~0u;
        std::uint64_t blend = ~0ull;
        std::uint32_t colourMaskKey = ~0u;
        std::array<float, 4> blendFactor{-1, -1, -1, -1};
        std::uint64_t depthStencil = ~0ull;
        UINT stencilRef = ~0u;
        std::uint64_t rasterizer = ~0ull;
        std::array<float, 6> viewport{-1, -1, -1, -1, -1, -1};
        std::array<LONG, 4> scissor{-1, -1, -1, -1};
        GLuint vao = ~0u;
        std::array<GLuint, 64> uniformBuffers{};
        std::array<GLintptr, 64> uniformOffsets{};
        std::array<GLsizeiptr, 64> uniformSizes{};
        std::array<GLuint, MOST_TEXTURE_UNITS> textures{};
        std::array<GLuint, MOST_TEXTURE_UNITS> samplers{};
        // What the serials above stand for, as a pipeline recipe names it.
        D3D11_BLEND_DESC blendDesc{};
        D3D11_DEPTH_STENCIL_DESC depthDesc{};
        D3D11_RASTERIZER_DESC rasterDesc{};
        const GlLayout* layout = nullptr; // of the vertex array bound, when a layout's
    } applied_;
    // The write masks last worked out, and what they were worked out for:
    // the blend state's serial, the program's outputs and the targets.
    struct ColourMasks {
        std::uint64_t blend = ~0ull;
        std::uint32_t outputs = ~0u;
        UINT targets = ~0u;
        std::uint32_t key = 0;
    } masks_;
    // What the units of the program of the draw being made are to hold.
    std::array<UnitBinding, MOST_TEXTURE_UNITS> drawUnits_{};

    // Pipelines kept between runs (see PipelineList): the list, the scene
    // whose draws are noted, the states noted in it so far, the recipes
    // whose pipelines the driver has built in this run (with their
    // programs' keys), and the recipes waiting to be drawn ahead.
    std::unique_ptr<PipelineList> pipelines_;
    std::string recordedScene_;
    std::unordered_set<std::uint64_t> notedStates_;
    std::unordered_map<std::uint64_t, std::uint64_t> builtRecipes_;
    std::deque<PipelineRecipe> warmQueue_;
    // What a recipe needs to know of the names bound: a texture's shape,
    // a sampler's description (and whether it is the twin without
    // mipmaps), a framebuffer's formats.
    struct SamplerFacts {
        D3D11_SAMPLER_DESC desc{};
        bool oneLevel = false;
    };
    std::unordered_map<GLuint, std::uint64_t> textureShapes_;
    std::unordered_map<GLuint, SamplerFacts> samplerFacts_;
    std::unordered_map<GLuint, std::vector<std::uint32_t>> framebufferFormats_;
    // The small targets, textures, samplers and vertex arrays recipes are
    // drawn with.
    struct ScratchTargets {
        GLuint fbo = 0;
        std::vector<GLuint> textures;
    };
    std::map<std::vector<std::uint32_t>, ScratchTargets> scratchFramebuffers_;
    std::map<std::uint64_t, GLuint> scratchTextures_;
    std::map<std::vector<std::uint32_t>, GLuint> scratchSamplers_;
    std::map<std::vector<std::uint32_t>, GLuint> scratchArrays_;
};

// GL state made from Direct3D state descriptions, as a draw applies it
// and as a pipeline recipe is drawn ahead with it.
void applyBlendDesc(const D3D11_BLEND_DESC& desc);
void applyColourMasks(std::uint32_t key);
void applyDepthStencilDesc(const D3D11_DEPTH_STENCIL_DESC& desc, UINT stencilRef);
void applyRasterizerDesc(const D3D11_RASTERIZER_DESC& desc);
// A sampler's parameters; `oneLevel` for its twin without mipmaps.
void applySamplerDesc(GLuint sampler, const D3D11_SAMPLER_DESC& desc, bool oneLevel);
// Whether the driver reads a vertex array of a recipe's elements (their
// words as a recipe keeps them) otherwise once the array has been given new
// buffers draw after draw, as the game's are: it then takes the array for
// one that changes every draw and reads each input from the start of a
// buffer of its own, which differs for all but a lone input at offset 0.
bool busyArraysReadOtherwise(const std::vector<std::uint32_t>& elements);
// GLSL text: a character of an identifier, and every use of `name` as a
// whole identifier, from `from` on, replaced.
bool identifierChar(char c);
void replaceIdentifier(std::string& glsl, const std::string& name, const std::string& with, std::size_t from);
// The pixel stage of a joint program of these pixel shaders (their GLSL,
// stage prefixes given): the member whose number the first register of
// `selector` holds runs. Member i's functions, and its samplers, each
// named in `samplers[i]`, get names of their own. Empty when the shaders
// are not in the shape the translation gives them, or declare the same
// name differently.
std::string jointPixelSource(const std::vector<const std::string*>& members,
                             const std::vector<std::vector<std::string>>& samplers, const std::string& selector);
// The name a joint program gives member `member`'s `name`.
std::string jointName(std::size_t member, const std::string& name);
// The attribute of a vertex array for an element of an input layout.
void applyVertexElement(GLuint vao, GLuint location, DXGI_FORMAT format, UINT byteOffset, UINT slot, bool perInstance,
                        UINT stepRate);

// Draws that went to the first of two targets holding the same pixels
// alone, since the program started; for tests.
std::uint64_t sharedTargetDrawCount();
// Programs linked (twins included) since the program started.
std::uint64_t programLinkCount();
// Pipelines built at one of the game's draws rather than ahead, counted
// while a scene's pipelines are recorded, since the program started.
std::uint64_t pipelinesBuiltAtDraws();
// Bytes of texture pixels handed to the driver since the program started.
std::uint64_t textureBytesUploaded();
// Recipes of prefetched scenes made ahead (programs linked, pipelines
// drawn) since the program started; for tests.
std::uint64_t recipesMadeAhead();
// Times the driver's compiler was let go once links had gone quiet, since
// the program started; for tests.
std::uint64_t compilerReleaseCount();
// Draws that went in merged runs drawn as one plain draw of triangles,
// since the program started; for tests.
std::uint64_t plainMergedDrawCount();

} // namespace platform::d3d11::gl
