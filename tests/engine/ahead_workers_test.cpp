// The read-ahead worker: one thread for every announcement, taken in order,
// none lost, the last one stopped on demand, joined when its owner goes.
#include "engine/src/ahead_workers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using Kestrix::AheadWorkers;

TEST(AheadWorkersTest, RunsEveryAnnouncementInOrderOnOneThreadAndJoinsOnExit)
{
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::mutex mutex;
    {
        AheadWorkers workers;
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(workers.start([&, i](const std::atomic<bool>&) {
                // Slow enough that the later ones are queued meanwhile.
                std::this_thread::sleep_for(std::chrono::milliseconds(i == 0 ? 20 : 1));
                std::lock_guard lock(mutex);
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            }));
        }
    }
    // The owner is gone: every announcement ran to its end, in order.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    ASSERT_EQ(threads.size(), 5u);
    for (const std::thread::id& id : threads) {
        EXPECT_EQ(id, threads.front());
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

TEST(AheadWorkersTest, StopLastStopsOnlyTheLastAnnouncement)
{
    AheadWorkers workers;
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::promise<bool> firstSaw;
    std::promise<bool> secondSaw;
    ASSERT_TRUE(workers.start([&, opened](const std::atomic<bool>& stopped) {
        opened.wait();
        firstSaw.set_value(stopped);
    }));
    // The first is stopped before the second is announced; the second is not.
    workers.stopLast();
    ASSERT_TRUE(workers.start([&](const std::atomic<bool>& stopped) { secondSaw.set_value(stopped); }));
    gate.set_value();
    EXPECT_TRUE(firstSaw.get_future().get());
    EXPECT_FALSE(secondSaw.get_future().get());
}

TEST(AheadWorkersTest, AWorkThatFailsLeavesTheWorkerForTheNextAnnouncement)
{
    AheadWorkers workers;
    std::promise<std::thread::id> later;
    ASSERT_TRUE(workers.start([](const std::atomic<bool>&) { throw std::runtime_error("unreadable file"); }));
    ASSERT_TRUE(workers.start([&](const std::atomic<bool>&) { later.set_value(std::this_thread::get_id()); }));
    EXPECT_NE(later.get_future().get(), std::this_thread::get_id());
}

} // namespace
