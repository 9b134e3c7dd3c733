// Draws over the field's picture limited to the field and a margin around
// it. Nothing outside the field shows: the frame picture covers it. What
// draws later in the frame read of the targets past the field stays within
// the margin, except a bomb's background, which may read anywhere; while
// one is on the field nothing is limited.
#pragma once

#include <optional>

#include <platform/d3d11.h>
#include <platform/d3dx.h>

// How far past the field, in screen units, the draws of one frame read the
// field's targets, all taken together: the pause blur 8 (its 5 x 5 taps at
// full strength) and 1 for filtering, the rain's bent samples 3, the
// filtering of a shaken field and of a boss's ripple 1 each.
inline constexpr double FIELD_READ_MARGIN = 32.0;

// The target pixels a box of target coordinates touches, its edges rounded
// outwards, cut to the screen.
D3D11_RECT screenRectAround(double left, double top, double right, double bottom);

// The target pixels a sprite's quad touches: width x height logical units
// from its top left corner, through the sprite's world matrix (which
// places it in target pixels), a pixel more on every side for the rounding
// of its corners, cut to the screen. Nothing when a corner lands nowhere
// finite.
std::optional<D3D11_RECT> placedQuadRect(const D3DXMATRIX& world, double width, double height);

// The field ("STG_SCREEN") grown by margin screen units on every side and
// cut to the screen, in target pixels.
D3D11_RECT fieldClipRect(double margin);

// A rectangle of target pixels is empty when it holds no pixel.
bool isEmptyRect(const D3D11_RECT& rect);
// The smallest rectangle holding both (an empty one adds nothing).
D3D11_RECT unitedRect(const D3D11_RECT& a, const D3D11_RECT& b);
// The pixels both hold; empty when they hold none in common.
D3D11_RECT commonRect(const D3D11_RECT& a, const D3D11_RECT& b);
// by pixels more on every side.
D3D11_RECT grownRect(const D3D11_RECT& rect, LONG by);

// Whether a bomb's background is on the field.
bool bombBackOnField();

// Limits the draws that follow to clip, in target pixels (a "_SCISSOR"
// rasterizer state); endFieldClip lifts the limit.
void beginClip(const D3D11_RECT& clip);
// Limits the draws that follow to the field and FIELD_READ_MARGIN (a
// "_SCISSOR" rasterizer state) and says true, unless a bomb's background is
// on the field; endFieldClip lifts the limit.
bool beginFieldClip();
// Limits the draws that follow to the field alone, for a draw over the
// screen whose pixels outside the field the frame picture covers before
// anything reads them; endFieldClip lifts the limit.
void beginFieldOnlyClip();
void endFieldClip();
