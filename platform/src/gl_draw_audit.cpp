// The draw audit on the OpenGL backend: a samples-passed query around each
// draw given to the driver, and its colour targets read back before and
// after it, compared pixel by pixel.
#include "gl_draw_audit.h"

#include <epoxy/gl.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "platform/draw_audit.h"
#include "platform/frame_log.h"

namespace platform::d3d11::gl {

// Measures what each driver draw did to the screen, in samples and in changed pixels, and ties it
// to the front-end draws it carried. Held draws queue their log sequence numbers; the before call
// snapshots the colour targets and opens a query, and the after call closes it, snapshots again,
// compares, and takes the carried numbers off the queue. Results pile up until a caller takes
// them. All of it shares one static state, so a before call must come ahead of its after call,
// with the same framebuffer bound.
bool g_drawAuditOn = false;

namespace {

// The pixels of one colour target of the bound framebuffer, read in a
// format that keeps every value the target can hold.
struct TargetPixels {
    GLuint texture = 0;
    GLint level = 0;
    std::size_t pixelBytes = 4;
    std::vector<std::uint8_t> bytes;
};

struct AuditState {
    // The frame log's records of the draws held back, oldest first.
    std::deque<std::uint64_t> held;
    std::vector<AuditedDraw> measured;
    std::vector<TargetPixels> before;
    std::vector<TargetPixels> after;
    // The query object, of the context it was made in.
    GLuint query = 0;
    SDL_GLContext queryContext = nullptr;
    bool counting = false;
};

AuditState& state()
{
    static AuditState audit;
    return audit;
}

// Refills the list in attachment order, which lets two reads be compared by position. It stays
// empty for framebuffer 0, which has no attached textures to read.
void readTargets(std::vector<TargetPixels>& targets)
{
    targets.clear();
    GLint fbo = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
    if (fbo == 0)
        return;
    const auto framebuffer = static_cast<GLuint>(fbo);
    for (GLenum i = 0; i < 8; ++i) {
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + i;
        GLint type = GL_NONE;
        glGetNamedFramebufferAttachmentParameteriv(framebuffer, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                                   &type);
        // Empty attachment points and renderbuffers are passed over, so an index in the list need
        // not be the attachment number.
        if (type != GL_TEXTURE)
            continue;
        GLint name = 0;
        GLint level = 0;
        glGetNamedFramebufferAttachmentParameteriv(framebuffer, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                                   &name);
        glGetNamedFramebufferAttachmentParameteriv(framebuffer, attachment, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL,
                                                   &level);
        TargetPixels target;
        target.texture = static_cast<GLuint>(name);
        target.level = level;
        GLint width = 0;
        GLint height = 0;
        GLint component = GL_NONE;
        glGetTextureLevelParameteriv(target.texture, level, GL_TEXTURE_WIDTH, &width);
        glGetTextureLevelParameteriv(target.texture, level, GL_TEXTURE_HEIGHT, &height);
        glGetTextureLevelParameteriv(target.texture, level, GL_TEXTURE_RED_TYPE, &component);
        GLenum format = GL_RGBA;
        GLenum componentType = GL_UNSIGNED_BYTE;
        if (component == GL_FLOAT) {
            componentType = GL_FLOAT;
            target.pixelBytes = 16;
        } else if (component == GL_INT || component == GL_UNSIGNED_INT) {
            format = GL_RGBA_INTEGER;
            componentType = GL_UNSIGNED_INT;
            target.pixelBytes = 16;
        }
        // A negative size would wrap to a huge unsigned number, hence the clamp. A 4 by 2 float
        // target takes 4 * 2 * 16 = 128 bytes.
        target.bytes.resize(static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)) *
                            target.pixelBytes);
        glGetTextureImage(target.texture, level, format, componentType, static_cast<GLsizei>(target.bytes.size()),
                          target.bytes.data());
        targets.push_back(std::move(target));
    }
}

// Pixels that differ in any target between the two reads.
std::uint64_t changedPixels(const std::vector<TargetPixels>& before, const std::vector<TargetPixels>& after)
{
    std::size_t most = 0;
    for (const TargetPixels& target : after)
        most = std::max(most, target.bytes.size() / target.pixelBytes);
    // One flag per pixel index, shared by the targets, so a pixel counts once however many of them
    // it changed in: pixels 3 and 5 in one target and 5 in another give 2.
    std::vector<bool> changed(most, false);
    for (std::size_t t = 0; t < after.size() && t < before.size(); ++t) {
        const TargetPixels& was = before[t];
        const TargetPixels& now = after[t];
        // Bytes are comparable only when both reads saw the same texture, level and size; this
        // also keeps the memcmp within both buffers.
        if (was.texture != now.texture || was.level != now.level || was.bytes.size() != now.bytes.size())
            continue;
        const std::size_t pixels = now.bytes.size() / now.pixelBytes;
        for (std::size_t p = 0; p < pixels; ++p) {
            const std::size_t at = p * now.pixelBytes;
            if (!changed[p] && std::memcmp(was.bytes.data() + at, now.bytes.data() + at, now.pixelBytes) != 0)
                changed[p] = true;
        }
    }
    return static_cast<std::uint64_t>(std::count(changed.begin(), changed.end(), true));
}

} // namespace

void auditHeldDraw()
{
    const FrameLog& log = frameLog();
    const DrawRecord* last = log.enabled() ? log.lastDraw() : nullptr;
    // A 0 still goes in when there is no record, so that the queue keeps one entry per held draw
    // and later counts stay in step.
    state().held.push_back(last ? last->sequence : 0);
}

void auditBeforeDraw()
{
    AuditState& audit = state();
    readTargets(audit.before);
    // Query objects are not shared between contexts, so a change of context needs a new one.
    if (!audit.query || audit.queryContext != SDL_GL_GetCurrentContext()) {
        glCreateQueries(GL_SAMPLES_PASSED, 1, &audit.query);
        audit.queryContext = SDL_GL_GetCurrentContext();
    }
    glBeginQuery(GL_SAMPLES_PASSED, audit.query);
    audit.counting = true;
}

void auditAfterDraw(std::uint32_t carried)
{
    AuditState& audit = state();
    if (!audit.counting)
        return;
    audit.counting = false;
    glEndQuery(GL_SAMPLES_PASSED);
    AuditedDraw draw;
    draw.draws = carried;
    GLuint64 samples = 0;
    // Asking for the result waits until the driver has finished the draw.
    glGetQueryObjectui64v(audit.query, GL_QUERY_RESULT, &samples);
    draw.samples = samples;
    readTargets(audit.after);
    draw.changed = changedPixels(audit.before, audit.after);
    const bool logged = frameLog().enabled();
    // With 7, 8, 9 held and 2 carried, the draw gets 7 and 8, and 9 waits for the next. Entries
    // are popped even when the log is off.
    for (std::uint32_t i = 0; i < carried && !audit.held.empty(); ++i) {
        if (logged)
            draw.records.push_back(audit.held.front());
        audit.held.pop_front();
    }
    audit.measured.push_back(std::move(draw));
}

} // namespace platform::d3d11::gl

namespace platform {

void setDrawAudit(bool on)
{
    d3d11::gl::AuditState& audit = d3d11::gl::state();
    audit.held.clear();
    audit.measured.clear();
    d3d11::gl::g_drawAuditOn = on;
}

bool drawAuditOn()
{
    return d3d11::gl::g_drawAuditOn;
}

std::vector<AuditedDraw> takeAuditedDraws()
{
    // Leaves an empty list behind, so each measured draw is handed out once.
    return std::exchange(d3d11::gl::state().measured, {});
}

} // namespace platform
