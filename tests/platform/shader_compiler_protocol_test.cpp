#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/src/shader_compiler_protocol.h"
#include "tests/support/shader_compiler_stand_in.h"

namespace {

// The game killed, or giving up on a hung compile, closes its end of the
// socket: the compiler process ends then even in a compile that would
// never finish, and stays behind in no case.
TEST(ShaderCompilerProtocol, TheCompilerEndsWhenTheGamesEndClosesEvenMidCompile)
{
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const pid_t compiler = ::fork();
    ASSERT_GE(compiler, 0);
    if (compiler == 0) {
        ::close(ends[0]);
        platform::exitWhenPeerCloses(ends[1]);
        for (;;) // a compile that never ends
            ::pause();
    }
    ::close(ends[1]);
    ::close(ends[0]);
    int status = 0;
    const bool ended = testing_support::waitForChild(compiler, std::chrono::seconds(30), status);
    if (!ended) {
        ::kill(compiler, SIGKILL);
        ::waitpid(compiler, nullptr, 0);
    }
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
