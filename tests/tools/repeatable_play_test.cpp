// A game plays the same whenever it is started: two headless runs of the
// first seconds of stage 1 on the generated data set, the second begun in a
// later calendar second than the first, draw the same frames. The stage's
// first scenery is drawn from the random engine as the game starts, seeded
// from the wall clock, so a headless run on the system's clock would show
// here.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/menu/title_scene.h"
#include "tests/support/draw_digest.h"
#include "tests/support/game_steps.h"
#include "tests/support/headless_game.h"
#include "tests/tools/generated_game_data.h"

namespace {

using testing_support::HeadlessGame;

// Past the frames the stage's opening scenery lives.
constexpr int PLAY_FRAMES = 90;

struct PlayedFrames {
    std::vector<std::uint64_t> digests;
    std::vector<std::size_t> draws;
};

PlayedFrames playStageOpening()
{
    PlayedFrames played;
    const auto& data = testing_support::GeneratedGameData::get();
    EXPECT_TRUE(data.ready()) << data.error();
    if (!data.ready())
        return played;
    testing_support::HeadlessOptions options;
    options.gameArchive = data.archive();
    HeadlessGame game(options);
    std::string why;
    const bool started = game.start() &&
        testing_support::stepUntil(
            game, [&] { return testing_support::titleOnPage(game, TitleScene::MAIN_MENU_PAGE); }, 600) &&
        testing_support::startGameAs(game, "FERRIN", "NORMAL", why);
    EXPECT_TRUE(started) << why;
    if (!started)
        return played;
    game.frameLog().setEnabled(true);
    game.frameLog().setRetainedFrames(2);
    for (int frame = 0; frame < PLAY_FRAMES && game.step(); ++frame) {
        std::size_t draws = 0;
        played.digests.push_back(testing_support::lastFrameDigest(game.frameLog(), &draws));
        played.draws.push_back(draws);
    }
    EXPECT_TRUE(testing_support::stgCurrent(game));
    return played;
}

TEST(RepeatablePlay, AGameBegunInALaterSecondDrawsTheSameFrames)
{
    const std::time_t firstBegun = std::time(nullptr);
    const PlayedFrames first = playStageOpening();
    ASSERT_EQ(first.digests.size(), static_cast<std::size_t>(PLAY_FRAMES));
    while (std::time(nullptr) == firstBegun)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const PlayedFrames second = playStageOpening();

    ASSERT_EQ(second.digests.size(), first.digests.size());
    for (std::size_t frame = 0; frame < first.digests.size(); ++frame) {
        ASSERT_EQ(second.draws[frame], first.draws[frame]) << "frame " << frame + 1;
        ASSERT_EQ(second.digests[frame], first.digests[frame]) << "frame " << frame + 1;
    }
}

} // namespace
