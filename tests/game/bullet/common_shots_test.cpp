// The plain moving bullets: straight, accelerating, column-seeking, and the
// standing bullets that burst into decelerating children.
#include <memory>

#include "game/bullet/bullet_feedback.h"
#include "game/bullet/common_shots.h"
#include "tests/game/bullet/bullet_fixture.h"

namespace bullet_test {
namespace {

using CommonShotTest = BulletTest;

// Checks the movement, lifetime and bursting of single bullets by stepping them by hand and
// comparing with sums worked out beforehand. Most tests build a bullet on the stack from the
// arguments made here and call update themselves, so no manager moves it in between. Bullets that
// burst put their children in the global manager's pending queue, where the tests look for them;
// the last test runs the manager's own update and commit instead.
ShotArgs kome(double x, double y, double speed, double angle)
{
    return {.x = x, .y = y, .speed = speed, .angle = angle, .kind = "KOME", .colour = "RED"};
}

// Counts the update that kills the bullet, so a bullet dead after its first update gives 1. The
// limit keeps a bullet that never dies from hanging the test; -1 then fails any comparison with a
// real count.
int updatesUntilDead(BulletBase& bullet, int limit = 2000)
{
    for (int n = 1; n <= limit; ++n) {
        bullet.update();
        if (bullet.dead)
            return n;
    }
    return -1;
}

TEST_F(CommonShotTest, ANormalBulletFliesStraightUntilItLeavesTheField)
{
    CommonShot_Normal down(kome(224, 100, 3, 90));
    // Falling 3 a frame from 100, the bullet is at 508 after 136 updates, still inside the edge at
    // 509, and at 511 after 137.
    EXPECT_EQ(updatesUntilDead(down), 137);
    EXPECT_NEAR(down.y, 511.0, 1e-6);
    EXPECT_NEAR(down.x, 224.0, 1e-4);
    EXPECT_EQ(down.frame, 137);

    struct Case {
        double x, y;
        bool dead;
    };
    // The edges themselves count as outside: -13 and 461 across, -29 and 509 down. Speed 0 keeps
    // each bullet exactly where it was put, so the update tests that very place.
    for (const Case& c : {Case{-13, 100, true}, Case{-12.9, 100, false}, Case{461, 100, true},
             Case{460.9, 100, false}, Case{100, -29, true}, Case{100, 509, true}, Case{100, 508.9, false}}) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        CommonShot_Normal still(kome(c.x, c.y, 0, 0));
        still.update();
        EXPECT_EQ(still.dead, c.dead);
    }
}

TEST_F(CommonShotTest, AnUpdateTestsThePlayerAfterMoving)
{
    // Starts 10 away, beyond the hit distance of 5, and one step of 10 lands it on the player. A
    // test made before the move would miss. The bullet itself survives the hit.
    CommonShot_Normal shot(kome(PLAYER_X, PLAYER_Y - 10.0, 10, 90));
    shot.update();
    EXPECT_EQ(player()->state, 1);
    EXPECT_FALSE(shot.dead);
}

TEST_F(CommonShotTest, AcceleratingBulletsRunTowardTheirLimitWithoutPassingIt)
{
    ShotArgs args = kome(100, 100, 1, 0);
    args.accel = 0.5;
    args.speedLimit = 2.2;
    CommonShot_AccelSpeed faster(args);
    std::vector<double> steps;
    for (int i = 0; i < 5; ++i) {
        const double before = faster.x;
        faster.update();
        steps.push_back(faster.x - before);
    }
    // Each update moves by the current speed and accelerates afterwards, so the first step is
    // still 1.0. After the step of 2.0 the speed would be 2.5 and is held at 2.2.
    const std::vector<double> expected = {1.0, 1.5, 2.0, 2.2, 2.2};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(steps[i], expected[i], 1e-9) << i;

    // Already beyond the limit in the direction of accel: unchanged.
    args = kome(100, 100, 3, 0);
    args.accel = -0.5;
    args.speedLimit = 4.0;
    CommonShot_AccelSpeed kept(args);
    for (int i = 0; i < 10; ++i)
        kept.update();
    EXPECT_DOUBLE_EQ(kept.speed, 3.0);
}

TEST_F(CommonShotTest, AColumnSeekerSlidesToThePlayersColumnThenFliesOn)
{
    player()->x = 105.0;
    ShotArgs args = kome(100, 50, 2, 90);
    // The target column, 105, is taken in the constructor, which is why the player is placed
    // before this line.
    Shot_x_homing seeker(args, {.xStep = 2.0});
    player()->x = 300.0; // only the column at the shot counts
    std::vector<double> xs;
    for (int i = 0; i < 3; ++i) {
        seeker.update();
        xs.push_back(seeker.x);
        EXPECT_DOUBLE_EQ(seeker.y, 50.0);
    }
    // The column counts as reached once it is met or passed: 104 is short of 105 and 106 is beyond
    // it. The shot is not pulled back to 105 and flies on from 106.
    EXPECT_EQ(xs, (std::vector<double>{102.0, 104.0, 106.0}));
    EXPECT_TRUE(seeker.reachedX);
    seeker.update();
    EXPECT_NEAR(seeker.x, 106.0, 1e-6);
    EXPECT_NEAR(seeker.y, 52.0, 1e-9);

    // From exactly the player's column it flies from its second update.
    player()->x = 100.0;
    Shot_x_homing straight(args, {.xStep = 2.0});
    straight.update();
    EXPECT_DOUBLE_EQ(straight.y, 50.0);
    straight.update();
    EXPECT_NEAR(straight.y, 52.0, 1e-9);
}

TEST_F(CommonShotTest, AStandingBulletBurstsIntoChildrenOnlyOnTheFirstStageWhenHard)
{
    struct Case {
        int stage;
        const char* difficulty;
        std::size_t children;
    };
    const Case cases[] = {{0, "LUNATIC", 4}, {0, "ABYSS", 2}, {0, "EASY", 0}, {0, "NORMAL", 0}, {0, "HARD", 0},
        {1, "LUNATIC", 0}, {2, "ABYSS", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stage) + " " + c.difficulty);
        scene->difficulty = difficultyFromName(c.difficulty);
        scene->stageIndex = c.stage;
        // Children, sparkles and items live in globals that outlast one turn of the loop; without
        // clearing them the counts would add up from case to case.
        g_bulletManager->pending.clear();
        g_effectManager->layers[2].clear();
        g_items->clear();
        ShotArgs args = kome(100, 100, 5, 45); // speed and angle are ignored
        args.seVolume = 0.5f;
        Shot_delete standing(args, {.splitFrame = 15});
        for (int i = 0; i < 15; ++i)
            standing.update();
        EXPECT_FALSE(standing.dead);
        EXPECT_DOUBLE_EQ(standing.x, 100.0);
        // With splitFrame 15 the bullet outlives 15 updates and bursts in the 16th.
        standing.update();
        EXPECT_TRUE(standing.dead);
        // Sound is not reset between cases, yet one voice is expected each time, so this is no
        // running total of bursts.
        EXPECT_EQ(voices("KATA"), 1u);
        EXPECT_EQ(effectsIn<EF_bullet_delete>(2).size(), 1u);
        EXPECT_TRUE(g_items->empty());
        auto children = pendingOf<Shot_delete_lunatic>();
        ASSERT_EQ(children.size(), c.children);
        // Equal totals show that the burst queued no bullet of another class.
        EXPECT_EQ(g_bulletManager->pending.size(), c.children);
        for (auto* child : children) {
            EXPECT_EQ(child->kind(), "TSUBU");
            EXPECT_EQ(child->colour(), "WHITE");
            // Children get half the parent's volume, 0.5 to 0.25, while the frame of their own
            // burst varies between 30 and 60.
            EXPECT_FLOAT_EQ(child->seVolume, 0.25f);
            EXPECT_GE(child->splitFrame, 30);
            EXPECT_LE(child->splitFrame, 60);
            EXPECT_DOUBLE_EQ(child->x, 100.0);
        }
    }
}

