#include "tests/tools/image_draws.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <utility>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <kestrix/direct3d11_wrapper.h>

#include "game/framework/globals.h"
#include "tests/support/game_steps.h"

namespace testing_support {

namespace {

// The shooting field on the 640 x 480 screen, and the probe points on it
// at which draws are sampled: one every PROBE_STEP pixels.
constexpr double FIELD_LEFT = 32, FIELD_TOP = 16, FIELD_WIDTH = 384, FIELD_HEIGHT = 448;
constexpr int PROBE_STEP = 4;
constexpr int PROBES_X = static_cast<int>(FIELD_WIDTH) / PROBE_STEP;
constexpr int PROBES_Y = static_cast<int>(FIELD_HEIGHT) / PROBE_STEP;

// A sprite's size may differ from its cell's by rounding alone.
constexpr double SIZE_TOLERANCE = 1.0;
// A background texel brighter than this in any channel leaves too little
// room for what is added onto it.
constexpr double BRIGHT_LEVEL = 0.8;

// Rows first, for row vectors, as the engine makes them.
struct Matrix {
    std::array<float, 16> m{};
    double at(int row, int col) const { return m[static_cast<std::size_t>(row * 4 + col)]; }
};

// A matrix of a constant buffer, where it is stored transposed for the
// shaders.
Matrix storedMatrix(const platform::LoggedBuffer& buffer, std::size_t offset)
{
    Matrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[static_cast<std::size_t>(r * 4 + c)] =
                buffer.as<float>(offset + static_cast<std::size_t>((c * 4 + r) * 4));
    return out;
}

// Where the vertex shader of a draw puts a vertex, when it is one of the
// game's 2D or 3D shaders.
struct Placement {
    bool sprite = false;
    bool known = false;
    Matrix matrix;
};

Placement placementOf(const platform::DrawRecord& draw)
{
    // Where each buffer holds the matrix that takes a vertex to the screen.
    const std::pair<const char*, std::size_t> kinds[] = {
        {"CB_VERTEX_2D", 0}, {"CB_VERTEX_3D", 0}, {"CB_VERTEX_3D_WORLD", 64}, {"CB_VERTEX_3D_WORLD_INV", 128}};
    Placement out;
    for (const platform::LoggedBuffer& cb : draw.vs.constantBuffers)
        for (const auto& [name, offset] : kinds)
            if (cb.name == name) {
                out.known = true;
                out.sprite = cb.name == "CB_VERTEX_2D";
                out.matrix = storedMatrix(cb, offset);
                return out;
            }
    return out;
}

// What a draw's pixel shader does with the texel's colour, when it is one
// of the game's plain shaders: a tint mixed in by its weight, and the most
// light a lit model's material lets through (ambient plus diffuse at full
// strength). Other shaders make colours of their own: not known.
struct Shading {
    bool known = false;
    std::array<double, 4> tint{}; // rgb and weight
    double light = 1.0;
};

Shading shadingOf(const platform::DrawRecord& draw)
{
    Shading out;
    const std::string& shader = draw.ps.shader.name;
    out.known = shader.rfind("SIMPLE", 0) == 0 || shader == "BUMP_PS";
    const bool lit = shader == "SIMPLE_LAMBERT_PS" || shader == "SIMPLE_PHONG_PS" || shader == "BUMP_PS";
    double lightValue = 1.0;
    for (const platform::LoggedBuffer& cb : draw.ps.constantBuffers) {
        if ((cb.name == "CB_PIXEL_COLOR" || cb.name == "CB_PIXEL_COLOR_ALPHA") && shader.find("COLOR") != std::string::npos)
            for (std::size_t c = 0; c < 4; ++c)
                out.tint[c] = cb.as<float>(c * 4);
        if (lit && cb.name == "CB_PIXEL_DIRECTIONAL_LIGHT")
            lightValue = cb.as<float>(16);
    }
    for (const platform::LoggedBuffer& cb : draw.ps.constantBuffers) {
        const bool lambert = cb.name == "CB_PIXEL_LAMBERT_MATERIAL";
        if (!lit || (!lambert && cb.name != "CB_PIXEL_PHONG_MATERIAL"))
            continue;
        out.light = 0.0;
        for (std::size_t c = 0; c < 3; ++c)
            out.light = std::max(out.light, cb.as<float>(c * 4) * static_cast<double>(cb.as<float>(16)) +
                    cb.as<float>(32 + c * 4) * static_cast<double>(cb.as<float>(48)) * (lambert ? lightValue : 1.0));
    }
    return out;
}

// A triangle corner on the 640 x 480 screen. For a perspective draw the
// texture coordinates are kept divided by w, with 1 / w, so that they can
// be interpolated across the screen.
struct Corner {
    double x = 0, y = 0;
    double inverseW = 1;
    double u = 0, v = 0; // divided by w
};

// The corners of the triangles a draw makes, three per triangle; nothing
// for a draw of another kind, and no triangle with a corner behind the eye.
std::vector<Corner> trianglesOf(const platform::DrawRecord& draw, const Placement& placement, double scaleX,
    double scaleY)
{
    std::vector<Corner> corners;
    const platform::LoggedBuffer* buffer = draw.vertexBuffer(0);
    if (!placement.known || !buffer || buffer->stride < 20)
        return corners;
    bool behind = false;
    auto corner = [&](std::size_t index) {
        const std::size_t at = buffer->offset + index * buffer->stride;
        const double x = buffer->as<float>(at), y = buffer->as<float>(at + 4), z = buffer->as<float>(at + 8);
        std::array<double, 4> p{};
        for (int c = 0; c < 4; ++c)
            p[static_cast<std::size_t>(c)] = x * placement.matrix.at(0, c) + y * placement.matrix.at(1, c) +
                z * placement.matrix.at(2, c) + placement.matrix.at(3, c);
        Corner out;
        const double u = buffer->as<float>(at + 12), v = buffer->as<float>(at + 16);
        if (placement.sprite) {
            out.x = p[0] / scaleX;
            out.y = p[1] / scaleY;
            out.u = u;
            out.v = v;
        } else {
            behind = behind || p[3] <= 1e-6;
            out.inverseW = p[3] > 1e-6 ? 1.0 / p[3] : 0.0;
            out.x = (p[0] * out.inverseW + 1.0) * 320.0;
            out.y = (1.0 - p[1] * out.inverseW) * 240.0;
            out.u = u * out.inverseW;
            out.v = v * out.inverseW;
        }
        return out;
    };
    auto triangle = [&](std::size_t a, std::size_t b, std::size_t c) {
        behind = false;
        const Corner ca = corner(a), cb = corner(b), cc = corner(c);
        if (!behind)
            corners.insert(corners.end(), {ca, cb, cc});
    };
    if (draw.topology == D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP && !draw.indexed) {
        for (UINT k = 0; k + 2 < draw.count; ++k)
            triangle(draw.startVertex + k, draw.startVertex + k + 1, draw.startVertex + k + 2);
    } else if (draw.topology == D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST && !draw.indexed) {
        for (UINT k = 0; k + 2 < draw.count; k += 3)
            triangle(draw.startVertex + k, draw.startVertex + k + 1, draw.startVertex + k + 2);
    } else if (draw.topology == D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST && draw.indexed && draw.indexBuffer) {
        const bool wide = draw.indexFormat == DXGI_FORMAT_R32_UINT;
        auto index = [&](UINT k) {
            const std::size_t at = draw.indexBuffer.offset + (draw.startIndex + k) * (wide ? 4u : 2u);
            const std::int64_t i = (wide ? draw.indexBuffer.as<std::uint32_t>(at) : draw.indexBuffer.as<std::uint16_t>(at)) +
                static_cast<std::int64_t>(draw.baseVertex);
            return static_cast<std::size_t>(std::max<std::int64_t>(i, 0));
        };
        for (UINT k = 0; k + 2 < draw.count; k += 3)
            triangle(index(k), index(k + 1), index(k + 2));
    }
    return corners;
}

// The constant alpha by which the game's fading sprite shaders multiply.
double constantAlpha(const platform::DrawRecord& draw)
{
    const platform::LoggedBuffer* cb = draw.ps.constantBuffer(0);
    if (cb && cb->name == "CB_PIXEL_ALPHA")
        return std::clamp(static_cast<double>(cb->as<float>(0)), 0.0, 1.0);
    if (cb && cb->name == "CB_PIXEL_COLOR_ALPHA")
        return std::clamp(static_cast<double>(cb->as<float>(16)), 0.0, 1.0);
    return 1.0;
}

// How far, in any channel out of 255, an edge texel must lie from the one a
// little way in to be part of a frame.
constexpr int FRAME_STEP = 51;

// Whether an opaque picture has a frame: along most of its edges the outer
// texel differs clearly from the one a little way in.
bool framedAtEdges(int width, int height, const std::vector<std::uint8_t>& rgba)
{
    if (width < 8 || height < 8)
        return false;
    const int depth = std::max(2, std::min(width, height) / 40);
    auto texel = [&](int x, int y) {
        return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
    };
    auto differs = [&](int x, int y, int inX, int inY) {
        const std::uint8_t* edge = texel(x, y);
        const std::uint8_t* in = texel(inX, inY);
        if (edge[3] < 128 || in[3] < 128)
            return false;
        int most = 0;
        for (int c = 0; c < 3; ++c)
            most = std::max(most, std::abs(edge[c] - in[c]));
        return most > FRAME_STEP;
    };
    int framed = 0;
    for (int x = 0; x < width; ++x)
        framed += (differs(x, 0, x, depth) ? 1 : 0) + (differs(x, height - 1, x, height - 1 - depth) ? 1 : 0);
    for (int y = 0; y < height; ++y)
        framed += (differs(0, y, depth, y) ? 1 : 0) + (differs(width - 1, y, width - 1 - depth, y) ? 1 : 0);
    const int edgeTexels = 2 * (width + height);
    return framed * 2 > edgeTexels;
}

// Share of the field one draw may hide, unless the image is the field's
// background or covers the field on purpose.
constexpr double HIDE_LIMIT = 1.0 / 3.0;
// Share of the field a background may light so brightly that what is added
// onto it is lost there.
constexpr double BRIGHT_LIMIT = 0.1;

// The field's own background: the images under img\back.
bool background(const std::string& path)
{
    return path.rfind("GAMEDATA\\img\\back\\", 0) == 0;
}

// Images drawn over the whole field on purpose: the fade to black, the wipe
// between scenes, and the rock of Pomelin's bomb, which grows to fill the
// field before it bursts.
bool coversOnPurpose(const std::string& path)
{
    static const std::set<std::string> covers = {"GAMEDATA\\img\\system\\cover.png",
        "GAMEDATA\\img\\system\\change_scene_back.png", "GAMEDATA\\img\\player\\attack\\rock0.png",
        "GAMEDATA\\img\\player\\attack\\rock1.png", "GAMEDATA\\img\\player\\attack\\rock2.png",
        "GAMEDATA\\img\\player\\attack\\rock3.png"};
    return covers.count(path) != 0;
}

// Cells the game lays out at another size than any one cell can have: the
// hidden name of the records and the music room stands in for names of
// four widths, all starting at its left edge. And a flat fill shows the
// same at any size.
bool anySize(const datagen::ManifestRow& row, std::size_t cell)
{
    return row.style == "fill" || (row.path.rfind("GAMEDATA\\img\\title\\basic_string", 0) == 0 && cell == 1);
}

std::string size(double width, double height)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f x %.1f", width, height);
    return text;
}

std::string percent(double share)
{
    return std::to_string(static_cast<int>(std::lround(share * 100))) + "%";
}

bool lettering(const std::string& style)
{
    return style == "plate" || style == "plate-left" || style == "plate-right" || style == "glyphs";
}

bool blank(const std::string& label)
{
    return label.find_first_not_of(' ') == std::string::npos;
}

} // namespace

