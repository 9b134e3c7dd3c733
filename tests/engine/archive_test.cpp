/*
 * Checks how MemoryMapManager maps an archive, parses its index and finds entries by name, and how
 * FileManager makes streams from them. An index is a run of entries, each made of size digits, one
 * separator, a name and a closing quote; a '?' where the next entry would begin ends it, and the
 * files' bytes follow back to back. Tests either hand bytes straight to parseIndex or write them
 * to a scratch folder and replace the manager singleton with one built on that file. Message boxes
 * and injected faults are recorded outside the fixture, so they are cleared around the tests.
 */
#include <gtest/gtest.h>

#include <kestrix/file_manager.h>
#include <kestrix/memory_map_manager.h>
#include <platform/fault.h>
#include <platform/win32.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

using testing_support::ScratchFolder;

namespace {

const char* const MAPPING_MESSAGE = "メモリマップドファイルの生成に失敗しました。";
// The reasons parseIndex gives for a refusal. They are compared whole, also inside the message box
// text, so a change of wording there must be repeated here.
const std::string CUT_OFF = "索引が終わりの印の前で切れています。";
const std::string PAST_THE_END = "ファイルの大きさの合計がアーカイブの終わりを越えています。";
const std::string BAD_NAME = "ファイル名になりえない名前があります。";

// The marker keeps a missing entry apart from one of size 0, which gives an empty string;
// getFileSize alone returns 0 for both.
std::string entry(MemoryMapManager& archive, const std::string& name)
{
    const char* data = archive.getFilePointer(name);
    return data ? std::string(data, static_cast<std::size_t>(archive.getFileSize(name))) : std::string("<missing>");
}

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests count the boxes from zero, so nothing may be left over from an earlier one.
        platform::clearRecordedMessageBoxes();
        platform::fault::reset();
    }
    void TearDown() override
    {
        // Let go of the test's file before its folder goes.
        MemoryMapManager::createMemoryMapManager(folder.file("none.dat").c_str());
        platform::fault::reset();
    }
    // Each archive gets a fresh file, and the previous singleton is let go
    // first, so that only the newest archive is mapped.
    MemoryMapManager& open(const std::string& bytes)
    {
        // none.dat is never written, so this manager holds no file. The reference returned below
        // is meant for use only until the next call, which replaces the singleton again.
        MemoryMapManager::createMemoryMapManager(folder.file("none.dat").c_str());
        const std::string name = "GAMEDATA" + std::to_string(++archives_) + ".dat";
        MemoryMapManager::createMemoryMapManager(folder.write(name, bytes).c_str());
        return *Kestrix::memoryMap();
    }
    ScratchFolder folder;

private:
    int archives_ = 0;
};

} // namespace

TEST_F(ArchiveTest, TwoEntriesLieBackToBackAfterTheEndMark)
{
    // Sizes 12 and 5, the quote as separator; the index is 17 bytes and
    // the end mark sits at byte 17.
    const std::string index = "12\"a.txt\"5\"b.bin\"?";
    ASSERT_EQ(index.size(), 18u);
    // The data starts at byte 18, behind the '?', so a.txt covers 18 to 29 and b.bin begins at 18
    // + 12 = 30.
    MemoryMapManager& archive = open(index + "hello world!" + "BIN\x01\x02");
    ASSERT_TRUE(archive.isUseDat());
    EXPECT_EQ(entry(archive, "a.txt"), "hello world!");
    EXPECT_EQ(entry(archive, "b.bin"), std::string("BIN\x01\x02"));
    EXPECT_EQ(archive.getFilePointer("b.bin") - archive.getFilePointer("a.txt"), 12);

    MemoryMapManager::Index parsed;
    // Seventeen bytes are exactly 12 + 5, so the last entry ends on the last byte, which must
    // still be accepted. Offsets count from the start of the archive, not of the data.
    const std::string bytes = index + std::string(17, 'x');
    ASSERT_TRUE(MemoryMapManager::parseIndex(bytes.data(), bytes.size(), parsed));
    EXPECT_EQ(parsed.at("a.txt")->offset, 18);
    EXPECT_EQ(parsed.at("a.txt")->size, 12);
    EXPECT_EQ(parsed.at("b.bin")->offset, 30);
    EXPECT_EQ(parsed.at("b.bin")->name, "b.bin");
    EXPECT_TRUE(platform::recordedMessageBoxes().empty());
}

