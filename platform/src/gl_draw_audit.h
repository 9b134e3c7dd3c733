// The OpenGL backend's side of the draw audit (platform/draw_audit.h): the
// backend notes each front-end draw it holds back, and brackets each draw
// it hands to the driver.
#pragma once

#include <cstdint>

namespace platform::d3d11::gl {

// Set while the audit is on; read at every draw.
extern bool g_drawAuditOn;

// A front-end draw joined the draws held back for the driver.
void auditHeldDraw();
// The driver is about to draw into the bound framebuffer.
void auditBeforeDraw();
// It drew the `carried` draws held back first.
void auditAfterDraw(std::uint32_t carried);

} // namespace platform::d3d11::gl
