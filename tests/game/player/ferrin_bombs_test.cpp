// Ferrin's barrier and orb bombs, and the bomb background they show.
#include <gtest/gtest.h>

#include "game/bullet/common_shots.h"
#include "game/bullet/laser.h"
#include "game/framework/globals.h"
#include "game/player/bomb_background.h"
#include "game/player/ferrin_bombs.h"
#include "game/stg/stg_scene.h"
#include "tests/game/player/ferrin_fixture.h"

namespace player_test {
namespace {

// Checks Ferrin's two bombs frame by frame. The bomb key starts the orbs or the barrier, so the
// player's own code spends the bomb, sets the timers and adds shots and effects; other tests build
// a card, barrier or background directly and update it themselves. Bullets, enemies, shots and
// effects meet through the global managers, which the tests fill and read back. Most numbers are
// exact frame counts, so an added or moved runFrames call shifts the checks after it.
constexpr int BOMB = 5, SLOW = 7;

// Speed 0 keeps the bullet where the test puts it. It goes into layer 0, which
// BarrierWearsDownBulletByBullet counts. The test shares ownership, so it can read dead even if
// the manager has let the bullet go.
std::shared_ptr<CommonShot_Normal> addBullet(double x, double y, bool erasable = true)
{
    auto bullet = std::make_shared<CommonShot_Normal>(
        ShotArgs{.x = x, .y = y, .speed = 0.0, .angle = 90.0, .kind = "TSUBU", .colour = "RED", .erasable = erasable});
    g_bulletManager->add(bullet, 0);
    return bullet;
}

class FerrinBombTest : public FerrinTest {
protected:
    void bombNow()
    {
        pressKey(BOMB);
        runFrames(1);
        releaseKey(BOMB);
    }
};

TEST_F(FerrinBombTest, OrbsCancelBulletsThrowCardsAndEndAfterTheirSpiral)
{
    scene->bombs = 3;
    auto bullet = addBullet(100.0, 100.0);
    runFrames(1);
    bombNow();
    PlayerFerrin& p = ferrin();
    EXPECT_EQ(scene->bombs, 2);
    EXPECT_TRUE(p.bombActive);
    EXPECT_EQ(p.bombTimer, 299);
    EXPECT_EQ(p.invincibleTimer, 479);
    EXPECT_TRUE(bullet->dead);
    EXPECT_EQ(countEffects<EF_bomb_back>(6), 1);
    EXPECT_EQ(static_cast<const EF_bomb_back&>(*g_effectManager->layers[6].back()).duration, 300);
    EXPECT_EQ(played("BOMB"), 1u);
    // Every orb's first update throws its first eight cards.
    EXPECT_EQ(countShots<FerrinCard>(), 64);

    // A bullet made later is cancelled by the leading orb.
    auto late = addBullet(100.0, 100.0);
    runFrames(1);
    EXPECT_TRUE(late->dead);

    // Out, stopped on the 53rd update about 92.5 out, then the spiral.
    runFrames(50);
    // The bomb has had 1 + 1 + 50 = 52 updates here, one short of the stop. The slot behind this
    // reference is null once the bomb ends, so orb must not be read after that.
    const Ferrin_bomb_onmyo& orb = *p.bombOrbs[0];
    EXPECT_FALSE(orb.stopped);
    runFrames(1);
    EXPECT_TRUE(orb.stopped);
    EXPECT_NEAR(orb.radius, 92.5, 0.5);

    // The 306th update passes radius 600 and ends the bomb.
    runFrames(306 - 53 - 1);
    // 53 updates plus 252 make 305, the last one with the bomb still running.
    EXPECT_TRUE(p.bombActive);
    runFrames(1);
    EXPECT_FALSE(p.bombActive);
    EXPECT_FALSE(p.bombEnded);
    EXPECT_EQ(p.bombOrbs[0], nullptr);
}

TEST_F(FerrinBombTest, CardsHitOneEnemyAndLeaveTheField)
{
    auto enemy = addEnemy(200.0, 200.0, 10.0, 50);
    FerrinCard card(200.0, 200.0, 10.0f, 0.0);
    card.update();
    EXPECT_TRUE(card.dead);
    EXPECT_EQ(enemy->hp, 49);
    EXPECT_EQ(countEffects<EF_ferrin_card_hit>(5), 1);

    struct Case {
        double x, y, angle;
        int updates;
    };
    // Starting 20 inside an edge at 10 a frame: gone on the third update.
    for (const Case& c : {Case{STG_RIGHT - 12.0, 240.0, 0.0, 3}, Case{STG_LEFT + 12.0, 240.0, 3.14159265358979, 3},
             Case{200.0, 28.0, -1.5707963267948966, 3}, Case{200.0, 452.0, 1.5707963267948966, 3}}) {
        FerrinCard flying(c.x, c.y, 10.0f, c.angle);
        int n = 0;
        // The limit of 10 makes a card that never dies fail the count instead of hanging the test.
        while (!flying.dead && n < 10) {
            flying.update();
            ++n;
        }
        EXPECT_EQ(n, c.updates) << c.x << "," << c.y;
    }
}

TEST_F(FerrinBombTest, BarrierAbsorbsBulletsAndSmallEnemiesUntilItBreaks)
{
    scene->bombs = 3;
    // Slow is held for a frame before the bomb key, because a bomb fired while focused raises the
    // barrier and an unfocused one sends the orbs.
    holdKey(SLOW, 1);
    runFrames(1);
    holdKey(SLOW, 2);
    bombNow();
    PlayerFerrin& p = ferrin();
    ASSERT_EQ(countShots<FerrinBarrier>(), 1);
    auto barrier = std::static_pointer_cast<FerrinBarrier>(g_playerShots->back());
    EXPECT_EQ(barrier->maxDurability, 100);
    // The timer is set far ahead and drops to 0 when the barrier breaks, which frees the bomb key
    // again.
    EXPECT_EQ(p.bombTimer, 9999);
    EXPECT_EQ(p.invincibleTimer, 60);
    EXPECT_EQ(played("BIG_NOISE"), 1u);
    EXPECT_EQ(static_cast<const EF_bomb_back&>(*g_effectManager->layers[6].back()).duration, 120);

    // Growing: nothing is blocked for 60 frames.
    auto early = addBullet(p.x + 10.0, p.y);
    // 60 - 59 leaves 1 frame of invincibility. The next frame takes the same bullet, so durability
    // goes from 100 to 99 and the invincibility is back at 60.
    runFrames(59);
    EXPECT_FALSE(early->dead);
    EXPECT_EQ(p.invincibleTimer, 1);
    runFrames(1);
    EXPECT_TRUE(early->dead);
    EXPECT_EQ(barrier->durability, 99);
    EXPECT_EQ(p.invincibleTimer, 60);

    // The bomb key does nothing while it stands; a bullet that cannot be
    // cancelled passes; one outside the radius too.
    pressKey(BOMB);
    auto solid = addBullet(p.x, p.y + 10.0, false);
    auto far = addBullet(p.x + 70.0, p.y);
    runFrames(1);
    releaseKey(BOMB);
    EXPECT_EQ(scene->bombs, 2);
    EXPECT_FALSE(solid->dead);
    EXPECT_FALSE(far->dead);
    EXPECT_EQ(barrier->durability, 99);

    // Small enemies cost (int)(100 * 0.34) = 34 each; a big one is left alone.
    auto big = addEnemy(p.x, p.y - 20.0, 10.0, 500);
    // Health 499 against 500 pins the limit between small and big. Two small enemies bring
    // durability from 99 to 99 - 34 - 34 = 31, so the third, costing 34, breaks the barrier.
    for (int i = 0; i < 2; ++i) {
        auto small = addEnemy(p.x, p.y - 20.0, 10.0, 499);
        runFrames(1);
        EXPECT_LT(small->hp, 0);
        // Marked dead by hand, as TargetEnemy's update does nothing, so that the next frame meets
        // just one new small enemy.
        small->dead = true;
    }
    EXPECT_EQ(barrier->durability, 31);
    EXPECT_EQ(big->hp, 500);
    EXPECT_FALSE(barrier->dead);
    addEnemy(p.x, p.y - 20.0, 10.0, 499);
    runFrames(1);
    EXPECT_TRUE(barrier->dead);
    EXPECT_EQ(countShots<FerrinBarrier>(), 0);
    EXPECT_EQ(played("BOSS_BREAK_FINAL"), 1u);
    EXPECT_EQ(played("BOSS_BREAK_MID"), 1u);
    EXPECT_EQ(p.invincibleTimer, 180);
    EXPECT_EQ(p.bombTimer, 0);

    // The next bomb comes at once.
    bombNow();
    EXPECT_EQ(scene->bombs, 1);
}

TEST_F(FerrinBombTest, BarrierWearsDownBulletByBullet)
{
    ferrin().focused = true;
    FerrinBarrier barrier(ferrin().x, ferrin().y);
    for (int i = 0; i < 60; ++i)
        barrier.update();
    for (int i = 0; i < 99; ++i)
        addBullet(ferrin().x, ferrin().y + 5.0);
    barrier.update();
    EXPECT_EQ(barrier.durability, 1);
    EXPECT_FALSE(barrier.dead);
    addBullet(ferrin().x, ferrin().y + 5.0);
    addBullet(ferrin().x, ferrin().y + 5.0);
    barrier.update();
    EXPECT_TRUE(barrier.dead);
    // The break stops the walk: the last bullet stays.
    int alive = 0;
    // Cancelled bullets can still be in the list, as no scene frame has run since, so the dead
    // flag decides.
    for (const auto& b : g_bulletManager->layers[0])
        alive += !b->dead;
    EXPECT_EQ(alive, 1);
}

TEST_F(FerrinBombTest, BarrierTakesFiveForALaserThatReachesIt)
{
    ferrin().focused = true;
    FerrinBarrier barrier(ferrin().x, ferrin().y);
    for (int i = 0; i < 60; ++i)
        barrier.update();
    const double px = ferrin().x, py = ferrin().y;
    const auto makeLaser = [](double left, double top) {
        auto laser = std::make_shared<SetLaser_Normal>(
            LaserArgs{.x = left, .y = top, .angle = 90.0, .kind = "SET", .colour = "RED"}, SetLaser_Normal::Params{});
        const float l = static_cast<float>(left), t = static_cast<float>(top);
        // The corners go top left, top right, bottom left, bottom right, not round the outline.
        // They are written by hand because the laser is never updated here.
        const float quad[4][2] = {{l, t}, {l + 4.0f, t}, {l, t + 300.0f}, {l + 4.0f, t + 300.0f}};
        std::copy(&quad[0][0], &quad[0][0] + 8, &laser->hitQuad[0][0]);
        laser->active = true; // standing at full width
        g_bulletManager->addLaser(laser);
        return laser;
    };
    // Both quads run from 150 above the player to 150 below, so sideways distance alone decides:
    // 50 is reached and costs 5 of 100, 70 is not.
    auto near = makeLaser(px + 50.0, py - 150.0);
    auto far = makeLaser(px + 70.0, py - 150.0);
    barrier.update();
    EXPECT_TRUE(near->dead);
    EXPECT_FALSE(far->dead);
    EXPECT_EQ(barrier.durability, 95);
}

TEST_F(FerrinBombTest, BombBackgroundFadesGrowsAndNamesItsCharacter)
{
    EF_bomb_back back(100.0, 200.0, 120, static_cast<double>(0.0004f), "FERRIN");
    for (int i = 0; i < 60; ++i)
        back.update();
    EXPECT_EQ(back.alpha, 1.0);
    back.update();
    // The 61st update is the first to fade. The step is a float widened to double, and the exact
    // comparison would fail against a plain 0.0166.
    EXPECT_EQ(back.alpha, 1.0 - static_cast<double>(0.0166f));
    for (int i = 0; i < 59; ++i)
        back.update();
    EXPECT_FALSE(back.dead);
    // After 120 updates size is 120 * 0.0004 = 0.048, and 120 * 0.048 = 5.76.
    EXPECT_NEAR(back.frame * back.size, 5.76, 1e-6);
    back.update();
    EXPECT_TRUE(back.dead);

    for (const auto& [name, index] : {std::pair{"FERRIN", 0}, {"HALDE", 1}, {"POMELIN", 2}, {"OTHER", -1}})
        EXPECT_EQ(EF_bomb_back(0, 0, 10, 0.0, name).characterIndex(), index);

    // The field goes through the bomb shader into "THIRD", which is laid
    // over the screen and cleared for its next user.
    platform::frameLog().setEnabled(true);
    platform::frameLog().reset();
    EF_bomb_back shown(100.0, 200.0, 120, 0.0004, "HALDE");
    shown.update();
    shown.draw();
    const auto& draws = platform::frameLog().draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].texture(), "SECOND");
    EXPECT_EQ(draws[1].texture(), "THIRD");
    int targetClears = 0;
    for (const auto* clear : platform::frameLog().clearsOf("THIRD"))
        targetClears += clear->kind == platform::ClearRecord::Kind::RenderTarget && clear->colour[3] == 1.0f;
    EXPECT_EQ(targetClears, 1);
}

} // namespace
} // namespace player_test
