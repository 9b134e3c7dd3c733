// The build folders the README, the scripts and the benchmarks name: each
// is one of the README's table of build folders, which names the command
// that makes it, so that no command runs in a folder nothing makes.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::string text(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(BuildFolders, EveryFolderNamedIsOneTheReadmeSaysHowToMake)
{
    const fs::path top = ORVALE_SOURCE_DIR;
    const std::string readme = text(top / "README.md");
    std::set<std::string> made;
    const std::regex row(R"(\n\| `(build[a-z-]*)` \| )");
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), row); it != std::sregex_iterator(); ++it)
        made.insert((*it)[1]);
    // The fuzzing build is made by the command the README gives for it.
    made.insert("build-fuzz");
    ASSERT_TRUE(made.count("build")) << "no table of build folders in the README";

    std::vector<fs::path> files = {top / "README.md", top / "data" / "README.md"};
    for (const char* folder : {"scripts", "bench", ".ci"})
        for (const auto& entry : fs::directory_iterator(top / folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    // A build folder as a path or a default: "build/", "build-rel/",
    // "build-test}" ...; not words such as "build-essential" or "builds".
    const std::regex named(R"((^|[\s`"'(=:])(build(-[a-z]+)?)(/|`|"|\}|\s|$))");
    for (const fs::path& file : files) {
        const std::string body = text(file);
        for (auto it = std::sregex_iterator(body.begin(), body.end(), named); it != std::sregex_iterator(); ++it) {
            const std::string name = (*it)[2];
            if (name == "build-essential")
                continue;
            EXPECT_TRUE(made.count(name)) << file.lexically_relative(top).string() << " names " << name;
        }
    }
}

} // namespace
