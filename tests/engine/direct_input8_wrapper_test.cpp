/*
 * Drives DirectInput8Wrapper with scripted keyboards and pads and checks the held-frame counts it
 * gives for ten game keys. A test writes key configuration files into a temporary folder, attaches
 * pads, calls init and runs frames: the prepare calls sample the devices, the counts are read, and
 * the counters advance last. A DirectInput pad is used when its product name equals the one stored
 * in the first file; otherwise the first connected XInput pad is taken, with the table of the
 * second file. Recorded message boxes and injected call failures cover the error paths.
 */
#include <gtest/gtest.h>

#include <kestrix/direct_input8_wrapper.h>
#include <platform/backend.h>
#include <platform/fault.h>
#include <platform/input_script.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace script = platform::input::script;
using Kestrix::DirectInput8Wrapper;

namespace {

const char* const DI_PATH = "cfgdata\\keyconfig_DI.cfg";
const char* const XI_PATH = "cfgdata\\keyconfig_XI.cfg";
const char* const KEY_CONFIG_MESSAGE = "キーコンフィグファイルを開けません。";

// The index is the game key: 0 to 3 are up, down, left and right, 4 to 9 are buttons. Codes 100 to
// 103 go with the stick directions and the small codes name pad buttons, so game key 4 starts out
// on button 0.
constexpr int DEFAULT_TABLE[10] = {100, 101, 102, 103, 0, 1, 2, 3, 4, 5};

// Writes the lowest byte first, whatever the byte order of the host: 600 is 0x258 and becomes 58
// 02 00 00. The unsigned copy gives negative codes their two's complement bytes, so -1 becomes
// four FF bytes.
void putInt(std::vector<char>& out, std::int32_t value)
{
    const auto raw = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((raw >> shift) & 0xFF));
}

// A key-configuration file as the configuration program writes it.
std::vector<char> keyConfigBytes(const int (&table)[10], int threshold, const std::string& name)
{
    // Layout by offset: ten codes at 0 to 39, the threshold at 40, the name length at 44, two zero
    // bytes at 48 and the name from 50 without a terminator. Tests below cut or patch the bytes at
    // these offsets, so a change here must be carried over to them.
    std::vector<char> bytes;
    for (int code : table)
        putInt(bytes, code);
    putInt(bytes, threshold);
    putInt(bytes, static_cast<std::int32_t>(name.size()));
    bytes.push_back('\0');
    bytes.push_back('\0');
    bytes.insert(bytes.end(), name.begin(), name.end());
    return bytes;
}

