// The workers that read or decode files ahead of the frame that needs them:
// one worker per announcement, taking its files one after the other so that
// the frames running meanwhile keep the other cores. Used from the thread
// that announces; only the work in the lambda runs elsewhere.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <system_error>
#include <utility>
#include <vector>

namespace Kestrix {

class AheadWorkers {
public:
    AheadWorkers() = default;
    AheadWorkers(const AheadWorkers&) = delete;
    AheadWorkers& operator=(const AheadWorkers&) = delete;
    ~AheadWorkers() { stopLast(); }

    // Has the worker of the last announcement stop after the file in hand,
    // and forgets the workers that are done.
    void stopLast()
    {
        if (stopped_)
            *stopped_ = true;
        std::erase_if(workers_,
            [](const std::future<void>& worker) { return worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    }

    // Runs work(stopped) on a worker of its own, where stopped turns true
    // once a later announcement comes; false when no thread is to be had.
    template <class Work>
    bool start(Work work)
    {
        auto stopped = std::make_shared<std::atomic<bool>>(false);
        try {
            workers_.push_back(std::async(std::launch::async,
                [work = std::move(work), stopped]() mutable { work(static_cast<const std::atomic<bool>&>(*stopped)); }));
        } catch (const std::system_error&) {
            return false;
        }
        stopped_ = std::move(stopped);
        return true;
    }

private:
    std::shared_ptr<std::atomic<bool>> stopped_;
    // Joined when they are done, and at the latest on exit.
    std::vector<std::future<void>> workers_;
};

// Files announced ahead, by path, each with what the workers make of it.
template <class Item>
struct AheadTable {
    std::unordered_map<std::string, Item> items;
    AheadWorkers workers;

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
