#include <gtest/gtest.h>

#include <platform/data_path.h>

namespace {

TEST(DataPath, OnlyRelativePathsWithoutParentPartsStayInTheGameFolder)
{
    const struct {
        const char* path;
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
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::isGameFolderPath(c.path), c.inside) << c.path;
}

} // namespace
