// Halde's options: the sweep above the player, the orbit round the target,
// the target rule, the bars and the rhythm of the volleys.
#include <cmath>

#include <gtest/gtest.h>

#include "game/player/halde.h"
#include "game/player/halde_shots.h"
#include "tests/game/player/halde_pomelin_fixture.h"

namespace {

// Checks where Halde's four options stand and when they fire. Scene steps move the options:
// unfocused, or with no enemy, they sweep along a line above the player, and focused they circle a
// target. Firing depends on the held count of the shot key, on shotCounter and, when focused, on a
// target, so tests set these by hand to isolate one condition. Halde only names the player class
// and character for CharacterTest.
struct Halde {
    using Class = PlayerHalde;
    static constexpr const char* kName = "HALDE";
};

class HaldeOptionsTest : public player_test::CharacterTest<Halde> {};

// Positions are compared to 1e-9, so the rounding matters: at 288 degrees this differs from pi /
// 180 by about 1.4e-7 radian, which over a radius of 75 is far more than that.
constexpr double kDegToRad = 0.017453293;

TEST_F(HaldeOptionsTest, MadeWithItsSpeedRadiiAndFourJoinedOptions)
{
    EXPECT_DOUBLE_EQ(player().speed, 5.0);
    EXPECT_DOUBLE_EQ(player().hitRadius, 0.5);
    EXPECT_DOUBLE_EQ(player().grazeRadius, 50.0);
    EXPECT_DOUBLE_EQ(player().collectRadius, 120.0);
    const char* colours[4] = {"RED", "YELLOW", "GREEN", "BLUE"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(player().options[i]->colour, colours[i]);
        EXPECT_EQ(player().optionBars[i]->from, player().options[i].get());
        EXPECT_EQ(player().optionBars[i]->to, player().options[(i + 1) % 4].get());
    }
}

TEST_F(HaldeOptionsTest, UnfocusedOptionsSweepALineAboveThePlayer)
{
    // Slow held but no enemy on the field: the options keep to their line.
    g_input->resetInput(7, 5);
    player().x = 200.0;
    player().y = 400.0;
    steps(7);
    for (int i = 0; i < 4; ++i) {
        const auto& option = *player().options[static_cast<std::size_t>(i)];
        // The seventh step works with frame 6, at 3 degrees a frame: option 0 is at 18 degrees, so
        // x = 200 + 75 * cos(18 degrees), about 271.3.
        const double a = (6.0 * 3.0 + 90.0 * i) * kDegToRad;
        EXPECT_NEAR(option.x, 200.0 + 75.0 * std::cos(a), 1e-9) << i;
        EXPECT_DOUBLE_EQ(option.y, 370.0) << i;
    }
    // Each bar spans its two options.
    const auto& bar = *player().optionBars[0];
    const auto& a = *player().options[0];
    const auto& b = *player().options[1];
    EXPECT_DOUBLE_EQ(bar.x, (a.x + b.x) / 2.0);
    EXPECT_NEAR(bar.lengthScale * 85.0, std::hypot(b.x - a.x, b.y - a.y), 1e-9);
}

TEST_F(HaldeOptionsTest, FocusedOptionsCircleTheTargetAndComeBackInTenFrames)
{
    addEnemy(150.0, 120.0);
    g_input->resetInput(7, 1);
    steps(10);
    for (const auto& option : player().options) {
        EXPECT_NEAR(option->targetWeight, 1.0, 1e-6);
        EXPECT_DOUBLE_EQ(option->radiusY, 75.0);
        EXPECT_NEAR(std::hypot(option->x - 150.0, option->y - 120.0), 75.0, 1e-4);
    }

    g_input->resetInput(7, 0);
    steps(9);
    EXPECT_GT(player().options[0]->radiusY, 0.0);
    step();
    for (const auto& option : player().options) {
        EXPECT_NEAR(option->targetWeight, 0.0, 1e-6);
        EXPECT_DOUBLE_EQ(option->radiusY, 0.0);
        EXPECT_DOUBLE_EQ(option->y, player().y - 30.0);
    }
}

TEST_F(HaldeOptionsTest, TargetIsTheFirstQualifyingEnemyNotTheNearest)
{
    struct Case {
        double x, y;
        bool qualifies;
    };
    // x from 24 to 424 and y from -74 to 472 qualify, both ends included; half a unit beyond does
    // not.
    const Case cases[] = {
        {424.0, 100.0, true}, {24.0, 100.0, true}, {200.0, 472.0, true}, {200.0, -74.0, true},
        {424.5, 100.0, false}, {23.5, 100.0, false}, {200.0, 472.5, false}, {200.0, -74.5, false},
    };
    for (const Case& c : cases) {
        g_enemyList->enemies.clear();
        auto enemy = addEnemy(c.x, c.y);
        EXPECT_EQ(findShotTarget() == enemy, c.qualifies) << c.x << "," << c.y;
    }

    g_enemyList->enemies.clear();
    auto ghost = addEnemy(220.0, 390.0);
    ghost->intangible = true;
    auto gone = addEnemy(220.0, 390.0);
    gone->dead = true;
    auto far = addEnemy(60.0, 20.0);
    addEnemy(224.0, 380.0);
    // The intangible and the dead enemy are passed over, and of the two left the one added first
    // wins.
    EXPECT_EQ(findShotTarget(), far);
}

TEST_F(HaldeOptionsTest, VolleysFollowTheShotKeyAndTheWaitAfterAFocusChange)
{
    // Unfocused: four homing shots on held counts 3, 7, 11, ... once the
    // counter has passed 3.
    std::vector<int> fired;
    for (int held = 1; held <= 12; ++held) {
        const std::size_t before = g_playerShots->size();
        step(held);
        if (shotsOf<HaldeHoming>().size() > before)
            fired.push_back(held);
        g_playerShots->clear();
    }
    // Held count 3 would fire, but the counter has then reached just 3 and must be more.
    EXPECT_EQ(fired, (std::vector<int>{7, 11}));
    EXPECT_EQ(player().shotCounter, 12);

    // A released key never fires.
    player().shotCounter = 100;
    step(0);
    EXPECT_TRUE(g_playerShots->empty());

    // Focused with a target: four stars on held counts 2, 5, 8, ... once
    // the counter has passed 12, each aimed at the target.
    auto target = addEnemy(300.0, 100.0);
    player().focused = true;
    player().shotCounter = 0;
    fired.clear();
    for (int held = 1; held <= 18; ++held) {
        step(held);
        if (!g_playerShots->empty()) {
            fired.push_back(held);
            ASSERT_EQ(shotsOf<HaldeStar>().size(), 4u);
        }
        g_playerShots->clear();
    }
    // Counts 2, 5, 8 and 11 fall while the counter is 12 or less, so 14 is the first.
    EXPECT_EQ(fired, (std::vector<int>{14, 17}));
    EXPECT_EQ(g_audio->countSEVoices("PLAYERSHOT_TALK", true), 1u);
}

TEST_F(HaldeOptionsTest, FocusedFireIsSilentWithoutATarget)
{
    player().focused = true;
    // Counter and held count would both allow a volley, and the enemy at x 500 is outside the
    // target range, so the missing target alone stops it.
    player().shotCounter = 20;
    addEnemy(500.0, 100.0);
    step(2);
    EXPECT_TRUE(g_playerShots->empty());
    EXPECT_EQ(g_audio->countSEVoices("PLAYERSHOT_TALK", true), 0u);
}

TEST_F(HaldeOptionsTest, StarsLeaveTheOptionsTowardTheTarget)
{
    steps(3);
    player().focused = true;
    player().shotCounter = 13;
    addEnemy(300.0, 100.0);
    const double ox = player().options[1]->x;
    const double oy = player().options[1]->y;
    g_input->resetInput(4, 2);
    // shoot() is called directly, because a step would also move the options away from the ox and
    // oy just read.
    player().shoot();
    ASSERT_EQ(g_playerShots->size(), 4u);
    const auto* star = dynamic_cast<HaldeStar*>((*g_playerShots)[1].get());
    ASSERT_NE(star, nullptr);
    EXPECT_DOUBLE_EQ(star->x, ox);
    EXPECT_DOUBLE_EQ(star->speed, 10.0);
    EXPECT_DOUBLE_EQ(star->angle, std::atan2(100.0 - oy, 300.0 - ox));
}

TEST_F(HaldeOptionsTest, OptionFrameWrapsBeforeTheLargestInt)
{
    auto& option = *player().options[2];
    option.frame = 2147483646;
    // One more would be the largest int, and an increment after that would overflow, so the count
    // goes back to 0 here.
    option.update();
    EXPECT_EQ(option.frame, 0);
}

} // namespace
