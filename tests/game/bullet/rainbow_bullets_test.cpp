// The rainbow bullet and the emitters it leaves behind.
#include <memory>

#include "game/bullet/common_shots.h"
#include "game/bullet/rainbow_bullets.h"
#include "game/framework/game_math.h"
#include "tests/game/bullet/bullet_fixture.h"

namespace bullet_test {
namespace {

// Drives the rainbow bullet and its emitters through update calls and reads what they leave in the
// global manager's pending queue. An update adds to that queue but does not empty it, so drops
// pile up across frames until a test clears them, and queued bullets keep the values they were
// made with. The player is set at a known place because the arrows' angles depend on it.
class RainbowBulletTest : public BulletTest {
protected:
    void SetUp() override
    {
        BulletTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it has to be checked
        // before player() is used.
        if (HasFatalFailure())
            return;
        player()->x = 300.0;
        player()->y = 460.0;
    }
};

TEST_F(RainbowBulletTest, LeavesAnEmitterEveryTenthDropAndStillBulletsBetween)
{
    auto rainbow = std::make_shared<Shot_rainbow>(
        ShotArgs{.x = 100, .y = 100, .speed = 1, .angle = 0, .kind = "", .colour = "GREEN", .scaleX = 1.5, .spin = 3},
        Shot_rainbow::Params{.startFrame = 480, .firePeriod = 30, .emitterEvery = 10});
    g_bulletManager->add(rainbow, 0);
    for (int i = 0; i < 41; ++i)
        g_bulletManager->update();

    // Frames 0, 2, ..., 40: 21 drops, queued for the end of the frame.
    ASSERT_EQ(g_bulletManager->pending.size(), 21u);
    const auto emitters = pendingOf<Shot_rainbow2>();
    ASSERT_EQ(emitters.size(), 3u); // frames 0, 20, 40
    // The delay is the start frame less the frame of the drop, 480 - 20 = 460 for the second, so
    // emitters left at different times come due together.
    EXPECT_EQ(emitters[0]->delay, 480);
    EXPECT_EQ(emitters[1]->delay, 460);
    EXPECT_EQ(emitters[2]->delay, 440);
    EXPECT_FALSE(emitters[0]->erasable);
    EXPECT_FLOAT_EQ(emitters[0]->seVolume, 0.5f);
    // Emitters and still bullets alike take the colour and scaleX of the rainbow, but stand still
    // although it flies at speed 1.
    for (const auto& [bullet, layer] : g_bulletManager->pending) {
        EXPECT_EQ(layer, 0);
        EXPECT_EQ(bullet->kind(), "TYUU");
        EXPECT_EQ(bullet->colour(), "GREEN");
        EXPECT_DOUBLE_EQ(bullet->scaleX, 1.5);
        EXPECT_DOUBLE_EQ(bullet->speed, 0.0);
        EXPECT_DOUBLE_EQ(bullet->angle, 0.0);
    }
    EXPECT_EQ(pendingOf<CommonShot_Normal>().size(), 18u);
}

TEST_F(RainbowBulletTest, EmittersLeftAtDifferentFramesFireTogether)
{
    scene->difficulty = Difficulty::Hard;
    const ShotArgs at{.x = 224, .y = 100, .kind = "TYUU", .colour = "RED"};
    auto early = std::make_shared<Shot_rainbow2>(at, Shot_rainbow2::Params{.delay = 380, .firePeriod = 60});
    auto late = std::make_shared<Shot_rainbow2>(at, Shot_rainbow2::Params{.delay = 180, .firePeriod = 60});
    // Left at the rainbow's frames 100 and 300 of a start frame of 480.
    g_bulletManager->add(early, 0);
    for (int i = 0; i < 200; ++i)
        g_bulletManager->update();
    g_bulletManager->add(late, 0);
    // By the end early has had 200 + 180 = 380 updates, frames 0 to 379, and late 180, so each is
    // one short of its delay.
    for (int i = 0; i < 180; ++i)
        g_bulletManager->update();
    EXPECT_TRUE(g_bulletManager->pending.empty());
    g_bulletManager->update();
    // Both fire now: on "HARD" an arrow at the player and one at height 180
    // in the player's column, onto layer 2.
    ASSERT_EQ(g_bulletManager->pending.size(), 4u);
    const auto arrows = pendingOf<CommonShot_AccelSpeed>();
    EXPECT_EQ(arrows[0]->kind(), "YA");
    EXPECT_EQ(arrows[0]->drawStyle, 2);
    EXPECT_DOUBLE_EQ(arrows[0]->speedLimit, 10.0);
    EXPECT_DOUBLE_EQ(arrows[1]->speedLimit, 2.0);
    // Construction cuts angles to whole degrees, so the expected angle is normalized too.
    EXPECT_DOUBLE_EQ(arrows[1]->angle, BulletBase::normalizeAngle(getAngleTo(224, 100, 300, 180)));
    for (const auto& [bullet, layer] : g_bulletManager->pending)
        EXPECT_EQ(layer, 2);

    g_bulletManager->pending.clear();
    // With a period of 60, 59 updates stay quiet and the 60th fires again.
    for (int i = 0; i < 59; ++i)
        g_bulletManager->update();
    EXPECT_TRUE(g_bulletManager->pending.empty());
    g_bulletManager->update();
    EXPECT_EQ(g_bulletManager->pending.size(), 4u);
}

TEST_F(RainbowBulletTest, VolleyByDifficulty)
{
    struct Case {
        const char* difficulty;
        // The count does not rise steadily with difficulty: "HARD" queues fewer than "NORMAL".
        std::size_t bullets;
    } cases[] = {{"EASY", 1}, {"NORMAL", 3}, {"HARD", 2}, {"LUNATIC", 3}, {"ABYSS", 3}, {"OTHER", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        scene->difficulty = difficultyFromName(c.difficulty);
        g_bulletManager->pending.clear();
        // With no delay, the first update already fires, without the manager.
        Shot_rainbow2 emitter({.x = 224, .y = 100, .kind = "TYUU", .colour = "RED"}, {.delay = 0, .firePeriod = 10});
        emitter.update();
        EXPECT_EQ(g_bulletManager->pending.size(), c.bullets);
    }
}

} // namespace
} // namespace bullet_test
