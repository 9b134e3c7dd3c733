// The workers that read or decode files ahead of the frame that needs them:
// one long-lived thread per table, made at its first announcement and fed
// from a queue, taking the announcements in order and their files one after
// the other, so that the frames running meanwhile keep the other cores. Used
// from the thread that announces; only the work in the lambda runs elsewhere.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

namespace Kestrix {

class AheadWorkers {
public:
    AheadWorkers() = default;
    AheadWorkers(const AheadWorkers&) = delete;
    AheadWorkers& operator=(const AheadWorkers&) = delete;

    // Every announcement handed over is run (the last one told to stop after
    // the file in hand), and the thread is joined.
    ~AheadWorkers()
    {
        stopLast();
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable())
            thread_.join();
    }

    // Has the work of the last announcement stop after the file in hand.
    void stopLast()
    {
        if (stopped_)
            *stopped_ = true;
    }

    // Queues work(stopped) for the worker, where stopped turns true once
    // stopLast is called after this announcement; false when no thread is
    // to be had.
    template <class Work>
    bool start(Work work)
    {
        auto stopped = std::make_shared<std::atomic<bool>>(false);
        try {
            std::unique_ptr<Task> task(new Held<Work>(std::move(work), stopped));
            std::lock_guard lock(mutex_);
            if (!thread_.joinable())
                thread_ = std::thread(&AheadWorkers::run, this);
            queue_.push_back(std::move(task));
        } catch (const std::system_error&) {
            return false;
        } catch (const std::bad_alloc&) {
            return false;
        }
        wake_.notify_one();
        stopped_ = std::move(stopped);
        return true;
    }

private:
    struct Task {
        virtual ~Task() = default;
        virtual void run() = 0;
    };

    template <class Work>
    struct Held final : Task {
        Held(Work&& w, std::shared_ptr<std::atomic<bool>> s) : work(std::move(w)), stopped(std::move(s)) {}
        void run() override { work(static_cast<const std::atomic<bool>&>(*stopped)); }
        Work work;
        std::shared_ptr<std::atomic<bool>> stopped;
    };

    void run()
    {
        for (;;) {
            std::unique_ptr<Task> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return closing_ || !queue_.empty(); });
                if (queue_.empty())
                    return;
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            // What a piece of work makes reaches the game through its own
            // promise; a failure it lets out ends that work alone, as the
            // game then loads the file itself.
            try {
                task->run();
            } catch (...) {
            }
            task.reset();
        }
    }

    std::shared_ptr<std::atomic<bool>> stopped_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::unique_ptr<Task>> queue_;
    bool closing_ = false;
    std::thread thread_;
};

// Files announced ahead, by path, each with what the workers make of it.
template <class Item>
struct AheadTable {
    std::unordered_map<std::string, Item> items;
    AheadWorkers workers;

    // One present's turn through the items: each one listed in the frame
    // just presented waits for the next present; of the others, those
    // `ready` are given to `make` until `done()` says the turn is spent. An
    // item `make` fails on goes, and its file is read as usual by the call
    // that wants it.
    template <class Ready, class Make, class Done>
    void makeListed(Ready ready, Make make, Done done)
    {
        for (auto it = items.begin(); it != items.end();) {
            Item& item = it->second;
            if (std::exchange(item.listedThisFrame, false) || done() || !ready(item))
                ++it;
            else if (make(item))
                ++it;
            else
                it = items.erase(it);
        }
    }

    // The item of path, taken out of the table; none when there is none.
    std::optional<Item> take(const std::string& path)
    {
        if (items.empty())
            return std::nullopt;
        const auto found = items.find(path);
        if (found == items.end())
            return std::nullopt;
        std::optional<Item> item(std::move(found->second));
        items.erase(found);
        return item;
    }
};

} // namespace Kestrix
