// The families' paths, volleys by difficulty, fades and lifetimes, stepped
// frame by frame with the enemy alone.
#include <cmath>
#include <functional>
#include <memory>

#include "game/enemy/fairy.h"
#include "game/enemy/ghost.h"
#include "game/enemy/ice.h"
#include "game/enemy/karasu.h"
#include "game/enemy/kedama.h"
#include "game/enemy/onmyou.h"
#include "game/enemy/sunflower.h"
#include "game/stg/items.h"
#include "tests/game/enemy/zako_fixture.h"

namespace zako_test {
namespace {

using Maker = std::function<std::shared_ptr<EnemyBase>()>;

const char* const DIFFICULTIES[] = {"EASY", "NORMAL", "HARD", "LUNATIC", "ABYSS", "EXTRA"};

// Steps a fresh enemy until it ends (or for at most limit updates) and
// counts the bullets of every layer it left.
struct Volleys {
    std::size_t bullets[5] = {};
    int updates = 0;
};

class ZakoFamiliesTest : public ZakoTest {
protected:
    Volleys fly(const Maker& make, int limit = 2000)
    {
        clearBullets();
        std::shared_ptr<EnemyBase> enemy = make();
        Volleys v;
        while (!enemy->dead && v.updates < limit) {
            enemy->update();
            ++v.updates;
        }
        for (int layer = 0; layer < 5; ++layer)
            v.bullets[layer] = bulletsIn(layer);
        return v;
    }

