// The heart, scale and school bullets of the last stage.
#include <cmath>
#include <memory>

#include "game/bullet/bullet_feedback.h"
#include "game/bullet/common_shots.h"
#include "game/bullet/heart_scale_school_bullets.h"
#include "game/framework/fade_effects.h"
#include "tests/game/bullet/bullet_fixture.h"

namespace bullet_test {
namespace {

// Fixture for bullets that mostly act through a long wait or the player's nearness. Several tests
// step a bullet directly, without adding it to a layer; what it fires or shows still arrives in
// the global managers and is read from there.
class HeartScaleSchoolTest : public BulletTest {
protected:
    void SetUp() override
    {
        BulletTest::SetUp();
        if (HasFatalFailure())
            return;
        // Radii enter both the hit test and the reach of the scales, so they are fixed here to
        // keep the distances in the tests exact.
        g_shotRadiusTable["HEART"] = 6.0;
        g_shotRadiusTable["SHINREI"] = 10.0;
        g_shotRadiusTable["UROKO"] = 3.0;
        player()->x = 400.0;
        player()->y = 460.0;
        player()->grazeRadius = 0.0;
    }
    stg_test::Log phaseLog;
};

// The heart has three stages: a slide of 30 updates, a wait, and a decision on frame 330. On Easy
// and Normal it is cancelled with one sparkle; on Lunatic and Abyss it is released without one.
TEST_F(HeartScaleSchoolTest, HeartSlidesWaitsAndIsCancelledOnEasyOrReleasedOnLunatic)
{
    struct Case {
        const char* difficulty;
        bool released;
    } cases[] = {{"EASY", false}, {"NORMAL", false}, {"LUNATIC", true}, {"ABYSS", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        scene->difficulty = difficultyFromName(c.difficulty);
        // Effects outlive a case, so the layer is emptied or a sparkle from the previous
        // difficulty would be counted again.
        g_effectManager->layers[2].clear();
        Shot_heart heart({.x = 200, .y = 100, .speed = 1, .kind = "HEART", .colour = "RED"},
            {.delay = 0, .slideRight = true});
        // The slide starts from its own speed of 4.0, not from the 1 passed in.
        EXPECT_DOUBLE_EQ(heart.speed, 4.0);
        for (int i = 0; i < 30; ++i)
            heart.update();
        // 30 steps from 4.0 down by 0.13 each: 4.0 * 30 - 0.13 * 435.
        EXPECT_NEAR(heart.x, 200.0 + 120.0 - 0.13 * 435.0, 1e-4);
        const double restX = heart.x;
        for (int i = 30; i < 330; ++i)
            heart.update();
        // The heart stays exactly at the x it reached, about 263.45, through the whole wait.
        EXPECT_DOUBLE_EQ(heart.x, restX);
        EXPECT_FALSE(heart.dead);
        heart.update(); // frame 330
        EXPECT_EQ(heart.released, c.released);
        EXPECT_EQ(heart.dead, !c.released);
        EXPECT_EQ(effectsIn<EF_bullet_delete>(2).size(), c.released ? 0u : 1u);
    }
}

TEST_F(HeartScaleSchoolTest, ReleasedHeartAcceleratesAndLeavesAfterimagesFromSpeed2_5)
{
    scene->difficulty = Difficulty::Lunatic;
    Shot_heart heart({.x = 224, .y = 240, .kind = "HEART", .colour = "RED"}, {.delay = 0});
    // Frame 330 is the 331st update, since the first one handles frame 0.
    for (int i = 0; i < 331; ++i)
        heart.update();
    ASSERT_TRUE(heart.released);
    // Back to the centre: its random heading then keeps it on the field.
    heart.x = 224.0;
    heart.y = 240.0;
    int frames = 0;
    // The dead test ends the loop if the heart should leave the field before it reaches 2.5.
    while (heart.speed < 2.5 && !heart.dead) {
        heart.update();
        ++frames;
    }
    EXPECT_EQ(frames, 167);
    heart.update();
    heart.update();
    EXPECT_FALSE(effectsIn<EF_afterimage>(8).empty());
}

// With a delay of 50 the heart has not begun to slide after one update, yet it already hits the
// player, whose state becomes 1.
TEST_F(HeartScaleSchoolTest, HeartTestsThePlayerWhileItWaits)
{
    player()->x = 224.0;
    player()->y = 100.0;
    Shot_heart heart({.x = 224, .y = 100, .kind = "HEART", .colour = "RED"}, {.delay = 50});
    heart.update();
    EXPECT_EQ(player()->state, 1);
}

// A scale changes size just while the player is near. From 1.0 at -0.01 per update it needs 100
// near updates: 50 at first, none of the 20 away, then 49, which leaves about 0.01, and one more
// to end it. The red mark then takes 100 from its owner's hp.
TEST_F(HeartScaleSchoolTest, RedScaleShrinksNearThePlayerAndWoundsItsOwner)
{
    scene->difficulty = Difficulty::Hard;
    auto phase = std::make_unique<stg_test::RecordingEnemy>(&phaseLog);
    phase->hp = 1000;
    player()->x = 224.0;
    // The distance is 50, below the reach of 67.
    player()->y = 150.0; // within 3 + 64, outside the hit circle
    auto scale = std::make_shared<Shot_scale>(ShotArgs{.x = 224, .y = 100, .kind = "UROKO", .colour = "RED"},
        Shot_scale::Params{.owner = phase.get(), .growth = -0.01, .redMark = true, .burstMark = true});
    EXPECT_FLOAT_EQ(scale->tintR, 1.0f);
    EXPECT_FLOAT_EQ(scale->tintB, 0.0f);
    g_bulletManager->add(scale, 0);
    // Time spent away from the player does not count.
    for (int i = 0; i < 50; ++i)
        g_bulletManager->update();
    // At distance 360 the scale keeps its size.
    player()->y = 460.0;
    for (int i = 0; i < 20; ++i)
        g_bulletManager->update();
    player()->y = 150.0;
    for (int i = 0; i < 49; ++i)
        g_bulletManager->update();
    EXPECT_FALSE(scale->dead);
    g_bulletManager->update();
    EXPECT_TRUE(scale->dead);
    EXPECT_EQ(phase->hp, 900);
    EXPECT_EQ(player()->state, 0);
    // Both marks: a red and a purple sparkle, and on "HARD" five children.
    EXPECT_EQ(effectsIn<EF_bullet_delete>(8).size(), 2u);
    auto children = layerOf<Shot_scale>(1);
    ASSERT_EQ(children.size(), 5u);
    EXPECT_EQ(children[0]->kind(), "SHINREI");
    EXPECT_DOUBLE_EQ(children[0]->speed, 0.75);
    // The growth is a float constant widened to double, so the expected value is widened too.
    EXPECT_DOUBLE_EQ(children[0]->growth, static_cast<double>(0.015f));
    // The children inherit the owner, so they must also cope with its end.
    EXPECT_EQ(children[0]->owner.get(), phase.get());

    // An owner that is gone is wounded no more.
    phase.reset();
    // At size 0.005 a single step of -0.01 goes below zero, so the scale ends in its first update;
    // being near the player it does shrink, and its red mark then meets a null owner.
    Shot_scale orphan({.x = 224, .y = 150, .kind = "UROKO", .colour = "RED", .scaleX = 0.005},
        {.owner = nullptr, .growth = -0.01, .redMark = true});
    orphan.update();
    EXPECT_TRUE(orphan.dead);
}

TEST_F(HeartScaleSchoolTest, BurstChildrenOnOtherDifficultiesAndTheirHarmlessStart)
{
    scene->difficulty = Difficulty::Abyss;
    player()->x = 224.0;
    player()->y = 140.0;
    Shot_scale scale({.x = 224, .y = 100, .kind = "UROKO", .colour = "RED", .scaleX = 0.005},
        {.growth = -0.01, .burstMark = true});
    scale.update();
    auto children = layerOf<Shot_scale>(1);
    ASSERT_EQ(children.size(), 10u);
    EXPECT_DOUBLE_EQ(children[0]->speed, 0.625);
    // A child grows only near the player and harms nobody below 0.5.
    Shot_scale& child = *children[0];
    // The child is put on the player and stopped, so its size alone decides when it hits.
    child.x = 224.0;
    child.y = 140.0;
    child.speed = 0.0;
    for (int i = 0; i < 33; ++i)
        child.update();
    EXPECT_EQ(player()->state, 0);
    child.update();
    EXPECT_EQ(player()->state, 1);
}

// A school lives for 181 updates and then passes on to a successor of the next generation: 0 to 1,
// 1 to 2, 2 to 3. Generation 3 leaves a plain red bullet instead.
TEST_F(HeartScaleSchoolTest, SchoolHandsOverThreeTimesThenBecomesARedBullet)
{
    player()->x = 224.0;
    player()->y = 400.0;
    // Without a hit radius the player is not struck by schools swimming toward it.
    player()->hitRadius = 0.0;
    auto school = std::make_shared<Shot_school>(ShotArgs{.x = 224, .y = 100, .speed = 2, .kind = "UROKO", .colour = "BLUE"},
        Shot_school::Params{.targetX = 224, .targetY = 200, .generation = 0});
    g_bulletManager->add(school, 0);
    for (int i = 0; i < 181; ++i)
        g_bulletManager->update();
    EXPECT_TRUE(school->dead);
    auto next = layerOf<Shot_school>(0);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0]->generation, 1);
    // The successor of generation 0 aims at a random point within 64 of the player on each axis:
    // 224 gives 160 to 288 and 400 gives 336 to 464.
    EXPECT_GE(next[0]->targetX, 160.0);
    EXPECT_LE(next[0]->targetX, 288.0);
    EXPECT_GE(next[0]->targetY, 336.0);
    EXPECT_LE(next[0]->targetY, 464.0);
    EXPECT_EQ(next[0]->frame, 0); // added to the layer being walked

