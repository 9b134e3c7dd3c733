// Pomelin: the hit radius that follows the stock, the rhythm of the volleys
// and the flight and hits of the needles.
#include <cmath>

#include <gtest/gtest.h>

#include "game/player/needle_sparks.h"
#include "game/player/pomelin.h"
#include "game/player/pomelin_shots.h"
#include "tests/game/player/halde_pomelin_fixture.h"

namespace {

// Drives one player character and its shots a frame at a time and compares the results with worked
// values. The struct hands the fixture the class to play and its name. Needles enter g_playerShots
// through player().shoot() or straight from a test, and stepping then steers and moves them, lands
// their hits and drops the finished ones. An enemy meant as a target has to be added before the
// needle is made.
struct Pomelin {
    using Class = PlayerPomelin;
    static constexpr const char* kName = "POMELIN";
};

class PomelinShotsTest : public player_test::CharacterTest<Pomelin> {
protected:
    // The list owns the needle, so the returned reference must not be used after a step that
    // removes it.
    PomelinNeedle& fireNeedle(double x, double y)
    {
        auto shot = std::make_shared<PomelinNeedle>(x, y);
        g_playerShots->push_back(shot);
        return *shot;
    }
};

TEST_F(PomelinShotsTest, MadeWithItsSpeedAndRadii)
{
    EXPECT_DOUBLE_EQ(player().speed, 4.5);
    EXPECT_DOUBLE_EQ(player().grazeRadius, 75.0);
    EXPECT_DOUBLE_EQ(player().collectRadius, 80.0);
    EXPECT_FALSE(player().balloonUp);
}

TEST_F(PomelinShotsTest, HitRadiusFollowsLivesAndBombsUpToEightEach)
{
    struct Case {
        int lives, bombs;
        double radius;
    };
    // Each life and bomb adds 0.0375 to a base of 0.2, counted up to 8 of a kind: 2 and 20 give
    // 0.2 + 10 * 0.0375 = 0.575. Nothing stops the count at zero, so -1 lives give 0.1625.
    const Case cases[] = {
        {0, 0, 0.2}, {8, 8, 0.8}, {9, 0, 0.5}, {2, 20, 0.575}, {3, 2, 0.3875}, {-1, 0, 0.1625},
    };
    for (const Case& c : cases) {
        scene->lives = c.lives;
        scene->bombs = c.bombs;
        player().updateHitRadius();
        EXPECT_NEAR(player().hitRadius, c.radius, 1e-12) << c.lives << "/" << c.bombs;
    }
}

TEST_F(PomelinShotsTest, VolleysFollowTheShotKeyOnceTheCounterHasPassedThree)
{
    struct Mode {
        bool focused;
        std::vector<int> firing;
    };
    const Mode modes[] = {{false, {5, 7, 9}}, {true, {5, 8}}};
    for (const Mode& mode : modes) {
        player().focused = mode.focused;
        player().shotCounter = 0;
        std::vector<int> fired;
        for (int held = 1; held <= 9; ++held) {
            step(held);
            if (!g_playerShots->empty())
                fired.push_back(held);
            // Emptied each frame, so that a shot still in flight is not taken for a new volley.
            g_playerShots->clear();
        }
        EXPECT_EQ(fired, mode.firing) << mode.focused;
    }

    // The loop ended in focused mode, so this volley is the pair of big needles, 8 to either side
    // and 16 up. Calling shoot() without a step reads them before they move.
    player().x = 200.0;
    player().y = 300.0;
    player().shotCounter = 10;
    g_input->resetInput(4, 2);
    player().shoot();
    ASSERT_EQ(shotsOf<PomelinNeedleBig>().size(), 2u);
    EXPECT_DOUBLE_EQ(shotsOf<PomelinNeedleBig>()[0]->x, 192.0);
    EXPECT_DOUBLE_EQ(shotsOf<PomelinNeedleBig>()[1]->x, 208.0);
    EXPECT_DOUBLE_EQ(shotsOf<PomelinNeedleBig>()[1]->y, 284.0);

    g_playerShots->clear();
    player().focused = false;
    g_input->resetInput(4, 1);
    player().shoot();
    ASSERT_EQ(shotsOf<PomelinNeedle>().size(), 1u);
    EXPECT_DOUBLE_EQ(shotsOf<PomelinNeedle>()[0]->y, 292.0);
}

TEST_F(PomelinShotsTest, NeedleWithoutTargetFliesStraightUpAndLeaves)
{
    addEnemy(450.0, 100.0); // outside the choice box
    PomelinNeedle& needle = fireNeedle(200.0, 100.0);
    EXPECT_FALSE(needle.target);
    step();
    // At 16 a step, y is 84 after one step and 100 - 160 = -60 after ten.
    EXPECT_NEAR(needle.y, 84.0, 1e-6);
    EXPECT_NEAR(needle.x, 200.0, 1e-5);
    steps(9);
    EXPECT_EQ(g_playerShots->size(), 1u); // at -60
    step(); // at -76, above -74
    EXPECT_TRUE(g_playerShots->empty());
}

TEST_F(PomelinShotsTest, NeedleSteersAtItsTargetAndKeepsItsHeadingOnceItIsGone)
{
    auto target = addEnemy(100.0, 100.0);
    target->hp = 0; // down to nothing, not yet broken: still a live target
    PomelinNeedle& needle = fireNeedle(200.0, 300.0);
    step();
    EXPECT_DOUBLE_EQ(needle.angle, std::atan2(100.0 - 300.0, 100.0 - 200.0));

    target->x = 500.0; // out of the box, still followed
    // Saved before the step, because the needle aims from where it stands and then moves.
    const double x = needle.x;
    const double y = needle.y;
    step();
    EXPECT_DOUBLE_EQ(needle.angle, std::atan2(100.0 - y, 500.0 - x));

    // The test gives up its own pointer too, or it would keep the enemy alive.
    g_enemyList->enemies.clear();
    target.reset();
    // The needle is heading up and to the right, so turning to this enemy on its left would change
    // the angle.
    addEnemy(needle.x - 100.0, needle.y); // newcomers are never its target
    const double heading = needle.angle;
    step();
    EXPECT_TRUE(needle.targetLost);
    EXPECT_DOUBLE_EQ(needle.angle, heading);
}

TEST_F(PomelinShotsTest, NeedlesHitOneEnemyEachWithTheirSparks)
{
    // Both enemies lie on the same spot within reach of both needles, so a needle that hit more
    // than one would also lower the second's hp.
    auto first = addEnemy(200.0, 200.0, 100, 10.0);
    auto second = addEnemy(200.0, 200.0, 100, 10.0);
    g_playerShots->push_back(std::make_shared<PomelinNeedleBig>(200.0, 215.0));
    fireNeedle(200.0, 212.0);
    step();
    EXPECT_EQ(first->hp, 100 - 3 - 2);
    EXPECT_EQ(second->hp, 100);
    EXPECT_EQ(scene->score, 20u);
    EXPECT_TRUE(g_playerShots->empty());
    EXPECT_EQ(effectsIn<EF_ferrin_needle_hit>(5).size(), 1u);
    // The hit comes before the first steering: the spark follows the heading
    // the needle had, 0.
    ASSERT_EQ(effectsIn<EF_pomelin_needle_hit>(5).size(), 1u);
    EXPECT_DOUBLE_EQ(effectsIn<EF_pomelin_needle_hit>(5)[0]->angle, 90.0);
}

TEST_F(PomelinShotsTest, BigNeedleRisesTwentyAFrame)
{
    // The test shares ownership, so dead can still be read after the list has dropped the needle.
    auto needle = std::make_shared<PomelinNeedleBig>(200.0, 100.0);
    g_playerShots->push_back(needle);
    step();
    EXPECT_DOUBLE_EQ(needle->y, 80.0);
    steps(7);
    EXPECT_FALSE(needle->dead); // at -60
    step();
    EXPECT_TRUE(needle->dead); // at -80
    EXPECT_TRUE(g_playerShots->empty());
}

} // namespace
