// The garden: rosette and flower emitters, flowers whose petals wait for
// rain, and the rain drops.
#include <cmath>
#include <memory>

#include "game/bullet/bullet_feedback.h"
#include "game/bullet/common_shots.h"
#include "game/bullet/flower_bullets.h"
#include "tests/game/bullet/bullet_fixture.h"

namespace bullet_test {
namespace {

// Fixture for the garden, where layers divide the roles: petals in 0, flower centres in 1, rain in
// 2. Petals look for drops on them, and each petal that goes lowers its centre's count of live
// petals; at zero the centre ends. The idle player has no radii and stands aside.
class FlowerBulletTest : public BulletTest {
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
        scene->difficulty = Difficulty::Easy;
    }

    // A flower centre with its five petals in the layers, unfolded.
    std::shared_ptr<Shot_flower_parent> plantFlower(double x, double y)
    {
        // The centre makes its petals in its own updates. Each update is followed by commit(),
        // which brings pending bullets into their layers, so the petals take part from then on.
        // After the 60 further frames the petals are 15 from the centre and the centre has full
        // size.
        auto centre = std::make_shared<Shot_flower_parent>(
            ShotArgs{.x = x, .y = y, .kind = "SYOU", .colour = "YELLOW", .erasable = false},
            Shot_flower_parent::Params{.turnFlag = true});
        g_bulletManager->add(centre, 1);
        g_bulletManager->update();
        g_bulletManager->commit();
        for (int i = 0; i < 60; ++i) {
            g_bulletManager->update();
            g_bulletManager->commit();
        }
        return centre;
    }

    // The drop is merely created. The caller chooses how it enters layer 2, so a test can also
    // place a dead one there.
    static std::shared_ptr<Shot_flower_rain> dropAt(double x, double y)
    {
        return std::make_shared<Shot_flower_rain>(ShotArgs{.x = x, .y = y, .kind = "KOU", .colour = "LBLUE"},
            Shot_flower_rain::Params{});
    }
};

// On Easy a volley is four shots 90 degrees apart, which start at rest and speed up to 1.5. They
// are read from the pending list because this test does not call commit().
TEST_F(FlowerBulletTest, RosetteEmitterFiresOnItsPeriodAndEndsAtItsLifetime)
{
    auto emitter = std::make_shared<Shot_make_flower>(
        ShotArgs{.speed = 6, .angle = 10, .kind = "", .colour = ""}, Shot_make_flower::Params{.lifetime = 180});
    g_bulletManager->add(emitter, 0);
    g_bulletManager->update();
    auto ice = pendingOf<CommonShot_AccelSpeed>();
    ASSERT_EQ(ice.size(), 4u);
    const double first[] = {60, 150, 240, 330};
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(ice[k]->angle, first[k]);
        EXPECT_DOUBLE_EQ(ice[k]->speed, 0.0);
        EXPECT_DOUBLE_EQ(ice[k]->speedLimit, 1.5);
    }
    auto marks = pendingOf<Shot_small>();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_DOUBLE_EQ(marks[0]->shrinkStep, 0.025);
    EXPECT_DOUBLE_EQ(marks[0]->x, emitter->x);

    // The volley checked above is the first. Clearing the list before each update makes a
    // non-empty list mean exactly one new volley.
    int volleys = 1;
    while (!emitter->dead) {
        g_bulletManager->pending.clear();
        g_bulletManager->update();
        if (!g_bulletManager->pending.empty())
            ++volleys;
    }
    EXPECT_EQ(volleys, 12);
    // The emitter ends on the frame equal to its lifetime, not one later.
    EXPECT_EQ(emitter->frame, 180);
}

TEST_F(FlowerBulletTest, FlowerEmitterAlternatesTheTurnOfItsFlowers)
{
    // This emitter is stepped directly without being in a layer, so just its flowers reach the
    // manager. Sixteen updates are enough for two of them, one turning each way.
    Shot_make_flower2 emitter({.kind = "", .colour = ""}, {.lifetime = 0});
    for (int i = 0; i < 16; ++i)
        emitter.update();
    auto flowers = pendingOf<Shot_flower_parent>();
    ASSERT_EQ(flowers.size(), 2u);
    EXPECT_TRUE(flowers[0]->turnFlag);
    EXPECT_FALSE(flowers[1]->turnFlag);
    // A flower starts at size 0 and unfolds in later frames.
    EXPECT_DOUBLE_EQ(flowers[0]->scaleX, 0.0);
    for (const auto& [bullet, layer] : g_bulletManager->pending)
        EXPECT_EQ(layer, 1);
    // A lifetime of 0 never ends it.
    EXPECT_FALSE(emitter.dead);
}

