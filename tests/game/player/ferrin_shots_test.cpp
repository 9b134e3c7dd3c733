// Ferrin's options, needles and beams, and the hit rule every shot uses.
#include <gtest/gtest.h>

#include "game/enemy/zako_death_effects.h"
#include "game/framework/globals.h"
#include "game/player/ferrin_shots.h"
#include "game/player/needle_sparks.h"
#include "game/stg/stg_scene.h"
#include "tests/game/player/ferrin_fixture.h"

namespace player_test {
namespace {

// Checks how Ferrin's shots are fired and what they hit. Some tests hold keys and run scene
// frames, so that the player creates needles or beams itself; others build a shot, call its update
// directly and look at the enemies it met. Hit points, score, effects and sounds are the evidence,
// with score taken as a difference. The counts given to holdKey decide the firing frames, so they
// are part of what is tested.
constexpr int SHOT = 4, SLOW = 7;

TEST_F(FerrinTest, MadeForItsNameWithItsSpeedAndRadii)
{
    // ferrin() casts g_player without a check, so the type is proved here and a mismatch stops the
    // test.
    ASSERT_NE(dynamic_cast<PlayerFerrin*>(g_player.get()), nullptr);
    EXPECT_EQ(ferrin().speed, 4.0);
    // This is 0.3f widened to double, since the comparison is exact.
    EXPECT_EQ(ferrin().hitRadius, 0.30000001192092896);
    EXPECT_EQ(ferrin().grazeRadius, 50.0);
    EXPECT_EQ(ferrin().collectRadius, 80.0);
}

TEST_F(FerrinTest, NeedleHitRule)
{
    struct Case {
        const char* name;
        int hp;
        bool immune;
        bool intangible;
        double distance;
        int hpAfter;
        const char* sound; // null: no hit
    };
    // A needle takes 3, so 23 becomes 20, a fifth of the maximum 100 that addEnemy set, and the
    // sound changes. The enemy's radius of 12 and a needle reach of 8 make 20, and the distance
    // must be less than that: 20.0 misses and 19.99 hits.
    const Case cases[] = {
        {"plain hit", 100, false, false, 0.0, 97, "DAMAGE_NORMAL"},
        {"down to a fifth", 23, false, false, 0.0, 20, "DAMAGE_CHANCE"},
        {"immune still scores", 100, true, false, 0.0, 100, "DAMAGE_NORMAL"},
        {"intangible passed", 100, false, true, 0.0, 100, nullptr},
        {"just touching is no hit", 100, false, false, 20.0, 100, nullptr},
        {"just inside", 100, false, false, 19.99, 97, "DAMAGE_NORMAL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_enemyList->enemies.clear();
        g_effectManager->clear();
        g_audio->manageSE();
        const std::uint64_t score = scene->score;
        auto enemy = addEnemy(100.0 + c.distance, 300.0, 12.0, 100);
        enemy->hp = c.hp;
        enemy->damageImmune = c.immune;
        enemy->intangible = c.intangible;
        FerrinNeedle needle(100.0, 300.0);
        needle.update();
        const bool hit = c.sound != nullptr;
        EXPECT_EQ(enemy->hp, c.hpAfter);
        EXPECT_EQ(needle.dead, hit);
        EXPECT_EQ(scene->score - score, hit ? 10u : 0u);
        EXPECT_EQ(countEffects<EF_ferrin_needle_hit>(5), hit ? 1 : 0);
        if (hit) {
            EXPECT_EQ(played(c.sound), 1u);
        }
        EXPECT_EQ(needle.y, 280.0); // moves after the test
    }
}

TEST_F(FerrinTest, NeedleHitsOnlyTheFirstOfOverlappingEnemiesAndTwoNeedlesBothHit)
{
    auto first = addEnemy(100.0, 300.0, 12.0, 100);
    auto second = addEnemy(100.0, 300.0, 12.0, 100);
    FerrinNeedle a(100.0, 300.0);
    FerrinNeedle b(100.0, 300.0);
    a.update();
    b.update();
    // Both needles are spent on the first enemy in list order: 100 - 3 - 3 = 94.
    EXPECT_EQ(first->hp, 94);
    EXPECT_EQ(second->hp, 100);
}

TEST_F(FerrinTest, NeedleLeavesAboveTheFieldWithoutAHit)
{
    FerrinNeedle needle(100.0, 100.0);
    // At 20 an update, eight moves take y from 100 to -60, and the ninth update removes the
    // needle.
    for (int i = 0; i < 8; ++i)
        needle.update();
    EXPECT_FALSE(needle.dead);
    needle.update();
    EXPECT_TRUE(needle.dead);
}

TEST_F(FerrinTest, HeldShotFiresFourNeedlesEveryFourthFrame)
{
    runFrames(5); // past the first frames of the game
    std::vector<int> volleys;
    for (int held = 1; held <= 12; ++held) {
        holdKey(SHOT, held);
        const int before = countShots<FerrinNeedle>();
        runFrames(1);
        // The difference is taken per frame, so needles of earlier volleys still in flight are not
        // counted again.
        if (countShots<FerrinNeedle>() > before) {
            EXPECT_EQ(countShots<FerrinNeedle>() - before, 4);
            volleys.push_back(held);
        }
    }
    EXPECT_EQ(volleys, (std::vector<int>{3, 7, 11}));
    EXPECT_EQ(played("PLAYERSHOT_TALK"), 1u); // one overwriting voice
    // The first volley went 20 above the wide option places, then moved once.
    const auto& first = static_cast<const FerrinNeedle&>(*(*g_playerShots)[0]);
    EXPECT_EQ(first.x, 224.0 - 40.0);
}

TEST_F(FerrinTest, OptionsSlideBetweenFormations)
{
    holdKey(SLOW, 1);
    runFrames(3);
    const FerrinOption& option = *ferrin().options[0];
    // The weight moves 0.33 a frame: three frames give 0.99, and one frame back gives 0.66.
    EXPECT_NEAR(option.focusWeight, 0.99, 1e-6);
    releaseKey(SLOW);
    runFrames(1);
    EXPECT_NEAR(option.focusWeight, 0.66, 1e-6);
    const double w = option.focusWeight;
    EXPECT_DOUBLE_EQ(option.x, -40.0 * (1 - w) + option.focusX * w + ferrin().x);
    // With w = 0.66 the height is -18 * 0.34 - 25 * 0.66 = -22.62 from the player.
    EXPECT_DOUBLE_EQ(option.y, -18.0 * (1 - w) - 25.0 * w + ferrin().y);

    // Held again: 0.99, 1.32 for one frame, then exactly 1.
    holdKey(SLOW, 2);
    runFrames(2);
    EXPECT_GT(option.focusWeight, 1.0);
    runFrames(1);
    EXPECT_EQ(option.focusWeight, 1.0);
}

TEST_F(FerrinTest, FocusedShotStartsOneVolleyOfBeams)
{
    holdKey(SLOW, 1);
    runFrames(1);
    holdKey(SLOW, 2);
    holdKey(SHOT, 2);
    runFrames(3); // the focus blocks shots for four frames
    EXPECT_EQ(countShots<FerrinLaser>(), 0);
    runFrames(1);
    EXPECT_EQ(countShots<FerrinLaser>(), 4);
    // Holding on adds no beams; a new volley needs the key released first.
    runFrames(10);
    EXPECT_EQ(countShots<FerrinLaser>(), 4);

    // Released and pressed again: a second volley while the first shrinks.
    releaseKey(SHOT);
    runFrames(1);
    holdKey(SHOT, 1);
    runFrames(1);
    EXPECT_EQ(countShots<FerrinLaser>(), 8);
    releaseKey(SHOT);
    runFrames(4);
    EXPECT_EQ(countShots<FerrinLaser>(), 4);
    runFrames(1);
    EXPECT_EQ(countShots<FerrinLaser>(), 0);
}

TEST_F(FerrinTest, BeamStrikesEveryEnemyItTouchesOnEvenFrames)
{
    holdKey(SLOW, 10);
    holdKey(SHOT, 10);
    ferrin().focused = true;
    auto beam = std::make_shared<FerrinLaser>(0.0, -30.0);
    const double px = ferrin().x, py = ferrin().y;
    // Three enemies stand in the beam's column at offsets of 0, 5 and -5, within their radius of
    // 10; the fourth is 40 aside.
    auto a = addEnemy(px, py - 100.0, 10.0, 50);
    auto b = addEnemy(px + 5.0, py - 250.0, 10.0, 50);
    auto immune = addEnemy(px - 5.0, py - 400.0, 10.0, 50);
    immune->damageImmune = true;
    auto aside = addEnemy(px + 40.0, py - 100.0, 10.0, 50);
    const std::uint64_t score = scene->score;

    beam->update();
    beam->update();
    EXPECT_EQ(a->hp, 50);
    beam->update(); // frame 2, width 0.6: the first hit
    EXPECT_EQ(beam->beamX, px);
    EXPECT_EQ(beam->beamY, py - 30.0);
    EXPECT_EQ(a->hp, 49);
    EXPECT_EQ(b->hp, 49);
    EXPECT_EQ(immune->hp, 50);
    EXPECT_EQ(aside->hp, 50);
    // The immune enemy loses nothing but still counts as struck: three strikes give 3 * 10 points,
    // three sounds and 3 * 2 lights.
    EXPECT_EQ(scene->score - score, 30u);
    EXPECT_EQ(played("DAMAGE_NORMAL", false), 3u);
    EXPECT_EQ(countEffects<EF_break_light>(5), 6);
    beam->update();
    EXPECT_EQ(a->hp, 49);
    beam->update();
    EXPECT_EQ(a->hp, 48);
    EXPECT_FALSE(beam->dead);
}

TEST_F(FerrinTest, BeamReleasedEarlyShrinksAwayInFiveFrames)
{
    holdKey(SLOW, 10);
    holdKey(SHOT, 10);
    ferrin().focused = true;
    FerrinLaser beam(0.0, -25.0);
    beam.update();
    beam.update();
    // Two updates at 0.2 each. After the release the width must not go negative while the beam
    // still lives.
    EXPECT_NEAR(beam.width, 0.4, 1e-6);
    releaseKey(SHOT);
    for (int i = 0; i < 4; ++i) {
        beam.update();
        EXPECT_FALSE(beam.dead);
        EXPECT_GE(beam.width, 0.0);
    }
    beam.update();
    EXPECT_TRUE(beam.dead);
}

TEST_F(FerrinTest, NeedleSparksLiveEightFramesAndNeverVanish)
{
    EF_ferrin_needle_hit upright(10.0, 20.0);
    EF_pomelin_needle_hit turned(10.0, 20.0, 30.0);
    for (int i = 1; i <= 8; ++i) {
        upright.update();
        turned.update();
        EXPECT_EQ(upright.dead, i == 8);
        EXPECT_EQ(turned.dead, i == 8);
        if (!upright.dead) {
            // At frame 7 this is still 1 - 0.875 = 0.125; it would reach 0 at frame 8.
            EXPECT_GT(1.0f - 0.125f * static_cast<float>(upright.frame), 0.0f);
        }
    }
    platform::frameLog().setEnabled(true);
    platform::frameLog().reset();
    // The spark is dead by now, but draw does not look at that and still issues its one draw.
    upright.draw();
    ASSERT_EQ(platform::frameLog().draws().size(), 1u);
    EXPECT_EQ(platform::frameLog().draws()[0].count, 3u);
}

} // namespace
} // namespace player_test
