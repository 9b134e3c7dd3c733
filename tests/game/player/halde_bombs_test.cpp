// Halde's bombs: the eight bits with their blasts, the cancelling and the
// call of the items; the magic circle that swallows bullets and lasers.
#include <cmath>

#include <gtest/gtest.h>

#include "game/bullet/laser.h"
#include "game/framework/fade_effects.h"
#include "game/player/bomb_background.h"
#include "game/player/halde.h"
#include "game/player/halde_bombs.h"
#include "game/stg/items.h"
#include "tests/game/player/halde_pomelin_fixture.h"

namespace {

// Checks Halde's two bombs by calling bomb() on the player and stepping the scene. The unfocused
// one keeps bits and bars on the player, cancels bullets, calls items and strikes enemies in four
// blasts; the focused one puts an EF_magic_extractor into effect layer 8. That circle's rules for
// absorbing bullets and lasers and paying with rain items are tested on one built directly and
// updated by hand. Halde only names the player class and character for CharacterTest.
struct Halde {
    using Class = PlayerHalde;
    static constexpr const char* kName = "HALDE";
};

class HaldeBombsTest : public player_test::CharacterTest<Halde> {
protected:
    static std::size_t rainItems()
    {
        std::size_t count = 0;
        for (const auto& item : *g_items)
            count += dynamic_cast<ItemRain*>(item.get()) != nullptr;
        return count;
    }