ImageDraws::ImageDraws(const std::vector<datagen::ManifestRow>& rows, std::filesystem::path folder)
    : folder_(std::move(folder))
{
    for (const auto& row : rows)
        if (row.kind == "image") {
            Image image;
            image.row = row;
            image.labels = datagen::splitList(row.text);
            images_.emplace(row.path, std::move(image));
        }
}

ImageDraws::~ImageDraws()
{
    if (watched_)
        watched_->afterEachPass({});
}

void ImageDraws::watch(HeadlessGame& game, int everyFrames)
{
    watched_ = &game;
    game.frameLog().setEnabled(false);
    auto passes = std::make_shared<int>(0);
    game.afterEachPass([this, &game, everyFrames, passes] {
        platform::FrameLog& log = game.frameLog();
        if (log.enabled())
            takeFrame(log, testing_support::stgCurrent(game));
        log.setEnabled(++*passes % everyFrames == 0);
    });
}

const ImageDraws::Picture& ImageDraws::pictureOf(Image& image)
{
    Picture& picture = image.picture;
    if (!picture.loaded) {
        picture.loaded = true;
        const std::string file = (folder_ / datagen::diskPath(image.row.path)).string();
        int channels = 0;
        if (stbi_uc* data = stbi_load(file.c_str(), &picture.width, &picture.height, &channels, 4)) {
            picture.rgba.assign(data, data + static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4);
            stbi_image_free(data);
        }
    }
    return picture;
}