    // Generation 1 aims beyond the player, along the line to it.
    player()->x = 400.0;
    player()->y = 460.0;
    // A successor is not stepped in the update that creates it, so every generation takes a full
    // 181 updates and the rounds stay in step.
    for (int gen = 1; gen <= 3; ++gen) {
        for (int i = 0; i < 181; ++i)
            g_bulletManager->update();
    }
    EXPECT_TRUE(layerOf<Shot_school>(0).empty());
    auto plain = layerOf<CommonShot_Normal>(0);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0]->colour(), "RED");
    // The plain bullet keeps the speed of 2 that the first school was given.
    EXPECT_DOUBLE_EQ(plain[0]->speed, 2.0);
}

// A school of generation 1 aims along the line to the player, and that line has no length when
// both are at one point. The target must then be the school's own place and not an undefined
// number, which the comparisons below would reject.
TEST_F(HeartScaleSchoolTest, SchoolOnThePlayerTargetsItsOwnPlace)
{
    Shot_school school({.x = 224, .y = 300, .kind = "UROKO", .colour = "BLUE"}, {.targetX = 224, .targetY = 300, .generation = 1});
    player()->x = 224.0;
    player()->y = 300.0;
    // The school rests on the player, so the timer keeps a hit from interfering.
    player()->invincibleTimer = 1000;
    // Jumps to the frame of the hand-over, so a single update is enough.
    school.frame = 180;
    school.update();
    auto next = layerOf<Shot_school>(0);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_DOUBLE_EQ(next[0]->targetX, 224.0);
    EXPECT_DOUBLE_EQ(next[0]->targetY, 300.0);
}

} // namespace
} // namespace bullet_test
