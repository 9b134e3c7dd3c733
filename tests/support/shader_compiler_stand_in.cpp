/*
 * Puts a small shell script in the place of the shader compiler and reports what became of it. The
 * script runs in another process, so it leaves its traces in files beside itself: ".starts" gains
 * a process id at each start, and ".asked" appears once a request has come. starts() and asked()
 * only read those files. The two free functions let a test see whether a process has ended.
 */
#include "tests/support/shader_compiler_stand_in.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <platform/shader_compiler.h>

namespace testing_support {

namespace {

constexpr char VARIABLE[] = "ORVALE_SHADER_COMPILER";

// Every stand-in notes its process id as it starts, and waits for the first
// bytes of a request on the compiler's socket (descriptor 3) before acting.
constexpr char PREAMBLE[] = "#!/bin/sh\n"
                            "echo $$ >> \"$0.starts\"\n";
// head blocks until one byte of the request arrives, so ".asked" cannot appear before the compiler
// was really asked.
constexpr char TAKE_REQUEST[] = "head -c 1 <&3 > /dev/null\n"
                                "echo $$ > \"$0.asked\"\n";

// The text between single quotes in a shell script.
std::string shellQuoted(const std::string& text)
{
    // Inside single quotes the shell gives no character a special meaning except the quote itself,
    // which is closed, escaped and reopened: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

ShaderCompilerStandIn::ShaderCompilerStandIn(Behaviour behaviour)
{
    const char* previous = std::getenv(VARIABLE);
    hadPrevious_ = previous != nullptr;
    if (previous)
        previous_ = previous;
    path_ = folder_.file("orvale_shaderc");
    std::string script = PREAMBLE;
    switch (behaviour) {
    // No file is written, but the variable still names its path, so starting the compiler fails.
    case Missing:
        break;
    // The preamble has already added this start's line, so the first run counts 1, takes a request
    // and kills itself. The second counts 2 and becomes the previous compiler; exec keeps the
    // noted process id valid.
    case KilledOnce:
        script += std::string("if [ \"$(wc -l < \"$0.starts\")\" -eq 1 ]; then\n") + TAKE_REQUEST +
                  "    kill -9 $$\n"
                  "fi\n"
                  "exec " +
                  shellQuoted(previous_) + " \"$@\"\n";
        break;
    case Hangs:
        // exec puts sleep in the shell's own process, so killing the noted id leaves no child
        // behind.
        script += std::string(TAKE_REQUEST) + "exec sleep 300\n";
        break;
    }
    if (behaviour != Missing) {
        folder_.write("orvale_shaderc", script);
        ::chmod(path_.c_str(), 0755);
    }
    ::setenv(VARIABLE, path_.c_str(), 1);
    platform::stopShaderCompiler();
}

ShaderCompilerStandIn::~ShaderCompilerStandIn()
{
    // Stopped here in the body, since folder_ and the script in it are removed only after the body
    // ends.
    platform::stopShaderCompiler();
    if (hadPrevious_)
        ::setenv(VARIABLE, previous_.c_str(), 1);
    else
        ::unsetenv(VARIABLE);
}

std::vector<pid_t> ShaderCompilerStandIn::starts() const
{
    std::vector<pid_t> pids;
    std::ifstream in(path_ + ".starts");
    for (pid_t pid = 0; in >> pid;)
        pids.push_back(pid);
    return pids;
}

bool ShaderCompilerStandIn::asked() const
{
    std::error_code error;
    return std::filesystem::exists(path_ + ".asked", error);
}

bool processEnded(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string id, name, state;
    // The name is in parentheses and the stand-ins' have no spaces.
    return !(stat >> id >> name >> state) || state == "Z";
}

bool waitForChild(pid_t child, std::chrono::seconds limit, int& status)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // waitpid gives 0 while the child runs, and the loop looks again every 20 ms. An
        // interrupted call is retried; any other error, such as no such child, returns false
        // without waiting for the limit.
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR))
            return ended == child;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace testing_support
