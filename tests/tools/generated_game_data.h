// The game's whole data set as the placeholder tools make it: every row of
// the repository's data/manifest.csv generated into a temporary folder and
// packed into GAMEDATA.dat. Made once per test program, on first use, and
// removed when the program ends. Needs orvale_datagen_lib.
#pragma once

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/scratch_folder.h"
#include "tools/datagen/datagen.h"

namespace testing_support {

class GeneratedGameData {
public:
    // The data set of this test program, made on the first call.
    static const GeneratedGameData& get()
    {
        static const GeneratedGameData data;
        return data;
    }

    bool ready() const { return error_.empty(); }
    // Why the data set could not be made, with the generator's log.
    const std::string& error() const { return error_; }
    // The packed archive.
    std::filesystem::path archive() const { return folder_.path() / "GAMEDATA.dat"; }
    // The folder holding the GAMEDATA tree the archive was packed from.
    const std::filesystem::path& folder() const { return folder_.path(); }
    std::size_t rowCount() const { return rowCount_; }

    GeneratedGameData(const GeneratedGameData&) = delete;
    GeneratedGameData& operator=(const GeneratedGameData&) = delete;

private:
    // Children that share the rows; the images take most of the time,
    // and the generator keeps one font state per process, so the work is
    // split over processes rather than threads.
    static constexpr int WORKERS = 3;

    // A child of a process with other threads could find a lock held by a
    // thread it does not have; such a process makes everything itself.
    static bool singleThreaded()
    {
        std::error_code error;
        std::size_t threads = 0;
        for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error))
            ++threads;
        return !error && threads == 1;
    }

    GeneratedGameData()
    {
        const std::filesystem::path data = std::filesystem::path(ORVALE_SOURCE_DIR) / "data";
        std::vector<datagen::ManifestRow> rows;
        std::string error;
        if (folder_.path().empty()) {
            error_ = "no temporary folder";
            return;
        }
        if (!datagen::readManifest((data / "manifest.csv").string(), rows, error)) {
            error_ = "data/manifest.csv: " + error;
            return;
        }
        rowCount_ = rows.size();
        const std::string log = generateAll(rows, (data / "GAMEDATA").string());
        if (!log.empty()) {
            error_ = log;
            return;
        }
        if (!datagen::packFolder(folder_.path().string(), archive().string(), error))
            error_ = "packing: " + error;
    }

    // Generates every row; empty when all went well, else what went wrong.
    // A hand-written file that does not exist counts as a failure here: the
    // game would miss it.
    std::string generateAll(const std::vector<datagen::ManifestRow>& rows, const std::string& sources) const
    {
        std::vector<pid_t> children;
        std::vector<std::filesystem::path> logs;
        const int workers = singleThreaded() ? WORKERS : 1;
        for (int worker = 0; worker < workers; ++worker) {
            std::vector<datagen::ManifestRow> share;
            for (std::size_t i = static_cast<std::size_t>(worker); i < rows.size(); i += static_cast<std::size_t>(workers))
                share.push_back(rows[i]);
            const std::filesystem::path logFile = folder_.path() / ("generate" + std::to_string(worker) + ".log");
            const pid_t child = workers > 1 ? ::fork() : -1;
            if (child == 0) {
                std::ostringstream out;
                const int failures = generateShare(share, sources, out);
                folder_.write(logFile.filename().string(), out.str());
                ::_exit(failures == 0 && out.str().empty() ? 0 : 1);
            }
            if (child < 0) {
                // No child for it: the share is made here.
                std::ostringstream out;
                generateShare(share, sources, out);
                folder_.write(logFile.filename().string(), out.str());
            } else {
                children.push_back(child);
            }
            logs.push_back(logFile);
        }
        bool failed = false;
        for (const pid_t child : children) {
            int status = 0;
            pid_t waited = -1;
            do
                waited = ::waitpid(child, &status, 0);
            while (waited < 0 && errno == EINTR);
            if (waited != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                failed = true;
        }
        std::string text;
        for (const auto& logFile : logs) {
            datagen::Bytes bytes;
            if (datagen::readFile(logFile.string(), bytes))
                text.append(bytes.begin(), bytes.end());
            std::error_code ignored;
            std::filesystem::remove(logFile, ignored);
        }
        if (failed && text.empty())
            text = "a generator process failed";
        return text;
    }

    int generateShare(const std::vector<datagen::ManifestRow>& rows, const std::string& sources, std::ostream& log) const
    {
        datagen::GenerateOptions options;
        options.dataDir = sources;
        options.outDir = folder_.path().string();
        options.log = &log;
        return datagen::generate(rows, options);
    }

    ScratchFolder folder_;
    std::string error_;
    std::size_t rowCount_ = 0;
};

} // namespace testing_support
