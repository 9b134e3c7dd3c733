#include <gtest/gtest.h>

#include <platform/fault.h>
#include <platform/win32.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "tests/support/scratch_folder.h"

using testing_support::ScratchFolder;

namespace {

HANDLE openForReading(const std::string& path, DWORD share)
{
    return CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Runs `body` in a child process and gives its exit code.
template <class Body>
int inChildProcess(Body body)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FileTest : public ::testing::Test {
protected:
    void SetUp() override { platform::fault::reset(); }
    void TearDown() override { platform::fault::reset(); }
    ScratchFolder folder;
};

} // namespace

TEST_F(FileTest, ExclusiveOpenKeepsOthersOutUntilClosed)
{
    const std::string path = folder.write("GAMEDATA.dat", "data");
    HANDLE first = openForReading(path, 0);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);

    for (DWORD share : {DWORD{0}, FILE_SHARE_READ}) {
        EXPECT_EQ(openForReading(path, share), INVALID_HANDLE_VALUE) << share;
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    }
    // Another process sees the lock too.
    EXPECT_EQ(inChildProcess([&] { return openForReading(path, FILE_SHARE_READ) == INVALID_HANDLE_VALUE ? 0 : 1; }), 0);

    EXPECT_TRUE(CloseHandle(first));
    HANDLE again = openForReading(path, 0);
    ASSERT_NE(again, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(again));

    // Shared readers exclude an exclusive opener, not each other.
    HANDLE reader1 = openForReading(path, FILE_SHARE_READ);
    HANDLE reader2 = openForReading(path, FILE_SHARE_READ);
    EXPECT_NE(reader1, INVALID_HANDLE_VALUE);
    EXPECT_NE(reader2, INVALID_HANDLE_VALUE);
    EXPECT_EQ(openForReading(path, 0), INVALID_HANDLE_VALUE);
    CloseHandle(reader1);
    CloseHandle(reader2);
}

TEST_F(FileTest, OpenFailures)
{
    EXPECT_EQ(openForReading(folder.file("missing.dat"), 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(openForReading(folder.path().string(), 0), INVALID_HANDLE_VALUE); // a folder

    const std::string path = folder.write("a.bin", "x");
    platform::fault::failNext("CreateFileA");
    EXPECT_EQ(openForReading(path, 0), INVALID_HANDLE_VALUE);

    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(0x12345)));
}

TEST_F(FileTest, BackslashPathsReachTheSameFile)
{
    std::filesystem::create_directories(folder.path() / "GAMEDATA" / "img");
    folder.write("GAMEDATA/img/a.png", "png");
    const std::string windowsStyle = folder.path().string() + "\\GAMEDATA\\img\\a.png";
    HANDLE file = openForReading(windowsStyle, 0);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(file, &high), 3u);
    EXPECT_EQ(high, 0u);
    CloseHandle(file);
}

TEST_F(FileTest, ReadOnlyViewOfTheWholeFile)
{
    const std::string contents = "12\"a.txt\"?hello world!";
    HANDLE file = openForReading(folder.write("GAMEDATA.dat", contents), 0);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, "GAMEDATA.dat");
    ASSERT_NE(mapping, nullptr);
    auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(view, contents.size()), contents);

    // The view stays readable after its handles are closed, until unmapped.
    EXPECT_TRUE(CloseHandle(mapping));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(std::memcmp(view, contents.data(), contents.size()), 0);
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_FALSE(UnmapViewOfFile(view));
}

TEST_F(FileTest, MappingFailures)
{
    HANDLE empty = openForReading(folder.write("empty.dat", ""), 0);
    ASSERT_NE(empty, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileMappingA(empty, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
    CloseHandle(empty);

    HANDLE file = openForReading(folder.write("a.dat", "abc"), 0);
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 4, nullptr), nullptr); // larger than the file
    EXPECT_EQ(CreateFileMappingA(nullptr, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    platform::fault::failNext("CreateFileMappingA");
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);

    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    platform::fault::failNext("MapViewOfFile");
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0), nullptr);
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 4), nullptr); // past the end
    EXPECT_EQ(MapViewOfFile(file, FILE_MAP_READ, 0, 0, 0), nullptr);     // not a mapping
    CloseHandle(mapping);
    CloseHandle(file);
}
