/*
 * Checks starting a helper program through ShellExecuteExA, and the calls that keep the display
 * awake. The launch tests write a small shell script into a scratch folder, make that the working
 * folder, and start the script by a relative Windows path. Success is judged by the returned
 * handle, by the instance value and by what the script leaves on disk. The display calls are
 * checked through a record that the platform layer keeps.
 */
#include <gtest/gtest.h>

#include <platform/fault.h>
#include <platform/win32.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "tests/support/scratch_folder.h"

namespace {

// Runs the test inside its own folder, as the game runs in its own.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::fault::reset();
        // Remembered before the change, because the working folder belongs to the whole process
        // and later tests need the old one back.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
    }
    void TearDown() override
    {
        // Happens before the fixture's members are destroyed, so the scratch folder is no longer
        // the working folder when its object goes away.
        std::filesystem::current_path(previous_);
        platform::fault::reset();
    }
    void writeProgram(const std::string& body)
    {
        // Written without the .exe that startInfo asks for: the launch has to map .\Setwright.exe
        // to this name.
        const std::string path = folder.write("Setwright", "#!/bin/sh\n" + body);
        ::chmod(path.c_str(), 0755);
    }
    SHELLEXECUTEINFOA startInfo()
    {
        SHELLEXECUTEINFOA info{};
        info.cbSize = sizeof info;
        // Asks for the process handle to be returned; the caller then owns it and has to close it.
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpVerb = nullptr;
        info.lpFile = ".\\Setwright.exe";
        info.lpParameters = "";
        info.lpDirectory = nullptr;
        info.nShow = SW_SHOWNORMAL;
        return info;
    }
    testing_support::ScratchFolder folder;

private:
    std::filesystem::path previous_;
};

// ShellExecuteExA reports its outcome in hInstApp as a number: above 32 means started, 32 or less
// is an error.
std::uintptr_t instanceValue(HINSTANCE instance)
{
    return reinterpret_cast<std::uintptr_t>(instance);
}

} // namespace

TEST_F(ShellTest, StartsTheProgramInTheWorkingFolderWithoutArguments)
{
    // The script writes its argument count to a relative path, so the file's place also shows
    // which folder it ran in.
    writeProgram("echo \"$#\" > started\n");
    SHELLEXECUTEINFOA info = startInfo();
    ASSERT_TRUE(ShellExecuteExA(&info));
    EXPECT_GT(instanceValue(info.hInstApp), 32u);
    ASSERT_NE(info.hProcess, nullptr);
    // Waiting comes before reading the marker, which may not exist while the script is still
    // running.
    EXPECT_EQ(platform::waitForProcess(info.hProcess), 0);
    EXPECT_TRUE(CloseHandle(info.hProcess));

    std::ifstream marker(folder.file("started"));
    std::string arguments;
    std::getline(marker, arguments);
    // An empty parameter string must mean no argument at all; passed on as one empty argument it
    // would give 1.
    EXPECT_EQ(arguments, "0");
}

TEST_F(ShellTest, FailuresGiveSmallInstanceValues)
{
    // No program has been written yet, so there is nothing to start.
    SHELLEXECUTEINFOA missing = startInfo();
    EXPECT_FALSE(ShellExecuteExA(&missing));
    EXPECT_LE(instanceValue(missing.hInstApp), 32u);
    EXPECT_EQ(missing.hProcess, nullptr);

    writeProgram("exit 0\n");
    SHELLEXECUTEINFOA injected = startInfo();
    platform::fault::failNext("ShellExecuteExA");
    EXPECT_FALSE(ShellExecuteExA(&injected));
    EXPECT_LE(instanceValue(injected.hInstApp), 32u);

    // A file that is not executable does not start either.
    ::chmod(folder.file("Setwright").c_str(), 0644);
    // A fresh structure, so a small instance value cannot be left over from the failed call
    // before.
    SHELLEXECUTEINFOA plain = startInfo();
    EXPECT_FALSE(ShellExecuteExA(&plain));
    EXPECT_LE(instanceValue(plain.hInstApp), 32u);
}

TEST(KeepAwake, CallsAreAcceptedAndCounted)
{
    platform::clearKeepAwakeRecord();
    // The call returns the previous state, and 0 would mean failure.
    EXPECT_NE(SetThreadExecutionState(ES_DISPLAY_REQUIRED), 0u);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    EXPECT_EQ(SendInput(1, &input, sizeof(INPUT)), 1u);
    EXPECT_EQ(SendInput(1, &input, 3), 0u); // wrong structure size

    const platform::KeepAwakeRecord record = platform::keepAwakeRecord();
    EXPECT_EQ(record.executionStateCalls, 1);
    EXPECT_EQ(record.lastExecutionState, ES_DISPLAY_REQUIRED);
    // Two SendInput calls were made but 1 is recorded: the one refused for its size does not
    // count.
    EXPECT_EQ(record.mouseInputs, 1);
    platform::clearKeepAwakeRecord();
    EXPECT_EQ(platform::keepAwakeRecord().mouseInputs, 0);
}
