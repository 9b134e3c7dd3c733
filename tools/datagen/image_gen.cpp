// Placeholder images: bullets in the shape and colour of their kind, text
// plates, outlined and numbered sprite cells, glows, gauges and pictures.
#include "tools/datagen/canvas.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace datagen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The text of a plate cell that holds a plain plate instead of lettering.
constexpr const char* PLAIN_PLATE = "[plate]";

double clamp01(double v)
{
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

Rgba mix(Rgba a, Rgba b, double t)
{
    const auto f = static_cast<float>(clamp01(t));
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

Rgba withAlpha(Rgba c, double a)
{
    c.a = static_cast<float>(clamp01(a));
    return c;
}

// The ten bullet colours by name, plus a few names for other art; "#rrggbb"
// gives any colour.
Rgba namedColour(const std::string& name)
{
    static const std::map<std::string, Rgba> table = {
        {"RED", {0.92f, 0.16f, 0.16f, 1}},    {"ORANGE", {1.0f, 0.55f, 0.08f, 1}},
        {"YELLOW", {0.96f, 0.86f, 0.12f, 1}}, {"GREEN", {0.16f, 0.80f, 0.24f, 1}},
        {"LBLUE", {0.32f, 0.80f, 1.0f, 1}},   {"BLUE", {0.16f, 0.32f, 1.0f, 1}},
        {"DBLUE", {0.14f, 0.12f, 0.62f, 1}},  {"PURPLE", {0.64f, 0.20f, 0.88f, 1}},
        {"PINK", {1.0f, 0.48f, 0.80f, 1}},    {"WHITE", {0.93f, 0.93f, 0.93f, 1}},
        {"BLACK", {0.06f, 0.06f, 0.08f, 1}},  {"GREY", {0.55f, 0.55f, 0.58f, 1}},
        {"GOLD", {0.90f, 0.72f, 0.22f, 1}},   {"BROWN", {0.50f, 0.32f, 0.16f, 1}},
        {"TEAL", {0.10f, 0.60f, 0.60f, 1}},   {"NAVY", {0.08f, 0.10f, 0.30f, 1}},
    };
    if (name.size() == 7 && name[0] == '#') {
        unsigned v = 0;
        for (std::size_t i = 1; i < 7; ++i) {
            const char ch = name[i];
            const unsigned d = ch >= '0' && ch <= '9' ? ch - '0'
                : ch >= 'a' && ch <= 'f'             ? ch - 'a' + 10
                : ch >= 'A' && ch <= 'F'             ? ch - 'A' + 10
                                                     : 0;
            v = v * 16 + d;
        }
        return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, 1};
    }
    const auto it = table.find(name);
    return it != table.end() ? it->second : Rgba{0.7f, 0.7f, 0.75f, 1};
}

// The colour of each cell, from the colour column: a single name for every
// cell, or "cols:", "rows:" or "cells:" followed by names separated by '|'.
// Also gives each cell its frame number along the other axis.
struct CellColours {
    std::vector<Rgba> colour; // per cell, row-major
    std::vector<int> frame;
    std::vector<int> frames;
};

CellColours cellColours(const ManifestRow& row)
{
    const int count = row.cols * row.rows;
    CellColours out;
    out.colour.assign(static_cast<std::size_t>(count), namedColour("WHITE"));
    out.frame.assign(static_cast<std::size_t>(count), 0);
    out.frames.assign(static_cast<std::size_t>(count), 1);
    std::string spec = row.colour;
    std::string axis = "all";
    const auto colon = spec.find(':');
    if (colon != std::string::npos) {
        axis = spec.substr(0, colon);
        spec = spec.substr(colon + 1);
    }
    const std::vector<std::string> names = splitList(spec);
    for (int r = 0; r < row.rows; ++r)
        for (int c = 0; c < row.cols; ++c) {
            const auto i = static_cast<std::size_t>(r * row.cols + c);
            std::size_t n = 0;
            if (axis == "cols") {
                n = static_cast<std::size_t>(c);
                out.frame[i] = r;
                out.frames[i] = row.rows;
            } else if (axis == "rows") {
                n = static_cast<std::size_t>(r);
                out.frame[i] = c;
                out.frames[i] = row.cols;
            } else if (axis == "cells") {
                n = i;
            } else {
                out.frame[i] = static_cast<int>(i);
                out.frames[i] = count;
            }
            if (!names.empty())
                out.colour[i] = namedColour(names[n % names.size()]);
        }
    return out;
}

// Cell rectangle in pixels: column c spans [c*ustep, (c+1)*ustep) of the
// width, clipped to the image.
Rect cellRect(const ManifestRow& row, int c, int r)
{
    const double us = row.ustep > 0 ? row.ustep : 1.0 / row.cols;
    const double vs = row.vstep > 0 ? row.vstep : 1.0 / row.rows;
    Rect rect{c * us * row.width, r * vs * row.height, us * row.width, vs * row.height};
    rect.w = std::min(rect.w, row.width - rect.x);
    rect.h = std::min(rect.h, row.height - rect.y);
    return rect;
}

// --- shapes ------------------------------------------------------------------
// Each shape is an inside test on coordinates (u, v) in [-1, 1] across the
// cell, v growing downward, "up" being the direction of flight. phase runs
// from 0 to 1 over an animated sheet's frames.

using Inside = std::function<bool(double u, double v)>;

bool profile(double u, double v, double halfWidth)
{
    return std::abs(v) <= 1.0 && std::abs(u) <= halfWidth;
}

Inside shapeFor(const std::string& name, double phase)
{
    if (name == "dot" || name == "ball" || name == "spark")
        return [](double u, double v) { return u * u + v * v <= 0.92 * 0.92; };
    if (name == "point")
        return [](double u, double v) { return u * u + v * v <= 0.2 * 0.2; };
    if (name == "ring")
        return [](double u, double v) {
            const double d = std::sqrt(u * u + v * v);
            return d <= 0.95 && d >= 0.55;
        };
    if (name == "ellipse")
        return [](double u, double v) { return (u / 0.9) * (u / 0.9) + (v / 0.96) * (v / 0.96) <= 1.0; };
    if (name == "rice")
        return [](double u, double v) {
            const double t = 1.0 - v * v;
            return t >= 0 && profile(u, v, 0.78 * std::pow(t, 0.75));
        };
    if (name == "drop")
        return [](double u, double v) {
            const double t = (v + 1.0) / 2.0; // 0 at the tip
            if (t < 0 || t > 1)
                return false;
            const double w = t < 0.62 ? 0.9 * std::pow(t / 0.62, 0.8) : 0.9 * std::sqrt(clamp01(1 - std::pow((t - 0.62) / 0.38, 2)));
            return std::abs(u) <= w;
        };
    if (name == "crystal")
        return [](double u, double v) { return profile(u, v, 0.85 * (1.0 - std::abs(v))); };
    if (name == "bolt")
        return [](double u, double v) { return profile(u, v, 0.7 * std::pow(clamp01(1.0 - std::abs(v)), 0.6)); };
    if (name == "scale")
        return [](double u, double v) {
            const double t = (v + 1.0) / 2.0;
            // A rounded top narrowing downward, with a bite out of its base.
            return t >= 0 && t <= 1 && std::abs(u) <= 0.92 * std::sqrt(clamp01(1 - t * t))
                && !(u * u + (v - 1.3) * (v - 1.3) < 0.55);
        };
    if (name == "capsule")
        return [](double u, double v) {
            const double a = std::abs(v) - 0.45;
            return a <= 0 ? std::abs(u) <= 0.6 : u * u + a * a <= 0.6 * 0.6 && std::abs(v) <= 1.0;
        };
    if (name == "arrow")
        return [](double u, double v) {
            if (v < -1 || v > 1)
                return false;
            if (v < -0.35)
                return std::abs(u) <= 0.85 * (v + 1.0) / 0.65;
            if (v > 0.55) // the fletching
                return std::abs(u) <= 0.55;
            return std::abs(u) <= 0.16;
        };
    if (name == "talisman")
        return [](double u, double v) { return std::abs(u) <= 0.78 && std::abs(v) <= 0.95; };
    if (name == "virus")
        return [](double u, double v) {
            const double d = std::sqrt(u * u + v * v);
            const double a = std::atan2(v, u);
            return d <= 0.55 + 0.38 * std::pow(std::max(0.0, std::cos(8 * a)), 3);
        };
    if (name == "star")
        return [phase](double u, double v) {
            const double d = std::sqrt(u * u + v * v);
            const double a = std::atan2(v, u) + phase * 2 * kPi / 5;
            return d <= 0.45 + 0.5 * std::pow(std::abs(std::cos(2.5 * a)), 2.5);
        };
    if (name == "coin")
        return [](double u, double v) {
            return u * u + v * v <= 0.9 * 0.9 && !(std::abs(u) < 0.28 && std::abs(v) < 0.28);
        };
    if (name == "heart")
        return [](double u, double v) {
            const double x = u * 1.2;
            const double y = -v * 1.2 + 0.25;
            const double q = x * x + y * y - 1;
            return q * q * q - x * x * y * y * y <= 0;
        };
    if (name == "note")
        return [phase](double u, double v) {
            const double s = std::sin(phase * 2 * kPi) * 0.15;
            const double hx = u + 0.25 - s, hy = v - 0.55;
            if (hx * hx / 0.16 + hy * hy / 0.09 <= 1)
                return true;
            if (u >= 0.05 + s && u <= 0.22 + s && v >= -0.92 && v <= 0.5)
                return true;
            return v >= -0.92 && v <= -0.5 && u >= 0.05 + s && u <= 0.05 + s + 0.7 * (1 - (v + 0.92) / 0.42);
        };
    if (name == "figure")
        return [phase](double u, double v) {
            // A round body with wings that beat over the frames.
            if ((u * u) / 0.2 + ((v - 0.1) * (v - 0.1)) / 0.45 <= 1)
                return true;
            const double beat = 0.25 + 0.25 * std::cos(phase * 2 * kPi);
            const double wu = std::abs(u) - 0.55, wv = v + 0.05 + beat * 0.4;
            return (wu * wu) / 0.12 + (wv * wv) / (0.08 + beat * 0.1) <= 1;
        };
    // "square" and anything unknown: the whole cell.
    return [](double u, double v) { return std::abs(u) <= 0.9 && std::abs(v) <= 0.9; };
}

// Coverage of the shape at one pixel, by 4x4 supersampling.
double coverage(const Inside& inside, double px, double py, Rect cell, double scale)
{
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            const double x = px + (sx + 0.5) / 4.0;
            const double y = py + (sy + 0.5) / 4.0;
            const double u = ((x - cell.x) / cell.w * 2.0 - 1.0) / scale;
            const double v = ((y - cell.y) / cell.h * 2.0 - 1.0) / scale;
            hits += inside(u, v) ? 1 : 0;
        }
    return hits / 16.0;
}