TEST_F(ArchiveTest, IndexShapes)
{
    // In the third case x has no digits and so size 0, which leaves all of abc to y. In the
    // duplicate case d keeps AA, the second d still uses up BBB, and e gets C. In 2?a?b"?ok the
    // first '?' is the separator, the second belongs to the name, and only the one after the quote
    // ends the index.
    const struct {
        const char* label;
        std::string bytes;
        std::vector<std::pair<std::string, std::string>> entries; // name, contents
    } cases[] = {
        {"empty index", "?", {}},
        {"empty index with trailing bytes", "?rest", {}},
        {"entry without size digits", "\"x\"3\"y\"?abc", {{"x", ""}, {"y", "abc"}}},
        {"duplicate name keeps the first, later sizes still count",
         "2\"d\"3\"d\"1\"e\"?AABBBC",
         {{"d", "AA"}, {"e", "C"}}},
        {"any non-digit separator, '?' inside a name", "2?a?b\"?ok", {{"a?b", "ok"}}},
        {"empty name", "1\"\"?z", {{"", "z"}}},
        {"backslash names", "1\"GAMEDATA\\img\\A.png\"?P", {{"GAMEDATA\\img\\A.png", "P"}}},
    };
    for (const auto& c : cases) {
        MemoryMapManager& archive = open(c.bytes);
        ASSERT_TRUE(archive.isUseDat()) << c.label;
        // The two empty indexes have no entries to look up; for them it counts that the archive is
        // in use at all.
        for (const auto& [name, contents] : c.entries)
            EXPECT_EQ(entry(archive, name), contents) << c.label << ": " << name;
    }
    EXPECT_TRUE(platform::recordedMessageBoxes().empty());
}

TEST_F(ArchiveTest, LookupsAreExactAndMissingNamesGiveNothing)
{
    MemoryMapManager& archive = open("1\"GAMEDATA\\img\\A.png\"?P");
    ASSERT_TRUE(archive.isUseDat());
    // Slashes, letter case and folders are all compared as they stand. The empty name is missing
    // here only because no entry bears it; IndexShapes has an archive where it is found.
    for (const char* other : {"GAMEDATA/img/A.png", "gamedata\\img\\a.png", "GAMEDATA\\img\\a.png", "A.png", ""}) {
        EXPECT_EQ(archive.getFilePointer(other), nullptr) << other;
        EXPECT_EQ(archive.getFileSize(other), 0) << other;
        EXPECT_EQ(Kestrix::FileManager::getMemInStream(other), nullptr) << other;
    }
}

