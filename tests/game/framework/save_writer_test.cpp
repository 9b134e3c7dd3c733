// The background writer of the save files: one write at a time, in order,
// the newest content of a file replacing one still waiting, failures kept
// until taken, once per file while it keeps failing, and nothing lost when
// the writer goes.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "game/framework/save_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// What the stand-in disk saw, and a gate that holds the first write until
// the test opens it.
struct FakeDisk {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<std::string, Bytes>> written;
    bool gateOpen = true;
    bool holding = false;
    std::string failing;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
};

FakeDisk* disk = nullptr;

bool fakeWrite(const std::string& path, const Bytes& bytes)
{
    if (disk->inside.fetch_add(1) != 0)
        disk->overlapped = true;
    std::unique_lock lock(disk->mutex);
    disk->holding = true;
    disk->changed.notify_all();
    disk->changed.wait(lock, [] { return disk->gateOpen; });
    disk->holding = false;
    disk->inside.fetch_sub(1);
    if (path == disk->failing)
        return false;
    disk->written.emplace_back(path, bytes);
    return true;
}

class SaveWriterTest : public ::testing::Test {
protected:
    void SetUp() override { disk = &fake; }
    void TearDown() override { disk = nullptr; }

    // Holds the next write at the gate until open() is called.
    void closeGate()
    {
        std::lock_guard lock(fake.mutex);
        fake.gateOpen = false;
    }
    void waitUntilHeld()
    {
        std::unique_lock lock(fake.mutex);
        fake.changed.wait(lock, [this] { return fake.holding; });
    }
    void open()
    {
        std::lock_guard lock(fake.mutex);
        fake.gateOpen = true;
        fake.changed.notify_all();
    }

    FakeDisk fake;
};

TEST_F(SaveWriterTest, WritesInOrderOneAtATimeAndTheNewestContentOfAFileWins)
{
    SaveWriter writer(fakeWrite);
    closeGate();
    ASSERT_TRUE(writer.write("/a", {1}));
    waitUntilHeld();
    // While "/a" {1} is being written: two newer contents of "/a" and one of
    // "/b" wait; the second "/a" replaces the first in its place in line.
    EXPECT_TRUE(writer.write("/a", {2}));
    EXPECT_TRUE(writer.write("/b", {7}));
    EXPECT_TRUE(writer.write("/a", {3}));
    EXPECT_TRUE(writer.busy());

    Bytes pending;
    ASSERT_TRUE(writer.pendingContent("/a", pending));
    EXPECT_EQ(pending, Bytes{3});
    ASSERT_TRUE(writer.pendingContent("/b", pending));
    EXPECT_EQ(pending, Bytes{7});
    EXPECT_FALSE(writer.pendingContent("/c", pending));

    open();
    EXPECT_TRUE(writer.finish());
    EXPECT_FALSE(writer.busy());
    EXPECT_FALSE(writer.pendingContent("/a", pending));
    const std::vector<std::pair<std::string, Bytes>> expected = {{"/a", {1}}, {"/a", {3}}, {"/b", {7}}};
    EXPECT_EQ(fake.written, expected);
    EXPECT_FALSE(fake.overlapped);
}

TEST_F(SaveWriterTest, AFailedWriteIsReportedOnceAndItsContentIsNoLongerRead)
{
    SaveWriter writer(fakeWrite);
    fake.failing = "/bad";
    ASSERT_TRUE(writer.write("/bad", {9}));
    ASSERT_TRUE(writer.write("/good", {4}));
    EXPECT_FALSE(writer.finish());
    Bytes pending;
    EXPECT_FALSE(writer.pendingContent("/bad", pending));
    const std::vector<std::pair<std::string, Bytes>> expected = {{"/good", {4}}};
    EXPECT_EQ(fake.written, expected);
    EXPECT_TRUE(writer.finish());
}

TEST_F(SaveWriterTest, AFileThatKeepsFailingIsHandedOutOnceUntilAWriteOfItSucceeds)
{
    using Paths = std::vector<std::string>;
    SaveWriter writer(fakeWrite);
    fake.failing = "/bad";
    ASSERT_TRUE(writer.write("/bad", {1}));
    writer.drain();
    EXPECT_EQ(writer.takeNewFailures(), Paths{"/bad"});
    ASSERT_TRUE(writer.write("/bad", {2}));
    writer.drain();
    EXPECT_EQ(writer.takeNewFailures(), Paths{});

    // Written again, then failing anew: told anew.
    fake.failing.clear();
    ASSERT_TRUE(writer.write("/bad", {3}));
    writer.drain();
    fake.failing = "/bad";
    ASSERT_TRUE(writer.write("/bad", {4}));
    writer.drain();
    EXPECT_EQ(writer.takeNewFailures(), Paths{"/bad"});

    // A change that could not be handed over counts the same; one the
    // player has been told of already is not handed out.
    writer.noteFailure("/unreadable");
    writer.noteFailure("/told", true);
    writer.noteFailure("/told");
    EXPECT_EQ(writer.takeNewFailures(), Paths{"/unreadable"});
}

TEST_F(SaveWriterTest, WritesStillWaitingAreDoneWhenTheWriterGoes)
{
    {
        SaveWriter writer(fakeWrite);
        closeGate();
        ASSERT_TRUE(writer.write("/a", {1}));
        waitUntilHeld();
        ASSERT_TRUE(writer.write("/b", {2}));
        open();
    }
    const std::vector<std::pair<std::string, Bytes>> expected = {{"/a", {1}}, {"/b", {2}}};
    EXPECT_EQ(fake.written, expected);
}

} // namespace