// The same for shapes much larger than a pixel: a pixel whose corners are
// all inside, or all outside, is taken as whole.
double broadCoverage(const Inside& inside, double px, double py, Rect cell, double scale)
{
    int hits = 0;
    for (int corner = 0; corner < 4; ++corner) {
        const double u = ((px + (corner & 1) - cell.x) / cell.w * 2.0 - 1.0) / scale;
        const double v = ((py + (corner >> 1) - cell.y) / cell.h * 2.0 - 1.0) / scale;
        hits += inside(u, v) ? 1 : 0;
    }
    return hits == 0 ? 0.0 : hits == 4 ? 1.0 : coverage(inside, px, py, cell, scale);
}

// A big orb, made to be added onto the field: a body of the colour within
// the hit circle, a rim round it, a faint halo and a small bright core. Its
// colour has its weakest channel taken out, and each part adds only a
// fraction of it, so that orbs piled deep in a stream keep their hue
// instead of summing to white, while one orb still shows its colour on a
// light ground. Even the core adds no white: piled cores would be white.
void drawOrb(Image& image, Rect cell, Rgba colour, double alpha)
{
    constexpr double HALO = 0.03, BODY = 0.2, RIM = 0.35, CORE = 0.4;
    // Radii as parts of the half cell; the core's in pixels.
    constexpr double BODY_RADIUS = 0.46, RIM_WIDTH = 0.07, CORE_PIXELS = 3.0;
    const float low = std::min({colour.r, colour.g, colour.b});
    const float high = std::max({colour.r, colour.g, colour.b});
    const Rgba hue = high - low < 0.1f
        ? colour // a grey keeps its shade
        : Rgba{(colour.r - low) * high / (high - low), (colour.g - low) * high / (high - low),
              (colour.b - low) * high / (high - low), 1};
    const Inside disc = [](double u, double v) { return u * u + v * v <= 1.0; };
    const double coreScale = CORE_PIXELS / (std::min(cell.w, cell.h) / 2);
    const int x0 = static_cast<int>(std::floor(cell.x)), x1 = static_cast<int>(std::ceil(cell.x + cell.w));
    const int y0 = static_cast<int>(std::floor(cell.y)), y1 = static_cast<int>(std::ceil(cell.y + cell.h));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const double u = (x + 0.5 - cell.x) / cell.w * 2.0 - 1.0;
            const double v = (y + 0.5 - cell.y) / cell.h * 2.0 - 1.0;
            const double d = std::sqrt(u * u + v * v);
            blendPixel(image, x, y, withAlpha(hue, HALO * alpha * std::pow(clamp01(1 - d), 2)), 1.0);
            const double outer = coverage(disc, x, y, cell, BODY_RADIUS + RIM_WIDTH);
            if (outer <= 0)
                continue;
            const double body = coverage(disc, x, y, cell, BODY_RADIUS);
            blendPixel(image, x, y, withAlpha(hue, RIM * alpha), outer - body);
            blendPixel(image, x, y, withAlpha(hue, BODY * alpha), body);
            blendPixel(image, x, y, withAlpha(hue, CORE * alpha), coverage(disc, x, y, cell, coreScale));
        }
}