namespace {

// Parsed from an exact-size heap copy, so that a read past the end is
// caught by the address sanitizer.
bool parseCopy(const std::string& bytes, MemoryMapManager::Index& index, std::string* why)
{
    // For empty input this is an array of length 0, so even reading its first byte would be out of
    // bounds.
    auto copy = std::make_unique<char[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    return MemoryMapManager::parseIndex(copy.get(), bytes.size(), index, why);
}

} // namespace

// Places are sums of sizes, so an index that shows damage anywhere is
// refused whole rather than read as shifted files.
TEST_F(ArchiveTest, DamagedIndexesAreRefusedWholeWithoutReadingPastTheEnd)
{
    // Each row is meant to have one kind of damage. The row with the 1024-byte name has sizes 1 +
    // 2 + 1 for the four bytes aNNc, so only the name can be at fault. Two sizes of 2000000000 add
    // up to 4000000000, above the int limit of 2147483647. The row with a zero byte gives its
    // length, 10, because a plain literal would end at that byte.
    const struct {
        const char* label;
        std::string bytes;
        const std::string& why;
    } cases[] = {
        {"empty", "", CUT_OFF},
        {"no end mark", "3\"abc\"", CUT_OFF},
        {"no end mark, data follows", "3\"a\"abc", CUT_OFF},
        {"digits up to the end", "1\"a\"1", CUT_OFF},
        {"separator is the last byte", "1\"", CUT_OFF},
        {"name without closing quote", "1\"abc", CUT_OFF},
        {"second entry cut off", "1\"a\"2\"b", CUT_OFF},
        {"data passes the end", "5\"a\"?abc", PAST_THE_END},
        {"last entry passes the end", "1\"a\"5\"b\"?abcd", PAST_THE_END},
        {"first size too large, the rest would be shifted", "2\"a\"1\"b\"1\"c\"?abc", PAST_THE_END},
        {"size beyond int", "1\"a\"99999999999\"b\"?a", PAST_THE_END},
        {"sizes whose sum passes int", "2000000000\"a\"2000000000\"b\"?", PAST_THE_END},
        {"name of 1024 bytes", "1\"a\"2\"" + std::string(1024, 'n') + "\"1\"c\"?aNNc", BAD_NAME},
        {"control byte in a name", "1\"a\x01b\"?z", BAD_NAME},
        {"zero byte in a name", std::string("1\"ab\0cd\"?z", 10), BAD_NAME},
    };
    for (const auto& c : cases) {
        MemoryMapManager::Index index;
        // A start value that is no reason at all shows that a refusal really writes one.
        std::string why = "untouched";
        EXPECT_FALSE(parseCopy(c.bytes, index, &why)) << c.label;
        // Entries read before the damage must not remain either, such as a in 1"a"2"b.
        EXPECT_TRUE(index.empty()) << c.label;
        EXPECT_EQ(why, c.why) << c.label;
    }

    // A name of exactly 1023 bytes is still fine.
    const std::string longest(1023, 'n');
    MemoryMapManager& fine = open("1\"" + longest + "\"?L");
    ASSERT_TRUE(fine.isUseDat());
    EXPECT_EQ(entry(fine, longest), "L");
    EXPECT_TRUE(platform::recordedMessageBoxes().empty());

    // An archive file whose index is damaged is not used, and says so once,
    // by its name and what is wrong.
    const std::string path = folder.write("GAMEDATA.dat", "2\"a\"1\"b\"?ab");
    MemoryMapManager::createMemoryMapManager(path.c_str());
    MemoryMapManager& damaged = *Kestrix::memoryMap();
    EXPECT_FALSE(damaged.isUseDat());
    EXPECT_EQ(damaged.getFilePointer("a"), nullptr);
    EXPECT_EQ(damaged.getFileSize("a"), 0);
    // An assertion that stops the test, since the next line reads the first box.
    ASSERT_EQ(platform::recordedMessageBoxes().size(), 1u);
    EXPECT_EQ(platform::recordedMessageBoxes()[0].text, "アーカイブ " + path + " の索引が壊れています。\n" + PAST_THE_END);
}

TEST_F(ArchiveTest, MissingArchiveIsSilentAndLeavesLooseFiles)
{
    MemoryMapManager::createMemoryMapManager(folder.file("GAMEDATA.dat").c_str());
    // Even without an archive there is a manager to ask; it answers each lookup with null, and so
    // do both kinds of stream.
    ASSERT_NE(Kestrix::memoryMap(), nullptr);
    EXPECT_FALSE(Kestrix::memoryMap()->isUseDat());
    EXPECT_EQ(Kestrix::memoryMap()->getFilePointer("a"), nullptr);
    EXPECT_EQ(Kestrix::FileManager::getMemInStream("a"), nullptr);
    EXPECT_EQ(Kestrix::FileManager::getMemOutStream("a"), nullptr);
    EXPECT_TRUE(platform::recordedMessageBoxes().empty());
}

TEST_F(ArchiveTest, MappingFailuresShowTheMessageOnce)
{
    // The two refused cases use "?", a valid empty index, so that the injected failure is the only
    // thing wrong. The empty file needs no fault, as there is nothing in it to map.
    const struct {
        const char* label;
        const char* failingCall; // null: an empty file
    } cases[] = {
        {"empty file", nullptr},
        {"mapping refused", "CreateFileMappingA"},
        {"view refused", "MapViewOfFile"},
    };
    for (const auto& c : cases) {
        platform::clearRecordedMessageBoxes();
        // Set before open(), which first switches to the missing none.dat. That step must not
        // reach the mapping calls, or it would use up the fault before the real archive is opened.
        if (c.failingCall)
            platform::fault::failNext(c.failingCall);
        MemoryMapManager& archive = open(c.failingCall ? "?" : "");
        EXPECT_FALSE(archive.isUseDat()) << c.label;
        ASSERT_EQ(platform::recordedMessageBoxes().size(), 1u) << c.label;
        const auto& box = platform::recordedMessageBoxes()[0];
        EXPECT_EQ(box.text, MAPPING_MESSAGE) << c.label;
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.type, MB_OK | MB_ICONEXCLAMATION);
    }
}

