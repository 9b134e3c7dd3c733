// The game program itself, run as a player runs it but on the test
// backends: what only a whole process shows.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/headless_game.h"
#include "tests/support/shader_compiler_stand_in.h"

extern char** environ;

namespace {

using testing_support::ShaderCompilerStandIn;

// Starts the game program in the current folder, with this process's
// environment but the test backends and no dialogs.
pid_t startGameProgram()
{
    const std::vector<std::string> choices = {"ORVALE_VIDEO=null", "ORVALE_AUDIO=null", "ORVALE_INPUT=script",
                                              "ORVALE_NO_DIALOGS=1"};
    std::vector<std::string> variables = choices;
    for (char** variable = environ; *variable; ++variable) {
        const std::string text = *variable;
        bool replaced = false;
        for (const std::string& choice : choices)
            replaced = replaced || text.compare(0, choice.find('=') + 1, choice, 0, choice.find('=') + 1) == 0;
        if (!replaced)
            variables.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = ORVALE_GAME_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    return ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) == 0 ? pid : -1;
}

// A termination signal ends the game at once even while start-up waits on
// a compile that never ends, and the compiler process goes with it.
TEST(GameProgram, ATerminationSignalEndsItDuringAHungShaderCompile)
{
    ShaderCompilerStandIn hung(ShaderCompilerStandIn::Hangs);
    testing_support::HeadlessGame folder; // the working folder: data, configuration, key tables
    const pid_t game = startGameProgram();
    ASSERT_GT(game, 0);
    for (int i = 0; i < 6000 && !hung.asked(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool asked = hung.asked();
    ::kill(game, SIGTERM);
    int status = 0;
    const bool ended = testing_support::waitForChild(game, std::chrono::seconds(30), status);
    if (!ended) {
        ::kill(game, SIGKILL);
        ::waitpid(game, nullptr, 0);
    }
    std::vector<pid_t> leftOver;
    for (pid_t standIn : hung.starts())
        if (!testing_support::processEnded(standIn)) {
            leftOver.push_back(standIn);
            ::kill(standIn, SIGKILL);
        }
    ASSERT_TRUE(asked) << "the game's first compile never reached the compiler";
    ASSERT_TRUE(ended) << "the game ran on after SIGTERM";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(leftOver.empty()) << "the compiler process outlived the game";
}

} // namespace
