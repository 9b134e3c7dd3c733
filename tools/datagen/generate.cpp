// Writes the GAMEDATA tree from the manifest rows.
#include "tools/datagen/datagen.h"

#include <cmath>
#include <filesystem>
#include <ostream>

namespace datagen {

namespace fs = std::filesystem;

// Builds each row's file in memory, copied from dataDir or made by the generator for its kind,
// then writes it through one shared path. A failing row is counted and the loop goes on, so one
// run reports every bad row.
int generate(const std::vector<ManifestRow>& rows, const GenerateOptions& options)
{
    int failures = 0;
    auto say = [&](const std::string& text) {
        if (options.log)
            *options.log << text << '\n';
    };
    for (const ManifestRow& row : rows) {
        const std::string target = (fs::path(options.outDir) / diskPath(row.path)).string();
        Bytes data;
        // A source wins over the kind: an image row that names one is copied, not rendered.
        if (!row.source.empty() || row.kind == "hlsl" || row.kind == "csv") {
            // Hand-written files are copied as they are.
            if (row.source.empty()) {
                say("warning: line " + std::to_string(row.line) + ": " + row.path + " has no source file; skipped");
                continue;
            }
            const std::string source = (fs::path(options.dataDir) / row.source).string();
            // With an error code the check doesn't throw; a failed lookup counts as a missing
            // file.
            std::error_code ec;
            if (!fs::is_regular_file(source, ec)) {
                say("warning: " + row.source + " does not exist yet; " + row.path + " skipped");
                continue;
            }
            if (!readFile(source, data)) {
                say("error: cannot read " + source);
                ++failures;
                continue;
            }
        } else if (row.kind == "image") {
            data = encodeImage(renderImage(row), row.path);
        } else if (row.kind == "wav") {
            data = wavBytes(synthSound(row), kSoundRate, 1);
        } else if (row.kind == "ogg") {
            const std::vector<float> music = synthMusic(row);
            // Seconds to samples, not doubled for stereo: 1.5 becomes 66150.
            data = encodeOgg(music, kSoundRate, std::lround(row.loop * kSoundRate));
        } else if (row.kind == "obj") {
            const std::string text = objText(row);
            data.assign(text.begin(), text.end());
        } else if (row.kind == "mtl") {
            const std::string text = mtlText(row);
            data.assign(text.begin(), text.end());
        }
        // Catches a kind that no branch matched, an encoder that gave no bytes and an empty source
        // file.
        if (data.empty()) {
            say("error: line " + std::to_string(row.line) + ": nothing made for " + row.path);
            ++failures;
            continue;
        }
        if (!writeFile(target, data)) {
            say("error: cannot write " + target);
            ++failures;
        }
    }
    // At most one per row; main exits with 1 unless this is 0, and skipped rows don't count.
    return failures;
}

} // namespace datagen
