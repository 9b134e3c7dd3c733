// The water balloons and their bursts, the swinging ring bullets and the
// bullets that bounce inside the field.
#include <cmath>
#include <memory>

#include "game/bullet/common_shots.h"
#include "game/bullet/flower_bullets.h"
#include "game/bullet/laser.h"
#include "game/bullet/water_balloons.h"
#include "game/enemy/zako_death_effects.h"
#include "game/framework/effect.h"
#include "tests/game/bullet/bullet_fixture.h"

namespace bullet_test {
namespace {

// Follows balloons, ring bullets and bouncing bullets one update at a time and checks both their
// paths and what they leave behind. They are made on the stack and updated directly, so frames
// count from the first call and an update after N others is frame N. What a burst creates is read
// from the global managers: bullets from pending, effects from layer 2 and lasers from layer3,
// which the tests clear between cases. The player stands off to one side with zero hit and graze
// radii.
class WaterBalloonTest : public BulletTest {
protected:
    void SetUp() override
    {
        BulletTest::SetUp();
        if (HasFatalFailure())
            return;
        player()->x = 400.0;
        player()->y = 470.0;
        player()->hitRadius = 0.0;
        player()->grazeRadius = 0.0;
    }

    // The angle of 90 points straight down, so a moving balloon changes only its y.
    static ShotArgs balloon(double speed = 0.0, double accel = 0.0, double speedLimit = 0.0)
    {
        return {.x = 224, .y = 100, .speed = speed, .accel = accel, .speedLimit = speedLimit, .angle = 90,
            .kind = "OODAMA", .colour = "GREEN"};
    }
    // A member of the fixture, so it outlives the enemy in a test that writes to it.
    stg_test::Log phaseLog;
};

// Stands in for the phase's water circle.
struct MarkerEffect : Effect {
    MarkerEffect(const EnemyBase* owner, int generation)
        : owner(owner)
        , generation(generation)
    {
    }
    void update() override {}
    void draw() override {}
    // Only compared with the expected pointer, never followed, and not owned.
    const EnemyBase* owner;
    int generation;
};

TEST_F(WaterBalloonTest, BalloonSlowsToRestAndBurstsIntoSparksAndARing)
{
    for (const char* difficulty : {"EASY", "NORMAL"}) {
        SCOPED_TRACE(difficulty);
        scene->difficulty = difficultyFromName(difficulty);
        g_effectManager->layers[2].clear();
        g_bulletManager->pending.clear();
        Shot_water_balloon b(balloon(4.0, -0.1, 0.0), {.burstFrame = 60});
        // The speed falls by 0.1 an update, so 40 updates use up the initial 4.0. Since 0.1 has no
        // exact binary form, the check below allows a small error.
        for (int i = 0; i < 40; ++i)
            b.update();
        EXPECT_NEAR(b.speed, 0.0, 1e-9);
        const double restY = b.y;
        // With these the balloon has had 60 updates, frames 0 to 59; the next one is its burst
        // frame.
        for (int i = 40; i < 60; ++i)
            b.update();
        EXPECT_DOUBLE_EQ(b.y, restY);
        EXPECT_FALSE(b.dead);
        b.update();
        EXPECT_TRUE(b.dead);
        EXPECT_EQ(effectsIn<EF_break_light>(2).size(), 400u);
        const bool normal = std::string(difficulty) == "NORMAL";
        const auto drops = pendingOf<CommonShot_Normal>();
        // "NORMAL" adds a second ring of 24 behind the first, so index 24 is the first of the
        // faster drops.
        ASSERT_EQ(drops.size(), normal ? 48u : 24u);
        EXPECT_EQ(drops[0]->kind(), "KOU");
        EXPECT_DOUBLE_EQ(drops[0]->speed, 0.5);
        // The drops are silent.
        EXPECT_FLOAT_EQ(drops[0]->seVolume, 0.0f);
        if (normal) {
            EXPECT_DOUBLE_EQ(drops[24]->speed, 0.875);
        }
    }
}

TEST_F(WaterBalloonTest, GlidingBalloonBurstsIntoRainOnLayerTwo)
{
    for (const char* difficulty : {"EASY", "HARD"}) {
        SCOPED_TRACE(difficulty);
        scene->difficulty = difficultyFromName(difficulty);
        g_bulletManager->pending.clear();
        Shot_water_balloon2 b({.x = 100, .y = 50, .kind = "OODAMA", .colour = "GREEN"},
            {.targetX = 300, .targetY = 200, .travelFrames = 60});
        b.update();
        EXPECT_DOUBLE_EQ(b.x, 100.0); // no move in frame 0
        // Runs frames 1 to 59. The balloon is then close to its target but not on it, and bursts
        // in the update of frame 60.
        for (int i = 1; i < 60; ++i)
            b.update();
        EXPECT_GT(b.x, 250.0);
        EXPECT_LT(b.x, 300.0);
        EXPECT_TRUE(g_bulletManager->pending.empty());
        b.update();
        EXPECT_TRUE(b.dead);
        const auto drops = pendingOf<Shot_flower_rain>();
        ASSERT_EQ(drops.size(), std::string(difficulty) == "EASY" ? 30u : 60u);
        for (std::size_t i = 0; i < drops.size(); ++i) {
            EXPECT_LE(drops[i]->vy, 0.0);
            EXPECT_GE(drops[i]->vy, -2.0);
            // Drops alternate sides, even ones to the left and odd ones to the right. Ranges are
            // checked instead of values, and zero is allowed on both sides.
            if (i % 2 == 0) {
                EXPECT_LE(drops[i]->vx, 0.0);
            } else {
                EXPECT_GE(drops[i]->vx, 0.0);
            }
            EXPECT_FALSE(drops[i]->erasable);
        }
        for (const auto& [bullet, layer] : g_bulletManager->pending)
            EXPECT_EQ(layer, 2);
    }
}

TEST_F(WaterBalloonTest, FinalBalloonBurstsIntoCircleRingsAndOnAbyssLasers)
{
    struct Case {
        const char* difficulty;
        std::size_t rings;
        std::size_t lasers;
    } cases[] = {{"EASY", 0, 0}, {"NORMAL", 30, 0}, {"HARD", 40, 0}, {"LUNATIC", 48, 0}, {"ABYSS", 80, 5}};
    auto phase = std::make_unique<stg_test::RecordingEnemy>(&phaseLog);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        scene->difficulty = difficultyFromName(c.difficulty);
        g_bulletManager->pending.clear();
        g_bulletManager->layer3.clear();
        g_effectManager->layers[2].clear();
        // With a burst frame of 0 the first update already bursts the balloon.
        Shot_water_balloon3 b(balloon(), {.burstFrame = 0,
                                             .generation = 3,
                                             .owner = phase.get(),
                                             .makeCircle = [](double, double, const EnemyBase* owner, int generation) {
                                                 return std::make_shared<MarkerEffect>(owner, generation);
                                             }});
        b.update();
        EXPECT_TRUE(b.dead);
        const auto circles = effectsIn<MarkerEffect>(2);
        ASSERT_EQ(circles.size(), 1u);
        EXPECT_EQ(circles[0]->owner, phase.get());
        EXPECT_EQ(circles[0]->generation, 3);
        EXPECT_EQ(pendingOf<Shot_water_ring>().size(), c.rings);
        // The lasers go to layer3 and not to the pending queue, so they are counted apart from the
        // rings.
        EXPECT_EQ(g_bulletManager->layer3.size(), c.lasers);
    }
    // A phase that is gone reaches the circle as null.
    phase.reset();
    g_effectManager->layers[2].clear();
    // The owner is left out here, and makeCircle then receives null, so a circle has to cope with
    // having no owner.
    Shot_water_balloon3 b(balloon(), {.burstFrame = 0, .makeCircle = [](double, double, const EnemyBase* owner, int) {
        return std::make_shared<MarkerEffect>(owner, 0);
    }});
    b.update();
    ASSERT_EQ(effectsIn<MarkerEffect>(2).size(), 1u);
    EXPECT_EQ(effectsIn<MarkerEffect>(2)[0]->owner, nullptr);
}

TEST_F(WaterBalloonTest, RingBulletSwingsAboutItsCentreFor601Updates)
{
    scene->difficulty = Difficulty::Normal;
    Shot_water_ring ring({.x = 224, .y = 240, .speed = 0.1, .angle = 0, .kind = "KOU", .colour = "BLUE"},
        {.freqX = 0.25, .freqY = 0.375});
    int updates = 0;
    while (!ring.dead) {
        ring.update();
        ++updates;
        ASSERT_LE(std::hypot(ring.x - 224.0, ring.y - 240.0), ring.radius);
    }
    EXPECT_EQ(updates, 601);
    // For this bullet speed is a turn in degrees per update: 601 * 0.1 = 60.1. The swing moves it
    // without using speed as a distance.
    EXPECT_NEAR(ring.angle, 60.1, 1e-6);
}

TEST_F(WaterBalloonTest, AquariumBulletBouncesOffTheWalls)
{
    Shot_aquarium left({.x = 31, .y = 240, .speed = 1.0, .angle = 170, .kind = "TSUBU", .colour = "LBLUE"});
    // Dividing by the cosine makes the horizontal step exactly 1 although the path is slanted, so
    // the bullet goes from 31 to 30.
    left.speed = 1.0 / -std::cos(170.0 * 0.017453293);
    left.update(); // to x = 30
    // The position is mirrored about 32: 2 * 32 - 30 = 34. The angle is mirrored too, 180 - 170 =
    // 10, so the bullet flies away from the wall.
    EXPECT_NEAR(left.x, 34.0, 1e-9);
    EXPECT_DOUBLE_EQ(left.angle, 10.0);

    Shot_aquarium bottom({.x = 224, .y = 460, .speed = 1.0, .angle = 80, .kind = "TSUBU", .colour = "LBLUE"});
    bottom.speed = 10.0 / std::sin(80.0 * 0.017453293);
    bottom.update(); // to y = 470
    // Mirrored about 464: 2 * 464 - 470 = 458, and the angle becomes 360 - 80 = 280, which points
    // up.
    EXPECT_NEAR(bottom.y, 458.0, 1e-9);
    EXPECT_DOUBLE_EQ(bottom.angle, 280.0);
}

TEST_F(WaterBalloonTest, AquariumBulletEasesToItsCruiseSpeed)
{
    Shot_aquarium fish({.x = 224, .y = 240, .speed = 1.5, .angle = 0, .kind = "TSUBU", .colour = "LBLUE"});
    // Set by hand, so that the speed to settle at is known.
    fish.cruiseSpeed = 0.75;
    // After 37 updates the speed is still above the target; the 38th lands on 0.75 without passing
    // below it.
    for (int i = 0; i < 37; ++i)
        fish.update();
    EXPECT_GT(fish.speed, 0.75);
    fish.update();
    EXPECT_DOUBLE_EQ(fish.speed, 0.75);
}

} // namespace
} // namespace bullet_test
