/*
 * Checks that a named mutex works as a guard against a second running instance, within one process
 * and between processes. Creating it leaves a lock file in the runtime folder, which the fixture
 * points at a scratch folder before any mutex is made. Ownership is read from GetLastError right
 * after CreateMutexA, since a refused caller gets a valid handle too. Forked children play the
 * other instance and report through their exit code or through pipes.
 */
#include <gtest/gtest.h>

#include <platform/fault.h>
#include <platform/win32.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/scratch_folder.h"

namespace {

// A child process tries the mutex: 0 = refused as a second instance,
// 1 = it got the mutex, 2 = the call failed.
int secondInstanceInChild(const char* name)
{
    // The child leaves its handle open; the end of the process gives the mutex back, so one probe
    // does not disturb the next.
    const pid_t pid = ::fork();
    if (pid == 0) {
        HANDLE handle = CreateMutexA(nullptr, TRUE, name);
        if (!handle)
            ::_exit(2);
        ::_exit(GetLastError() == ERROR_ALREADY_EXISTS ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class MutexTest : public ::testing::Test {
protected:
    // The variable must be set before the first CreateMutexA of a test, or the lock file would
    // land in the user's real runtime folder.
    void SetUp() override
    {
        // Lock files go to the test's own runtime folder.
        ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
        platform::fault::reset();
    }
    void TearDown() override { platform::fault::reset(); }
    testing_support::ScratchFolder folder;
};

} // namespace

TEST_F(MutexTest, SecondInstanceIsRefusedInThisProcessAndOthers)
{
    HANDLE first = CreateMutexA(nullptr, TRUE, "OVLMX");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "OVLMX.lock"));

    // Being second is no failure of the call: the handle is valid, and the error code alone tells
    // the two cases apart.
    HANDLE second = CreateMutexA(nullptr, TRUE, "OVLMX");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(secondInstanceInChild("OVLMX"), 0);

    // Still held while any handle is open.
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_EQ(secondInstanceInChild("OVLMX"), 0);
    EXPECT_TRUE(CloseHandle(first));
    // With both handles closed the child obtains the mutex itself, so the lock was released and
    // not merely reported as free.
    EXPECT_EQ(secondInstanceInChild("OVLMX"), 1);

    // Other names are independent.
    HANDLE other = CreateMutexA(nullptr, TRUE, "OTHER");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(other);
}

TEST_F(MutexTest, HeldByAnotherProcessUntilItEnds)
{
    // Two pipes fix the order: the holder signals on the first once it has the mutex, then stays
    // alive until it can read from the second.
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        CreateMutexA(nullptr, TRUE, "OVLMX");
        char c = 'r';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(release[0], &c, 1);
        ::_exit(0); // ends without closing: the lock goes with the process
    }
    char c = 0;
    // Blocks until the holder has made its call. Without this wait the parent might create the
    // mutex first and own it.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);

    HANDLE refused = CreateMutexA(nullptr, TRUE, "OVLMX");
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(refused);

    (void)!::write(release[1], &c, 1);
    ::waitpid(holder, nullptr, 0);
    // The holder has been waited for by now, so its lock is certainly gone and this call becomes
    // the owner.
    HANDLE mine = CreateMutexA(nullptr, TRUE, "OVLMX");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(mine);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
}

TEST_F(MutexTest, InjectedFailureGivesNoHandle)
{
    platform::fault::failNext("CreateMutexA");
    EXPECT_EQ(CreateMutexA(nullptr, TRUE, "OVLMX"), nullptr);
}
