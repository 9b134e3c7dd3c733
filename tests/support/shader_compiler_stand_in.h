// A stand-in for the shader compiler process: a small shell script that
// is killed or hangs on cue, named through ORVALE_SHADER_COMPILER for as
// long as the object lives, so that the program starts it in the
// compiler's place. The running compiler process is stopped as the
// stand-in comes and goes, so that the next compile starts the one named.
//
//   testing_support::ShaderCompilerStandIn hung(ShaderCompilerStandIn::Hangs);
//   ... a compile now waits on a process that never answers ...
//   hung.starts();   // the processes started, by id
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace testing_support {

class ShaderCompilerStandIn {
public:
    enum Behaviour {
        // Not there at all.
        Missing,
        // Killed (SIGKILL) as its first request comes; started again, it is
        // the real compiler.
        KilledOnce,
        // Takes its first request and never answers.
        Hangs,
    };

    explicit ShaderCompilerStandIn(Behaviour behaviour);
    ~ShaderCompilerStandIn();
    ShaderCompilerStandIn(const ShaderCompilerStandIn&) = delete;
    ShaderCompilerStandIn& operator=(const ShaderCompilerStandIn&) = delete;

    const std::string& path() const { return path_; }
    // The process ids of the stand-ins started so far, first first.
    std::vector<pid_t> starts() const;
    // Whether a stand-in has taken a request.
    bool asked() const;

private:
    ScratchFolder folder_;
    std::string path_;
    std::string previous_;
    bool hadPrevious_ = false;
};

// Whether the process has ended (gone, or a zombie waiting for its parent).
bool processEnded(pid_t pid);

// Waits for a child of this process to end, at most `limit`; false when it
// is still running then. Its wait status goes to `status`.
bool waitForChild(pid_t child, std::chrono::seconds limit, int& status);

} // namespace testing_support
