// The whole program on a damaged copy of the generated GAMEDATA.dat: one
// cause reaches the player as one message, never as a storm of them.
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kestrix/memory_map_manager.h>

#include "game/framework/application.h"
#include "tests/support/headless_game.h"
#include "tests/tools/generated_game_data.h"

namespace {

using testing_support::GeneratedGameData;
using testing_support::HeadlessGame;

std::string archiveBytes()
{
    std::ifstream in(GeneratedGameData::get().archive(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where the second entry's size is written: right after the first entry's
// closing quote.
std::size_t secondSize(const std::string& archive)
{
    return archive.find('"', archive.find('"') + 1) + 1;
}

} // namespace

// One test, so that the data set is made once for both kinds of damage.
TEST(DamagedArchive, OneDamageGivesOneMessageNeverAStorm)
{
    ASSERT_TRUE(GeneratedGameData::get().ready()) << GeneratedGameData::get().error();
    const std::string archive = archiveBytes();

    // An index that shows its damage ends the start-up with one message.
    const std::size_t sizeAt = secondSize(archive);
    const std::string largerSize = archive.substr(0, sizeAt) + "9" + archive.substr(sizeAt);
    const struct {
        const char* label;
        std::string bytes;
    } refused[] = {
        {"a size early in the index too large", largerSize},
        {"cut off in its data", archive.substr(0, archive.size() / 2)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.label);
        testing_support::HeadlessOptions options;
        options.copyGameData = false;
        HeadlessGame game(options);
        game.writeFile("GAMEDATA.dat", c.bytes);
        EXPECT_FALSE(game.start());
        EXPECT_EQ(game.exitCode(), -1);
        const std::string cause =
            "アーカイブ GAMEDATA.dat の索引が壊れています。\nファイルの大きさの合計がアーカイブの終わりを越えています。";
        EXPECT_EQ(game.messages(),
            std::vector<std::string>{gameDataUnusableMessage(std::filesystem::current_path().string(), {cause})});
    }

    // A size made smaller leaves bytes over at the end, which the format
    // allows, so the index looks sound while every later entry is read
    // shifted: each step of the game that loads them shows one message for
    // all its failed loads.
    std::string smallerSize = archive;
    char& digit = smallerSize[secondSize(archive)];
    ASSERT_GT(digit, '1');
    --digit;
    testing_support::HeadlessOptions options;
    options.copyGameData = false;
    HeadlessGame game(options);
    game.writeFile("GAMEDATA.dat", smallerSize);
    testing::internal::CaptureStderr();
    // Start-up loads the title music, the main loop's entry the common
    // shaders and sounds.
    ASSERT_TRUE(game.start());
    EXPECT_TRUE(Kestrix::memoryMap()->isUseDat());
    EXPECT_LE(game.messages().size(), 2u);
    // The loading page registers the title's resources at its frame 270.
    for (int frame = 0; frame < 300; ++frame) {
        const std::size_t before = game.messages().size();
        ASSERT_TRUE(game.step());
        EXPECT_LE(game.messages().size(), before + 1) << "frame " << frame;
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    std::size_t failedLoads = 0;
    for (std::size_t at = errors.find("Error: GAMEDATA\\"); at != std::string::npos;
         at = errors.find("Error: GAMEDATA\\", at + 1))
        ++failedLoads;
    EXPECT_GT(failedLoads, 3 * game.messages().size()) << errors;
}
