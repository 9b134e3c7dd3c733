/*
 * Turns boxes and sprite quads into pixel rectangles, combines them, and uses them as scissor
 * limits on the shared g_graphics. Right and bottom lie one past the last pixel, so boxes round
 * down at the top left and up at the bottom right. The begin functions set a rectangle and a
 * scissoring rasterizer state, which later draws inherit until endFieldClip puts the plain state
 * back.
 */
#include "game/stg/field_clip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include <kestrix/direct3d11_wrapper.h>

#include "game/framework/effect_manager.h"
#include "game/framework/globals.h"
#include "game/player/bomb_background.h"

D3D11_RECT screenRectAround(double left, double top, double right, double bottom)
{
    const double width = 640.0 * g_screenScaleX;
    const double height = 480.0 * g_screenScaleY;
    // Clamped while still a double, so a huge coordinate cannot overflow LONG; a box wholly off
    // one side collapses to an empty rectangle.
    const auto inside = [](double value, double limit) { return static_cast<LONG>(std::clamp(value, 0.0, limit)); };
    return {inside(std::floor(left), width), inside(std::floor(top), height), inside(std::ceil(right), width),
        inside(std::ceil(bottom), height)};
}

std::optional<D3D11_RECT> placedQuadRect(const D3DXMATRIX& world, double width, double height)
{
    const double right = width * g_screenScaleX;
    const double bottom = height * g_screenScaleY;
    double left = INFINITY, top = INFINITY, rightmost = -INFINITY, lowest = -INFINITY;
    // All four corners are needed, since under rotation or mirroring any of them can be the
    // outermost.
    for (const auto& [u, v] : {std::array<double, 2>{0.0, 0.0}, {right, 0.0}, {0.0, bottom}, {right, bottom}}) {
        const double x = u * world._11 + v * world._21 + world._41;
        const double y = u * world._12 + v * world._22 + world._42;
        // Comparisons with NaN are false, so min and max could silently pass over such a corner.
        if (!std::isfinite(x) || !std::isfinite(y))
            return std::nullopt;
        left = std::min(left, x);
        top = std::min(top, y);
        rightmost = std::max(rightmost, x);
        lowest = std::max(lowest, y);
    }
    return screenRectAround(left - 1.0, top - 1.0, rightmost + 1.0, lowest + 1.0);
}

D3D11_RECT fieldClipRect(double margin)
{
    const std::shared_ptr<D3D11_VIEWPORT> field = getHashTableValue(g_graphics->viewports, "STG_SCREEN");
    if (!field)
        return screenRectAround(0.0, 0.0, 640.0 * g_screenScaleX, 480.0 * g_screenScaleY);
    // The viewport is already in target pixels, so only the margin is scaled: 32 units at scale 2
    // add 64 pixels.
    const double x = margin * g_screenScaleX;
    const double y = margin * g_screenScaleY;
    return screenRectAround(field->TopLeftX - x, field->TopLeftY - y, field->TopLeftX + field->Width + x,
        field->TopLeftY + field->Height + y);
}

bool isEmptyRect(const D3D11_RECT& rect)
{
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

D3D11_RECT unitedRect(const D3D11_RECT& a, const D3D11_RECT& b)
{
    // Without this, an all-zero rectangle would stretch the union of 100..200 to 0..200.
    if (isEmptyRect(a))
        return b;
    if (isEmptyRect(b))
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
        std::max(a.bottom, b.bottom)};
}

D3D11_RECT commonRect(const D3D11_RECT& a, const D3D11_RECT& b)
{
    const D3D11_RECT common = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom)};
    // Rectangles apart give crossed edges, such as left 20 and right 10; these become all zeros.
    return isEmptyRect(common) ? D3D11_RECT{} : common;
}

D3D11_RECT grownRect(const D3D11_RECT& rect, LONG by)
{
    // Not cut to the screen, so edges can turn negative.
    return {rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

bool bombBackOnField()
{
    if (!g_effectManager)
        return false;
    const auto& layer = g_effectManager->layers[BOMB_BACK_LAYER];
    return std::any_of(layer.begin(), layer.end(),
        [](const std::shared_ptr<Effect>& effect) { return dynamic_cast<const EF_bomb_back*>(effect.get()) != nullptr; });
}

void beginClip(const D3D11_RECT& clip)
{
    if (!g_graphics)
        return;
    g_graphics->setScissorRect(clip.left, clip.top, clip.right, clip.bottom);
    g_graphics->setRasterizerState("SOLID_CULL_NONE_SCISSOR");
}

bool beginFieldClip()
{
    // On false the rasterizer state is left untouched.
    if (!g_graphics || bombBackOnField())
        return false;
    beginClip(fieldClipRect(FIELD_READ_MARGIN));
    return true;
}

void beginFieldOnlyClip()
{
    if (g_graphics)
        beginClip(fieldClipRect(0.0));
}

void endFieldClip()
{
    if (g_graphics)
        g_graphics->setRasterizerState("SOLID_CULL_NONE");
}
