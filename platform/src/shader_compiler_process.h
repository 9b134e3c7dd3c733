// The shader compiler process as the game's side sees it: started when
// wanted, given one request at a time, and stopped when it ends, hangs or
// is no longer wanted.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// The program to start: the one ORVALE_SHADER_COMPILER names, else
// orvale_shaderc beside the running program. Nowhere else: a path fixed
// at build time would make a copied game start whatever lies there.
std::string shaderCompilerPath();

class ShaderCompilerProcess {
public:
    ShaderCompilerProcess() = default;
    ~ShaderCompilerProcess() { stop(); }
    ShaderCompilerProcess(const ShaderCompilerProcess&) = delete;
    ShaderCompilerProcess& operator=(const ShaderCompilerProcess&) = delete;

    // Starts the program unless it runs: empty, or why it cannot be
    // started.
    std::string start();

    // Ends the running process and says how it ended ("SIGSEGV", "exit
    // status 1"); empty when none ran.
    std::string stop();

    enum class Result { Answered, Failed, Abandoned };

    // One compile: the request out, the answer back. A process that ends
    // before it answers (killed from outside, or crashed) is replaced and
    // given the request once more; one that takes longer than `limit`
    // counts as hung. Failed and Abandoned stop the process and say why.
    Result exchange(const std::vector<std::uint8_t>& request, std::vector<std::uint8_t>& answer,
                    std::chrono::milliseconds limit, const std::function<bool()>& abandon, std::string& why);

private:
    pid_t pid_ = -1;
    int fd_ = -1;
};

} // namespace platform
