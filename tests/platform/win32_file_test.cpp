/*
 * Exercises the Win32 file calls and replaceFile on real files in a scratch folder. The first
 * tests follow a handle from CreateFileA through sharing rules, size, mapping and view, including
 * what stays usable after a close. The later ones check that replaceFile swaps in the whole new
 * contents or leaves the old file as it was, and that it cleans up temporary files by their names.
 * Failures that are hard to cause for real are planned through platform::fault before the call
 * under test.
 */
#include <gtest/gtest.h>

#include <platform/fault.h>
#include <platform/file_replace.h>
#include <platform/win32.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

using testing_support::ScratchFolder;

namespace {

// OPEN_EXISTING makes a missing file an error instead of creating it. A share of 0 asks for the
// file exclusively; FILE_SHARE_READ tolerates other readers.
HANDLE openForReading(const std::string& path, DWORD share)
{
    return CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Runs `body` in a child process and gives its exit code.
template <class Body>
int inChildProcess(Body body)
{
    // The child leaves through _exit, so it neither runs the test program's exit handlers nor
    // flushes output buffers it inherited.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gives -1, which cannot be mistaken for the 0 a caller expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The fault plan is reset on both sides of a test, so a planned failure that was not used up
// cannot hit a later test. GoogleTest builds a new fixture per test, and with it a new folder
// object.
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

    // What the newcomer offers to share makes no difference: the first handle was opened with
    // share 0, so both attempts are refused.
    for (DWORD share : {DWORD{0}, FILE_SHARE_READ}) {
        EXPECT_EQ(openForReading(path, share), INVALID_HANDLE_VALUE) << share;
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    }
    // Another process sees the lock too.
    EXPECT_EQ(inChildProcess([&] { return openForReading(path, FILE_SHARE_READ) == INVALID_HANDLE_VALUE ? 0 : 1; }), 0);

    EXPECT_TRUE(CloseHandle(first));
    // An exclusive open succeeds again, which shows that the close gave up the lock and that the
    // refused attempts left none behind.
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
    // The file exists and nobody has it open, so the planned failure is the sole reason for this
    // open to fail.
    platform::fault::failNext("CreateFileA");
    EXPECT_EQ(openForReading(path, 0), INVALID_HANDLE_VALUE);

    // Neither null nor a made-up value is accepted as a handle; both give FALSE.
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(0x12345)));
}

TEST_F(FileTest, BackslashPathsReachTheSameFile)
{
    std::filesystem::create_directories(folder.path() / "GAMEDATA" / "img");
    folder.write("GAMEDATA/img/a.png", "png");
    // Mixes the folder's own forward slashes with a backslash tail, so both separators must work
    // in one path.
    const std::string windowsStyle = folder.path().string() + "\\GAMEDATA\\img\\a.png";
    HANDLE file = openForReading(windowsStyle, 0);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Starts at a value other than 0, so the check below proves that GetFileSize wrote the high
    // half.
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
    // A maximum size of 0 in both halves means the current size of the file; the zeros given to
    // MapViewOfFile likewise ask for everything up to the end.
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, "GAMEDATA.dat");
    ASSERT_NE(mapping, nullptr);
    auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    // The length is passed because the mapped bytes carry no terminating zero.
    EXPECT_EQ(std::string(view, contents.size()), contents);

    // The view stays readable after its handles are closed, until unmapped.
    EXPECT_TRUE(CloseHandle(mapping));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(std::memcmp(view, contents.data(), contents.size()), 0);
    EXPECT_TRUE(UnmapViewOfFile(view));
    // The first call ended the view, so the same address is no longer one and the second call is
    // refused.
    EXPECT_FALSE(UnmapViewOfFile(view));
}

TEST_F(FileTest, MappingFailures)
{
    HANDLE empty = openForReading(folder.write("empty.dat", ""), 0);
    ASSERT_NE(empty, INVALID_HANDLE_VALUE);
    // A size of 0 takes the file's own length, and a mapping of no bytes cannot be made, hence a
    // distinct error code.
    EXPECT_EQ(CreateFileMappingA(empty, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
    CloseHandle(empty);

    HANDLE file = openForReading(folder.write("a.dat", "abc"), 0);
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 4, nullptr), nullptr); // larger than the file
    EXPECT_EQ(CreateFileMappingA(nullptr, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    platform::fault::failNext("CreateFileMappingA");
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);

    // The same arguments failed just before and work now: a planned failure without a count is
    // used up by one call.
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    platform::fault::failNext("MapViewOfFile");
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0), nullptr);
    // The mapping covers the 3 bytes of "abc", so a view of 4 is refused.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 4), nullptr); // past the end
    EXPECT_EQ(MapViewOfFile(file, FILE_MAP_READ, 0, 0, 0), nullptr);     // not a mapping
    CloseHandle(mapping);
    CloseHandle(file);
}