// A shape drawn as a bullet: dark rim, the colour, a white core.
void drawShape(Image& image, Rect cell, const std::string& name, Rgba colour, double phase, double alpha)
{
    if (name == "orb") {
        drawOrb(image, cell, colour, alpha);
        return;
    }
    const Inside inside = shapeFor(name, phase);
    const Rgba rim = mix(colour, Rgba{0, 0, 0, 1}, 0.55);
    const Rgba core = mix(colour, Rgba{1, 1, 1, 1}, 0.85);
    const bool glow = name == "spark";
    const int x0 = static_cast<int>(std::floor(cell.x)), x1 = static_cast<int>(std::ceil(cell.x + cell.w));
    const int y0 = static_cast<int>(std::floor(cell.y)), y1 = static_cast<int>(std::ceil(cell.y + cell.h));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (glow) {
                const double u = ((x + 0.5 - cell.x) / cell.w * 2.0 - 1.0);
                const double v = ((y + 0.5 - cell.y) / cell.h * 2.0 - 1.0);
                const double d = std::sqrt(u * u + v * v);
                blendPixel(image, x, y, withAlpha(colour, 0.55 * alpha * clamp01(1 - d)), 1.0);
                continue;
            }
            const double outer = coverage(inside, x, y, cell, 1.0);
            if (outer <= 0)
                continue;
            blendPixel(image, x, y, withAlpha(rim, alpha), outer);
            const double body = coverage(inside, x, y, cell, 0.84);
            if (body > 0)
                blendPixel(image, x, y, withAlpha(colour, alpha), body);
            const double inner = coverage(inside, x, y, cell, 0.48);
            if (inner > 0)
                blendPixel(image, x, y, withAlpha(core, alpha), inner);
        }
}

