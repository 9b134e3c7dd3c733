// The framework is what every other folder of the game builds on: its
// sources include nothing of the game outside game/framework.
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(FrameworkIncludes, NoFrameworkSourceIncludesAFolderBuiltOnIt)
{
    const fs::path top = ORVALE_SOURCE_DIR;
    const std::regex gameInclude(R"(^\s*#\s*include\s*"(game/[^"]*)\")");
    int sources = 0;
    for (const auto& entry : fs::directory_iterator(top / "game" / "framework")) {
        if (!entry.is_regular_file())
            continue;
        ++sources;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch found;
            if (!std::regex_search(line, found, gameInclude))
                continue;
            EXPECT_EQ(found[1].str().rfind("game/framework/", 0), 0u)
                << entry.path().filename().string() << ":" << number << " includes " << found[1];
        }
    }
    EXPECT_GT(sources, 0) << "no sources found under " << (top / "game" / "framework");
}

} // namespace
