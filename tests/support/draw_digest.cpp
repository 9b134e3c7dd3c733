/*
 * Feeds the recorded parts of a draw through one running hash, in a fixed order that both public
 * functions share through addDraw. The hash carries over from each add to the next, so the same
 * parts in another order give another digest. A frame's draws are hashed first and its binds after
 * them, so how the two were interleaved does not show.
 */
#include "tests/support/draw_digest.h"

#include <vector>

namespace testing_support {

namespace {

void addBuffers(Digest& digest, const std::vector<platform::LoggedBuffer>& buffers)
{
    for (const platform::LoggedBuffer& buffer : buffers) {
        digest.add(buffer.name);
        digest.add(buffer.bytes.data(), buffer.bytes.size());
    }
}

void addDraw(Digest& digest, const platform::DrawRecord& draw)
{
    digest.add(draw.summary());
    addBuffers(digest, draw.vertexBuffers);
    for (const platform::LoggedStage* stage : {&draw.vs, &draw.gs, &draw.ps})
        addBuffers(digest, stage->constantBuffers);
    for (float factor : draw.blendFactor)
        digest.addValue(factor);
    digest.addValue(draw.blendFactorGiven);
    for (const D3D11_VIEWPORT& viewport : draw.viewports)
        digest.addValue(viewport);
}

} // namespace

std::uint64_t drawDigest(const platform::DrawRecord& draw)
{
    platform::DrawRecord anyFrame = draw;
    // Cleared on a copy, so equal draws from different frames match.
    anyFrame.frame = 0;
    Digest digest;
    addDraw(digest, anyFrame);
    return digest.value();
}

void Digest::add(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash_ ^= bytes[i];
        hash_ *= 1099511628211ull;
    }
}

void Digest::add(std::string_view text)
{
    add(text.data(), text.size());
    add("|", 1);
}

std::uint64_t lastFrameDigest(const platform::FrameLog& log, std::size_t* draws)
{
    // The counter is one past the last presented frame: 5 selects frame 4. At 0 it stays 0, as the
    // unsigned subtraction would wrap.
    const std::uint64_t frame = log.frame() > 0 ? log.frame() - 1 : 0;
    Digest digest;
    std::size_t count = 0;
    for (const platform::DrawRecord& draw : log.draws())
        if (draw.frame == frame) {
            addDraw(digest, draw);
            ++count;
        }
    for (const platform::BindRecord& bind : log.binds())
        if (bind.frame == frame) {
            digest.add(bind.call);
            digest.addValue(bind.slot);
            digest.add(bind.object.name);
            // Tells a bind of nothing from one of an object with an empty name.
            digest.addValue(static_cast<bool>(bind.object));
        }
    if (draws)
        *draws = count;
    return digest.value();
}

} // namespace testing_support