namespace {

// A file that cannot be opened also reads as an empty string, so an empty result does not prove
// that the file exists; the tests check the folder's names for that.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_F(FileTest, ReplaceFileWritesTheWholeFileAndKeepsItsPermissions)
{
    const std::string path = folder.write("config.cfg", "old contents");
    // The mode is set by hand so that its survival can be checked: the new contents must take over
    // the old file's permissions.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    // The length is given because the text holds a zero byte: 3 + 1 + 5 = 9. Built from the
    // literal alone, the string would end after "new".
    const std::string bytes("new\0bytes", 9);
    ASSERT_TRUE(platform::replaceFile(path, bytes.data(), bytes.size()));
    EXPECT_EQ(readAll(path), bytes);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // A missing file is created; an empty write gives an empty file.
    ASSERT_TRUE(platform::replaceFile(folder.file("new.svd"), "", 0));
    EXPECT_EQ(readAll(folder.file("new.svd")), "");
    // Proves that the empty file was really created and that neither write left a temporary
    // behind.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"config.cfg", "new.svd"}));
}

TEST_F(FileTest, ReplaceFileFailingAnywhereLeavesTheOldFileAndNoTemporary)
{
    const std::string path = folder.write("scores.svd", "the old ranking");
    // Breaks the replacement at three stages in turn: writing the bytes, flushing them, and moving
    // the result into place. After each one the old contents, the error code and the list of names
    // must be the same.
    for (const char* call : {"WriteFile", "FlushFileBuffers", "MoveFileExA"}) {
        platform::fault::failNext(call);
        EXPECT_FALSE(platform::replaceFile(path, "new", 3)) << call;
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << call;
        EXPECT_EQ(readAll(path), "the old ranking") << call;
        EXPECT_EQ(folder.names(), std::vector<std::string>{"scores.svd"}) << call;
    }

    // A folder that does not exist.
    EXPECT_FALSE(platform::replaceFile(folder.file("SAVEDATA/data.svd"), "x", 1));
    // A missing parent folder is reported with the same code as a missing file.
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A folder in the file's place is not replaced.
    std::filesystem::create_directory(folder.path() / "cfgdata");
    EXPECT_FALSE(platform::replaceFile(folder.file("cfgdata"), "x", 1));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "cfgdata"));
    // The refused replacement of the folder left no temporary either.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"cfgdata", "scores.svd"}));
}

TEST_F(FileTest, ReplaceFileRemovesLeftoversOfKilledWritesOfThatFileOnly)
{
    const std::string path = folder.write("spell.svd", "old");
    // A process that has ended, one that runs (the test's parent) and this one.
    const pid_t ended = ::fork();
    // The child ends at once and is then reaped. Until the wait its number would still belong to a
    // zombie process and so would not count as gone.
    if (ended == 0)
        ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string gone = std::to_string(ended);
    const std::string running = std::to_string(::getppid());
    const std::string self = std::to_string(::getpid());

    // A leftover is named after the target, then .tmp, the writer's process number, a dash and a
    // counter. The last entry bears this process's own number and must go too; its counter is
    // larger than a signed 32-bit integer can hold.
    const std::vector<std::string> leftovers = {
        "spell.svd.tmp" + gone + "-0",
        "spell.svd.tmp" + gone + "-17",
        "spell.svd.tmp" + self + "-4000000000",
    };
    // Near misses that must survive: a missing process number or counter, text after the counter,
    // a misplaced dash, a leading zero, process 0, a letter for the number, or another file's
    // name. A looser match would delete files that are no leftovers.
    std::vector<std::string> kept = {
        "spell.svd.tmp" + running + "-3", // its writer may still be at work
        "music.svd.tmp" + gone + "-1", // another file's
        "spell.svd.tmp",
        "spell.svd.tmp" + gone,
        "spell.svd.tmp" + gone + "-",
        "spell.svd.tmp" + gone + "-1.bak",
        "spell.svd.tmp-" + gone + "-1",
        "spell.svd.tmp0" + gone + "-1",
        "spell.svd.tmp0-1",
        "spell.svd.tmpx-1",
        "xspell.svd.tmp" + gone + "-1",
    };
    for (const auto& name : leftovers)
        folder.write(name, "partial");
    for (const auto& name : kept)
        folder.write(name, "other");

    ASSERT_TRUE(platform::replaceFile(path, "new", 3));
    EXPECT_EQ(readAll(path), "new");
    kept.push_back("spell.svd");
    // The folder's names are compared in sorted order. Comparing the full list checks at once that
    // the leftovers are gone, the near misses are kept and this write's own temporary has not
    // stayed.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(folder.names(), kept);
}