    // The difficulty is set before the circle is built, since it decides what an item costs. The
    // circle is not given to the effect manager, so the test calls update itself.
    std::shared_ptr<EF_magic_extractor> makeExtractor(const std::string& difficulty, double x = 200.0,
        double y = 200.0)
    {
        scene->difficulty = difficultyFromName(difficulty);
        return std::make_shared<EF_magic_extractor>(x, y);
    }
};

TEST_F(HaldeBombsTest, UnfocusedBombSpiralsThenBlastsEveryEnemyFourTimes)
{
    auto enemy = addEnemy(600.0, 900.0, 1000); // off screen: still struck
    auto immune = addEnemy(100.0, 100.0, 1000);
    immune->damageImmune = true;
    auto ghost = addEnemy(150.0, 100.0, 1000);
    ghost->intangible = true;

    ASSERT_TRUE(player().bomb());
    EXPECT_EQ(player().bombTimer, 360);
    EXPECT_EQ(player().invincibleTimer, 480);
    EXPECT_TRUE(player().bombActive);
    EXPECT_EQ(overwriteVoices("BIG_NOISE"), 1u);
    const auto backs = effectsIn<EF_bomb_back>(6);
    ASSERT_EQ(backs.size(), 1u);
    EXPECT_DOUBLE_EQ(backs[0]->x, 224.0);
    EXPECT_EQ(backs[0]->duration, 300);

    // The bars close two quadrilaterals of bits.
    EXPECT_EQ(player().bombBars[0]->from, player().bombBits[0].get());
    EXPECT_EQ(player().bombBars[0]->to, player().bombBits[7].get());
    EXPECT_EQ(player().bombBars[7]->to, player().bombBits[1].get());

    steps(90);
    // At the peak of the spiral the outer bit stands 360 out, the bar between
    // two bits spans them.
    const auto& outer = *player().bombBits[7];
    // The 90th update works with an angle of 88 degrees, so the distance is 360 * sin(88 degrees),
    // about 359.8.
    EXPECT_NEAR(std::hypot(outer.x - 224.0, outer.y - 240.0), 360.0 * std::sin(88 * 0.017453293), 1e-6);
    EXPECT_FALSE(effectsIn<EF_afterimage>(8).empty());

    steps(90);
    EXPECT_EQ(enemy->hp, 1000);
    step(); // bit frame 180: the first blast
    EXPECT_EQ(enemy->hp, 850);
    EXPECT_EQ(immune->hp, 1000);
    EXPECT_EQ(ghost->hp, 1000);
    // The immune enemy scores like the plain one and the intangible one does not: 2 * 10 a blast,
    // so 80 after four. A blast takes 150: 1000 to 850, and 400 after the fourth.
    EXPECT_EQ(scene->score, 20u);
    EXPECT_EQ(effectsIn<EF_explode>(5).size(), 8u);

    steps(118); // 299 updates in all
    EXPECT_TRUE(player().bombActive);
    EXPECT_EQ(enemy->hp, 400);
    EXPECT_EQ(scene->score, 80u);
    step();
    EXPECT_FALSE(player().bombActive);
    EXPECT_FALSE(player().bombEnded);
    // The bits are released with the bomb, so outer above must not be used from here on.
    for (const auto& bit : player().bombBits)
        EXPECT_EQ(bit, nullptr);
}

TEST_F(HaldeBombsTest, BlastsPlayWithNoEnemyOnTheField)
{
    player().bomb();
    steps(300);
    EXPECT_EQ(overwriteVoices("BIG_EXPLODE"), 1u);
    EXPECT_EQ(scene->score, 0u);
    EXPECT_FALSE(player().bombActive);
}

TEST_F(HaldeBombsTest, UnfocusedBombCancelsBulletsAndCallsItemsEveryFrame)
{
    auto item = std::make_shared<player_test::StillItem>();
    g_items->push_back(item);
    auto fixed = addBullet(100.0, 100.0, 0, false);
    player().bomb();
    step();
    EXPECT_EQ(item->state, 2);
    EXPECT_TRUE(item->autoCollected);

    // Bullet and item appear after the bomb has begun, so they show that the sweep runs again on
    // later frames and not just at the start.
    auto later = addBullet(100.0, 120.0, 2);
    auto laterItem = std::make_shared<player_test::StillItem>();
    g_items->push_back(laterItem);
    step();
    EXPECT_TRUE(later->dead);
    EXPECT_FALSE(fixed->dead);
    EXPECT_TRUE(laterItem->autoCollected);
}

TEST_F(HaldeBombsTest, FocusedBombRaisesTheMagicCircle)
{
    player().focused = true;
    ASSERT_TRUE(player().bomb());
    EXPECT_EQ(player().bombTimer, 300);
    EXPECT_EQ(player().invincibleTimer, 480);
    // The focused bomb leaves bombActive false; the circle lives as an effect of its own for 300
    // updates.
    EXPECT_FALSE(player().bombActive);
    EXPECT_EQ(overwriteVoices("BOMB"), 1u);
    ASSERT_EQ(effectsIn<EF_magic_extractor>(8).size(), 1u);
    ASSERT_EQ(effectsIn<EF_bomb_back>(6).size(), 1u);
    EXPECT_DOUBLE_EQ(effectsIn<EF_bomb_back>(6)[0]->y, player().y);

    steps(299);
    EXPECT_EQ(effectsIn<EF_magic_extractor>(8).size(), 1u);
    step();
    EXPECT_TRUE(effectsIn<EF_magic_extractor>(8).empty());
}

TEST_F(HaldeBombsTest, MagicCircleSwallowsErasableBulletsWithinReach)
{
    auto circle = makeExtractor("EASY");
    // Reach is the circle's 64 plus the bullet's radius, and the distance must be less: half a
    // unit short is taken, exactly at reach is not.
    const double reach = 64.0 + g_shotRadiusTable["TSUBU"];
    auto inside = addBullet(200.0 + reach - 0.5, 200.0, 1);
    auto edge = addBullet(200.0, 200.0 + reach, 0);
    auto fixed = addBullet(200.0, 200.0, 0, false);
    auto resting = addBullet(210.0, 200.0, 2);
    resting->active = false;

    circle->update();
    EXPECT_TRUE(inside->dead);
    EXPECT_FALSE(edge->dead);
    EXPECT_FALSE(fixed->dead);
    EXPECT_FALSE(resting->dead);
    EXPECT_EQ(overwriteVoices("KATA"), 1u);
    // One bullet on EASY pays nothing yet.
    EXPECT_EQ(circle->absorbed, 1);
    EXPECT_EQ(rainItems(), 0u);

    addBullet(190.0, 200.0);
    addBullet(190.0, 210.0);
    circle->update();
    // Payment goes on while absorbed is greater than the cost. On EASY the cost is 1: 1 + 2 = 3
    // bullets pay two items and leave 1, which is why the first bullet alone paid none.
    EXPECT_EQ(rainItems(), 2u);
    EXPECT_EQ(circle->absorbed, 1);
}

TEST_F(HaldeBombsTest, MagicCirclePaysByDifficultyAndCountsALaserAsFive)
{
    const std::pair<const char*, int> costs[] = {
        {"EASY", 1}, {"NORMAL", 1}, {"HARD", 2}, {"LUNATIC", 4}, {"ABYSS", 8}, {"SOMETHING", 1}};
    for (const auto& [name, cost] : costs)
        EXPECT_EQ(extractorItemCost(difficultyFromName(name)), cost) << name;

    auto circle = makeExtractor("ABYSS");
    LaserArgs args;
    args.x = 100.0;
    args.y = 100.0;
    args.kind = "SET";
    args.colour = "RED";
    auto laser = std::make_shared<SetLaser_Normal>(args, SetLaser_Normal::Params{});
    // The right edge at x 160 is 40 from the circle's centre at 200, inside its 64.
    const float quad[4][2] = {{150.0f, 0.0f}, {160.0f, 0.0f}, {150.0f, 400.0f}, {160.0f, 400.0f}};
    std::copy(&quad[0][0], &quad[0][0] + 8, &laser->hitQuad[0][0]);
    laser->active = true;
    g_bulletManager->addLaser(laser);
    for (int i = 0; i < 4; ++i)
        addBullet(200.0, 200.0);

    circle->update();
    EXPECT_TRUE(laser->dead);
    EXPECT_EQ(rainItems(), 1u);
    // The laser's 5 and four bullets make 9; at a cost of 8 that pays one item and leaves 1.
    EXPECT_EQ(circle->absorbed, 1);
}

TEST_F(HaldeBombsTest, ExplosionSwellsToItsSizeAndFades)
{
    EF_explode explode(60, 12.0, 224.0, 240.0);
    std::vector<double> scales;
    for (int i = 0; i < 4; ++i) {
        explode.update();
        scales.push_back(explode.scale);
    }
    // These are 0, 0.2, 0.6 and then the whole of the size 12.
    const double expected[4] = {0.0, 2.4, 7.2, 12.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(scales[static_cast<std::size_t>(i)], expected[i], 1e-12) << i;
    // 4 + 55 = 59 updates, one short of the length of 60.
    for (int i = 4; i < 59; ++i)
        explode.update();
    EXPECT_FALSE(explode.dead);
    explode.update();
    EXPECT_TRUE(explode.dead);
    EXPECT_NEAR(explode.alpha, 0.0, 1e-9);
}

} // namespace