// Truncates, so a shorter file keeps no tail of the longer one it replaces; the short-file test
// depends on that.
void writeBytes(const std::string& gamePath, const std::vector<char>& bytes)
{
    std::ofstream out(platform::loosePath(gamePath), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<char> readBytes(const std::string& gamePath)
{
    std::ifstream in(platform::loosePath(gamePath), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeKeyConfig(const std::string& gamePath, const int (&table)[10], int threshold, const std::string& name = "")
{
    writeBytes(gamePath, keyConfigBytes(table, threshold, name));
}

// Holds the texts recorded since the last clear, so comparing with a list of one also proves that
// no second box was shown.
std::vector<std::string> messages()
{
    std::vector<std::string> texts;
    for (const auto& box : platform::recordedMessageBoxes())
        texts.push_back(box.text);
    return texts;
}

// One frame of the main loop around a check made by the scene's update.
struct Frame {
    // Both prepare calls run before the body of the frame, so the body sees this frame's raw state
    // but the counts of the frame before.
    explicit Frame(DirectInput8Wrapper& input)
        : input_(input)
    {
        input_.prepareCheckKeyInput();
        input_.prepareCheckControllerInput();
    }
    // Counting happens when the object leaves its scope, after a return expression inside the
    // frame has been evaluated.
    ~Frame()
    {
        input_.addKeyInputCounter();
        input_.addJoyStickInputCounter();
    }
    DirectInput8Wrapper& input_;
};

// Returns the count as the scene sees it during the frame, one behind the raw state: a newly
// pressed key gives 0 here and 1 on the next call.
int frameCheck(DirectInput8Wrapper& input, int key)
{
    Frame frame(input);
    return input.checkInput(key);
}

// Runs a frame and returns the held count of every game key afterwards
// (what the next frame's update will read).
std::vector<int> countsAfterFrame(DirectInput8Wrapper& input)
{
    {
        // The inner scope ends the frame here, so the counts read below include it: a newly
        // pressed key gives 1.
        Frame frame(input);
    }
    std::vector<int> counts;
    for (int key = 0; key < 10; ++key)
        counts.push_back(input.checkInput(key));
    return counts;
}

class DirectInput8WrapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = fs::current_path();
        // mkdtemp fills in the X characters in place, so this has to be a writable array.
        char pattern[] = "/tmp/orvale_input_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // The configuration paths are relative, so the working directory decides which files the
        // wrapper opens.
        fs::current_path(folder_);
        fs::create_directories("cfgdata");

        platform::setBackendOverride(platform::Family::Input, "script");
        script::reset();
        platform::fault::reset();

        // The threshold and the stored pad name are shared by all instances:
        // start every test from their values at load.
        writeKeyConfig(DI_PATH, DEFAULT_TABLE, 600);
        DirectInput8Wrapper scratch;
        scratch.loadKeyConfig(DI_PATH);
        scratch.loadControllerName(DI_PATH);
        // A test that needs a DirectInput table or pad name has to write its own file, and the
        // missing-file test relies on finding none.
        fs::remove(platform::loosePath(DI_PATH));
        platform::clearRecordedMessageBoxes();
    }

    void TearDown() override
    {
        platform::fault::reset();
        script::reset();
        platform::setBackendOverride(platform::Family::Input, "");
        platform::clearRecordedMessageBoxes();
        // Leave the folder before deleting it, or the process would be left in a directory that no
        // longer exists.
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }

    bool init(DirectInput8Wrapper& input) { return input.init(nullptr, nullptr, DI_PATH, XI_PATH); }

    fs::path previous_;
    fs::path folder_;
};

TEST_F(DirectInput8WrapperTest, KeyboardCounterCountsHeldFramesFromTheNextFrame)
{
    DirectInput8Wrapper input;
    ASSERT_TRUE(init(input));
    EXPECT_FALSE(input.getPadUsedFlag());

    script::setKey(DIK_Z, true);
    {
        Frame f(input);
        // The raw key is seen at once; the counter only after this frame.
        EXPECT_TRUE(input.checkInputByKeyCode(DIK_Z));
        EXPECT_EQ(input.checkInput(4), 0);
    }
    // The frame of the press brought the count to 1, so these calls return 1 to 4 and leave it at
    // 5.
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(frameCheck(input, 4), k);

    script::setKey(DIK_Z, false);
    {
        // The raw state shows the release at once, but the count still reads 5 until the end of
        // the frame sets it to 0.
        Frame f(input);
        EXPECT_FALSE(input.checkInputByKeyCode(DIK_Z));
        EXPECT_EQ(input.checkInput(4), 5);
    }
    EXPECT_EQ(frameCheck(input, 4), 0);

    // Every game key follows its keyboard key.
    const BYTE keys[10] = {DIK_UP, DIK_DOWN, DIK_LEFT, DIK_RIGHT, DIK_Z, DIK_X, DIK_C, DIK_LSHIFT, DIK_ESCAPE, DIK_LCONTROL};
    for (int n = 0; n < 10; ++n) {
        // Releasing everything first lets the previous key drop to 0 in the same frame in which
        // the next one reaches 1.
        script::releaseAllKeys();
        script::setKey(keys[n], true);
        const auto counts = countsAfterFrame(input);
        for (int m = 0; m < 10; ++m)
            EXPECT_EQ(counts[m], m == n ? 1 : 0) << "key " << n << " game key " << m;
    }
}

TEST_F(DirectInput8WrapperTest, ResetInputDelaysTheNextPressAndReleaseClearsIt)
{
    DirectInput8Wrapper input;
    ASSERT_TRUE(init(input));
    script::setKey(DIK_Z, true);
    countsAfterFrame(input);
    // A held frame adds one, and a count below zero reads as 0. From -75, the first 76 frames see
    // -75 up to 0 and the 77th sees 1.
    input.resetInput(4, -75);
    for (int frame = 0; frame < 76; ++frame)
        EXPECT_EQ(frameCheck(input, 4), 0) << frame;
    EXPECT_EQ(frameCheck(input, 4), 1);

    // A release discards the negative count, so the new press reads 1 after one frame and does not
    // have to work off the delay.
    input.resetInput(4, -75);
    script::setKey(DIK_Z, false);
    countsAfterFrame(input);
    script::setKey(DIK_Z, true);
    countsAfterFrame(input);
    EXPECT_EQ(input.checkInput(4), 1);
}

TEST_F(DirectInput8WrapperTest, KeyboardCountWinsOverPadCount)
{
    writeKeyConfig(DI_PATH, DEFAULT_TABLE, 600, "Arcade Stick");
    const int pad = script::attachDirectInputPad("Arcade Stick");
    DirectInput8Wrapper input;
    ASSERT_TRUE(init(input));
    ASSERT_TRUE(input.getPadUsedFlag());
    ASSERT_TRUE(input.getDirectInputFlag());

    script::setDirectInputButton(pad, 0, true);
    for (int i = 0; i < 5; ++i)
        countsAfterFrame(input);
    EXPECT_EQ(input.checkInput(4), 5);

    // The pad count goes on to 6 behind the keyboard's 1. Once the key is released the pad's own
    // count shows again, by then 7.
    script::setKey(DIK_Z, true);
    countsAfterFrame(input);
    EXPECT_EQ(input.checkInput(4), 1);

    script::setKey(DIK_Z, false);
    countsAfterFrame(input);
    EXPECT_EQ(input.checkInput(4), 7);
}

TEST_F(DirectInput8WrapperTest, DirectInputStickUsesStrictThreshold)
{
    // A threshold of 600 corresponds to 0.6 of full travel, and reaching it is not enough: 0.6
    // holds nothing, 0.601 does. Negative y is up here, the reverse of the XInput thumbsticks.
    writeKeyConfig(DI_PATH, DEFAULT_TABLE, 600, "Arcade Stick");
    const int pad = script::attachDirectInputPad("Arcade Stick");
    DirectInput8Wrapper input;
    ASSERT_TRUE(init(input));

    const struct {
        double x, y;
        int heldKey; // -1: none of the four directions
    } cases[] = {
        {0.0, 0.0, -1},   {0.0, -0.601, 0}, {0.0, -0.6, -1}, {0.0, 0.601, 1},
        {0.0, 0.6, -1},   {-0.601, 0.0, 2}, {-0.6, 0.0, -1}, {0.601, 0.0, 3},
        {0.6, 0.0, -1},   {-1.0, 0.0, 2},   {1.0, 0.0, 3},
    };
    for (const auto& c : cases) {
        script::setDirectInputAxis(pad, 0, c.x);
        script::setDirectInputAxis(pad, 1, c.y);
        // One frame for a row is enough, because a direction that is no longer held falls back to
        // 0 and cannot leak into the next row.
        const auto counts = countsAfterFrame(input);
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(counts[n] > 0, n == c.heldKey) << "x " << c.x << " y " << c.y << " key " << n;
    }
}

TEST_F(DirectInput8WrapperTest, CentredStickHoldsNoDirectionEvenWithZeroCodes)
{
    // A table of zeros (a short or blank file) must not hold the four
    // direction keys while the stick rests in the middle.
    const int zeros[10] = {};
    writeKeyConfig(DI_PATH, zeros, 600, "Arcade Stick");
    script::attachDirectInputPad("Arcade Stick");
    script::attachXInputPad(0);
    writeKeyConfig(XI_PATH, zeros, 600);

    // Both pads are attached, but the stored name matches, so this instance reads the DirectInput
    // pad.
    DirectInput8Wrapper input;
    ASSERT_TRUE(init(input));
    auto counts = countsAfterFrame(input);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(counts[n], 0) << n;

    // Resetting the script removes the DirectInput pad. The stored name then matches nothing, and
    // the XInput path is tried with the same table of zeros.
    script::reset();
    script::attachXInputPad(0);
    DirectInput8Wrapper xinput;
    ASSERT_TRUE(init(xinput));
    ASSERT_FALSE(xinput.getDirectInputFlag());
    counts = countsAfterFrame(xinput);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(counts[n], 0) << n;
}

TEST_F(DirectInput8WrapperTest, DirectInputButtonsFollowTheLowByteWithinTheButtonArray)
{
    // The low byte picks the button: 259 becomes 3 and is held, while -1 becomes 255. Results of
    // 128 and above lie outside the button array and read as released.
    int table[10] = {100, 101, 102, 103, 7, 256 + 3, 127, 128, 200, -1};
    writeKeyConfig(DI_PATH, table, 600, "Arcade Stick");
    const int pad = script::attachDirectInputPad("Arcade Stick", 2, 128);
    DirectInput8Wrapper input;
    ASSERT_TRUE(init(input));

    for (int button = 0; button < 128; ++button)
        script::setDirectInputButton(pad, button, true);
    const auto counts = countsAfterFrame(input);
    // The four directions stay 0 although buttons 100 to 103 are down too, since those keys follow
    // the stick and not the button array.
    const int expected[10] = {0, 0, 0, 0, 1, 1, 1, 0, 0, 0};
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(counts[n], expected[n]) << n;
}

TEST_F(DirectInput8WrapperTest, XInputPadUsesConvertedThresholdAndBothSticks)
{
    writeKeyConfig(XI_PATH, DEFAULT_TABLE, 600);
    script::attachXInputPad(2);
    DirectInput8Wrapper input;
    ASSERT_TRUE(init(input));
    ASSERT_TRUE(input.getPadUsedFlag());
    ASSERT_FALSE(input.getDirectInputFlag());

    // 600 becomes 16383 thumbstick units.
    const struct {
        // Positive ly and ry mean up. Either stick can hold a direction, and the comparison is
        // strict: 16383 holds nothing, 16384 does.
        int lx, ly, rx, ry;
        bool up, down, left, right;
    } cases[] = {
        {0, 0, 0, 0, false, false, false, false},
        {0, 16384, 0, 0, true, false, false, false},
        {0, 16383, 0, 0, false, false, false, false},
        {0, -16384, 0, 0, false, true, false, false},
        {0, -16383, 0, 0, false, false, false, false},
        {0, 0, 0, 16384, true, false, false, false},
        {-16384, 0, 0, 0, false, false, true, false},
        {0, 0, 16384, 0, false, false, false, true},
        // Up wins over down and left over right when the sticks disagree.
        {-20000, -20000, 20000, 20000, true, false, true, false},
        {32767, -32768, 0, 0, false, true, false, true},
    };
    for (const auto& c : cases) {
        script::setXInputThumbs(2, c.lx, c.ly, c.rx, c.ry);
        const auto counts = countsAfterFrame(input);
        const bool held[4] = {c.up, c.down, c.left, c.right};
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(counts[n] > 0, held[n]) << c.lx << "," << c.ly << "," << c.rx << "," << c.ry << " key " << n;
    }
}

TEST_F(DirectInput8WrapperTest, XInputButtonsFollowTheButtonTable)
{
    // Codes 0, 1, 6 and 7 answer to A, B, Start and Back. No button answers to 8 or -3, so game
    // keys 8 and 9 stay released even with all button bits set.
    int table[10] = {100, 101, 102, 103, 0, 1, 6, 7, 8, -3};
    writeKeyConfig(XI_PATH, table, 600);
    script::attachXInputPad(0);
    DirectInput8Wrapper input;
    ASSERT_TRUE(init(input));

    const struct {
        WORD buttons;
        int key; // the one game key of 4 to 9 that must be held, -1 none
    } cases[] = {
        {XINPUT_GAMEPAD_A, 4},
        {XINPUT_GAMEPAD_B, 5},
        {XINPUT_GAMEPAD_START, 6},
        {XINPUT_GAMEPAD_BACK, 7},
        {XINPUT_GAMEPAD_X, -1},
        {XINPUT_GAMEPAD_DPAD_UP, -1},
        {0xFFFF, -2},
    };
    for (const auto& c : cases) {
        script::setXInputButtons(0, c.buttons);
        const auto counts = countsAfterFrame(input);
        for (int n = 4; n < 10; ++n) {
            // -2 marks the row with all bits set, where game keys 4 to 7 must be held together. -1
            // equals no n, so those rows expect nothing.
            const bool expected = c.key == -2 ? n <= 7 : n == c.key;
            EXPECT_EQ(counts[n] > 0, expected) << std::hex << c.buttons << " key " << std::dec << n;
        }
    }
}

TEST_F(DirectInput8WrapperTest, PadIsChosenByExactProductName)
{
    struct Case {
        const char* stored;
        bool diAttached;
        bool xiAttached;
        bool padUsed;
        bool directInput;
    };
    // The name comparison is exact: different case, a trailing space and a mere prefix all fail. A
    // match wins over an XInput pad that is also attached; without a match the XInput pad is used
    // if there is one. An empty stored name selects no DirectInput pad.
    const Case cases[] = {
        {"Arcade Stick", true, true, true, true},
        {"arcade stick", true, true, true, false},
        {"Arcade Stick ", true, false, false, false},
        {"Arcade", true, false, false, false},
        {"Arcade Stick", false, true, true, false},
        {"", true, false, false, false},
    };
    for (const auto& c : cases) {
        script::reset();
        writeKeyConfig(DI_PATH, DEFAULT_TABLE, 600, c.stored);
        writeKeyConfig(XI_PATH, DEFAULT_TABLE, 600);
        if (c.diAttached)
            script::attachDirectInputPad("Arcade Stick");
        if (c.xiAttached)
            script::attachXInputPad(1);
        DirectInput8Wrapper input;
        ASSERT_TRUE(init(input));
        EXPECT_EQ(input.getPadUsedFlag(), c.padUsed) << '"' << c.stored << '"';
        EXPECT_EQ(input.getDirectInputFlag(), c.directInput) << '"' << c.stored << '"';

        // An XInput pad held up drives game key 0, as the stick of a
        // DirectInput pad does.
        if (c.padUsed && !c.directInput) {
            script::setXInputThumbs(1, 0, 30000, 0, 0);
            EXPECT_EQ(countsAfterFrame(input)[0], 1);
        }
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(DirectInput8WrapperTest, FirstConnectedXInputSlotIsTaken)
{
    writeKeyConfig(XI_PATH, DEFAULT_TABLE, 600);
    // Attached in reverse, to show that the lowest slot is taken and not the pad attached first.
    script::attachXInputPad(3);
    script::attachXInputPad(2);
    DirectInput8Wrapper input;
    ASSERT_TRUE(init(input));
    script::setXInputButtons(3, XINPUT_GAMEPAD_A);
    EXPECT_EQ(countsAfterFrame(input)[4], 0);
    script::setXInputButtons(2, XINPUT_GAMEPAD_A);
    EXPECT_EQ(countsAfterFrame(input)[4], 1);
}

TEST_F(DirectInput8WrapperTest, MissingDirectInputFileIsReportedAndNoDirectInputPadMatches)
{
    // A pad with an empty product name must not match the missing name.
    script::attachDirectInputPad("");
    script::attachXInputPad(0);
    writeKeyConfig(XI_PATH, DEFAULT_TABLE, 600);
    DirectInput8Wrapper input;
    ASSERT_TRUE(init(input));
    // The one message is for the missing DirectInput file. The XInput file exists, so loading its
    // table adds no second one.
    EXPECT_EQ(messages(), std::vector<std::string>{KEY_CONFIG_MESSAGE});
    EXPECT_TRUE(input.getPadUsedFlag());
    EXPECT_FALSE(input.getDirectInputFlag());
}

TEST_F(DirectInput8WrapperTest, PadWithoutReadableTableGetsTheDefaultAssignment)
{
    // This file is complete but stores no name, which is not reported. The message below comes
    // from the absent XInput file, after which the pad works with the default table and not with
    // zeros.
    writeKeyConfig(DI_PATH, DEFAULT_TABLE, 600);
    script::attachXInputPad(0);
    DirectInput8Wrapper input;
    ASSERT_TRUE(init(input));
    EXPECT_EQ(messages(), std::vector<std::string>{KEY_CONFIG_MESSAGE});
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(input.getControllerTable(n), DEFAULT_TABLE[n]) << n;
}

TEST_F(DirectInput8WrapperTest, SetControllerTableActsAtTheNextUpdateAndLeavesTheFile)
{
    writeKeyConfig(XI_PATH, DEFAULT_TABLE, 600);
    const auto before = readBytes(XI_PATH);
    script::attachXInputPad(0);
    DirectInput8Wrapper input;
    ASSERT_TRUE(init(input));

    // Y is button code 3, which the default table gives to game key 7, so game key 4 stays at 0
    // until its own entry is changed.
    script::setXInputButtons(0, XINPUT_GAMEPAD_Y);
    EXPECT_EQ(countsAfterFrame(input)[4], 0);
    input.setControllerTable(4, 3);
    EXPECT_EQ(input.getControllerTable(4), 3);
    EXPECT_EQ(countsAfterFrame(input)[4], 1);
    // The change lives in memory; it takes writeControllerTable to alter the table in a file.
    EXPECT_EQ(readBytes(XI_PATH), before);
}

TEST_F(DirectInput8WrapperTest, ShortFileFillsWhatItHoldsAndKeepsTheThreshold)
{
    // Threshold 300 from a complete file first.
    const int table[10] = {101, 100, 103, 102, 9, 8, 7, 6, 5, 4};
    writeKeyConfig(DI_PATH, table, 300, "Arcade Stick");
    const int pad = script::attachDirectInputPad("Arcade Stick");
    DirectInput8Wrapper input;
    ASSERT_TRUE(init(input));
    platform::clearRecordedMessageBoxes();

    // Then a file of three entries and half of a fourth.
    auto bytes = keyConfigBytes(DEFAULT_TABLE, 600, "");
    // Three entries take 12 bytes, and the other two are half of the fourth. That incomplete entry
    // and the ones after it become 0, and the load still returns true.
    bytes.resize(14);
    writeBytes(DI_PATH, bytes);
    EXPECT_TRUE(input.loadKeyConfig(DI_PATH));
    EXPECT_EQ(messages(), std::vector<std::string>{KEY_CONFIG_MESSAGE});
    const int expected[10] = {100, 101, 102, 0, 0, 0, 0, 0, 0, 0};
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(input.getControllerTable(n), expected[n]) << n;

    // 0.301 passes a threshold of 300 but not one of 600, so a held key proves that the earlier
    // threshold is still in force.
    script::setDirectInputAxis(pad, 1, -0.301);
    EXPECT_EQ(countsAfterFrame(input)[0], 1);
}

TEST_F(DirectInput8WrapperTest, StoredNameIsReadWithinTheFile)
{
    DirectInput8Wrapper input;
    // A name ends at a zero byte or at the end of the file, whatever length is stored. The result
    // tells whether a name was found, and the message whether the file was too short or the length
    // impossible, so a cut name gives both true and a message.
    const struct {
        const char* label;
        std::vector<char> bytes;
        bool result;
        const char* name; // matched against an attached pad of this name
        bool message;
    } cases[] = {
        {"complete", keyConfigBytes(DEFAULT_TABLE, 600, "Pad"), true, "Pad", false},
        {"zero inside", keyConfigBytes(DEFAULT_TABLE, 600, std::string("Pad\0xyz", 7)), true, "Pad", false},
        {"no name", keyConfigBytes(DEFAULT_TABLE, 600, ""), false, nullptr, false},
        {"ends before length", std::vector<char>(46, '\0'), false, nullptr, true},
        {"ends inside name",
         [] {
             auto b = keyConfigBytes(DEFAULT_TABLE, 600, "Arcade Stick");
             // Dropping six of the twelve characters leaves Arcade.
             b.resize(b.size() - 6);
             return b;
         }(),
         true, "Arcade", true},
        {"absurd length",
         [] {
             auto b = keyConfigBytes(DEFAULT_TABLE, 600, "Stick");
             // With 7F in the top byte the length reads 0x7FFFFFFF, far beyond the five characters
             // present, and those five are still taken.
             b[44] = b[45] = b[46] = static_cast<char>(0xFF);
             b[47] = 0x7F;
             return b;
         }(),
         true, "Stick", true},
        {"negative length",
         [] {
             auto b = keyConfigBytes(DEFAULT_TABLE, 600, "Stick");
             // The top byte sets the sign bit: a length of 5 becomes 0x80000005, which is
             // negative, and no name is taken although one follows.
             b[47] = static_cast<char>(0x80);
             return b;
         }(),
         false, nullptr, true},
    };
    for (const auto& c : cases) {
        platform::clearRecordedMessageBoxes();
        writeBytes(DI_PATH, c.bytes);
        EXPECT_EQ(input.loadControllerName(DI_PATH), c.result) << c.label;
        EXPECT_EQ(!messages().empty(), c.message) << c.label;
        if (c.name) {
            // The name read is the one a pad must carry to be used.
            script::reset();
            script::attachDirectInputPad(c.name);
            // init reads the name again from the same file, so a match with the attached pad shows
            // exactly which characters were kept.
            DirectInput8Wrapper probe;
            ASSERT_TRUE(probe.init(nullptr, nullptr, DI_PATH, XI_PATH)) << c.label;
            EXPECT_TRUE(probe.getDirectInputFlag()) << c.label;
        }
    }
}

TEST_F(DirectInput8WrapperTest, EachSetUpFailureShowsItsMessage)
{
    struct Case {
        const char* call;
        // Number of calls let through before the failing one. The keyboard is set up before the
        // pad, so for the calls they share 0 hits the keyboard and 1 the pad.
        int skip;
        const char* message;
        // A failure up to and including the keyboard makes init fail. A failure in the pad's
        // set-up costs just the DirectInput pad: init succeeds and the XInput pad in slot 1 takes
        // over. A failed EnumDevices does the same without a message.
        bool initResult;
        bool fallsBackToXInput;
    };
    const Case cases[] = {
        {"DirectInput8Create", 0, "DirectInput8の生成に失敗しました。", false, false},
        {"CreateDevice", 0, "キーボードデバイスの生成に失敗しました。", false, false},
        {"SetDataFormat", 0, "キーボードを入力デバイスとして設定できませんでした。", false, false},
        {"SetCooperativeLevel", 0, "キーボードの協調レベルの設定に失敗しました。", false, false},
        {"CreateDevice", 1, "ゲームコントローラーデバイスの生成に失敗しました。", true, true},
        {"SetDataFormat", 1, "ゲームコントローラーを入力デバイスとして設定できませんでした。", true, true},
        {"SetCooperativeLevel", 1, "ゲームコントローラーの協調レベルの設定に失敗しました。", true, true},
        {"EnumObjects", 0, "ゲームコントローラーのプロパティの設定に失敗しました。", true, true},
        {"EnumDevices", 0, nullptr, true, true},
    };
    for (const auto& c : cases) {
        script::reset();
        writeKeyConfig(DI_PATH, DEFAULT_TABLE, 600, "Arcade Stick");
        writeKeyConfig(XI_PATH, DEFAULT_TABLE, 600);
        script::attachDirectInputPad("Arcade Stick");
        script::attachXInputPad(1);
        platform::fault::reset();
        platform::fault::failNext(c.call, 1, c.skip);
        platform::clearRecordedMessageBoxes();

        DirectInput8Wrapper input;
        EXPECT_EQ(init(input), c.initResult) << c.call << " " << c.skip;
        if (c.message)
            EXPECT_EQ(messages(), std::vector<std::string>{c.message}) << c.call << " " << c.skip;
        else
            EXPECT_TRUE(messages().empty()) << c.call;
        if (c.fallsBackToXInput) {
            EXPECT_TRUE(input.getPadUsedFlag()) << c.call;
            EXPECT_FALSE(input.getDirectInputFlag()) << c.call;
        }
    }
}

TEST_F(DirectInput8WrapperTest, MatchingPadThatCannotBeCreatedLetsTheNextOneMatch)
{
    writeKeyConfig(DI_PATH, DEFAULT_TABLE, 600, "Twin Pad");
    script::attachDirectInputPad("Twin Pad");
    const int second = script::attachDirectInputPad("Twin Pad");
    // The call let through creates the keyboard. The failure then hits the first Twin Pad, and the
    // search goes on to the second.
    platform::fault::failNext("CreateDevice", 1, 1);
    DirectInput8Wrapper input;
    ASSERT_TRUE(init(input));
    EXPECT_EQ(messages(), std::vector<std::string>{"ゲームコントローラーデバイスの生成に失敗しました。"});
    EXPECT_TRUE(input.getDirectInputFlag());
    // Both pads carry the same name, so a button pressed on the second is what proves which one
    // was opened.
    script::setDirectInputButton(second, 0, true);
    EXPECT_EQ(countsAfterFrame(input)[4], 1);
}

TEST_F(DirectInput8WrapperTest, UnpluggedPadReleasesItsKeys)
{
    writeKeyConfig(XI_PATH, DEFAULT_TABLE, 600);
    script::attachXInputPad(0);
    DirectInput8Wrapper xinput;
    ASSERT_TRUE(init(xinput));
    script::setXInputButtons(0, XINPUT_GAMEPAD_A);
    script::setXInputThumbs(0, 0, 30000, 0, 0);
    EXPECT_EQ(countsAfterFrame(xinput)[4], 1);
    // This runs a second frame with the stick still up, hence 2.
    EXPECT_EQ(countsAfterFrame(xinput)[0], 2);
    script::detachXInputPad(0);
    {
        // The frame has already sampled the missing pad; the explicit call repeats that to check
        // the return value. With the pad state cleared, the counts fall to 0 when the frame ends,
        // so an unplugged pad leaves no key stuck.
        Frame f(xinput);
        EXPECT_FALSE(xinput.prepareCheckControllerInputByXInput());
    }
    EXPECT_EQ(xinput.checkInput(4), 0);
    EXPECT_EQ(xinput.checkInput(0), 0);

    script::reset();
    writeKeyConfig(DI_PATH, DEFAULT_TABLE, 600, "Arcade Stick");
    const int pad = script::attachDirectInputPad("Arcade Stick");
    DirectInput8Wrapper dinput;
    ASSERT_TRUE(init(dinput));
    script::setDirectInputButton(pad, 0, true);
    script::setDirectInputAxis(pad, 1, -1.0);
    EXPECT_EQ(countsAfterFrame(dinput)[0], 1);
    script::detachDirectInputPad(pad);
    EXPECT_FALSE(dinput.prepareCheckControllerInputByDirectInput());
    const auto counts = countsAfterFrame(dinput);
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(counts[4], 0);
}

TEST_F(DirectInput8WrapperTest, KeyboardThatCannotBeAcquiredKeepsItsLastState)
{
    DirectInput8Wrapper input;
    ASSERT_TRUE(init(input));
    script::setKey(DIK_P, true);
    countsAfterFrame(input);
    script::setKey(DIK_P, false);
    // One refused Acquire makes the prepare call fail without touching the key state, so P still
    // reads as held after its release, and the next successful call catches up. An unplugged pad
    // is handled the other way and lets go of its keys.
    platform::fault::failNext("Acquire");
    EXPECT_FALSE(input.prepareCheckKeyInput());
    EXPECT_TRUE(input.checkInputByKeyCode(DIK_P));
    EXPECT_TRUE(input.prepareCheckKeyInput());
    EXPECT_FALSE(input.checkInputByKeyCode(DIK_P));
}

TEST_F(DirectInput8WrapperTest, ReleaseLeavesNothingForTheDestructor)
{
    writeKeyConfig(DI_PATH, DEFAULT_TABLE, 600, "Arcade Stick");
    script::attachDirectInputPad("Arcade Stick");
    auto input = std::make_unique<DirectInput8Wrapper>();
    ASSERT_TRUE(init(*input));
    EXPECT_TRUE(input->release());
    // A second release is allowed and also succeeds. Afterwards the keyboard's prepare call fails,
    // while having no pad to read counts as success.
    EXPECT_TRUE(input->release());
    EXPECT_FALSE(input->prepareCheckKeyInput());
    EXPECT_TRUE(input->prepareCheckControllerInput());
    input.reset();

    // Calls outside the ten game keys and 256 key codes read nothing.
    DirectInput8Wrapper fresh;
    EXPECT_EQ(fresh.checkInput(10), 0);
    EXPECT_EQ(fresh.checkInput(-1), 0);
    EXPECT_FALSE(fresh.checkInputByKeyCode(256));
    // Both indexes lie outside 0 to 9, so these calls have to be ignored and not write beside the
    // tables.
    fresh.resetInput(12, 5);
    fresh.setControllerTable(-1, 5);
    EXPECT_EQ(fresh.getControllerTable(10), 0);
}

TEST_F(DirectInput8WrapperTest, DefaultKeyConfigRoundTrip)
{
    ASSERT_TRUE(DirectInput8Wrapper::writeDefaultKeyConfig(DI_PATH, "Arcade Stick"));
    // The expected bytes come from keyConfigBytes, so the wrapper's writer and that helper must
    // agree on the layout byte for byte.
    EXPECT_EQ(readBytes(DI_PATH), keyConfigBytes(DEFAULT_TABLE, 600, "Arcade Stick"));
    ASSERT_TRUE(DirectInput8Wrapper::writeDefaultKeyConfig(XI_PATH));
    EXPECT_EQ(readBytes(XI_PATH), keyConfigBytes(DEFAULT_TABLE, 600, ""));

    DirectInput8Wrapper input;
    // Name and table are loaded independently, here from two different files and without a call to
    // init.
    EXPECT_TRUE(input.loadControllerName(DI_PATH));
    EXPECT_TRUE(input.loadKeyConfig(XI_PATH));
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(input.getControllerTable(n), DEFAULT_TABLE[n]);

    // The table is rewritten in place; the threshold and name stay.
    const int swapped[10] = {101, 100, 103, 102, 5, 4, 3, 2, 1, 0};
    ASSERT_TRUE(DirectInput8Wrapper::writeControllerTable(DI_PATH, swapped));
    EXPECT_EQ(readBytes(DI_PATH), keyConfigBytes(swapped, 600, "Arcade Stick"));
    EXPECT_TRUE(input.loadKeyConfig(DI_PATH));
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(input.getControllerTable(n), swapped[n]);
    EXPECT_TRUE(messages().empty());
}

TEST_F(DirectInput8WrapperTest, FailedWritesAreReported)
{
    const int table[10] = {};
    // writeControllerTable changes a file that already exists; a missing one is a failure and must
    // not be created.
    EXPECT_FALSE(DirectInput8Wrapper::writeControllerTable("cfgdata\\missing.cfg", table));
    // Written with a forward slash, since a POSIX host takes a backslash as part of the file name.
    EXPECT_FALSE(fs::exists("cfgdata/missing.cfg"));
    EXPECT_FALSE(DirectInput8Wrapper::writeDefaultKeyConfig("nofolder\\keyconfig_DI.cfg"));

    DirectInput8Wrapper input;
    EXPECT_FALSE(input.loadKeyConfig("cfgdata\\missing.cfg"));
    EXPECT_FALSE(input.loadControllerName("cfgdata\\missing.cfg"));
    // Two messages for the two loads: the failed writes above report through their return value
    // and show no box.
    EXPECT_EQ(messages(), (std::vector<std::string>{KEY_CONFIG_MESSAGE, KEY_CONFIG_MESSAGE}));
}

} // namespace