TEST_F(ArchiveTest, AnArchiveInUseOpensAgainInThisGameAndInAnother)
{
    const std::string path = folder.write("GAMEDATA.dat", "1\"a\"?A");
    MemoryMapManager::createMemoryMapManager(path.c_str());
    // Kept for comparing addresses later; it is not followed once the singleton has been replaced.
    MemoryMapManager* first = Kestrix::memoryMap();
    ASSERT_TRUE(first->isUseDat());

    // A second game, in a process of its own, reads the same archive.
    const pid_t game = ::fork();
    // The child builds a manager of its own and leaves by _exit, so neither the rest of the test
    // run nor the fixture's cleanup of the shared folder happens twice. Its exit code carries the
    // result, because a failed expectation in the child would not reach the parent.
    if (game == 0) {
        MemoryMapManager other(path.c_str());
        ::_exit(other.isUseDat() && platform::recordedMessageBoxes().empty() ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(game, &status, 0), game);
    // A child killed by a signal fails the first half, whatever its status holds.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // A new object is built while the old one still holds the file.
    MemoryMapManager::createMemoryMapManager(path.c_str());
    // Both objects exist for a moment, so their addresses must differ; the new one has to open the
    // file despite the old one's hold on it.
    EXPECT_NE(Kestrix::memoryMap(), first);
    EXPECT_TRUE(Kestrix::memoryMap()->isUseDat());
    EXPECT_EQ(entry(*Kestrix::memoryMap(), "a"), "A");
    EXPECT_TRUE(platform::recordedMessageBoxes().empty());
}

TEST_F(ArchiveTest, AnArchiveThatIsThereButCannotBeOpenedIsSaidOnceByName)
{
    // The file itself is sound, so a refusal in the cases that use it comes from the hindrance and
    // not from its index.
    const std::string path = folder.write("GAMEDATA.dat", "1\"a\"?A");
    const char* const REFUSED = "読み取りが許可されていないか、通常のファイルではありません。";
    enum class Hindrance { None, HeldToItself, OpenFails };
    const struct {
        const char* label;
        std::string path;
        Hindrance hindrance;
        const char* why; // null: nothing is said
    } cases[] = {
        {"missing", folder.file("none.dat"), Hindrance::None, nullptr},
        {"held by another program to itself", path, Hindrance::HeldToItself, "ほかのプログラムが使用しています。"},
        {"refused", path, Hindrance::OpenFails, REFUSED},
        {"a folder", folder.path().string(), Hindrance::None, REFUSED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        platform::clearRecordedMessageBoxes();
        HANDLE holder = INVALID_HANDLE_VALUE;
        // Share mode 0 turns away every other open while the handle lives, so it has to be taken
        // before the manager is built.
        if (c.hindrance == Hindrance::HeldToItself)
            holder = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (c.hindrance == Hindrance::OpenFails)
            platform::fault::failNext("CreateFileA");
        MemoryMapManager::createMemoryMapManager(c.path.c_str());
        // Released before the next case, which opens the same file and would otherwise meet this
        // hindrance instead of its own.
        if (holder != INVALID_HANDLE_VALUE)
            CloseHandle(holder);
        EXPECT_FALSE(Kestrix::memoryMap()->isUseDat());
        const auto& boxes = platform::recordedMessageBoxes();
        // A missing archive is an ordinary state and stays silent; one that exists but cannot be
        // opened is reported with its path and the reason.
        if (!c.why) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "アーカイブ " + c.path + " を開けません。\n" + c.why);
        EXPECT_EQ(boxes[0].caption, "Error");
    }
}

TEST_F(ArchiveTest, EntryStreamsHoldExactlyTheEntry)
{
    // Four bytes go to first.csv, its line feed included, and five to second.csv. The bytes must
    // arrive unchanged, so \r\n is not turned into \n.
    open("4\"first.csv\"5\"second.csv\"?a,b\nc,d\r\n");
    auto in = Kestrix::FileManager::getMemInStream("first.csv");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->str(), "a,b\n");
    // str() shows the whole buffer; reading through the iterators also proves that the get
    // position starts at the front and that the stream ends with the entry.
    std::string rest((std::istreambuf_iterator<char>(*in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rest, "a,b\n");

    auto out = Kestrix::FileManager::getMemOutStream("second.csv");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->str(), "c,d\r\n");
    *out << "X"; // the put position starts at the beginning
    // The X replaces the c instead of being appended, so the length stays 5.
    EXPECT_EQ(out->str(), "X,d\r\n");

    // Streams own their bytes: they outlive the archive.
    MemoryMapManager::createMemoryMapManager(folder.file("none.dat").c_str());
    EXPECT_EQ(in->str(), "a,b\n");
}
