// The game's whole data set as the placeholder tools make it: every row of
// the repository's data/manifest.csv generated into the build's
// tests/game-data/ and packed into GAMEDATA.dat there. The build makes it
// once (the test_game_data target); the tests only read it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/datagen/datagen.h"

namespace testing_support {

class GeneratedGameData {
public:
    // The data set of this build, looked at on the first call.
    static const GeneratedGameData& get()
    {
        static const GeneratedGameData data;
        return data;
    }

    bool ready() const { return error_.empty(); }
    // Why the data set cannot be used.
    const std::string& error() const { return error_; }
    // The packed archive.
    std::filesystem::path archive() const { return folder_ / "GAMEDATA.dat"; }
    // The folder holding the GAMEDATA tree the archive was packed from.
    const std::filesystem::path& folder() const { return folder_; }
    std::size_t rowCount() const { return rowCount_; }

    GeneratedGameData(const GeneratedGameData&) = delete;
    GeneratedGameData& operator=(const GeneratedGameData&) = delete;

private:
    GeneratedGameData()
    {
        const std::filesystem::path manifest = std::filesystem::path(ORVALE_SOURCE_DIR) / "data" / "manifest.csv";
        std::vector<datagen::ManifestRow> rows;
        std::string error;
        if (!datagen::readManifest(manifest.string(), rows, error)) {
            error_ = "data/manifest.csv: " + error;
            return;
        }
        rowCount_ = rows.size();
        std::error_code ignored;
        if (!std::filesystem::is_regular_file(archive(), ignored) || !std::filesystem::is_directory(folder_ / "GAMEDATA", ignored))
            error_ = archive().string() + " is missing: build the test_game_data target";
    }

    std::filesystem::path folder_ = ORVALE_TEST_GAME_DATA;
    std::string error_;
    std::size_t rowCount_ = 0;
};

} // namespace testing_support
