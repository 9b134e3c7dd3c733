/*
 * Runs platform::isGameFolderPath over a table of paths and names the path of any row that fails.
 */
#include <gtest/gtest.h>

#include <platform/data_path.h>

#include <string_view>

namespace {

using namespace std::string_view_literals;

TEST(DataPath, OnlyRelativePathsWithoutParentPartsStayInTheGameFolder)
{
    const struct {
        std::string_view path;
        // Dots count only as a whole part: "a..b\\..c\\d.." passes, while "GAMEDATA/a/.." is
        // refused although it would lead back to GAMEDATA. Either slash separates parts, so
        // "a\\../b" is refused too.
        bool inside;
    } cases[] = {
        {"GAMEDATA\\model\\a.mtl", true},
        {"GAMEDATA/music/a.ogg", true},
        {"a..b\\..c\\d..", true},
        {".\\x", true},
        {"", true},
        {"/etc/passwd", false},
        {"\\etc\\passwd", false},
        {"\\\\server\\share", false},
        {"C:\\x", false},
        {"c:x", false},
        {"..", false},
        {"../x", false},
        {"GAMEDATA\\..\\..\\x", false},
        {"GAMEDATA/a/..", false},
        {"a\\../b", false},
        // A NUL ends the name the system opens: "GAMEDATA/.." here.
        {"GAMEDATA/..\0/x"sv, false},
        {"GAMEDATA\\a.png\0"sv, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::isGameFolderPath(c.path), c.inside) << c.path;
}

} // namespace