// A soft round glow, brightest at the centre.
void drawGlow(Image& image, Rect cell, Rgba colour, double phase)
{
    for (int y = static_cast<int>(cell.y); y < static_cast<int>(cell.y + cell.h); ++y)
        for (int x = static_cast<int>(cell.x); x < static_cast<int>(cell.x + cell.w); ++x) {
            const double u = (x + 0.5 - cell.x) / cell.w * 2.0 - 1.0;
            const double v = (y + 0.5 - cell.y) / cell.h * 2.0 - 1.0;
            const double d = std::sqrt(u * u + v * v);
            const double a = std::pow(clamp01(1.0 - d), 1.6) * (1.0 - 0.6 * phase);
            blendPixel(image, x, y, withAlpha(mix(colour, Rgba{1, 1, 1, 1}, 0.6 * clamp01(1 - 2 * d)), a), 1.0);
        }
}

// An expanding ring that fades over the frames: bullet and enemy removal.
void drawBurst(Image& image, Rect cell, Rgba colour, double phase)
{
    const double radius = 0.2 + 0.7 * phase;
    const double width = 0.22 * (1.0 - phase) + 0.05;
    for (int y = static_cast<int>(cell.y); y < static_cast<int>(cell.y + cell.h); ++y)
        for (int x = static_cast<int>(cell.x); x < static_cast<int>(cell.x + cell.w); ++x) {
            const double u = (x + 0.5 - cell.x) / cell.w * 2.0 - 1.0;
            const double v = (y + 0.5 - cell.y) / cell.h * 2.0 - 1.0;
            const double d = std::abs(std::sqrt(u * u + v * v) - radius);
            const double a = clamp01(1.0 - d / width) * (1.0 - 0.7 * phase);
            blendPixel(image, x, y, withAlpha(mix(colour, Rgba{1, 1, 1, 1}, 0.4), a), 1.0);
        }
}

// A vertical beam in its colour: a coloured body with soft edges round a
// thin white core, and soft ends, so that the colour shows along its whole
// length when it is added onto the field.
void drawLaser(Image& image, Rect cell, Rgba colour)
{
    for (int y = static_cast<int>(cell.y); y < static_cast<int>(cell.y + cell.h); ++y)
        for (int x = static_cast<int>(cell.x); x < static_cast<int>(cell.x + cell.w); ++x) {
            const double u = std::abs((x + 0.5 - cell.x) / cell.w * 2.0 - 1.0);
            const double v = std::abs((y + 0.5 - cell.y) / cell.h * 2.0 - 1.0);
            const double ends = clamp01((1.0 - v) / 0.08);
            const double a = clamp01((1.0 - u) / 0.3) * ends;
            blendPixel(image, x, y, withAlpha(mix(colour, Rgba{1, 1, 1, 1}, clamp01(1.0 - u / 0.2)), a), 1.0);
        }
}

void drawCellNumber(Image& image, Rect cell, int index, Rgba colour)
{
    const double h = std::min(cell.h * 0.35, 14.0);
    if (h < 6)
        return;
    drawText(image, Rect{cell.x + 1, cell.y + 1, std::min(cell.w * 0.5, h * 2.2), h}, std::to_string(index), colour, h);
}

// A picture: a gradient of the colour with diagonal stripes and the caption
// in the middle (backgrounds, boards, manual pages). A framed one has a light
// border; a background has none, since its edges lie on the screen's or the
// field's, where a border shows as a pale band (and the loading pages' water
// ripple, which repeats the picture's edge, widens it and sets it moving).
void drawPicture(Image& image, Rect rect, Rgba colour, const std::string& caption, bool framed)
{
    const Rgba dark = mix(colour, Rgba{0, 0, 0, 1}, 0.7);
    for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.h); ++y)
        for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.w); ++x) {
            const double t = (y - rect.y) / std::max(1.0, rect.h);
            Rgba c = mix(colour, dark, t);
            if (((x + y) / 12) % 2 == 0)
                c = mix(c, Rgba{1, 1, 1, 1}, 0.08);
            c.a = 1;
            blendPixel(image, x, y, c, 1.0);
        }
    if (framed)
        strokeRect(image, rect, mix(colour, Rgba{1, 1, 1, 1}, 0.6), std::max(1, static_cast<int>(std::min(rect.w, rect.h) / 80)));
    if (!caption.empty())
        drawText(image, Rect{rect.x + rect.w * 0.05, rect.y + rect.h * 0.3, rect.w * 0.9, rect.h * 0.4}, caption,
                 Rgba{1, 1, 1, 1}, 48);
}

