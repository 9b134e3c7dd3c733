// Simple textured Wavefront models for the 3D scenery: a ground plane, a
// box, a cone, a disc, and an umbrella's canopy with its ribs and shaft.
// Every corner names one slot for its position, texture coordinate and
// normal alike, as the game's reader shares vertices by slot.
#include "tools/datagen/datagen.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace datagen {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Vertex {
    double x, y, z, u, v, nx, ny, nz;
};

std::string number(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.5f", std::abs(value) < 5e-6 ? 0.0 : value);
    return buffer;
}

void emit(std::ostringstream& out, const std::vector<Vertex>& vertices)
{
    for (const Vertex& p : vertices)
        out << "v " << number(p.x) << ' ' << number(p.y) << ' ' << number(p.z) << '\n';
    for (const Vertex& p : vertices)
        out << "vt " << number(p.u) << ' ' << number(p.v) << '\n';
    for (const Vertex& p : vertices)
        out << "vn " << number(p.nx) << ' ' << number(p.ny) << ' ' << number(p.nz) << '\n';
}

void faces(std::ostringstream& out, const std::vector<int>& triangles)
{
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        out << 'f';
        for (std::size_t k = 0; k < 3; ++k) {
            const int n = triangles[i + k] + 1;
            out << ' ' << n << '/' << n << '/' << n;
        }
        out << '\n';
    }
}

} // namespace

