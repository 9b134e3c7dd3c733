// A running FNV-1a fingerprint of what objects made or drew, for holding a
// piece of game code to the output it gave before it was rewritten. Reals
// are rounded first, so that a build's last-bit differences in the maths
// library cannot move a fingerprint while any real change does.
//
// A fingerprint alone says only that a run differs. With
// ORVALE_FINGERPRINT_TRAILS set to a folder, each run also keeps every value
// it mixed, by frame, in a trail file there: the first run writes it (run
// the code the record was made with first), later runs compare with it and
// a failed fingerprint names the first frame and value that differ.
#pragma once

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// The folder of the trail files, or empty when trails are not kept.
inline const std::string& trailsFolder()
{
    static const std::string folder = [] {
        const char* value = std::getenv("ORVALE_FINGERPRINT_TRAILS");
        return std::string(value ? value : "");
    }();
    return folder;
}

struct Fingerprint {
    std::size_t count = 0;
    std::uint64_t hash = 14695981039346656037ull;
    // The frame the values mixed now belong to, for the trail.
    int frame = 0;
    // Every value mixed, as "frame value" lines, when trails are kept.
    std::vector<std::string> trail;

    Fingerprint() = default;
    // A recorded fingerprint.
    Fingerprint(std::size_t recordedCount, std::uint64_t recordedHash)
        : count(recordedCount)
        , hash(recordedHash)
    {
    }

    void mix(std::uint64_t v)
    {
        note(std::to_string(v));
        add(v);
    }
    void mix(std::int64_t v) { mix(static_cast<std::uint64_t>(v)); }
    void mix(int v) { mix(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
    void mix(bool v) { mix(static_cast<std::uint64_t>(v)); }
    void mix(double v) { mix(static_cast<std::uint64_t>(std::llround(v * 1e6))); }
    void mix(const std::string& s)
    {
        note('"' + s + '"');
        for (unsigned char c : s) {
            hash ^= c;
            hash *= 1099511628211ull;
        }
        add(static_cast<std::uint64_t>(s.size()));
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
                mix(b->kind());
                mix(b->colour());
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

private:
    void add(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i) {
            hash ^= (v >> (8 * i)) & 0xffu;
            hash *= 1099511628211ull;
        }
    }
    void note(const std::string& value)
    {
        if (!trailsFolder().empty())
            trail.push_back(std::to_string(frame) + " " + value);
    }
};

inline std::string describe(const Fingerprint& f)
{
    char text[64];
    std::snprintf(text, sizeof text, "{%zu, 0x%016llxull}", f.count, static_cast<unsigned long long>(f.hash));
    return text;
}

// Compares a run's trail with the one kept under its name, or keeps it when
// there is none yet; says where the two first part, or nothing.
inline std::string compareTrail(const std::string& name, const Fingerprint& f)
{
    if (trailsFolder().empty())
        return "\n(set ORVALE_FINGERPRINT_TRAILS to a folder and run the recorded code, then this one, "
               "to see the first frame and value that differ)";
    std::string file;
    for (char c : name)
        file += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    const std::filesystem::path path = std::filesystem::path(trailsFolder()) / (file + ".trail");
    std::ifstream kept(path);
    if (!kept) {
        std::filesystem::create_directories(trailsFolder());
        std::ofstream out(path);
        for (const std::string& line : f.trail)
            out << line << '\n';
        return "\n(trail written to " + path.string() + ")";
    }
    std::string line;
    for (std::size_t i = 0;; ++i) {
        const bool more = static_cast<bool>(std::getline(kept, line));
        if (!more && i == f.trail.size())
            return "\n(the trail in " + path.string() + " is the same)";
        if (!more || i == f.trail.size() || line != f.trail[i]) {
            // Each line is "frame value".
            const auto frameOf = [](const std::string& text) { return text.substr(0, text.find(' ')); };
            const auto valueOf = [](const std::string& text) { return text.substr(text.find(' ') + 1); };
            const std::string now = i < f.trail.size() ? f.trail[i] : std::string();
            return "\nfirst differs from " + path.string() + " at frame " + frameOf(more ? line : now) +
                ", value " + std::to_string(i) + " of the run: now " + (now.empty() ? "nothing" : valueOf(now)) +
                ", recorded " + (more ? valueOf(line) : "nothing");
        }
    }
}

// Holds a run to its recorded fingerprint; a failure says what the run now
// gives and, with trails kept, where it first parts from the recorded run.
inline bool expectFingerprint(const std::string& name, const Fingerprint& f, const Fingerprint& recorded)
{
    EXPECT_EQ(f.count, recorded.count) << name;
    EXPECT_EQ(f.hash, recorded.hash) << name;
    const bool same = f.count == recorded.count && f.hash == recorded.hash;
    const std::string trail = compareTrail(name, f);
    if (!same)
        ADD_FAILURE() << name << " now gives " << describe(f) << trail;
    return same;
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
            const Fingerprint f = run(row.make, levels[level]);
            same = expectFingerprint(std::string(row.name) + " " + levels[level], f, row.levels[level]) && same;
            now += describe(f) + (level + 1 < N ? ", " : "");
        }
        if (!same)
            ADD_FAILURE() << row.name << " now gives {" << now << "}";
    }
}

} // namespace record_test