// A character's portrait: a figure from the waist up in the colour, with a
// face and a dark outline, on a clear ground, so that it covers no more of
// what lies behind it than a drawn character would.
void drawPortrait(Image& image, Rect rect, Rgba colour)
{
    // A square standing on the foot of the picture.
    const double side = std::min(rect.w, rect.h);
    const Rect box{rect.x + (rect.w - side) / 2, rect.y + rect.h - side, side, side};
    const Inside head = [](double u, double v) { return u * u + (v + 0.42) * (v + 0.42) <= 0.2 * 0.2; };
    const Inside hair = [](double u, double v) {
        return u * u + (v + 0.5) * (v + 0.5) <= 0.25 * 0.25
            || (std::abs(u) >= 0.12 && std::abs(u) <= 0.26 && v >= -0.5 && v <= -0.05);
    };
    const Inside fringe = [&](double u, double v) { return head(u, v) && v <= -0.5 + 0.04 * std::cos(u * 40); };
    const Inside body = [](double u, double v) {
        if (v < -0.22 || v > 1.0)
            return false;
        const double t = (v + 0.22) / 1.22;
        return std::abs(u) <= 0.14 + 0.26 * std::sqrt(t);
    };
    const Inside figure = [&](double u, double v) { return head(u, v) || hair(u, v) || body(u, v); };
    const Inside eyes = [](double u, double v) {
        return (std::abs(u) - 0.075) * (std::abs(u) - 0.075) + (v + 0.42) * (v + 0.42) <= 0.028 * 0.028;
    };
    const Inside mouth = [](double u, double v) { return std::abs(u) <= 0.05 && std::abs(v + 0.33) <= 0.008; };
    const Rgba dark{0.06f, 0.05f, 0.08f, 1};
    const Rgba skin{0.98f, 0.86f, 0.76f, 1};
    const Rgba cloth = mix(colour, Rgba{0, 0, 0, 1}, 0.25);
    // Only the figure's bounds are visited (half-widths up to 0.4, from the
    // hair's top down), and below the chin only the body can show.
    const int x0 = static_cast<int>(box.x + box.w * 0.26), x1 = static_cast<int>(std::ceil(box.x + box.w * 0.74));
    const int y0 = static_cast<int>(box.y + box.h * 0.1), y1 = static_cast<int>(box.y + box.h);
    const double chin = box.y + box.h * 0.5;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const double rim = broadCoverage(figure, x, y, box, 1.03);
            if (rim <= 0)
                continue;
            blendPixel(image, x, y, dark, rim);
            blendPixel(image, x, y, cloth, broadCoverage(body, x, y, box, 1.0));
            if (y > chin)
                continue;
            blendPixel(image, x, y, colour, broadCoverage(hair, x, y, box, 1.0));
            blendPixel(image, x, y, skin, broadCoverage(head, x, y, box, 1.0));
            blendPixel(image, x, y, colour, broadCoverage(fringe, x, y, box, 1.0));
            blendPixel(image, x, y, dark, coverage(eyes, x, y, box, 1.0));
            blendPixel(image, x, y, mix(skin, dark, 0.6), coverage(mouth, x, y, box, 1.0));
        }
}

// An umbrella's canopy seen from above, for the texture of an umbrella
// model whose texture coordinates lie straight on it: eight panels in two
// shades of the colour with dark seams and rim, clear outside the circle.
void drawCanopy(Image& image, Rect rect, Rgba colour)
{
    const int panels = 8;
    const Rgba shade = mix(colour, Rgba{0, 0, 0, 1}, 0.3);
    const Rgba seam = mix(colour, Rgba{0, 0, 0, 1}, 0.75);
    for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.h); ++y)
        for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.w); ++x) {
            const double u = (x + 0.5 - rect.x) / rect.w * 2.0 - 1.0;
            const double v = (y + 0.5 - rect.y) / rect.h * 2.0 - 1.0;
            const double d = std::sqrt(u * u + v * v);
            if (d > 1.0)
                continue;
            const double turn = (std::atan2(v, u) + kPi) / (2 * kPi) * panels;
            const double edge = std::min(turn - std::floor(turn), std::ceil(turn) - turn) * d;
            Rgba c = static_cast<int>(turn) % 2 == 0 ? colour : shade;
            if (edge < 0.02 || d > 0.94)
                c = seam;
            blendPixel(image, x, y, c, 1.0);
        }
}

