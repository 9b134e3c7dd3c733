/*
 * Checks the configuration tool at three levels: the eight-byte record it stores, its command
 * function run in this process, and the built program started as a child process. The fixture
 * gives each test a temporary folder whose cfgdata subfolder holds the files, and most tests write
 * bytes there, run a command line, then compare the exit code, the captured text and the bytes
 * left behind. Exit code 0 stands for success, 1 for a failed write and 2 for a bad command line.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <platform/fault.h>

#include "game/framework/config_record.h"
#include "tests/support/scratch_folder.h"
#include "tools/setwright/setwright_command.h"

namespace fs = std::filesystem;

// POSIX leaves it to the program to declare this; it hands the test's own environment on to the
// spawned program.
extern char** environ;

namespace {

using Bytes = std::vector<std::uint8_t>;

class SetwrightTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, which
        // afterwards holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "orvale-setwright-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
    }
    void TearDown() override
    {
        // With an error code, remove_all reports a failed removal there instead of throwing out of
        // the teardown.
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    // Clears both streams first, so that a test sees the text of its latest run only. Tests that
    // call setwright::run directly skip this, and their output adds up.
    int run(std::vector<std::string> args)
    {
        out_.str("");
        err_.str("");
        return setwright::run(args, base_, out_, err_);
    }
    // A file that cannot be opened reads as empty, so comparing with expected bytes also catches a
    // missing file.
    Bytes fileBytes(const std::string& name) const
    {
        std::ifstream in(base_ / "cfgdata" / name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    Bytes configBytes() const { return fileBytes("config.cfg"); }
    void writeFile(const std::string& name, const Bytes& bytes) const
    {
        fs::create_directories(base_ / "cfgdata");
        std::ofstream out(base_ / "cfgdata" / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void writeConfig(const Bytes& bytes) const { writeFile("config.cfg", bytes); }

    fs::path base_;
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST(ConfigRecord, EncodesTheEightBytesLittleEndian)
{
    ConfigRecord record;
    record.startConfigProgram = 1;
    record.fullScreen = 0;
    // Byte order of the file: start request, full screen, four bytes of window size, shader model,
    // point sprites. Differing bytes show the order: 0x01020302 is stored as 2, 3, 2, 1.
    record.windowSizeIndex = 0x01020302;
    record.useShaderModel5 = 0;
    record.usePointSprites = 1;
    const auto bytes = encodeConfigRecord(record);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), (Bytes{1, 0, 2, 3, 2, 1, 0, 1}));
}

TEST(ConfigRecord, DecodesShortFilesAsTheGameReadsThem)
{
    // A field is read only if the file reaches its bytes. With seven bytes the shader model is
    // read as 0 but the point sprites keep their former value; with fewer than six the window size
    // becomes -1.
    const struct {
        Bytes bytes;
        std::int32_t windowSizeIndex;
        std::uint8_t fullScreen, shaderModel5, pointSprites;
    } cases[] = {
        {{0, 1, 2, 0, 0, 0, 1, 0}, 2, 1, 1, 0},
        {{0, 1}, -1, 1, 7, 7}, // two bytes: refused size, bytes 6 and 7 untouched
        {{0, 0, 1, 0, 0, 0}, 1, 0, 7, 7},
        {{0, 0, 1, 0, 0, 0, 0}, 1, 0, 0, 7},
        {{0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 1}, -1, 0, 1, 1},
        {{}, -1, 0, 7, 7},
    };
    for (const auto& c : cases) {
        ConfigRecord record;
        // 7 is neither off nor on, so finding it after decoding proves that the field was not
        // written.
        record.useShaderModel5 = 7;
        record.usePointSprites = 7;
        decodeConfigRecord(record, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(record.windowSizeIndex, c.windowSizeIndex) << c.bytes.size();
        EXPECT_EQ(record.fullScreen, c.fullScreen) << c.bytes.size();
        EXPECT_EQ(record.useShaderModel5, c.shaderModel5) << c.bytes.size();
        EXPECT_EQ(record.usePointSprites, c.pointSprites) << c.bytes.size();
    }
    double w = 0;
    double h = 0;
    // Index 1 is within the size table; 3 and -1 lie just outside its two ends and must be
    // refused.
    EXPECT_TRUE(windowSizeFromIndex(1, w, h));
    EXPECT_EQ(w, 960.0);
    EXPECT_EQ(h, 720.0);
    EXPECT_FALSE(windowSizeFromIndex(3, w, h));
    EXPECT_FALSE(windowSizeFromIndex(-1, w, h));
}

TEST_F(SetwrightTest, WithoutArgumentsWritesDefaultsOnceThenOnlyShows)
{
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(configBytes(), (Bytes{0, 0, 0, 0, 0, 0, 1, 1}));
    writeConfig({0, 1, 2, 0, 0, 0, 0, 0});
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(configBytes(), (Bytes{0, 1, 2, 0, 0, 0, 0, 0}));
    EXPECT_NE(out_.str().find("1280x960"), std::string::npos);
    EXPECT_NE(out_.str().find("full screen: on"), std::string::npos);
}

// Byte 0 is the request. Answering it clears that byte and leaves the other seven as they were.
TEST_F(SetwrightTest, StartedByTheGameItClearsTheHandOverRequestAndSaysWhatToDoNext)
{
    writeConfig({1, 1, 1, 0, 0, 0, 0, 1});
    bool handOver = false;
    EXPECT_EQ(setwright::run({}, base_, out_, err_, &handOver), 0);
    EXPECT_TRUE(handOver);
    EXPECT_EQ(configBytes(), (Bytes{0, 1, 1, 0, 0, 0, 0, 1}));
    EXPECT_NE(out_.str().find("start the game again"), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find(fs::absolute(base_).string()), std::string::npos) << out_.str();

    // Once answered, a run without options only shows.
    EXPECT_EQ(setwright::run({}, base_, out_, err_, &handOver), 0);
    // The flag still held true from the first run, so the run itself must set it to false when
    // there is no request.
    EXPECT_FALSE(handOver);
}

TEST_F(SetwrightTest, ShowWritesNothing)
{
    EXPECT_EQ(run({"--show"}), 0);
    EXPECT_NE(out_.str().find("no configuration"), std::string::npos) << out_.str();
    EXPECT_FALSE(fs::exists(base_ / "cfgdata"));

    // Size index 9 is out of range, yet showing must neither repair it nor clear the request in
    // byte 0, nor add key tables beside the file.
    writeConfig({1, 0, 9, 0, 0, 0, 1, 1});
    EXPECT_EQ(run({"--show"}), 0);
    EXPECT_EQ(configBytes(), (Bytes{1, 0, 9, 0, 0, 0, 1, 1}));
    EXPECT_EQ(testing_support::entryNames(base_ / "cfgdata"), (std::vector<std::string>{"config.cfg"}));
}

TEST(SetwrightFolder, IsTheFolderTheProgramWasCalledFrom)
{
    EXPECT_EQ(setwright::programFolder("./Setwright"), fs::path("."));
    EXPECT_EQ(setwright::programFolder("build/play/Setwright"), fs::path("build/play"));
    EXPECT_EQ(setwright::programFolder("/opt/game/Setwright"), fs::path("/opt/game"));
    // Found on the search path: where the running program is.
    EXPECT_EQ(setwright::programFolder("Setwright"), fs::read_symlink("/proc/self/exe").parent_path());
}

// The program itself, started as the game starts it: by its path, without a
// shell, arguments or terminal. It works on the folder it stands in, not on
// the working folder, and says in a box (here on standard error, as no
// dialog may open) what happened and what to do next.
TEST_F(SetwrightTest, StartedByTheGameInItsFolderTheProgramAnswersThereAndSaysSo)
{
    // The link gives the program a path inside the test's folder while its binary lies elsewhere.
    // It must therefore go by the path it was called with; /proc/self/exe would lead to the
    // binary's real folder.
    fs::create_symlink(SETWRIGHT_PROGRAM, base_ / "Setwright");
    testing_support::ScratchFolder elsewhere;
    struct Case {
        fs::path workingFolder;
        std::string calledAs;
    };
    // First a relative call from within the folder, then an absolute one from an unrelated working
    // folder, which shows that the working folder does not decide.
    const Case cases[] = {{base_, "./Setwright"}, {elsewhere.path(), (base_ / "Setwright").string()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calledAs);
        writeConfig({1, 0, 1, 0, 0, 0, 1, 1});
        const std::string output = elsewhere.file("output.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // File actions run in the child before the program is loaded, so "./Setwright" is looked
        // up in the new working folder.
        posix_spawn_file_actions_addchdir_np(&actions, c.workingFolder.c_str());
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Both streams share one open file and its offset, so their output lands in the order
        // written and neither overwrites the other.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        char* argv[] = {const_cast<char*>(c.calledAs.c_str()), nullptr};
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns the error number itself; on failure there is no child to wait for.
        ASSERT_EQ(spawned, 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

        EXPECT_EQ(configBytes(), (Bytes{0, 0, 1, 0, 0, 0, 1, 1}));
        EXPECT_TRUE(fs::exists(base_ / "cfgdata" / "keyconfig_DI.cfg"));
        EXPECT_FALSE(fs::exists(elsewhere.path() / "cfgdata"));
        std::ifstream in(output);
        const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The box's line on standard error, after what went to standard
        // output.
        const std::size_t box = said.rfind("Setwright: ");
        ASSERT_NE(box, std::string::npos) << said;
        EXPECT_NE(said.find("start the game again", box), std::string::npos) << said;
        // Removes the key tables too, so the second case has to create its own instead of passing
        // on those of the first.
        fs::remove_all(base_ / "cfgdata");
    }
}

// Each run starts from the file the one before left: the window size and full screen set first
// must survive the second run, whose shader model 4 is stored as 0 in byte 6. Only --defaults sets
// all eight bytes.
TEST_F(SetwrightTest, OptionsChangeOnlyTheirBytes)
{
    writeConfig({1, 0, 0, 0, 0, 0, 1, 0});
    EXPECT_EQ(run({"--window", "2", "--fullscreen", "on"}), 0);
    EXPECT_EQ(configBytes(), (Bytes{1, 1, 2, 0, 0, 0, 1, 0}));
    EXPECT_EQ(run({"--shader-model", "4", "--point-sprites", "on", "--start-config", "off"}), 0);
    EXPECT_EQ(configBytes(), (Bytes{0, 1, 2, 0, 0, 0, 0, 1}));
    EXPECT_EQ(run({"--defaults"}), 0);
    EXPECT_EQ(configBytes(), (Bytes{0, 0, 0, 0, 0, 0, 1, 1}));
}

// Covers a value out of range, a missing value, an unknown word and an unknown option; the last
// line has a valid option before the incomplete one. Each must give code 2 and a message.
TEST_F(SetwrightTest, BadCommandLinesWriteNothing)
{
    writeConfig({0, 0, 1, 0, 0, 0, 1, 1});
    const std::vector<std::vector<std::string>> bad = {
        {"--window", "3"}, {"--window"}, {"--fullscreen", "maybe"}, {"--shader-model", "6"}, {"--bogus"},
        {"--window", "1", "--point-sprites"},
    };
    for (const auto& args : bad) {
        EXPECT_EQ(run(args), 2) << args[0];
        EXPECT_FALSE(err_.str().empty());
        EXPECT_EQ(configBytes(), (Bytes{0, 0, 1, 0, 0, 0, 1, 1}));
    }
}

// Two bytes leave the window size at -1, which is shown as invalid. A change then writes all eight
// bytes: full screen keeps its 1, the option clears byte 0, the size becomes 0 and the two absent
// switches get their default 1.
TEST_F(SetwrightTest, ARefusedFileIsRewrittenWholeOnAnyChange)
{
    writeConfig({1, 1});
    EXPECT_EQ(run({"--show"}), 0);
    EXPECT_NE(out_.str().find("invalid"), std::string::npos);
    EXPECT_EQ(run({"--start-config", "off"}), 0);
    EXPECT_EQ(configBytes(), (Bytes{0, 1, 0, 0, 0, 0, 1, 1}));
}

// The default controller table (stick up, down, left, right, buttons 0 to
// 5) and the stick threshold 600, as little-endian int32 values.
Bytes defaultKeyTableStart()
{
    // Eleven values of four bytes give the 44 bytes compared below; 600, which is 0x258, becomes
    // 0x58, 0x02, 0, 0.
    Bytes bytes;
    for (std::int32_t v : {100, 101, 102, 103, 0, 1, 2, 3, 4, 5, 600})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFFu));
    return bytes;
}

TEST_F(SetwrightTest, KeyTablesGetDefaultsWhenMissingAndOnReset)
{
    // Three bytes are no full table, but a plain run only fills in missing files and must not
    // judge this one.
    writeFile("keyconfig_XI.cfg", {9, 9, 9});
    EXPECT_EQ(run({}), 0);
    const Bytes di = fileBytes("keyconfig_DI.cfg");
    // Guards the iterator range below. The file may be longer; only its first 44 bytes are
    // compared.
    ASSERT_GE(di.size(), 44u);
    EXPECT_EQ(Bytes(di.begin(), di.begin() + 44), defaultKeyTableStart());
    EXPECT_EQ(fileBytes("keyconfig_XI.cfg"), (Bytes{9, 9, 9})); // existing tables are kept

    EXPECT_EQ(run({"--reset-keys"}), 0);
    const Bytes xi = fileBytes("keyconfig_XI.cfg");
    ASSERT_GE(xi.size(), 44u);
    EXPECT_EQ(Bytes(xi.begin(), xi.begin() + 44), defaultKeyTableStart());
    EXPECT_EQ(configBytes(), (Bytes{0, 0, 0, 0, 0, 0, 1, 1})); // the configuration is untouched
}

TEST_F(SetwrightTest, AWriteThatFailsLeavesTheOldFilesWholeAndNoTemporary)
{
    writeConfig({0, 1, 2, 0, 0, 0, 1, 1});
    writeFile("keyconfig_DI.cfg", {9, 9, 9});
    writeFile("keyconfig_XI.cfg", {8, 8});
    // Fails writing, flushing and renaming in turn. Whichever step breaks, the old file must still
    // be in place.
    for (const char* call : {"WriteFile", "FlushFileBuffers", "MoveFileExA"}) {
        SCOPED_TRACE(call);
        // Arms a single failure, which the next run uses up; it is therefore armed again before
        // the key reset.
        platform::fault::failNext(call);
        EXPECT_EQ(run({"--window", "0"}), 1);
        EXPECT_EQ(configBytes(), (Bytes{0, 1, 2, 0, 0, 0, 1, 1}));
        // The first key table fails; the second is still reset.
        platform::fault::failNext(call);
        EXPECT_EQ(run({"--reset-keys"}), 1);
        EXPECT_EQ(fileBytes("keyconfig_DI.cfg"), (Bytes{9, 9, 9}));
        // The exact list of names shows that no temporary file stays behind after either failed
        // run.
        EXPECT_EQ(testing_support::entryNames(base_ / "cfgdata"),
            (std::vector<std::string>{"config.cfg", "keyconfig_DI.cfg", "keyconfig_XI.cfg"}));
    }
    // Fault settings belong to the process and not to the fixture, so they are cleared for the
    // tests that follow.
    platform::fault::reset();
}

} // namespace
