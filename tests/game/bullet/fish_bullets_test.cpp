// The fish made of bullets: the big fish's cycle and the small spiralling
// fish, and children that end with their parent.
#include <cmath>
#include <memory>

#include "game/bullet/common_shots.h"
#include "game/bullet/fish_bullets.h"
#include "game/bullet/fish_ring_emitter.h"
#include "tests/game/bullet/bullet_fixture.h"

namespace bullet_test {
namespace {

// Fixture for fish built from a parent shot and children that take their place from it each frame.
// The player stands straight below the field centre with no radii, so aiming gives a known angle
// and nothing is hit.
class FishBulletTest : public BulletTest {
protected:
    void SetUp() override
    {
        BulletTest::SetUp();
        if (HasFatalFailure())
            return;
        // The radii of the shot kinds used here are entered by hand, so the tests do not depend on
        // loaded data.
        g_shotRadiusTable["TYUU"] = 5.0;
        g_shotRadiusTable["UROKO"] = 3.0;
        // Far from the fish's paths: it is aimed straight down at the start.
        player()->x = 224.0;
        player()->y = 470.0;
        player()->hitRadius = 0.0;
        player()->grazeRadius = 0.0;
        scene->difficulty = Difficulty::Hard;
    }

    // The parent itself cannot be erased; the small fish's scales are nevertheless expected to be
    // erasable.
    static ShotArgs invisible() { return {.kind = "", .colour = "", .erasable = false}; }
};

// The first update handles frame 0, so after n updates frame n - 1 has been handled. That is why
// 481 updates are needed to see the scattering of frame 480 and 796 to see the restart of frame
// 795.
TEST_F(FishBulletTest, FirstUpdateMakesTheFishOnceAndTheCycleRestartsAfter796Updates)
{
    auto fish = std::make_shared<Shot_fish_parent>(invisible());
    g_bulletManager->add(fish, 0);
    g_bulletManager->update();
    EXPECT_TRUE(fish->spawned);
    EXPECT_TRUE(fish->regroup);
    // The player is directly below the fish and y grows downward, so the aim is 90 degrees.
    EXPECT_NEAR(fish->angle, 90.0, 1e-6);
    EXPECT_EQ(layerOf<Shot_fish_child>(0).size(), 32u);
    ASSERT_EQ(layerOf<Shot_fish_child>(1).size(), 1u); // the eye, darkened
    EXPECT_FLOAT_EQ(layerOf<Shot_fish_child>(1)[0]->tintA, 0.75f);

    // It swims toward the aimed point from frame 60 and scatters at 480.
    for (int i = 1; i < 481; ++i)
        g_bulletManager->update();
    EXPECT_TRUE(fish->scatter);
    EXPECT_GT(fish->y, STG_CENTER_Y);
    for (int i = 481; i < 796; ++i)
        g_bulletManager->update();
    // Frame 795 put it back on the field centre without a frame step.
    EXPECT_EQ(fish->frame, 0);
    EXPECT_FALSE(fish->scatter);
    EXPECT_DOUBLE_EQ(fish->x, STG_CENTER_X);
    EXPECT_DOUBLE_EQ(fish->y, STG_CENTER_Y);
    // A second cycle must reuse the children: the count stays at 32 + 1 = 33 instead of doubling.
    g_bulletManager->update();
    EXPECT_EQ(layerOf<Shot_fish_child>(0).size() + layerOf<Shot_fish_child>(1).size(), 33u);
}

// The nose sits 64 ahead of the parent along its heading. After 100 updates the fish is swimming,
// so a match this close shows that the child uses the parent's position of the same frame.
TEST_F(FishBulletTest, ChildrenFollowRigidlyWhileTheParentSwims)
{
    auto fish = std::make_shared<Shot_fish_parent>(invisible());
    g_bulletManager->add(fish, 0);
    for (int i = 0; i < 100; ++i)
        g_bulletManager->update();
    const Shot_fish_child* nose = layerOf<Shot_fish_child>(0)[0];
    // The factor is the rounded degree-to-radian constant, used here so that the expected value
    // carries the same rounding.
    EXPECT_NEAR(nose->x, fish->x + 64.0 * std::cos(fish->angle * 0.017453293), 1e-6);
    EXPECT_NEAR(nose->y, fish->y + 64.0 * std::sin(fish->angle * 0.017453293), 1e-6);
}

TEST_F(FishBulletTest, ChildrenEndInTheirNextUpdateOnceTheParentIsGone)
{
    auto fish = std::make_shared<Shot_fish_parent>(invisible());
    g_bulletManager->add(fish, 0);
    g_bulletManager->update();
    // Removed from the manager: no owner keeps it alive.
    fish->dead = true;
    // Dropping the test's own reference matters: the children recognise the end of their parent by
    // its being gone, and this pointer would keep it alive.
    fish.reset();
    // Two updates leave room for the fish to leave its layer and for the children to find it gone.
    g_bulletManager->update();
    g_bulletManager->update();
    EXPECT_TRUE(layerOf<Shot_fish_child>(0).empty());
    EXPECT_TRUE(layerOf<Shot_fish_child>(1).empty());
}

// The fish circles outward at 0.5 per update. A radius of 355 takes 355 / 0.5 = 710 steps, and the
// fish is dead one update later, at 711.
TEST_F(FishBulletTest, SmallFishSpiralsOutAndEndsPast355WithItsScales)
{
    auto fish = std::make_shared<Shot_fish_parent2>(
        invisible(), Shot_fish_parent2::Params{.childAngle = 90, .angularSpeed = 1.0, .radialSpeed = 0.5});
    g_bulletManager->add(fish, 0);
    g_bulletManager->update();
    auto scales = layerOf<Shot_fish_child2>(0);
    ASSERT_EQ(scales.size(), 18u);
    EXPECT_TRUE(scales[0]->erasable);
    // The scale comes from a float constant, and 1.1f widened to double is not 1.1, so the
    // expected value is widened the same way.
    EXPECT_DOUBLE_EQ(scales[0]->scaleX, static_cast<double>(1.1f));

    g_bulletManager->update();
    // Turned with the fish: parent angle + childAngle + offset.
    EXPECT_DOUBLE_EQ(scales[0]->angle, fish->angle + 90.0);
    EXPECT_NEAR(scales[0]->x, fish->x + 48.0 * std::cos(scales[0]->angle * 0.017453293), 1e-9);

    // Two updates have already run above; the limit of 1000 ends the loop should the fish not die.
    int updates = 2;
    while (!fish->dead && updates < 1000) {
        g_bulletManager->update();
        ++updates;
    }
    EXPECT_EQ(updates, 711);
    g_bulletManager->update();
    // The layer is asked again because the earlier list holds plain pointers, which are no longer
    // valid once the scales are removed.
    EXPECT_TRUE(layerOf<Shot_fish_child2>(0).empty());
}

// The fish mid-boss's ring emitter.
struct RingPhase : stg_test::RecordingEnemy {
    using RecordingEnemy::RecordingEnemy;
    // The emitter reads the radius through a pointer into this object, so it must not follow that
    // pointer after the phase is destroyed.
    double ringRadius = 100.0;
};

class FishRingTest : public FishBulletTest {
protected:
    // Without a phase both the owner and the radius pointer are null; the address of the member is
    // taken just when there is an object.
    std::shared_ptr<Shot_nerel> makeEmitter(RingPhase* phase)
    {
        auto emitter = std::make_shared<Shot_nerel>(
            ShotArgs{.speed = 1.0, .angle = 0, .kind = "SHINREI", .colour = "BLUE"},
            Shot_nerel::Params{.owner = phase, .ringRadius = phase ? &phase->ringRadius : nullptr});
        g_bulletManager->add(emitter, 0);
        return emitter;
    }
    stg_test::Log phaseLog;
};

// The player at the field centre is at distance 0, inside the ring of 100; at y 470 the distance
// is 230, outside. The emitter starts at angle 0, hence x 224 + 100 = 324.
TEST_F(FishRingTest, FiresBlueInsideAndRedOutsideFromTheRingPosition)
{
    scene->difficulty = Difficulty::Easy;
    auto phase = std::make_unique<RingPhase>(&phaseLog);
    auto emitter = makeEmitter(phase.get());
    player()->x = 224.0;
    player()->y = 240.0; // inside
    g_bulletManager->update();
    EXPECT_DOUBLE_EQ(emitter->x, 324.0);
    EXPECT_DOUBLE_EQ(emitter->y, 240.0);
    auto blue = layerOf<CommonShot_Normal>(1);
    ASSERT_EQ(blue.size(), 4u);
    EXPECT_EQ(blue[0]->colour(), "BLUE");
    // Layer 1 is walked after the emitter's layer: the scales move at once.
    EXPECT_NEAR(blue[0]->x, 324.0 - 0.75, 0.01);
    // Cosines are compared because the same direction may be stored as 180 or -180 degrees.
    EXPECT_NEAR(std::cos(blue[0]->angle * 0.017453293), -1.0, 1e-3); // toward the centre
    EXPECT_NEAR(std::cos(blue[2]->angle * 0.017453293), 1.0, 1e-3);  // and away from it

    // Staying inside: the next emission 180 frames later.
    for (int i = 0; i < 179; ++i)
        g_bulletManager->update();
    // After 179 further updates nothing new has come; the next one completes the 180 and adds
    // four.
    EXPECT_EQ(layerOf<CommonShot_Normal>(1).size(), 4u);
    g_bulletManager->update();
    EXPECT_EQ(layerOf<CommonShot_Normal>(1).size(), 8u);

    // Outside: red at once.
    player()->y = 470.0;
    g_bulletManager->update();
    auto all = layerOf<CommonShot_Normal>(1);
    ASSERT_EQ(all.size(), 12u);
    // New shots are appended, so the last one belongs to the latest volley.
    EXPECT_EQ(all.back()->colour(), "RED");
}

// Changing sides fires at once and does not wait for the 180 frames. The player jumps between
// distance 0 and 230 on every update, so six updates give six volleys of four.
TEST_F(FishRingTest, CrossingTheRingEveryFrameFiresEveryFrame)
{
    scene->difficulty = Difficulty::Normal;
    auto phase = std::make_unique<RingPhase>(&phaseLog);
    makeEmitter(phase.get());
    for (int i = 0; i < 6; ++i) {
        player()->y = (i % 2 == 0) ? 240.0 : 470.0;
        g_bulletManager->update();
        EXPECT_EQ(layerOf<CommonShot_Normal>(1).size(), 4u * static_cast<std::size_t>(i + 1));
    }
}

TEST_F(FishRingTest, KeepsTheLastRadiusOnceThePhaseIsGoneAndSitsOnTheCentreWithout)
{
    auto phase = std::make_unique<RingPhase>(&phaseLog);
    auto emitter = makeEmitter(phase.get());
    // One update must run while the phase lives, so that the emitter has read the radius it is to
    // keep.
    g_bulletManager->update();
    phase.reset();
    g_bulletManager->update();
    EXPECT_DOUBLE_EQ(emitter->orbitRadius, 100.0);

    auto orphan = makeEmitter(nullptr);
    g_bulletManager->update();
    EXPECT_DOUBLE_EQ(orphan->orbitRadius, 0.0);
    EXPECT_DOUBLE_EQ(orphan->x, STG_CENTER_X);
}

} // namespace
} // namespace bullet_test