// Farmland seen from high above: rows of fields in muted greens and browns
// with faint furrows and dark hedges between them, a river winding down the
// picture and a road across it; opaque, and dark enough that what is added
// over it still shows.
void drawLand(Image& image)
{
    std::uint32_t seed = 20261;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1 << 24);
    };
    const Rgba fields[] = {{0.34f, 0.46f, 0.25f, 1}, {0.42f, 0.50f, 0.29f, 1}, {0.50f, 0.45f, 0.29f, 1},
                           {0.29f, 0.38f, 0.23f, 1}, {0.55f, 0.51f, 0.34f, 1}, {0.41f, 0.35f, 0.23f, 1}};
    const Rgba hedge{0.17f, 0.24f, 0.13f, 1};
    const int width = image.width, height = image.height;
    for (int top = 0; top < height;) {
        const int rowHeight = 28 + static_cast<int>(next() * 44);
        for (int left = -static_cast<int>(next() * 40); left < width;) {
            const int fieldWidth = 36 + static_cast<int>(next() * 70);
            const Rgba colour = fields[static_cast<int>(next() * 6)];
            const bool across = next() < 0.5;
            for (int y = top; y < std::min(top + rowHeight, height); ++y)
                for (int x = std::max(left, 0); x < std::min(left + fieldWidth, width); ++x) {
                    const bool edge = x - left < 2 || y - top < 2;
                    const bool furrow = ((across ? y : x) / 3) % 2 == 0;
                    blendPixel(image, x, y, edge ? hedge : furrow ? mix(colour, Rgba{0, 0, 0, 1}, 0.12) : colour, 1.0);
                }
            left += fieldWidth;
        }
        top += rowHeight;
    }
    const Rgba water{0.20f, 0.30f, 0.38f, 1}, bank{0.24f, 0.27f, 0.20f, 1}, road{0.56f, 0.53f, 0.46f, 1};
    for (int y = 0; y < height; ++y) {
        const double centre = width * (0.38 + 0.16 * std::sin(2 * kPi * (1.3 * y / height + 0.1)));
        const double half = 5.0 + 2.0 * std::sin(2 * kPi * 3.0 * y / height);
        for (int x = 0; x < width; ++x) {
            const double d = std::abs(x + 0.5 - centre);
            if (d < half + 1.5)
                blendPixel(image, x, y, d < half ? water : bank, 1.0);
            // The road climbs from the left edge up to the right.
            const double roadY = height * (0.64 - 0.18 * (x + 0.5) / width);
            if (std::abs(y + 0.5 - roadY) < 1.5 && d >= half + 1.5)
                blendPixel(image, x, y, road, 1.0);
        }
    }
}

// A page of text on a picture ground: the first line a heading, the others
// paragraphs wrapped to the width, left-aligned; an empty line leaves a gap.
void drawPage(Image& image, Rgba colour, const std::vector<std::string>& lines, double textSize)
{
    const Rect whole{0, 0, double(image.width), double(image.height)};
    drawPicture(image, whole, colour, "", true);
    if (lines.empty())
        return;
    const int body = textSize > 0 ? static_cast<int>(textSize) : 18;
    const int heading = body * 3 / 2;
    const double margin = image.width * 0.05;
    const Rect column{margin, 0, image.width - 2 * margin, 0};
    // drawText keeps a small margin of its own inside the rectangle.
    const double room = column.w * 0.94 - 6;
    double y = margin * 0.6;
    drawText(image, Rect{column.x, y, column.w, heading * 1.4}, lines[0], Rgba{1.0f, 0.85f, 0.4f, 1}, heading, true,
             Align::Left);
    y += heading * 1.4 + body * 0.4;
    const double step = body * 1.32;
    auto line = [&](const std::string& text) {
        drawText(image, Rect{column.x, y, column.w, step}, text, Rgba{1, 1, 1, 1}, body, true, Align::Left);
        y += step;
    };
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].find_first_not_of(' ') == std::string::npos) {
            y += body * 0.5;
            continue;
        }
        // Widths add up glyph by glyph, so each word is measured once.
        const double space = textWidth(" ", body);
        std::string current;
        double width = 0;
        std::size_t at = 0;
        const std::string& text = lines[i];
        while (at < text.size()) {
            const std::size_t end = text.find(' ', at);
            const std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? text.size() : end + 1;
            const double wordWidth = textWidth(word, body);
            if (!current.empty() && width + space + wordWidth > room) {
                line(current);
                current = word;
                width = wordWidth;
            } else {
                width += current.empty() ? wordWidth : space + wordWidth;
                current = current.empty() ? word : current + " " + word;
            }
        }
        if (!current.empty())
            line(current);
    }
}

} // namespace

void blendPixel(Image& image, int x, int y, Rgba colour, double coverage)
{
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return;
    const double a = clamp01(colour.a * coverage);
    if (a <= 0)
        return;
    std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4];
    const double da = p[3] / 255.0;
    const double oa = a + da * (1 - a);
    const double src[3] = {colour.r, colour.g, colour.b};
    for (int k = 0; k < 3; ++k) {
        const double dc = p[k] / 255.0;
        const double oc = oa > 0 ? (clamp01(src[k]) * a + dc * da * (1 - a)) / oa : 0;
        p[k] = static_cast<std::uint8_t>(std::lround(clamp01(oc) * 255));
    }
    p[3] = static_cast<std::uint8_t>(std::lround(clamp01(oa) * 255));
}

