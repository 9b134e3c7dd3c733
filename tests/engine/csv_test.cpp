/*
 * Checks how FileManager::readLineByCSV splits one line of comma-separated text and appends the
 * fields to a list owned by the caller. Each call goes on from where the last one left the stream,
 * after dropping the requested number of lines. The same rules are tried on string streams, a file
 * stream and an entry of a memory-mapped archive.
 */
#include <gtest/gtest.h>

#include <kestrix/file_manager.h>
#include <kestrix/memory_map_manager.h>

#include <fstream>
#include <sstream>

#include "tests/support/scratch_folder.h"

using Kestrix::FileManager;
using Fields = std::vector<std::string>;

TEST(CsvReader, OneLineRule)
{
    // The last two rows fix the limit for a skipped line: after 1023 characters k is still read,
    // while 1024 leave the list empty.
    const struct {
        const char* label;
        std::string input;
        int skipLines;
        Fields expected;
    } cases[] = {
        {"trailing comma gives an empty field", "a,b,\n", 0, {"a", "b", ""}},
        {"lone newline is one empty field", "\n", 0, {""}},
        {"skips whole lines first", "x,y\nskip me\nc,d\nnext\n", 2, {"c", "d"}},
        {"carriage return stays in the last field", "a,b\r\nc\r\n", 0, {"a", "b\r"}},
        {"no trimming or quoting", " a , \"b,c\" \n", 0, {" a ", " \"b", "c\" "}},
        {"last line without newline", "a,b", 0, {"a", "b"}},
        {"input ending after a comma", "a,", 0, {"a", ""}},
        {"empty input appends nothing", "", 0, {}},
        {"skipping past the end appends nothing", "one\n", 3, {}},
        {"skipped line of 1023 characters", std::string(1023, 'x') + "\nk\n", 1, {"k"}},
        {"skipped line too long stops the reader", std::string(1024, 'x') + "\nk\n", 1, {}},
    };
    for (const auto& c : cases) {
        std::istringstream stream(c.input);
        Fields out;
        FileManager::readLineByCSV(stream, &out, c.skipLines);
        EXPECT_EQ(out, c.expected) << c.label;
    }
}

TEST(CsvReader, AppendsAndReadsLinesInTurnUntilTheEnd)
{
    auto stream = std::make_shared<std::istringstream>("1,2\n3\n");
    // The list starts with an entry because a call must append. A caller that reuses a list has to
    // clear it first.
    Fields out{"kept"};
    FileManager::readLineByCSV(stream, &out, 0);
    EXPECT_EQ(out, (Fields{"kept", "1", "2"}));
    FileManager::readLineByCSV(stream, &out, 0);
    EXPECT_EQ(out, (Fields{"kept", "1", "2", "3"}));
    // At the end the reader returns at once, however often it is called.
    for (int i = 0; i < 3; ++i)
        FileManager::readLineByCSV(stream, &out, 0);
    EXPECT_EQ(out.size(), 4u);

    // An empty pointer (no archive) reads nothing.
    FileManager::readLineByCSV(std::shared_ptr<std::istringstream>(), &out, 0);
    EXPECT_EQ(out.size(), 4u);
}

TEST(CsvReader, ReadsFileStreamsAndArchiveEntries)
{
    testing_support::ScratchFolder folder;
    std::ifstream file(folder.write("list.csv", "name,track\nA,1\nB,2\n"));
    Fields out;
    FileManager::readLineByCSV(file, &out, 1);
    EXPECT_EQ(out, (Fields{"A", "1"}));

    // The 8 equals the number of bytes after the question mark: five for x,y with its line end and
    // three for z with its own.
    MemoryMapManager::createMemoryMapManager(folder.write("GAMEDATA.dat", "8\"m.csv\"?x,y\r\nz\r\n").c_str());
    auto entry = FileManager::getMemInStream("m.csv");
    ASSERT_NE(entry, nullptr);
    out.clear();
    FileManager::readLineByCSV(entry, &out, 0);
    EXPECT_EQ(out, (Fields{"x", "y\r"}));
    MemoryMapManager::createMemoryMapManager(folder.file("none.dat").c_str());
}
