// A device that really draws starts the shader compiler process as it is
// made, so the process loads while the driver sets up; the first compile
// then finds it running.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gl_fixture.h"

namespace {

// The programs of this process's children, by the file each runs.
std::vector<std::string> childPrograms()
{
    std::vector<std::string> programs;
    const std::string tasks = "/proc/" + std::to_string(::getpid()) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream children(task.path() / "children");
        for (long pid = 0; children >> pid;) {
            std::error_code error;
            const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
            if (!error)
                programs.push_back(exe.filename().string());
        }
    }
    return programs;
}

using ShaderCompilerStartTest = gl_test::GlTest;

TEST_F(ShaderCompilerStartTest, ADrawingDeviceHasTheCompilerRunningBeforeItsFirstCompile)
{
    const std::vector<std::string> programs = childPrograms();
    EXPECT_NE(std::find(programs.begin(), programs.end(), "orvale_shaderc"), programs.end())
        << "no shader compiler process beside the new device";
    // And the first compile goes through it as usual.
    EXPECT_TRUE(gfx.createPixelShader("GAMEDATA/line_hlsl/PixelShader/common/Simple_Alpha.hlsl", "SIMPLE_ALPHA_PS"));
}

} // namespace