std::string objText(const ManifestRow& row)
{
    const double size = row.param > 0 ? row.param : 10.0;
    const std::string material = row.colour.empty() ? "material" : row.colour;
    std::vector<Vertex> vs;
    std::vector<int> tris;
    const std::string shape = row.style.empty() ? "plane" : row.style;
    if (shape == "box") {
        // Six faces, each with its own four slots so that normals stay flat.
        const double h = size / 2;
        const int axes[6][3] = {{0, 1, 2}, {0, 1, 2}, {1, 2, 0}, {1, 2, 0}, {2, 0, 1}, {2, 0, 1}};
        for (int f = 0; f < 6; ++f) {
            const double sign = f % 2 ? -1.0 : 1.0;
            const int base = static_cast<int>(vs.size());
            for (int k = 0; k < 4; ++k) {
                double p[3];
                const double a = (k & 1) ? h : -h, b = (k & 2) ? h : -h;
                p[axes[f][0]] = a * sign;
                p[axes[f][1]] = b;
                p[axes[f][2]] = h * sign;
                double n[3] = {0, 0, 0};
                n[axes[f][2]] = sign;
                vs.push_back({p[0], p[1], p[2], (k & 1) ? 1.0 : 0.0, (k & 2) ? 1.0 : 0.0, n[0], n[1], n[2]});
            }
            tris.insert(tris.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
        }
    } else if (shape == "cone" || shape == "disc") {
        // A ring of segments round a centre; the cone lifts its centre.
        const int segments = 16;
        const double top = shape == "cone" ? size * 0.35 : 0.0;
        vs.push_back({0, top, 0, 0.5, 0.5, 0, 1, 0});
        for (int s = 0; s <= segments; ++s) {
            const double a = 2 * kPi * s / segments;
            const double x = std::cos(a) * size / 2, z = std::sin(a) * size / 2;
            const double ny = shape == "cone" ? 0.8 : 1.0, side = shape == "cone" ? 0.6 : 0.0;
            vs.push_back({x, 0, z, 0.5 + 0.5 * std::cos(a), 0.5 + 0.5 * std::sin(a), std::cos(a) * side, ny, std::sin(a) * side});
        }
        for (int s = 0; s < segments; ++s)
            tris.insert(tris.end(), {0, s + 2, s + 1});
    } else if (shape == "umbrella") {
        // An umbrella's canopy about the z axis, its top toward -z: a shallow
        // dome of sixteen segments in two rings, seen from that side by a
        // camera looking along +z, with its texture (a canopy seen from
        // above) laid straight on.
        const int segments = 16;
        const double radius = size / 2, top = size * 0.2;
        auto corner = [&](double r, double z, double a) {
            const double x = std::cos(a) * r, y = std::sin(a) * r;
            const double n = std::sqrt(0.25 * (r / radius) * (r / radius) + 1.0);
            vs.push_back({x, y, z, 0.5 + 0.5 * x / radius, 0.5 - 0.5 * y / radius, 0.5 * x / radius / n,
                          0.5 * y / radius / n, -1.0 / n});
        };
        corner(0, -top, 0);
        for (int ring = 0; ring < 2; ++ring)
            for (int s = 0; s <= segments; ++s)
                corner(ring == 0 ? radius * 0.55 : radius, ring == 0 ? -top * 0.72 : 0.0, 2 * kPi * s / segments);
        const int inner = 1, outer = 1 + segments + 1;
        for (int s = 0; s < segments; ++s) {
            tris.insert(tris.end(), {0, inner + s, inner + s + 1});
            tris.insert(tris.end(), {inner + s, outer + s, outer + s + 1, inner + s, outer + s + 1, inner + s + 1});
        }
    } else if (shape == "ribs") {
        // The frame under an `umbrella` canopy of the same size: eight thin
        // spokes under its seams from the top out to tips just past the
        // rim, a short tip above the top and the shaft behind it, each face
        // drawn from both sides.
        const double top = size * 0.2, radius = size / 2, half = size * 0.015;
        auto strip = [&](double ax, double ay, double az, double bx, double by, double bz, double sx, double sy) {
            const int base = static_cast<int>(vs.size());
            vs.push_back({ax - sx * half, ay - sy * half, az, 0, 0, 0, 0, -1});
            vs.push_back({ax + sx * half, ay + sy * half, az, 1, 0, 0, 0, -1});
            vs.push_back({bx - sx * half, by - sy * half, bz, 0, 1, 0, 0, -1});
            vs.push_back({bx + sx * half, by + sy * half, bz, 1, 1, 0, 0, -1});
            tris.insert(tris.end(), {base, base + 2, base + 1, base + 1, base + 2, base + 3,
                                     base, base + 1, base + 2, base + 1, base + 3, base + 2});
        };
        for (int s = 0; s < 8; ++s) {
            const double a = 2 * kPi * s / 8;
            strip(0, 0, -top, std::cos(a) * radius * 1.06, std::sin(a) * radius * 1.06, size * 0.02, -std::sin(a),
                  std::cos(a));
        }
        strip(0, 0, -top - size * 0.06, 0, 0, size * 0.8, 1, 0);
        strip(0, 0, -top - size * 0.06, 0, 0, size * 0.8, 0, 1);
    } else {
        // A flat grid in x and z, facing up, the texture tiled once per cell.
        const int n = 8;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
                vs.push_back({(double(i) / n - 0.5) * size, 0, (double(j) / n - 0.5) * size, double(i), double(j), 0, 1, 0});
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
                tris.insert(tris.end(), {a, c, b, b, c, d});
            }
    }
    std::ostringstream out;
    out << "# " << shape << " placeholder model\n";
    if (!row.text.empty())
        out << "mtllib " << row.text << '\n';
    emit(out, vs);
    out << "usemtl " << material << '\n';
    faces(out, tris);
    return out.str();
}

std::string mtlText(const ManifestRow& row)
{
    std::ostringstream out;
    const std::string name = row.style.empty() ? "material" : row.style;
    out << "newmtl " << name << '\n';
    out << "Ka 0.20000 0.20000 0.20000\n";
    out << "Kd 1.00000 1.00000 1.00000\n";
    out << "Ks 0.10000 0.10000 0.10000\n";
    if (!row.text.empty())
        out << "map_Kd " << row.text << '\n';
    return out.str();
}

} // namespace datagen