void ImageDraws::takeFrame(const platform::FrameLog& log, bool inPlay)
{
    for (const platform::DrawRecord* draw : log.lastFrameDraws()) {
        const platform::LoggedView* view = draw->ps.shaderResource(0);
        if (!view)
            continue;
        const auto image = images_.find(view->texture.name);
        if (image != images_.end())
            takeDraw(log, *draw, image->second, inPlay);
    }
}

void ImageDraws::takeDraw(const platform::FrameLog& log, const platform::DrawRecord& draw, Image& image, bool field)
{
    const datagen::ManifestRow& row = image.row;
    Findings& found = findings_[row.path];
    ++found.draws;
    const Picture& picture = pictureOf(image);
    const double scaleX = g_graphics ? g_graphics->screenScaleX : 1.0;
    const double scaleY = g_graphics ? g_graphics->screenScaleY : 1.0;
    const Placement placement = placementOf(draw);
    const std::vector<Corner> corners = trianglesOf(draw, placement, scaleX, scaleY);
    if (picture.rgba.empty() || corners.empty())
        return;

    if (placement.sprite && draw.count == 4) {
        // The cell: the rectangle of texture coordinates the quad spans.
        double u0 = corners[0].u, u1 = u0, v0 = corners[0].v, v1 = v0;
        double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
        for (const Corner& c : corners) {
            u0 = std::min(u0, c.u), u1 = std::max(u1, c.u), v0 = std::min(v0, c.v), v1 = std::max(v1, c.v);
            x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
        }
        // Cell k spans k to k + 1 steps; the last one runs on to the edge,
        // and may be cut a little past it.
        const double us = row.ustep > 0 ? row.ustep : 1.0 / row.cols;
        const double vs = row.vstep > 0 ? row.vstep : 1.0 / row.rows;
        const int column = static_cast<int>(std::floor(u0 / us + 1e-3));
        const int line = static_cast<int>(std::floor(v0 / vs + 1e-3));
        auto end = [](int k, int count, double step) { return k == count - 1 ? 1.0 : (k + 1) * step; };
        auto within = [&](double to, int k, int count, double step) { return k == count - 1 || to <= end(k, count, step) + 1e-3; };
        const bool onGrid = column >= 0 && column < row.cols && line >= 0 && line < row.rows &&
            within(u1, column, row.cols, us) && within(v1, line, row.rows, vs);
        auto near = [](double a, double b) { return std::abs(a - b) < 1e-3; };
        const bool wholeCell = onGrid && near(u0, column * us) && near(v0, line * vs) &&
            (near(u1, (column + 1) * us) || near(u1, end(column, row.cols, us))) &&
            (near(v1, (line + 1) * vs) || near(v1, end(line, row.rows, vs)));
        if (!onGrid) {
            char text[96];
            std::snprintf(text, sizeof text, "u %.4f to %.4f, v %.4f to %.4f", u0, u1, v0, v1);
            found.offGrid.insert(text);
        }
        const auto cell = static_cast<std::size_t>(std::max(0, line) * row.cols + std::max(0, column));
        // A whole picture laid over the whole screen or field: its edges lie
        // on the screen's or field's, where a frame shows as a band.
        auto spans = [](double from, double to, double left, double right) {
            return std::abs(from - left) <= SIZE_TOLERANCE && std::abs(to - right) <= SIZE_TOLERANCE;
        };
        const bool wholePicture = near(u0, 0) && near(u1, 1) && near(v0, 0) && near(v1, 1);
        const bool overScreen = spans(x0, x1, 0, 640) && spans(y0, y1, 0, 480);
        const bool overField = spans(x0, x1, FIELD_LEFT, FIELD_LEFT + FIELD_WIDTH) &&
            spans(y0, y1, FIELD_TOP, FIELD_TOP + FIELD_HEIGHT);
        if (wholePicture && (overScreen || overField) && framedAtEdges(picture.width, picture.height, picture.rgba))
            found.framed = true;
        if (onGrid) {
            found.cells.insert(cell);
            if (lettering(row.style) && (cell >= image.labels.size() || blank(image.labels[cell])))
                found.unlabelled.insert(cell);
        }

        // The size it was laid out for: the centre the engine placed it at
        // and its world matrix's move give the half size, turned and scaled.
        const platform::SpritePlace* place =
            wholeCell && !anySize(row, cell) ? log.spritePlace(placement.matrix.m.data()) : nullptr;
        if (place) {
            const Matrix& m = placement.matrix;
            const double dx = m.at(3, 0) - place->x, dy = m.at(3, 1) - place->y;
            const double det = m.at(0, 0) * m.at(1, 1) - m.at(0, 1) * m.at(1, 0);
            if (std::abs(det) > 1e-9) {
                const double a = (dx * m.at(1, 1) - dy * m.at(1, 0)) / det;
                const double b = (dy * m.at(0, 0) - dx * m.at(0, 1)) / det;
                const double width = -2.0 * a / scaleX, height = -2.0 * b / scaleY;
                const double cellWidth = (u1 - u0) * picture.width, cellHeight = (v1 - v0) * picture.height;
                if (std::abs(width - cellWidth) > SIZE_TOLERANCE || std::abs(height - cellHeight) > SIZE_TOLERANCE)
                    found.sizes.insert("laid out as " + size(width, height) + ", its cell is " + size(cellWidth, cellHeight));
            }
        }
    }

    if (!field)
        return;
    // What the draw hides of the field, probe by probe: the opacity of the
    // texel it puts there (an opaque draw hides all it covers, an added one
    // nothing); and of a background, the probes it lights too brightly.
    const bool blended = draw.blendDesc.RenderTarget[0].BlendEnable;
    const bool added = blended && draw.blendDesc.RenderTarget[0].DestBlend == D3D11_BLEND_ONE;
    const double alpha = constantAlpha(draw);
    const Shading shading = shadingOf(draw);
    std::vector<float> cover(static_cast<std::size_t>(PROBES_X * PROBES_Y), 0.0f);
    std::vector<float> light(cover.size(), 0.0f);
    for (std::size_t t = 0; t + 2 < corners.size(); t += 3) {
        const Corner& a = corners[t];
        const Corner& b = corners[t + 1];
        const Corner& c = corners[t + 2];
        const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (std::abs(area) < 1e-9)
            continue;
        const int i0 = std::max(0, static_cast<int>(std::floor((std::min({a.x, b.x, c.x}) - FIELD_LEFT) / PROBE_STEP)));
        const int i1 = std::min(PROBES_X - 1, static_cast<int>(std::ceil((std::max({a.x, b.x, c.x}) - FIELD_LEFT) / PROBE_STEP)));
        const int j0 = std::max(0, static_cast<int>(std::floor((std::min({a.y, b.y, c.y}) - FIELD_TOP) / PROBE_STEP)));
        const int j1 = std::min(PROBES_Y - 1, static_cast<int>(std::ceil((std::max({a.y, b.y, c.y}) - FIELD_TOP) / PROBE_STEP)));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const double px = FIELD_LEFT + (i + 0.5) * PROBE_STEP, py = FIELD_TOP + (j + 0.5) * PROBE_STEP;
                const double wa = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / area;
                const double wb = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / area;
                const double wc = 1.0 - wa - wb;
                if (wa < 0 || wb < 0 || wc < 0)
                    continue;
                const double inverseW = wa * a.inverseW + wb * b.inverseW + wc * c.inverseW;
                if (inverseW <= 0)
                    continue;
                double u = (wa * a.u + wb * b.u + wc * c.u) / inverseW;
                double v = (wa * a.v + wb * b.v + wc * c.v) / inverseW;
                u -= std::floor(u);
                v -= std::floor(v);
                const int tx = std::min(picture.width - 1, static_cast<int>(u * picture.width));
                const int ty = std::min(picture.height - 1, static_cast<int>(v * picture.height));
                const std::uint8_t* texel = &picture.rgba[(static_cast<std::size_t>(ty) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(tx)) * 4];
                const double opacity = !blended ? 1.0 : added ? 0.0 : texel[3] / 255.0 * alpha;
                double brightest = 0;
                for (std::size_t k = 0; k < 3; ++k) {
                    const double shown = texel[k] / 255.0 * (1 - shading.tint[3]) + shading.tint[k] * shading.tint[3];
                    brightest = std::max(brightest, std::min(1.0, shown * shading.light));
                }
                brightest *= !blended ? 1.0 : texel[3] / 255.0 * alpha;
                const auto at = static_cast<std::size_t>(j * PROBES_X + i);
                cover[at] = std::max(cover[at], static_cast<float>(opacity));
                light[at] = std::max(light[at], static_cast<float>(brightest));
            }
    }
    double hidden = 0, bright = 0;
    for (std::size_t k = 0; k < cover.size(); ++k) {
        hidden += cover[k];
        bright += light[k] > BRIGHT_LEVEL && !added && shading.known ? 1.0 : 0.0;
    }
    hidden /= static_cast<double>(cover.size());
    bright /= static_cast<double>(cover.size());
    if (background(row.path))
        found.bright = std::max(found.bright, bright);
    else
        found.hidden = std::max(found.hidden, hidden);
}

std::vector<std::string> ImageDraws::faults() const
{
    std::vector<std::string> out;
    for (const auto& [path, found] : findings_) {
        for (const std::string& where : found.offGrid)
            out.push_back(path + ": samples " + where + ", not a cell of its grid");
        for (std::size_t cell : found.unlabelled)
            out.push_back(path + ": draws cell " + std::to_string(cell) + ", which carries no label");
        for (const std::string& size : found.sizes)
            out.push_back(path + ": " + size);
        if (found.hidden > HIDE_LIMIT && !coversOnPurpose(path))
            out.push_back(path + ": one draw hides " + percent(found.hidden) + " of the field");
        if (found.framed)
            out.push_back(path + ": laid over the whole screen or field with a frame at its edges, which shows there "
                "as a band");
        if (found.bright > BRIGHT_LIMIT)
            out.push_back(path + ": a background that lights " + percent(found.bright) +
                " of the field too brightly for what is added onto it");
    }
    return out;
}

std::set<std::string> ImageDraws::drawn() const
{
    std::set<std::string> out;
    for (const auto& [path, found] : findings_)
        out.insert(path);
    return out;
}

} // namespace testing_support
