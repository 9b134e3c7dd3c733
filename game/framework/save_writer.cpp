/*
 * Queues whole-file contents by path and writes them one after another on a worker thread, started
 * by the first write that needs it. The game thread's calls and the worker share the queue, the
 * job in progress and the failure map under one mutex. wake_ tells the worker of new jobs or a
 * stop, and done_ tells waiting callers that the queue has run dry. Results end up in failing_,
 * from which callers take the failures not yet told.
 */
#include "game/framework/save_writer.h"

#include <cstdlib>
#include <system_error>
#include <utility>

#include <platform/file_replace.h>

SaveWriter::SaveWriter(WriteFunction write)
    : write_(write)
{
}

SaveWriter::~SaveWriter()
{
    close();
}

void SaveWriter::close()
{
    // The handle is moved out under the lock but joined outside it, since run needs the mutex to
    // finish its jobs. A second close finds no joinable thread and returns.
    std::thread worker;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        worker = std::move(thread_);
    }
    wake_.notify_all();
    if (worker.joinable())
        worker.join();
}

SaveWriter& SaveWriter::instance()
{
    // Never destroyed, so that a save made while the program's statics are
    // torn down still finds it: at exit it finishes its writes, and any
    // later one is written at once.
    static SaveWriter* const writer = [] {
        auto* made = new SaveWriter([](const std::string& path, const std::vector<std::uint8_t>& bytes) {
            return platform::replaceFile(path, bytes.data(), bytes.size());
        });
        std::atexit([] { instance().close(); });
        return made;
    }();
    return *writer;
}

bool SaveWriter::write(const std::string& path, std::vector<std::uint8_t> bytes)
{
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable() && !stopping_) {
            // If no thread can be started, this write is done directly below, and the next one
            // tries again.
            try {
                thread_ = std::thread(&SaveWriter::run, this);
            } catch (const std::system_error&) {
            }
        }
        if (thread_.joinable()) {
            // The replaced job keeps its place in the queue: with A and B waiting, a new A is
            // still written before B. A job already being written is no longer in waiting_, so
            // newer content for its path is queued behind it.
            if (Job* waiting = waitingLocked(path))
                waiting->bytes = std::move(bytes);
            else
                waiting_.push_back({path, std::move(bytes)});
            wake_.notify_one();
            return true;
        }
    }
    // No thread, or closed: the write is done here, after nothing, since
    // nothing waits without a thread.
    const bool ok = write_(path, bytes);
    std::lock_guard lock(mutex_);
    recordLocked(path, ok);
    return ok;
}

void SaveWriter::recordLocked(const std::string& path, bool ok)
{
    if (ok)
        failing_.erase(path);
    else
        failing_.try_emplace(path, false);
}

void SaveWriter::noteFailure(const std::string& path, bool told)
{
    std::lock_guard lock(mutex_);
    auto [failure, added] = failing_.try_emplace(path, told);
    if (!added && told)
        failure->second = true;
}

std::vector<std::string> SaveWriter::takeNewFailures()
{
    std::lock_guard lock(mutex_);
    return takeNewFailuresLocked();
}

std::vector<std::string> SaveWriter::takeNewFailuresLocked()
{
    std::vector<std::string> untold;
    for (auto& [path, told] : failing_) {
        if (!told) {
            untold.push_back(path);
            told = true;
        }
    }
    return untold;
}

SaveWriter::Job* SaveWriter::waitingLocked(const std::string& path)
{
    for (Job& job : waiting_)
        if (job.path == path)
            return &job;
    return nullptr;
}

bool SaveWriter::pendingContent(const std::string& path, std::vector<std::uint8_t>& bytes) const
{
    std::lock_guard lock(mutex_);
    // A waiting content is always newer than the one being written.
    for (const Job& job : waiting_) {
        if (job.path == path) {
            bytes = job.bytes;
            return true;
        }
    }
    if (!writing_ || running_.path != path)
        return false;
    bytes = running_.bytes;
    return true;
}

bool SaveWriter::busy() const
{
    std::lock_guard lock(mutex_);
    return writing_ || !waiting_.empty();
}

void SaveWriter::waitIdle(std::unique_lock<std::mutex>& lock)
{
    // Both conditions are needed, because run takes a job off the queue before writing it.
    done_.wait(lock, [this] { return !writing_ && waiting_.empty(); });
}

void SaveWriter::drain()
{
    std::unique_lock lock(mutex_);
    waitIdle(lock);
}

bool SaveWriter::finish()
{
    std::unique_lock lock(mutex_);
    waitIdle(lock);
    return takeNewFailuresLocked().empty();
}

void SaveWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (waiting_.empty())
            return; // stopping, with everything written
        running_ = std::move(waiting_.front());
        waiting_.pop_front();
        writing_ = true;
        // The disk write runs unlocked so that write and pendingContent need not wait for it.
        // running_ must stay unchanged until the lock is held again, as pendingContent may be
        // copying it.
        lock.unlock();
        const bool ok = write_(running_.path, running_.bytes);
        lock.lock();
        writing_ = false;
        recordLocked(running_.path, ok);
        running_ = Job{};
        if (waiting_.empty())
            done_.notify_all();
    }
}
