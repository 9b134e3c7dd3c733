// A running FNV-1a fingerprint of what objects made or drew, for holding a
// piece of game code to the output it gave before it was rewritten. Reals
// are rounded first, so that a build's last-bit differences in the maths
// library cannot move a fingerprint while any real change does.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>
#include <platform/frame_log.h>

#include "game/framework/bullet_base.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/globals.h"
#include "game/stg/item_base.h"

namespace record_test {

struct Fingerprint {
    std::size_t count = 0;
    std::uint64_t hash = 14695981039346656037ull;

    void mix(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i) {
            hash ^= (v >> (8 * i)) & 0xffu;
            hash *= 1099511628211ull;
        }
    }
    void mix(std::int64_t v) { mix(static_cast<std::uint64_t>(v)); }
    void mix(int v) { mix(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
    void mix(bool v) { mix(static_cast<std::uint64_t>(v)); }
    void mix(double v) { mix(static_cast<std::uint64_t>(std::llround(v * 1e6))); }
    void mix(const std::string& s)
    {
        for (unsigned char c : s) {
            hash ^= c;
            hash *= 1099511628211ull;
        }
        mix(static_cast<std::uint64_t>(s.size()));
    }
    template <class T>
    void mixType(const T& object)
    {
        mix(std::string(typeid(object).name()));
    }

    // Every bullet and laser: layer, kind, colour, position, speed and angle
    // in creation order.
    void mixBullets()
    {
        for (int layer = 0; layer < 5; ++layer) {
            for (const auto& b : *g_bulletManager->layer(layer)) {
                ++count;
                mix(layer);
                mix(b->kind);
                mix(b->colour);
                mix(b->x);
                mix(b->y);
                mix(b->speed);
                mix(b->angle);
            }
        }
    }

    void mixItems()
    {
        for (const auto& item : *g_items) {
            ++count;
            mixType(*item);
            mix(item->x);
            mix(item->y);
        }
    }

    // The written floats of the constant buffers these tests meet, to a
    // ten-thousandth; the rest of a 16-byte row is never written, so only
    // the name of any other buffer counts.
    void mixConstants(const platform::LoggedBuffer* buffer)
    {
        static const std::map<std::string, std::vector<int>> WRITTEN = {
            {"CB_VERTEX_2D", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20}},
            {"CB_VERTEX_3D", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
            {"CB_PIXEL_ALPHA", {0}},
            {"CB_PIXEL_COLOR_ALPHA", {0, 1, 2, 3, 4}},
            {"CB_PIXEL_2PARAM", {0, 4}},
            {"CB_PIXEL_LIFE_GAUGE", {0, 4, 8, 12, 13, 14}},
            {"CB_PIXEL_DISTORTION", {0, 4, 8, 12, 13, 16, 20}},
        };
        if (!buffer) {
            mix(-1);
            return;
        }
        mix(buffer->name);
        const auto written = WRITTEN.find(buffer->name);
        if (written == WRITTEN.end())
            return;
        for (int index : written->second) {
            const double value = buffer->as<float>(sizeof(float) * static_cast<std::size_t>(index));
            mix(static_cast<std::uint64_t>(std::llround(value * 1e4)));
        }
    }

    // The draws of the frame log: targets, shaders, states, buffers and the
    // constants each was given.
    void mixDraws()
    {
        for (const auto& draw : platform::frameLog().draws()) {
            ++count;
            for (const auto& target : draw.renderTargets)
                mix(target.name.empty() ? target.texture.name : target.name);
            mix(draw.vs.shader.name);
            mix(draw.ps.shader.name);
            mix(draw.blendState.name);
            mix(draw.depthStencilState.name);
            const auto* vertices = draw.vertexBuffer(0);
            mix(vertices ? vertices->name : std::string());
            mix(draw.texture(0));
            mixConstants(draw.vs.constantBuffer(0));
            mixConstants(draw.ps.constantBuffer(0));
        }
    }
};

inline std::string describe(const Fingerprint& f)
{
    char text[64];
    std::snprintf(text, sizeof text, "{%zu, 0x%016llxull}", f.count, static_cast<unsigned long long>(f.hash));
    return text;
}

// A row of a record table: what to run and its fingerprint on each level.
template <class Maker, std::size_t N>
struct Recorded {
    const char* name;
    Maker make;
    Fingerprint levels[N];
};

// Runs every row on every level (run(make, level) gives the fingerprint)
// and holds it to the record; a row that fails reports all it now gives.
template <class Maker, std::size_t N, class Run>
void expectRecorded(const std::vector<Recorded<Maker, N>>& table, const char* const (&levels)[N], Run run)
{
    for (const auto& row : table) {
        std::string now;
        bool same = true;
        for (std::size_t level = 0; level < N; ++level) {
            SCOPED_TRACE(std::string(row.name) + " " + levels[level]);
            const Fingerprint f = run(row.make, levels[level]);
            EXPECT_EQ(f.count, row.levels[level].count);
            EXPECT_EQ(f.hash, row.levels[level].hash);
            same = same && f.count == row.levels[level].count && f.hash == row.levels[level].hash;
            now += describe(f) + (level + 1 < N ? ", " : "");
        }
        if (!same)
            ADD_FAILURE() << row.name << " now gives {" << now << "}";
    }
}

} // namespace record_test
