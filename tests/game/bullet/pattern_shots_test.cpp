// Pattern bullets of the umbrella boss: the edge bullet and its tower, the
// lightning spiral, the curling bullet and its child, the spiral bullet,
// the swaying rain and the rainbow gun; and where each puts its children.
#include <cmath>
#include <memory>

#include "game/bullet/bullet_feedback.h"
#include "game/bullet/common_shots.h"
#include "game/bullet/laser_emitters.h"
#include "game/bullet/rainbow_gun.h"
#include "game/bullet/umbrella_shots.h"
#include "tests/game/bullet/bullet_fixture.h"

namespace bullet_test {
namespace {

// A boss phase with the fields the bullets read.
struct UmbrellaPhase : stg_test::RecordingEnemy {
    using RecordingEnemy::RecordingEnemy;
    double spiralTurn = 0.0;
    bool swaying = false;
    double swayColumn = 0.0;
};

class PatternShotTest : public BulletTest {
protected:
    void SetUp() override
    {
        BulletTest::SetUp();
        if (HasFatalFailure())
            return;
        g_shotSizeTable["WAKU"] = {16.0, 16.0};
        g_shotRadiusTable["WAKU"] = 5.0;
        // Far from every path below.
        player()->x = 400.0;
        player()->y = 460.0;
    }

    static ShotArgs args(double x, double y, double speed, double angle, const char* kind = "KOME")
    {
        return {.x = x, .y = y, .speed = speed, .angle = angle, .kind = kind, .colour = "RED"};
    }

