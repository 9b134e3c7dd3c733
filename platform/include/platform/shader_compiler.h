// The shader compiler process behind the D3DX compile calls: the program
// orvale_shaderc, looked for only beside the running program unless
// ORVALE_SHADER_COMPILER names another, started once and started anew
// when it ends.
#pragma once

#include <chrono>
#include <string>

namespace platform {

// Starts the compiler process unless it runs, so that it loads while other
// start-up work goes on. Empty when it runs, else why it cannot be
// started: its path and the system's reason.
std::string startShaderCompiler();

// Ends the running process; the next compile starts the program found
// then. For tests and benchmarks that change ORVALE_SHADER_COMPILER, or
// time a compiler's start.
void stopShaderCompiler();

// The longest one compile may take before its process counts as hung and
// the compile fails; gives the limit it replaces. Tests shorten it.
std::chrono::milliseconds setShaderCompileLimit(std::chrono::milliseconds limit);

} // namespace platform