// A petal takes a single drop even when two lie on it. The second must survive, and the centre
// counts 5 - 1 = 4.
TEST_F(FlowerBulletTest, PetalsUnfoldAroundTheCentreAndSwallowOneDropEach)
{
    auto centre = plantFlower(224, 200);
    auto petals = layerOf<Shot_flower_child>(0);
    ASSERT_EQ(petals.size(), 5u);
    Shot_flower_child& petal = *petals[0];
    EXPECT_NEAR(std::hypot(petal.x - 224.0, petal.y - 200.0), 15.0, 1e-9);
    EXPECT_NEAR(centre->scaleX, 1.0, 1e-9);

    // Two drops on the petal: it takes the first one only.
    auto first = dropAt(petal.x, petal.y);
    auto second = dropAt(petal.x + 1, petal.y);
    g_bulletManager->add(first, 2);
    g_bulletManager->add(second, 2);
    // The velocities are zeroed so that both drops are still on the petal when it looks for rain.
    first->vy = second->vy = 0.0;
    // Taken before the drop lands: neither the update that releases the petal nor the next one may
    // turn it further.
    const double angleBefore = petal.angle;
    g_bulletManager->update();
    EXPECT_TRUE(petal.released);
    EXPECT_TRUE(first->dead);
    EXPECT_FALSE(second->dead);
    EXPECT_EQ(centre->livePetals, 4);
    // It flies off outward along the angle it reached.
    g_bulletManager->update();
    EXPECT_DOUBLE_EQ(petal.angle, angleBefore);
    EXPECT_GT(petal.speed, 0.0);
}

// The search has to step over a null slot and a dead drop without stopping. The order in the layer
// is the point here: both come before the live drop.
TEST_F(FlowerBulletTest, PetalsPassOverEmptySlotsAndDeadDropsOnTheirWayToALiveOne)
{
    auto centre = plantFlower(224, 200);
    auto petals = layerOf<Shot_flower_child>(0);
    ASSERT_EQ(petals.size(), 5u);
    Shot_flower_child& petal = *petals[0];

    // A cancelled drop on the petal stays where it is; the live one behind
    // it is taken.
    auto gone = dropAt(petal.x, petal.y);
    gone->dead = true;
    auto live = dropAt(petal.x, petal.y);
    gone->vy = live->vy = 0.0;
    // Pushing straight into the layer gives control over the slots, including the null one.
    g_bulletManager->layer(2)->push_back(nullptr);
    g_bulletManager->layer(2)->push_back(gone);
    g_bulletManager->layer(2)->push_back(live);
    g_bulletManager->update();
    EXPECT_TRUE(petal.released);
    EXPECT_TRUE(live->dead);
    EXPECT_EQ(centre->livePetals, 4);
    // Only the drop that was taken bursts.
    EXPECT_EQ(effectsIn<EF_bullet_delete>(2).size(), 1u);
}

// All five petals find their drop in the same update, and the centre still ends within that
// update.
TEST_F(FlowerBulletTest, TheFifthDropEndsTheCentreWithItsSparkle)
{
    auto centre = plantFlower(224, 200);
    for (Shot_flower_child* petal : layerOf<Shot_flower_child>(0))
        g_bulletManager->add(dropAt(petal->x, petal->y), 2);
    g_bulletManager->update();
    EXPECT_EQ(centre->livePetals, 0);
    EXPECT_TRUE(centre->dead);
    EXPECT_EQ(effectsIn<EF_bullet_delete>(2).size(), 6u); // five drops and the centre
}