void fillRect(Image& image, Rect rect, Rgba colour)
{
    for (int y = static_cast<int>(std::floor(rect.y)); y < static_cast<int>(std::ceil(rect.y + rect.h)); ++y)
        for (int x = static_cast<int>(std::floor(rect.x)); x < static_cast<int>(std::ceil(rect.x + rect.w)); ++x)
            blendPixel(image, x, y, colour, 1.0);
}

void strokeRect(Image& image, Rect rect, Rgba colour, int thickness)
{
    const double t = thickness;
    fillRect(image, Rect{rect.x, rect.y, rect.w, t}, colour);
    fillRect(image, Rect{rect.x, rect.y + rect.h - t, rect.w, t}, colour);
    fillRect(image, Rect{rect.x, rect.y + t, t, rect.h - 2 * t}, colour);
    fillRect(image, Rect{rect.x + rect.w - t, rect.y + t, t, rect.h - 2 * t}, colour);
}

Image renderImage(const ManifestRow& row)
{
    Image image;
    image.width = row.width;
    image.height = row.height;
    image.rgba.assign(static_cast<std::size_t>(row.width) * static_cast<std::size_t>(row.height) * 4, 0);
    const CellColours colours = cellColours(row);
    const std::vector<std::string> texts = splitList(row.text);
    std::string style = row.style.empty() ? "sheet" : row.style;
    // param: an opacity for shapes and fills (0..1), the largest text height
    // in pixels for plates and glyphs (above 1).
    const double alpha = row.param > 0 && row.param <= 1 ? row.param : 1.0;
    const double textMax = row.param > 1 ? row.param : 0.0;

    if (style == "page") {
        drawPage(image, colours.colour[0], texts, textMax);
        return image;
    }
    if (style == "portrait") {
        drawPortrait(image, Rect{0, 0, double(row.width), double(row.height)}, colours.colour[0]);
        return image;
    }
    if (style == "land") {
        drawLand(image);
        return image;
    }
    if (style == "canopy") {
        drawCanopy(image, Rect{0, 0, double(row.width), double(row.height)}, colours.colour[0]);
        return image;
    }
    if (style == "picture") {
        // Boards carry a caption; backgrounds, without one, are not framed.
        const std::string caption = texts.empty() ? std::string() : texts[0];
        drawPicture(image, Rect{0, 0, double(row.width), double(row.height)}, colours.colour[0], caption,
                    !caption.empty());
        return image;
    }
    if (style == "frame") {
        // The status-panel frame: opaque all round the shooting field.
        const Rgba c = colours.colour[0];
        drawPicture(image, Rect{0, 0, double(row.width), double(row.height)}, c, "", false);
        const double sx = row.width / 640.0, sy = row.height / 480.0;
        const Rect field{32 * sx, 16 * sy, 384 * sx, 448 * sy};
        for (int y = static_cast<int>(field.y); y < static_cast<int>(field.y + field.h); ++y)
            for (int x = static_cast<int>(field.x); x < static_cast<int>(field.x + field.w); ++x) {
                std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(row.width) + static_cast<std::size_t>(x)) * 4];
                p[0] = p[1] = p[2] = p[3] = 0;
            }
        strokeRect(image, Rect{field.x - 2, field.y - 2, field.w + 4, field.h + 4}, mix(c, Rgba{1, 1, 1, 1}, 0.7), 2);
        if (!texts.empty())
            drawText(image, Rect{420 * sx, 300 * sy, 216 * sx, 60 * sy}, texts[0], Rgba{1, 1, 1, 1}, 28);
        return image;
    }
    if (style == "fill") {
        fillRect(image, Rect{0, 0, double(row.width), double(row.height)}, withAlpha(colours.colour[0], alpha));
        return image;
    }
    if (style == "tile") {
        // A material for the scenery's models: the colour with faint
        // diagonal stripes, the same at every edge so that it repeats.
        const Rgba c = colours.colour[0];
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x)
                blendPixel(image, x, y, ((x + y) / 8) % 2 == 0 ? mix(c, Rgba{1, 1, 1, 1}, 0.04) : c, 1.0);
        return image;
    }
    if (style == "noise") {
        // Smooth value noise, grey, for the shaders that want a noise map;
        // param, up to 1, is its brightest value.
        std::uint32_t seed = 12345;
        const int grid = 16;
        std::vector<double> lattice(static_cast<std::size_t>((grid + 1) * (grid + 1)));
        for (double& v : lattice) {
            seed = seed * 1664525u + 1013904223u;
            v = (seed >> 8) / double(1 << 24);
        }
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x) {
                const double fx = double(x) / row.width * grid, fy = double(y) / row.height * grid;
                const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
                const double tx = fx - ix, ty = fy - iy;
                auto at = [&](int a, int b) { return lattice[static_cast<std::size_t>((b % grid) * (grid + 1) + (a % grid))]; };
                const double v = (at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx) * (1 - ty)
                    + (at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx) * ty;
                const auto g = static_cast<float>(v * alpha);
                blendPixel(image, x, y, Rgba{g, g, g, 1}, 1.0);
            }
        return image;
    }

    for (int r = 0; r < row.rows; ++r)
        for (int c = 0; c < row.cols; ++c) {
            const int index = r * row.cols + c;
            const auto i = static_cast<std::size_t>(index);
            const Rect cell = cellRect(row, c, r);
            if (cell.w <= 0 || cell.h <= 0)
                continue;
            const Rgba colour = colours.colour[i];
            const double phase = colours.frames[i] > 1 ? double(colours.frame[i]) / colours.frames[i] : 0.0;
            const std::string text = i < texts.size() ? texts[i] : std::string();
            const bool plate = style == "plate" || style == "plate-left" || style == "plate-right";
            if (plate && text == PLAIN_PLATE) {
                // A row's plate, for rows that draw their own lettering on it:
                // a dark band with a light edge along its foot.
                fillRect(image, Rect{cell.x, cell.y + cell.h * 0.15, cell.w, cell.h * 0.7},
                         withAlpha(mix(colour, Rgba{0, 0, 0, 1}, 0.85), 0.45));
                fillRect(image, Rect{cell.x, cell.y + cell.h * 0.85 - 1, cell.w, 1}, withAlpha(colour, 0.7));
            } else if (plate) {
                // Lettering on a clear ground, one text per cell; right-set
                // lettering keeps to the cell's right three fifths.
                const std::string shown = text.empty() ? std::to_string(index) : text;
                if (style == "plate-right")
                    drawText(image, Rect{cell.x + cell.w * 0.4, cell.y, cell.w * 0.6, cell.h}, shown, colour, textMax,
                             true, Align::Right);
                else
                    drawText(image, cell, shown, colour, textMax, true, style == "plate" ? Align::Centre : Align::Left);
            } else if (style == "glyphs") {
                drawText(image, cell, text, colour, textMax > 0 ? textMax : cell.h * 1.1);
            } else if (style == "sheet") {
                // Outlined cells with the text as a label; a cell without
                // one shows its number, so that frames can be told apart.
                fillRect(image, cell, withAlpha(colour, 0.35 * alpha));
                strokeRect(image, cell, withAlpha(mix(colour, Rgba{1, 1, 1, 1}, 0.5), 1.0), 1);
                if (!text.empty())
                    drawText(image, Rect{cell.x + 2, cell.y + cell.h * 0.3, cell.w - 4, cell.h * 0.6}, text, Rgba{1, 1, 1, 1});
                else
                    drawCellNumber(image, cell, index, Rgba{1, 1, 0.6f, 1});
            } else if (style == "glow") {
                drawGlow(image, cell, colour, phase);
            } else if (style == "burst") {
                drawBurst(image, cell, colour, phase);
            } else if (style == "laser") {
                drawLaser(image, cell, colour);
            } else if (style == "outline") {
                // A frame, its name small in the top left corner when it has one.
                strokeRect(image, cell, withAlpha(colour, alpha), std::max(1, static_cast<int>(std::min(cell.w, cell.h) / 16)));
                if (!text.empty())
                    drawText(image, Rect{cell.x + 2, cell.y + 2, cell.w * 0.6, cell.h * 0.3}, text, colour, 0, true,
                             Align::Left);
            } else if (style == "figure") {
                // Small enemies: a winged body in the cell's colour, the cell
                // outlined and numbered so that animation frames can be told apart.
                drawShape(image, Rect{cell.x + cell.w * 0.1, cell.y + cell.h * 0.1, cell.w * 0.8, cell.h * 0.8}, "figure",
                          colour, phase, 1.0);
                strokeRect(image, cell, Rgba{1, 1, 1, 0.35f}, 1);
                drawCellNumber(image, cell, index, Rgba{1, 1, 0.6f, 1});
            } else {
                // A bullet-like shape, inset a little so that rims do not touch.
                const Rect inset{cell.x + 0.5, cell.y + 0.5, cell.w - 1, cell.h - 1};
                drawShape(image, inset, style, colour, phase, alpha);
                if (!text.empty())
                    drawText(image, cell, text, Rgba{1, 1, 1, 1});
            }
        }
    return image;
}

Bytes encodeImage(const Image& image, const std::string& path)
{
    Bytes out;
    auto sink = [](void* context, void* data, int size) {
        auto* bytes = static_cast<Bytes*>(context);
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes->insert(bytes->end(), p, p + size);
    };
    const bool jpeg = path.size() >= 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
    if (jpeg) {
        // JPEG has no alpha: the picture goes over black.
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
        for (std::size_t i = 0, n = rgb.size() / 3; i < n; ++i)
            for (std::size_t k = 0; k < 3; ++k)
                rgb[i * 3 + k] = static_cast<std::uint8_t>(image.rgba[i * 4 + k] * image.rgba[i * 4 + 3] / 255);
        stbi_write_jpg_to_func(sink, &out, image.width, image.height, 3, rgb.data(), 90);
    } else {
        stbi_write_png_to_func(sink, &out, image.width, image.height, 4, image.rgba.data(), image.width * 4);
    }
    return out;
}

} // namespace datagen
