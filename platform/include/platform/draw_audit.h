// The draw audit: what each draw the OpenGL backend hands to its driver
// does to the pixels. While it is on, every such draw is measured by a
// samples-passed query, and its colour targets are read back before and
// after it; a merged run of sprites is one draw of the driver. It finds
// shading that changes nothing on screen, for tools and benchmarks: it
// stalls the driver at every draw, so it is for a few frames, never for
// play. Other backends measure nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

struct AuditedDraw {
    // The frame log's sequence numbers of the draws it carried, when the
    // log was recording; empty otherwise.
    std::vector<std::uint64_t> records;
    // The front end's draws it carried.
    std::uint32_t draws = 0;
    // Samples that passed the depth and stencil tests: the pixels shaded.
    std::uint64_t samples = 0;
    // Pixels whose bytes differ afterwards in any of its colour targets.
    std::uint64_t changed = 0;
};

// Starts or stops measuring; either forgets what was measured.
void setDrawAudit(bool on);
bool drawAuditOn();
// The draws measured since the audit was set or last taken, oldest first.
// A present hands the driver every draw the backend held back: take them
// after it.
std::vector<AuditedDraw> takeAuditedDraws();

} // namespace platform