    // Bullets (all layers) over a whole life, per difficulty in the order
    // of DIFFICULTIES.
    void expectVolleys(const Maker& make, const std::vector<std::size_t>& expected)
    {
        for (std::size_t d = 0; d < expected.size(); ++d) {
            SCOPED_TRACE(DIFFICULTIES[d]);
            setDifficulty(DIFFICULTIES[d]);
            const Volleys v = fly(make);
            std::size_t all = 0;
            for (std::size_t n : v.bullets)
                all += n;
            EXPECT_EQ(all, expected[d]);
        }
    }
};

TEST_F(ZakoFamiliesTest, SwoopingFairyFollowsItsCurveAndLeavesAfter240Frames)
{
    setDifficulty("NORMAL");
    Fairy1_1 fromLeft(16.0, 100.0, 10, "BLUE", 0, true, false);
    step(fromLeft, 91);
    EXPECT_NEAR(fromLeft.x, 0.25 * 16 + 0.5 * 320 + 0.25 * 432, 1e-9);
    EXPECT_NEAR(fromLeft.y, 0.25 * 100 + 0.5 * 250 + 0.25 * 40, 1e-9);
    step(fromLeft, 90);
    EXPECT_NEAR(fromLeft.x, 432.0, 1e-9);
    EXPECT_NEAR(fromLeft.y, 40.0, 1e-9);

    // Dipping near its start, from x 320 exactly (the right half).
    Fairy1_1 fromRight(320.0, 100.0, 10, "BLUE", 0, false, true);
    step(fromRight, 91);
    EXPECT_NEAR(fromRight.x, 0.25 * 320 + 0.5 * 320 + 0.25 * 16, 1e-9);
    step(fromRight, 90);
    EXPECT_NEAR(fromRight.x, 16.0, 1e-9);

    // Past its end point it keeps going outward until the field edge ends it.
    int updates = 181;
    while (!fromLeft.dead) {
        step(fromLeft);
        ++updates;
    }
    EXPECT_GE(fromLeft.x, 461.0);
    EXPECT_LT(updates, 240);
}

TEST_F(ZakoFamiliesTest, SwingingFairyTurnsOnceAndEndsBelow496)
{
    setDifficulty("EASY");
    Fairy1_3 fairy(200.0, 0.0, 10, "RED", 0, true);
    step(fairy, 180);
    EXPECT_TRUE(fairy.movingLeft);
    step(fairy);
    EXPECT_NEAR(fairy.x, 170.0, 1e-6);
    EXPECT_TRUE(fairy.movingRight);
    EXPECT_FALSE(fairy.movingLeft);
    step(fairy, 360);
    EXPECT_NEAR(fairy.x, 230.0, 1e-6);
    EXPECT_TRUE(fairy.movingRight);

    // It sinks one pixel per frame: the update that passes 496 ends it.
    Fairy1_3 sinking(200.0, 400.0, 10, "RED", 0, false);
    while (!sinking.dead)
        step(sinking);
    EXPECT_NEAR(sinking.y, 497.0, 1e-9);
}

TEST_F(ZakoFamiliesTest, FurBallVolleysByDifficulty)
{
    // EASY one pair, NORMAL two pairs, HARD four threes, LUNATIC five
    // fives, ABYSS five tens; an unknown name fires nothing.
    expectVolleys([] { return std::make_shared<Kedama2_1>(100.0, 50.0, 50, "BLUE", 0, false); },
        {2, 4, 12, 25, 50, 0});
}

TEST_F(ZakoFamiliesTest, FairyVolleysByDifficulty)
{
    expectVolleys([] { return std::make_shared<Fairy3_1>(200.0, 50.0, 50, "BLUE", 0, true); },
        {1, 3, 7, 33, 102});
    setDifficulty("ABYSS");
    const Volleys abyss = fly([] { return std::make_shared<Fairy3_1>(200.0, 50.0, 50, "BLUE", 0, true); });
    EXPECT_EQ(abyss.bullets[1], 102u);
    EXPECT_EQ(abyss.updates, 180);

    // Lasers: none on EASY, one at frame 90 on NORMAL.
    expectVolleys([] { return std::make_shared<Fairy1_2>(16.0, 100.0, 50, "RED", 0, true, false); }, {0, 1});
    setDifficulty("NORMAL");
    const Volleys normal = fly([] { return std::make_shared<Fairy1_2>(16.0, 100.0, 50, "RED", 0, true, false); });
    EXPECT_EQ(normal.bullets[3], 1u);

    // Falling big bullets: EASY once, NORMAL three, HARD three pairs,
    // LUNATIC five threes, ABYSS five sixes.
    expectVolleys([] { return std::make_shared<Fairy3_2>(200.0, 50.0, 50, "RED", 0); }, {1, 3, 6, 15, 30});
}

TEST_F(ZakoFamiliesTest, SunflowersOpenTheirLasersOnce)
{
    expectVolleys([] { return std::make_shared<Sunflower1_1>(200.0, -16.0, 100, "SUNFLOWER", 3); },
        {1, 2, 3, 4, 30, 0});
    setDifficulty("LUNATIC");
    Sunflower1_1 flower(200.0, -16.0, 100, "SUNFLOWER", 3);
    step(flower, 60);
    EXPECT_EQ(bulletsIn(3), 0u);
    step(flower);
    EXPECT_EQ(bulletsIn(3), 4u);

    // Destroying it cancels every erasable bullet.
    flower.hp = 0;
    step(flower);
    EXPECT_TRUE(flower.dead);
    for (const auto& laser : *g_bulletManager->layer(3))
        EXPECT_TRUE(laser->dead);
    EXPECT_EQ(itemsOf<ItemLifePiece>(), 1);
    EXPECT_EQ(itemsOf<ItemRain>(), 22);
}

TEST_F(ZakoFamiliesTest, GrowingSunflowerLaysItsRings)
{
    // HARD: rings of 120, 150 and 180.
    expectVolleys([] { return std::make_shared<Sunflower2_2>(100.0, 130, "SUNFLOWER", 3, true); },
        {90, 180, 450});
    setDifficulty("NORMAL");
    Sunflower2_2 flower(100.0, 130, "SUNFLOWER", 3, false);
    step(flower, 1);
    EXPECT_TRUE(flower.intangible);
    step(flower, 59);
    EXPECT_NEAR(flower.scale, 60 * 0.016, 1e-5);
    step(flower, 1);
    EXPECT_FALSE(flower.intangible);
    step(flower, 478);
    EXPECT_FALSE(flower.dead);
    step(flower);
    EXPECT_TRUE(flower.dead);
}

TEST_F(ZakoFamiliesTest, SweepingSunflowerFiresMarkersAndLasers)
{
    setDifficulty("ABYSS");
    const Volleys v = fly([] { return std::make_shared<Sunflower3_3>(100.0, 100.0, 50, "SUNFLOWER", 0, true); });
    EXPECT_EQ(v.updates, 270);
    EXPECT_EQ(v.bullets[0], 54u);
    EXPECT_EQ(v.bullets[3], 54u);
    for (const auto& laser : *g_bulletManager->layer(3)) {
        EXPECT_GE(laser->angle, 80.0);
        EXPECT_LE(laser->angle, 100.0);
    }
}

TEST_F(ZakoFamiliesTest, SinkingSunflowerOpensItsStarOfNodeLasersOnce)
{
    expectVolleys([] { return std::make_shared<Sunflower3_2>(200.0, 50.0, 50, "SUNFLOWER", 0, true); },
        {4, 5, 6, 7, 8, 0});
    setDifficulty("HARD");
    Sunflower3_2 flower(200.0, 50.0, 50, "SUNFLOWER", 0, false);
    step(flower, 10);
    EXPECT_EQ(bulletsIn(4), 6u);
    EXPECT_NEAR(flower.y, 55.0, 1e-9);

    // Its break clears its own lasers with the other erasable bullets and
    // leaves a life piece and 8 + 8 items on a circle of radius 40.
    flower.hp = 0;
    step(flower);
    for (const auto& laser : *g_bulletManager->layer(4))
        EXPECT_TRUE(laser->dead);
    EXPECT_EQ(itemsOf<ItemLifePiece>(), 1);
    EXPECT_EQ(itemsOf<ItemRain>(), 8);
    EXPECT_EQ(itemsOf<ItemScore>(), 8);
}

TEST_F(ZakoFamiliesTest, HoveringGhostFadesAndTurnsIntangible)
{
    setDifficulty("NORMAL");
    Ghost1_1 ghost(200.0, 200.0, 10, "RED", 0);
    EXPECT_DOUBLE_EQ(ghost.scale, 1.25);
    step(ghost, 7);
    EXPECT_DOUBLE_EQ(ghost.scale, 1.03125);
    step(ghost, 293);
    EXPECT_FALSE(ghost.intangible);
    step(ghost);
    EXPECT_TRUE(ghost.intangible);
    step(ghost, 29);
    EXPECT_FALSE(ghost.dead);
    step(ghost);
    EXPECT_TRUE(ghost.dead);
    EXPECT_EQ(bulletsIn(0), 0u);
    EXPECT_TRUE(g_items->empty());

    // Shot down on HARD: three score and three rain items and one aimed bullet.
    setDifficulty("HARD");
    Ghost1_1 shot(200.0, 200.0, 1, "RED", 0);
    shot.hp = 0;
    step(shot);
    EXPECT_EQ(itemsOf<ItemScore>(), 3);
    EXPECT_EQ(itemsOf<ItemRain>(), 3);
    EXPECT_EQ(bulletsIn(0), 1u);
    for (const auto& item : *g_items) {
        EXPECT_LE(std::abs(item->x - shot.x), 24.0 + 1e-9);
        EXPECT_LE(std::abs(item->y - shot.y), 24.0 + 1e-9);
    }
}

TEST_F(ZakoFamiliesTest, CrossingGhostLeavesATrailFor208Frames)
{
    expectVolleys(
        [] { return std::make_shared<Ghost1_2>(0.0, 200.0, 10, "BLUE", 0, false, 0.0); }, {41, 41, 41, 41, 41, 0});
    setDifficulty("EASY");
    const Volleys v = fly([] { return std::make_shared<Ghost1_2>(0.0, 200.0, 10, "BLUE", 0, false, 0.0); });
    EXPECT_EQ(v.updates, 208);
}

TEST_F(ZakoFamiliesTest, IceBurstsOnlyWhenHighEnough)
{
    struct Case {
        const char* difficulty;
        double y;
        std::size_t bullets;
        double scale;
        double glow;
    };
    const Case cases[] = {
        {"EASY", 100.0, 0, 0.5, 1.5},
        {"NORMAL", 100.0, 0, 0.75, 2.25},
        {"HARD", 269.9, 5, 0.75, 2.25},
        {"HARD", 270.0, 0, 0.75, 2.25},
        {"LUNATIC", 100.0, 30, 0.75, 2.25},
        {"ABYSS", 100.0, 30, 1.0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.difficulty) + " " + std::to_string(c.y));
        setDifficulty(c.difficulty);
        clearBullets();
        g_items->clear();
        Ice2_1 ice(200.0, c.y, 1, 1);
        EXPECT_DOUBLE_EQ(ice.scale, c.scale);
        EXPECT_DOUBLE_EQ(ice.glowScale, c.glow);
        ice.onBreak();
        EXPECT_EQ(bulletsIn(0), c.bullets);
        EXPECT_EQ(itemsOf<ItemRain>(), 1);
        EXPECT_TRUE(ice.dead);
    }
}

TEST_F(ZakoFamiliesTest, CrowSteersOnlyWhileThePlayerIsBelow)
{
    setDifficulty("EASY");
    struct Case {
        const char* what;
        double dx;
        double playerY;
        double heading;
    };
    const Case cases[] = {
        {"right of the player", 20.0, 400.0, 90.5},
        {"left of the player", -20.0, 400.0, 89.5},
        {"exactly 8 to the side", 8.0, 400.0, 90.0},
        {"level with the player", 20.0, 100.0, 90.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player()->y = c.playerY;
        Karasu2_1 crow(224.0 + c.dx, 100.0, 6, 0, false);
        step(crow);
        EXPECT_DOUBLE_EQ(crow.heading, c.heading);
    }

    // Shot down on ABYSS, a stage-3 crow releases ten coins.
    setDifficulty("ABYSS");
    player()->y = 400.0;
    Karasu3_1 coinCrow(224.0, 100.0, 6, 0, true);
    coinCrow.onBreak();
    EXPECT_EQ(bulletsIn(1), 10u);
    EXPECT_EQ(itemsOf<ItemScore>(), 1);
}

TEST_F(ZakoFamiliesTest, OrbsFadeInToSevenEighths)
{
    setDifficulty("NORMAL");
    Onmyou2_1 orb(200.0, 100.0, 10, "RED", 1);
    EXPECT_DOUBLE_EQ(orb.bodyRadius, 0.0);
    step(orb, 7);
    EXPECT_DOUBLE_EQ(orb.scale, 0.875);
    EXPECT_DOUBLE_EQ(orb.glowScale, 1.75);
    EXPECT_TRUE(orb.intangible);
    step(orb);
    EXPECT_FALSE(orb.intangible);
    EXPECT_DOUBLE_EQ(orb.alpha, 0.875);
    step(orb, 239);
    EXPECT_FALSE(orb.dead);
    step(orb);
    EXPECT_TRUE(orb.dead);
    EXPECT_EQ(bulletsIn(0), 4u);

    // Glow 1 drops its rain items in a grid of three columns.
    Onmyou2_1 broken(200.0, 100.0, 10, "RED", 1);
    broken.onBreak();
    EXPECT_EQ(itemsOf<ItemRain>(), 6);
    for (const auto& item : *g_items) {
        const double col = item->x - 200.0;
        EXPECT_TRUE(col == -24.0 || col == -8.0 || col == 8.0) << col;
    }

    // Fleeing a player straight below, the drifting orb rises off the top.
    Onmyou2_2 fleeing(224.0, 10.0, 10, "GREEN", 0);
    step(fleeing, 19);
    EXPECT_FALSE(fleeing.dead);
    step(fleeing, 2);
    EXPECT_TRUE(fleeing.dead);
}

} // namespace
} // namespace zako_test