TEST_F(CommonShotTest, DeceleratingChildrenStopAfterFortyTwoAndBurst)
{
    for (const char* difficulty : {"LUNATIC", "ABYSS"}) {
        SCOPED_TRACE(difficulty);
        scene->difficulty = difficultyFromName(difficulty);
        g_bulletManager->pending.clear();
        Shot_delete_lunatic child(
            {.x = 100, .y = 100, .speed = 4.0, .accel = -0.2, .speedLimit = 0.0, .angle = 0, .kind = "TSUBU",
                .colour = "WHITE", .seVolume = 0.25f},
            {.splitFrame = 40});
        for (int i = 0; i < 40; ++i)
            child.update();
        EXPECT_FALSE(child.dead);
        // The steps 4.0, 3.8 and so on down to 0.2 are 20 terms adding up to 42, so the child goes
        // from 100 to 142 in 20 updates and stands there for the other 20.
        EXPECT_NEAR(child.x, 142.0, 1e-9);
        child.update();
        EXPECT_TRUE(child.dead);
        auto aimed = pendingOf<CommonShot_AccelSpeed>();
        // Made into a string so that the letters are compared; == on two char pointers would
        // compare addresses.
        if (std::string(difficulty) == "ABYSS") {
            ASSERT_EQ(aimed.size(), 1u);
            EXPECT_EQ(aimed[0]->kind(), "SYOU");
            EXPECT_EQ(aimed[0]->colour(), "PURPLE");
            EXPECT_DOUBLE_EQ(aimed[0]->spin, 150.0);
            // Aimed at the player below and to the right, and standing still.
            EXPECT_GT(aimed[0]->angle, 0.0);
            // Angles grow clockwise on screen because y points down. From (142, 100) to the player
            // at (224, 400) is about 75 degrees.
            EXPECT_LT(aimed[0]->angle, 90.0);
            aimed[0]->update();
            EXPECT_DOUBLE_EQ(aimed[0]->x, 142.0);
        } else {
            EXPECT_TRUE(aimed.empty());
        }
    }
}

TEST_F(CommonShotTest, ChildrenMadeInTheBulletPassWaitForTheCommit)
{
    scene->difficulty = Difficulty::Lunatic;
    scene->stageIndex = 0;
    // With splitFrame 0 the bullet bursts in its very first update, inside the manager's pass.
    auto standing = std::make_shared<Shot_delete>(kome(100, 100, 0, 0), Shot_delete::Params{.splitFrame = 0});
    g_bulletManager->add(standing, 0);
    g_bulletManager->update();
    // The burst parent is already gone from the layer after this pass, and its four children enter
    // only at the commit.
    EXPECT_EQ(g_bulletManager->layers[0].size(), 0u);
    EXPECT_EQ(g_bulletManager->pending.size(), 4u);
    g_bulletManager->commit();
    EXPECT_EQ(g_bulletManager->layers[0].size(), 4u);
}

} // namespace
} // namespace bullet_test