// The countdown is tied to a petal's removal, not to rain. Four dead petals leave the count at 1
// without any sparkle, and the fifth ends the centre.
TEST_F(FlowerBulletTest, PetalsThatGoUnopenedStillCountDownTheirFlower)
{
    auto centre = plantFlower(224, 200);
    // Gone without rain (left the field, or cancelled alone).
    g_effectManager->clearLayer(2);
    auto petals = layerOf<Shot_flower_child>(0);
    for (std::size_t i = 0; i + 1 < petals.size(); ++i)
        petals[i]->dead = true;
    g_bulletManager->update();
    EXPECT_EQ(centre->livePetals, 1);
    EXPECT_FALSE(centre->dead);
    EXPECT_TRUE(effectsIn<EF_bullet_delete>(2).empty());
    // The last one ends the centre with its sparkle.
    petals.back()->dead = true;
    // Removing the dead without an update is enough, which shows that the count changes at the
    // removal and not in a petal's own step.
    g_bulletManager->removeDead();
    EXPECT_EQ(centre->livePetals, 0);
    EXPECT_TRUE(centre->dead);
    EXPECT_EQ(effectsIn<EF_bullet_delete>(2).size(), 1u);
}

// Emptying the layers is different from dying: the petals go, but the count stays at 5 and no
// effect is made.
TEST_F(FlowerBulletTest, EmptyingTheLayersLetsPetalsGoWithoutTouchingTheirFlower)
{
    auto centre = plantFlower(224, 200);
    g_effectManager->clearLayer(2);
    g_bulletManager->clearLayers();
    EXPECT_EQ(centre->livePetals, 5);
    EXPECT_FALSE(centre->dead);
    EXPECT_TRUE(effectsIn<EF_bullet_delete>(2).empty());

    // The same at shutdown, with the centre still in its layer.
    auto other = plantFlower(100, 100);
    // Destroying the manager destroys the petals while the test still holds the centre, so a petal
    // reporting to its flower here would show up in the count.
    g_bulletManager.reset();
    EXPECT_EQ(other->livePetals, 5);
    EXPECT_TRUE(effectsIn<EF_bullet_delete>(2).empty());
}

TEST_F(FlowerBulletTest, UnopenedFlowersVanishOnNormalAndFallOnHard)
{
    for (const char* difficulty : {"NORMAL", "HARD"}) {
        SCOPED_TRACE(difficulty);
        // Set before planting, so that the flower lives its whole life on the difficulty under
        // test.
        scene->difficulty = difficultyFromName(difficulty);
        g_bulletManager->clearLayers();
        auto centre = plantFlower(224, 100);
        // Long enough for the flower to give up waiting for rain; what happens then depends on the
        // difficulty.
        for (int i = 0; i < 602; ++i)
            g_bulletManager->update();
        const bool hard = std::string(difficulty) == "HARD";
        if (hard) {
            auto petals = layerOf<Shot_flower_child>(0);
            ASSERT_EQ(petals.size(), 5u);
            EXPECT_TRUE(petals[0]->released);
            EXPECT_GT(petals[0]->tintA, 0.3f);
            g_bulletManager->update();
            // The release itself adds no speed, so one update later the petal has made a single
            // step of 1.5 * 0.03 = 0.045.
            EXPECT_NEAR(petals[0]->speed, 1.5 * 0.03, 1e-9);
        } else {
            EXPECT_TRUE(layerOf<Shot_flower_child>(0).empty());
            EXPECT_TRUE(centre->dead);
        }
    }
}

// The velocity changes before the angle is taken: vy goes from -1 to -0.97 in the first update,
// and the angle is that of (1, -0.97), about -44.1 degrees.
TEST_F(FlowerBulletTest, RainAcceleratesToItsLimitAndPointsAlongItsMotion)
{
    Shot_flower_rain drop({.x = 224, .y = 100, .kind = "KOU", .colour = "LBLUE"},
        {.vx = 1.0, .vy = -1.0, .ax = 0.0, .ay = 0.03, .limitX = 0.0, .limitY = 5.0});
    drop.update();
    EXPECT_NEAR(drop.angle, std::atan2(-0.97, 1.0) * 57.29577951, 1e-9);
    for (int i = 0; i < 400 && !drop.dead; ++i)
        drop.update();
    // With no acceleration in x, a limit of 0 must not pull vx down to 0.
    EXPECT_DOUBLE_EQ(drop.vx, 1.0);
    // From -1 to 5 takes about 6 / 0.03 = 200 updates, and vy is then held exactly at the limit.
    EXPECT_DOUBLE_EQ(drop.vy, 5.0);
}

} // namespace
} // namespace bullet_test
