// Halde's homing shots and stars: their flight, their target and their hits.
#include <cmath>

#include <gtest/gtest.h>

#include "game/enemy/zako_death_effects.h"
#include "game/player/halde.h"
#include "game/player/halde_shots.h"
#include "tests/game/player/halde_pomelin_fixture.h"

namespace {

// Checks the flight, targeting and hits of the homing shot and the star, and the life of the hit
// spark. This struct tells the shared fixture which class and name to start with. Most tests put
// shots straight into g_playerShots and let step() run the shot pass, which moves them, applies
// hits and drops the dead ones. The edge and spark tests update a single object by hand, so that
// its dead flag can still be read afterwards.
struct Halde {
    using Class = PlayerHalde;
    static constexpr const char* kName = "HALDE";
};

class HaldeShotsTest : public player_test::CharacterTest<Halde> {
protected:
    // The shot picks its target while being constructed, so enemies must be added before this
    // call. The returned reference is good only while the list still holds the shot.
    HaldeHoming& fireHoming(double x, double y)
    {
        auto shot = std::make_shared<HaldeHoming>(x, y);
        g_playerShots->push_back(shot);
        return *shot;
    }
};

TEST_F(HaldeShotsTest, HomingShotWithoutTargetRisesAcceleratingAndNeverTurns)
{
    HaldeHoming& shot = fireHoming(200.0, 300.0);
    std::vector<double> ys;
    for (int i = 0; i < 4; ++i) {
        step();
        ys.push_back(shot.y);
        if (i == 0)
            addEnemy(100.0, 100.0); // too late to become its target
    }
    // The first update moves nothing, then each step grows by 0.6: 0, 0.6, 1.2 and 1.8 pixels,
    // which add up to 3.6 after four updates.
    EXPECT_DOUBLE_EQ(ys[0], 300.0);
    EXPECT_NEAR(ys[1], 300.0 - 0.6, 1e-6);
    EXPECT_NEAR(ys[2], 300.0 - 1.8, 1e-6);
    EXPECT_NEAR(ys[3], 300.0 - 3.6, 1e-6);
    EXPECT_NEAR(shot.x, 200.0, 1e-5);
    EXPECT_TRUE(shot.targetLost);

    // The late enemy stands 100 pixels to the side of the path, so the list empties because the
    // shot leaves the window.
    steps(40);
    EXPECT_TRUE(g_playerShots->empty());
}

TEST_F(HaldeShotsTest, HomingShotChasesTheFirstQualifyingEnemyUntilItDies)
{
    addEnemy(500.0, 100.0); // outside the window: never chosen
    auto first = addEnemy(100.0, 100.0);
    auto nearer = addEnemy(200.0, 250.0);
    HaldeHoming& shot = fireHoming(200.0, 300.0);
    // List order decides, not distance: the chosen enemy is about 224 pixels away, the other only
    // 50.
    EXPECT_EQ(shot.target.get(), first.get());

    // It follows the target even when the target leaves the window.
    first->x = 450.0;
    steps(2);
    // The angle is still measured from the firing point, because the first update does not move
    // the shot and the second turns it before moving it.
    EXPECT_DOUBLE_EQ(shot.angle, std::atan2(first->y - 300.0, first->x - 200.0));

    // The dead enemy stays in the list, and another one is within reach, yet the shot must neither
    // follow the first nor turn to the second.
    first->dead = true;
    const double heading = shot.angle;
    steps(3);
    EXPECT_TRUE(shot.targetLost);
    EXPECT_DOUBLE_EQ(shot.angle, heading);
    (void)nearer;
}

TEST_F(HaldeShotsTest, HomingShotKeepsItsHeadingWhenTheTargetIsGone)
{
    auto target = addEnemy(100.0, 100.0);
    HaldeHoming& shot = fireHoming(200.0, 300.0);
    step();
    const double heading = shot.angle;
    g_enemyList->enemies.clear();
    target.reset(); // the enemy object no longer exists
    // A valid new target, added only after the old one is gone, shows that a shot does not choose
    // twice.
    auto later = addEnemy(300.0, 100.0);
    step();
    EXPECT_TRUE(shot.targetLost);
    EXPECT_DOUBLE_EQ(shot.angle, heading);
}

TEST_F(HaldeShotsTest, HomingHitDamagesTheFirstEnemyTouchedOnce)
{
    auto immune = addEnemy(200.0, 290.0, 50);
    immune->damageImmune = true;
    auto behind = addEnemy(200.0, 290.0, 50);
    fireHoming(200.0, 300.0);
    step();
    EXPECT_EQ(immune->hp, 50);
    EXPECT_EQ(behind->hp, 50);
    // A hit on an immune enemy still scores 10 and uses up the shot, which is why the enemy behind
    // it keeps its 50 points.
    EXPECT_EQ(scene->score, 10u);
    EXPECT_TRUE(g_playerShots->empty());
    EXPECT_EQ(effectsIn<EF_halde_shot_hit>(5).size(), 1u);
    EXPECT_EQ(overwriteVoices("DAMAGE_NORMAL"), 1u);

    immune->damageImmune = false;
    fireHoming(200.0, 300.0);
    step();
    // One homing hit takes 2 points.
    EXPECT_EQ(immune->hp, 48);
}

TEST_F(HaldeShotsTest, StarsFlyStraightAndHitWithQuietSoundsAndTwoLights)
{
    auto star = std::make_shared<HaldeStar>(100.0, 100.0, 10.0f, 0.0);
    g_playerShots->push_back(star);
    // Fifty pixels above the star, too far to be touched, so only the flight is tested here.
    auto enemy = addEnemy(100.0, 50.0, 100);
    step();
    EXPECT_DOUBLE_EQ(star->x, 110.0);
    EXPECT_DOUBLE_EQ(star->y, 100.0);
    enemy->x = 300.0; // moving the enemy does not turn the star
    step();
    EXPECT_DOUBLE_EQ(star->y, 100.0);

    // Two stars on one enemy: two hits, both sounds heard together.
    g_playerShots->clear();
    enemy->x = 200.0;
    enemy->y = 200.0;
    // After their 10 pixel move the stars are at (210, 205) and (205, 200), both within the
    // enemy's radius of 16.
    g_playerShots->push_back(std::make_shared<HaldeStar>(200.0, 205.0, 10.0f, 0.0));
    g_playerShots->push_back(std::make_shared<HaldeStar>(195.0, 200.0, 10.0f, 0.0));
    step();
    // Each star takes 1 point, scores 10 and leaves two lights.
    EXPECT_EQ(enemy->hp, 98);
    EXPECT_EQ(scene->score, 20u);
    EXPECT_EQ(plainVoices("DAMAGE_NORMAL"), 2u);
    EXPECT_EQ(effectsIn<EF_break_light>(5).size(), 4u);
    EXPECT_TRUE(g_playerShots->empty());
}

TEST_F(HaldeShotsTest, ShotsEndOnLeavingTheWindowButNotOnItsEdge)
{
    struct Case {
        double x, y, angle;
        bool dead;
    };
    // A star moving 10 pixels from just inside or just outside each edge.
    const Case cases[] = {
        {414.0, 200.0, 0.0, false}, {414.5, 200.0, 0.0, true}, {34.0, 200.0, M_PI, false},
        {33.5, 200.0, M_PI, true}, {200.0, 462.0, M_PI / 2, false}, {200.0, -64.0, -M_PI / 2, false},
        {200.0, -64.5, -M_PI / 2, true},
    };
    // The position after the move is what counts: 414 goes to 424 and lives, 414.5 goes to 424.5
    // and dies. On the left 24 is still inside, at the top -74.
    for (const Case& c : cases) {
        HaldeStar star(c.x, c.y, 10.0f, c.angle);
        star.update();
        EXPECT_EQ(star.dead, c.dead) << c.x << "," << c.y;
    }
}

TEST_F(HaldeShotsTest, HitSparkSlowsAndEndsAfterTwentyUpdates)
{
    EF_halde_shot_hit spark(100.0, 100.0);
    spark.update();
    EXPECT_NEAR(spark.speed, 3.8, 1e-6);
    // One update above and eighteen here make nineteen, the last count at which the spark is
    // alive.
    for (int i = 1; i < 19; ++i)
        spark.update();
    EXPECT_FALSE(spark.dead);
    spark.update();
    EXPECT_TRUE(spark.dead);
}

} // namespace
