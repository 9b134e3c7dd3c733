// The writer of the save files that play changes as it goes (spell-card
// counters, music unlocks): the game thread hands it the whole new content
// of a file and goes on, and one thread of its own writes it, through a
// temporary file renamed over the old one and flushed to disk, so that the
// disk's pace never holds up a frame.
//
// Writes never overlap and never run out of order: a file's newest content
// replaces one still waiting, and the one being written is always older
// than any waiting. Until its write is done, the content handed over is
// what the game reads of that file.
//
// A failed write is kept until the game thread takes it to tell the
// player; a file that keeps failing is handed out once, and again only
// after a write of it has succeeded in between.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SaveWriter {
public:
    // Writes the file at path (absolute) with the bytes given.
    using WriteFunction = bool (*)(const std::string& path, const std::vector<std::uint8_t>& bytes);

    explicit SaveWriter(WriteFunction write);
    // Finishes every write handed over (see close).
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // The one writer of the game's save files; it finishes at exit.
    static SaveWriter& instance();

    // Hands over the new content of the file at path. Without a thread to
    // be had, it is written at once; false then when that write failed.
    bool write(const std::string& path, std::vector<std::uint8_t> bytes);

    // A change of the file at path that could not even be handed over (the
    // file could not be read) counts as a failed write. told: the player
    // has been told already, so it is not handed out.
    void noteFailure(const std::string& path, bool told = false);

    // The files whose writes failed and that no one has been told of yet,
    // in path order; each now counts as told.
    std::vector<std::string> takeNewFailures();

    // The content the file at path is to have, while its write is still
    // waiting or running; false when none is.
    bool pendingContent(const std::string& path, std::vector<std::uint8_t>& bytes) const;

    // True while any write is waiting or running.
    bool busy() const;

    // Waits until every write handed over is done. False when any write
    // failed of which no one had been told (it now counts as told); the
    // failed files keep their old content.
    bool finish();

    // Waits as finish does, but leaves the failures to be taken.
    void drain();

    // Finishes every write handed over and stops the thread; later writes
    // are done at once.
    void close();

private:
    struct Job {
        std::string path;
        std::vector<std::uint8_t> bytes;
    };

    void run();
    Job* waitingLocked(const std::string& path);
    void waitIdle(std::unique_lock<std::mutex>& lock);
    void recordLocked(const std::string& path, bool ok);
    std::vector<std::string> takeNewFailuresLocked();

    WriteFunction write_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Job> waiting_;
    // The job being written, taken off waiting_; its content stays readable.
    Job running_;
    bool writing_ = false;
    // Files whose last write failed, and whether that has been told.
    std::map<std::string, bool> failing_;
    bool stopping_ = false;
    std::thread thread_;
};