    stg_test::Log phaseLog;
};

TEST_F(PatternShotTest, TheEdgeBulletStopsThenFiresATowerBackAlongItsPath)
{
    auto bullet = std::make_shared<Shot_laserset>(args(224, 440, 10, 90));
    g_bulletManager->add(bullet, 0);
    int updates = 0;
    while (!bullet->stopped) {
        g_bulletManager->update();
        ++updates;
    }
    EXPECT_EQ(updates, 3); // 450, 460, 470
    EXPECT_EQ(voices("SMALL_NOISE"), 1u);
    for (int i = 0; i < 29; ++i)
        g_bulletManager->update();
    EXPECT_TRUE(g_bulletManager->layer3.empty());
    g_bulletManager->update();
    // Straight into the laser layer, and the bullet ends with a sparkle.
    ASSERT_EQ(g_bulletManager->layer3.size(), 1u);
    EXPECT_TRUE(g_bulletManager->layers[0].empty());
    EXPECT_EQ(voices("SET_LASER"), 1u);
    EXPECT_EQ(effectsIn<EF_bullet_delete>(2).size(), 1u);
    auto* tower = dynamic_cast<Laser_tower*>(g_bulletManager->layer3[0].get());
    ASSERT_NE(tower, nullptr);
    EXPECT_DOUBLE_EQ(tower->angle, 270.0);
    EXPECT_DOUBLE_EQ(tower->widthScale, 1.5);

    // 76.8 long after its first update, 2304 after its thirtieth, which ends it.
    tower->update();
    EXPECT_NEAR(tower->scaleY * 256.0, 76.8, 1e-4);
    std::vector<bool> active = {tower->active};
    while (!tower->dead)
        tower->update(), active.push_back(tower->active);
    EXPECT_EQ(tower->frame, 30);
    EXPECT_NEAR(tower->scaleY * 256.0, 2304.0, 1e-3);
    // Below width 0.75 from about half-way on.
    EXPECT_TRUE(active[13]);
    EXPECT_FALSE(active[15]);

    // A thin tower never hits.
    Laser_tower thin({.x = PLAYER_X, .y = PLAYER_Y, .angle = 90, .kind = "SET", .colour = "YELLOW",
        .scaleX = 0.75, .scaleY = 0.0});
    player()->x = PLAYER_X;
    player()->y = PLAYER_Y;
    thin.update();
    EXPECT_EQ(player()->state, 0);
}

TEST_F(PatternShotTest, LightningSpiralsOutAndFiresAMovingLaser)
{
    auto phase = std::make_unique<UmbrellaPhase>(&phaseLog);
    for (bool faint : {false, true}) {
        SCOPED_TRACE(faint);
        g_bulletManager->layer3.clear();
        ShotArgs a = args(224, 240, 8, 30, "KOME");
        Shot_lightning bullet(a, {.spiralTurn = {phase.get(), &phase->spiralTurn}, .turnFactor = 1.0, .faint = faint});
        int updates = 0;
        while (!bullet.dead && updates < 100) {
            bullet.update();
            ++updates;
        }
        // Straight out along 30 degrees with a turn of 0: placed at 29 * 8 = 232
        // in the 30th update, firing in the 31st.
        EXPECT_EQ(updates, 31);
        const double r = std::hypot(bullet.x - 224, bullet.y - 240);
        EXPECT_GT(r, 224.0);
        EXPECT_NEAR(std::atan2(bullet.y - 240, bullet.x - 224) * 57.29577951, 30.0, 1e-4);
        ASSERT_EQ(g_bulletManager->layer3.size(), 1u);
        auto* laser = dynamic_cast<ShootLaser_Normal*>(g_bulletManager->layer3[0].get());
        ASSERT_NE(laser, nullptr);
        EXPECT_TRUE(laser->active);
        EXPECT_DOUBLE_EQ(laser->speed, 10.0);
        EXPECT_DOUBLE_EQ(bullet.maxAlpha, faint ? 0.25 : 1.0);
        EXPECT_EQ(bullet.noHit, faint);
    }

    // The turn rate is read every update, and 0 once the phase is gone.
    Shot_lightning turning(args(224, 240, 8, 30), {.spiralTurn = {phase.get(), &phase->spiralTurn}, .turnFactor = 2.0});
    phase->spiralTurn = 1.5;
    turning.update();
    EXPECT_DOUBLE_EQ(turning.angle, 27.0);
    phase.reset();
    turning.update();
    EXPECT_DOUBLE_EQ(turning.angle, 27.0);
}

TEST_F(PatternShotTest, TheCurlingBulletArrivesAtTheCentreAndBurstsIntoItsChild)
{
    auto phase = std::make_unique<UmbrellaPhase>(&phaseLog);
    for (bool spiral : {false, true}) {
        SCOPED_TRACE(spiral);
        g_bulletManager->pending.clear();
        Shot_tarrow3 bullet(args(224, 100, 4, 270, "WAKU"),
            {.burstFrame = 200, .childSpeed = 1.5, .childColour = "BLUE", .makesTarrow4 = spiral,
                .spiralTurn = {phase.get(), &phase->spiralTurn}});
        bullet.update();
        EXPECT_DOUBLE_EQ(bullet.angle, 264.0); // toward 90: the number falls
        int updates = 1;
        while (!bullet.arrived && updates < 500) {
            bullet.update();
            ++updates;
        }
        ASSERT_TRUE(bullet.arrived);
        while (bullet.frame <= 200) {
            ASSERT_FALSE(bullet.dead);
            bullet.update();
        }
        bullet.update();
        EXPECT_TRUE(bullet.dead);
        ASSERT_EQ(g_bulletManager->pending.size(), 1u);
        auto& child = *g_bulletManager->pending.front().first;
        EXPECT_EQ(g_bulletManager->pending.front().second, 0);
        EXPECT_EQ(dynamic_cast<Shot_tarrow4*>(&child) != nullptr, spiral);
        // Along the parent's first angle, not the one it steered in.
        EXPECT_DOUBLE_EQ(child.angle, 270.0);
        EXPECT_DOUBLE_EQ(child.speed, 1.5);
        EXPECT_EQ(child.colour(), "BLUE");
    }

    // A burst frame long past bursts in the update after arrival.
    g_bulletManager->pending.clear();
    Shot_tarrow3 late(args(224, 236, 4, 90, "WAKU"), {.burstFrame = 0, .childSpeed = 1.0});
    late.update();
    EXPECT_TRUE(late.arrived);
    EXPECT_FALSE(late.dead);
    late.update();
    EXPECT_TRUE(late.dead);
    ASSERT_EQ(g_bulletManager->pending.size(), 1u);
    EXPECT_EQ(g_bulletManager->pending.front().first->colour(), "WHITE");
}

TEST_F(PatternShotTest, TheSpiralBulletStartsAtTheCentreAndSlowsOutsideTheCircle)
{
    auto phase = std::make_unique<UmbrellaPhase>(&phaseLog);
    Shot_tarrow4 bullet(args(300, 100, 1.5, 0), {.spiralTurn = {phase.get(), &phase->spiralTurn}});
    bullet.update();
    EXPECT_DOUBLE_EQ(bullet.x, 224.0);
    EXPECT_DOUBLE_EQ(bullet.y, 240.0);
    while (bullet.leftCircle == 0.0)
        bullet.update();
    EXPECT_NEAR(bullet.y, 240.0, 1e-9);
    int slowing = 0;
    while (bullet.speed > bullet.minSpeed) {
        bullet.update();
        ++slowing;
    }
    EXPECT_EQ(slowing, 22); // 1.5 to 0.375 by 0.05 a frame, the first step on leaving
    EXPECT_DOUBLE_EQ(bullet.speed, 0.375);

    // The turn rate comes from the phase while it exists.
    Shot_tarrow4 turning(args(224, 240, 2, 90), {.spiralTurn = {phase.get(), &phase->spiralTurn}});
    phase->spiralTurn = 0.5;
    turning.update();
    EXPECT_DOUBLE_EQ(turning.angle, 89.5);
    phase.reset();
    turning.update();
    EXPECT_DOUBLE_EQ(turning.angle, 89.5);
}

TEST_F(PatternShotTest, RainSwaysTowardTheColumnBandAndBack)
{
    auto phase = std::make_unique<UmbrellaPhase>(&phaseLog);
    phase->swayColumn = 200.0;
    const Shot_tarrow_rain::Params link{{phase.get(), &phase->swaying}, {phase.get(), &phase->swayColumn}};
    Shot_tarrow_rain left(args(32, 0, 1, 90), link);
    Shot_tarrow_rain right(args(416, 0, 1, 90), link);
    left.update();
    EXPECT_DOUBLE_EQ(left.x, 32.0);
    EXPECT_NEAR(left.y, 1.0, 1e-9);
    phase->swaying = true;
    for (int i = 0; i < 46; ++i) {
        left.update();
        right.update();
    }
    EXPECT_NEAR(left.x, 150.0, 0.2); // column - 50
    EXPECT_NEAR(right.x, 250.0, 0.2); // column + 50
    phase->swaying = false;
    for (int i = 0; i < 46; ++i)
        left.update();
    EXPECT_EQ(left.swayPhase, 0);
    // The last step back is drawn from phase 1.
    EXPECT_NEAR(left.x, 32.0 + std::sin(2.0 * 0.017453293) * left.swayAmplitude, 1e-9);

    // On "ABYSS" the band follows the player.
    scene->difficulty = Difficulty::Abyss;
    player()->x = 300.0;
    phase->swaying = true;
    Shot_tarrow_rain follower(args(224, 0, 1, 90), link);
    follower.update();
    follower.update();
    EXPECT_NEAR(follower.swayAmplitude, (200.0 - 50.0 + 100.0 * 192.0 / 384.0) - 224.0 + 2 * 0.425, 1e-6);

    // Rain may start above the field: -150 stays, -159 goes.
    Shot_tarrow_rain high(args(100, -151, 1, 90), link);
    high.update();
    EXPECT_FALSE(high.dead);
    Shot_tarrow_rain tooHigh(args(100, -160, 1, 90), link);
    tooHigh.update();
    EXPECT_TRUE(tooHigh.dead);

    // Without its phase it falls without swaying.
    phase.reset();
    Shot_tarrow_rain orphan(args(100, 0, 1, 90), link);
    orphan.update();
    EXPECT_DOUBLE_EQ(orphan.x, 100.0);
}

TEST_F(PatternShotTest, TheRainbowGunGlidesWaitsAndFiresRosettes)
{
    struct Case {
        const char* difficulty;
        int firstRosette; // fireFrame
        int interval;
        double departure;
    };
    for (const Case& c : {Case{"EASY", 80, 20, 4.0}, Case{"NORMAL", 70, 10, 4.0}, Case{"LUNATIC", 66, 1, 10.0},
             Case{"ABYSS", 66, 2, 10.0}}) {
        SCOPED_TRACE(c.difficulty);
        scene->difficulty = difficultyFromName(c.difficulty);
        g_bulletManager->pending.clear();
        Shot_rainbow_gun gun({.x = 224, .y = 100, .speed = 3.0, .angle = 270, .kind = "OODAMA", .colour = "RED"});
        while (!gun.firing)
            gun.update();
        EXPECT_NEAR(gun.frame, 30, 1);
        const double stillY = gun.y;
        while (gun.fireFrame < 65) {
            gun.update();
            EXPECT_DOUBLE_EQ(gun.y, stillY);
        }
        gun.update(); // fireFrame 65: departs
        EXPECT_DOUBLE_EQ(gun.speed, c.departure);
        EXPECT_EQ(voices("BOSS_BREAK_MID"), 1u);
        while (gun.fireFrame <= c.firstRosette) {
            EXPECT_TRUE(g_bulletManager->pending.empty());
            gun.update();
        }
        ASSERT_EQ(g_bulletManager->pending.size(), 8u);
        for (const auto& [bullet, layer] : g_bulletManager->pending) {
            EXPECT_EQ(layer, 0);
            EXPECT_EQ(bullet->kind(), "ICE");
            EXPECT_EQ(bullet->colour(), "RED");
        }
        for (int i = 0; i < c.interval; ++i)
            gun.update();
        ASSERT_EQ(g_bulletManager->pending.size(), 16u);
        EXPECT_EQ(g_bulletManager->pending.back().first->colour(), "ORANGE");
    }
}

TEST_F(PatternShotTest, TheRainbowGunsOwnColourChangesEveryFiveFrames)
{
    Shot_rainbow_gun gun({.x = 224, .y = 240, .speed = 0.0, .angle = 0, .kind = "OODAMA", .colour = "RED"});
    std::string seen;
    for (int i = 0; i < 40; ++i) {
        gun.update();
        if (gun.frame % 5 == 4)
            seen += gun.colour() + " ";
    }
    EXPECT_EQ(seen, "ORANGE YELLOW GREEN LBLUE BLUE PURPLE RED ORANGE ");
    EXPECT_FALSE(gun.firing); // made standing, it never starts
}

} // namespace
} // namespace bullet_test
