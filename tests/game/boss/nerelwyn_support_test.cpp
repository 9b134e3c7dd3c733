// The fish boss beside Vossa: the hand-overs between the two bosses and the
// support phases during Vossa's final spell cards.

#include "game/boss/vossa/vossa.h"
#include "game/bullet/fish_ring_emitter.h"
#include "game/bullet/heart_scale_school_bullets.h"
#include "tests/game/boss/nerelwyn_test_fixture.h"
#include "tests/support/seen_objects.h"

namespace nerelwyn_test {
namespace {

// Plays the fish boss's spell cards and support phases one frame at a time and checks what they
// fire, when they end and what follows them. The tests spawn a phase, then overwrite fields such
// as frame, entering, hp or powerTimer to jump to just before the moment of interest, and step
// over it. A support is built on a raw pointer to a spell card of Vossa, and the two talk through
// that parent's arrays: supportRequest, columnRatio and hasteSignal. Bullets and enemies stay in
// global lists between the cases of a loop, so each case has to clear what it counts.
TEST_F(NerelwynTest, TheSpellCardsHandOverToVossaAboveTheField)
{
    struct Case {
        bool second;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        // The successors of the case before are still in the list, and phases<>() would count a
        // second escape.
        g_enemyList->enemies.clear();
        std::shared_ptr<Nerelwyn> spell;
        if (c.second)
            spell = spawn(std::make_shared<Nerel_spell2>(-9999.0, -9999.0, 0, 0));
        else
            spell = spawn(std::make_shared<Nerel_spell1>(-9999.0, -9999.0, 0, 0));
        spell->x = 300.0;
        spell->y = 200.0;
        spell->hp = 0;
        // Two updates take in both the break at hp 0 and the arrival of its successors, so the
        // escape and Vossa's next phase must be live together here.
        runFrames(2);
        EXPECT_EQ(phases<Nerel_escape>().size(), 1u);
        if (c.second) {
            auto next = phases<Vossa_attack2>();
            ASSERT_EQ(next.size(), 1u);
            EXPECT_EQ(next[0]->maxHp, 800);
        } else {
            auto next = phases<Vossa_attack1>();
            ASSERT_EQ(next.size(), 1u);
            EXPECT_EQ(next[0]->maxHp, 1000);
        }
    }
}

TEST_F(NerelwynTest, TheMidBossRingHasItsSoulsByDifficulty)
{
    const struct {
        const char* difficulty;
        int souls;
    } cases[] = {{"EASY", 6}, {"NORMAL", 8}, {"HARD", 9}, {"LUNATIC", 10}, {"ABYSS", 12}};
    for (const auto& c : cases) {
        useDifficulty(c.difficulty);
        g_enemyList->enemies.clear();
        auto boss = spawn(std::make_shared<NerelM_spell1>(224.0, 240.0, 0, 0));
        boss->entering = false;
        boss->spellActive = true;
        // With the entrance and the declaration skipped by hand, a counter at 90 makes the very
        // next update fire the whole ring.
        boss->frame = 90;
        runFrames(1);
        EXPECT_EQ(countBullets<Shot_nerel>("SHINREI"), c.souls) << c.difficulty;
        // No live soul may outlast the break. The loop clears only the enemy list, so this also
        // lets the next difficulty count from zero.
        boss->hp = 0;
        runFrames(1);
        EXPECT_EQ(countBullets<Shot_nerel>(), 0) << "the break cancels the souls";
    }
}

class NerelwynSupportTest : public NerelwynTest {
protected:
    // A final spell card of Vossa standing still in the list as the parent.
    template <class S>
    std::shared_ptr<S> spawnParent()
    {
        auto spell = spawn(std::make_shared<S>(224.0, 100.0, 0, 0));
        return spell;
    }
};

TEST_F(NerelwynSupportTest, ASupportPhaseSurfacesAfterSixtyFramesAndEndsInThePassItsParentDies)
{
    auto parent = spawn(std::make_shared<Vossa_spell4>(224.0, 100.0, 0, 0));
    auto support = spawn(std::make_shared<Nerel_support3>(parent.get(), 5, 6, -9999.0, -9999.0));
    parent->timeLeft = 999.0;
    // Five updates bring the counter from 55 to 60 with the support still parked at -9999; the
    // sixth starts from 60 and puts it at 224, 180.
    support->frame = 55;
    runFrames(5);
    EXPECT_DOUBLE_EQ(support->x, -9999.0);
    runFrames(1);
    EXPECT_DOUBLE_EQ(support->x, 224.0);
    EXPECT_DOUBLE_EQ(support->y, 180.0);
    EXPECT_TRUE(support->intangible);
    runFrames(3);
    EXPECT_FALSE(support->dead);
    EXPECT_EQ(support->hp, 9999);

    // Only one update follows, so a support that noticed the death a pass later would fail here.
    parent->dead = true;
    runFrames(1);
    EXPECT_TRUE(support->dead);
}

TEST_F(NerelwynSupportTest, ASupportWhoseParentIsGoneDuringTheEntranceStillSurfacesThenBreaks)
{
    // This parent never enters the enemy list, so the reset below destroys it and the support is
    // left with the address of an object that is gone. It has to find that out without reading
    // through the pointer.
    auto parent = std::make_shared<Vossa_spell4>(224.0, 100.0, 0, 0);
    auto support = spawn(std::make_shared<Nerel_support2>(parent.get(), 0, 0, -9999.0, -9999.0));
    parent.reset();
    // Starting from 60, the first update still surfaces the support, as the entrance runs to its
    // end without a parent; the second one ends it.
    support->frame = 60;
    runFrames(1);
    EXPECT_FALSE(support->dead);
    EXPECT_DOUBLE_EQ(support->x, 224.0);
    runFrames(1);
    EXPECT_TRUE(support->dead);
}

TEST_F(NerelwynSupportTest, TheThirdSupportFiresScaleVolleysByDifficultyAndHidesEveryCycle)
{
    const struct {
        const char* difficulty;
        int bullets;
    } cases[] = {{"EASY", 1}, {"NORMAL", 1}, {"HARD", 1}, {"LUNATIC", 2}, {"ABYSS", 3}, {"EXTRA", 0}};
    for (const auto& c : cases) {
        useDifficulty(c.difficulty);
        g_enemyList->enemies.clear();
        auto parent = spawn(std::make_shared<Vossa_spell4>(224.0, 100.0, 0, 0));
        parent->timeLeft = 999.0;
        auto support = spawn(std::make_shared<Nerel_support3>(parent.get(), 0, 0, -9999.0, -9999.0));
        support->entering = false;
        support->x = 224.0;
        support->y = 180.0;
        // The update that starts from 182 fires one volley, so a single step gives the bullets of
        // exactly one.
        support->frame = 182;
        // Clearing the enemies leaves their bullets behind, and these would be added to this
        // case's count.
        clearBullets();
        runFrames(1);
        EXPECT_EQ(countBullets<Shot_scale>("UROKO", 1), c.bullets) << c.difficulty;
        // The counter goes up by volleys and not by bullets: ABYSS fires three and still reads 1,
        // while EXTRA fires none and leaves it at 0.
        EXPECT_EQ(support->shotCounter, c.bullets > 0 ? 1 : 0);
    }
    // This is the support of the last case, EXTRA. Its parent is still in the list, so it lives
    // on, and the hiding is checked at a difficulty that fires nothing.
    auto support = phases<Nerel_support3>()[0];
    support->frame = 450;
    runFrames(1);
    EXPECT_DOUBLE_EQ(support->x, -9999.0);
    // The cycle closes by going back to 181, just short of the 182 that fired above, and not to
    // the start of the entrance. The new height is only bound to the range 76 to 106.
    support->frame = 480;
    runFrames(1);
    EXPECT_EQ(support->frame, 181);
    EXPECT_GE(support->y, 76.0);
    EXPECT_LE(support->y, 106.0);
}

TEST_F(NerelwynSupportTest, TheFirstSupportAnswersATalkRequestWithAimedShots)
{
    const struct {
        const char* difficulty;
        int shots;
    } cases[] = {{"EASY", 0}, {"NORMAL", 20}, {"HARD", 30}, {"LUNATIC", 60}};
    for (const auto& c : cases) {
        useDifficulty(c.difficulty);
        g_enemyList->enemies.clear();
        auto parent = spawn(std::make_shared<Vossa_spell2>(224.0, 100.0, 0, 0));
        parent->timeLeft = 999.0;
        auto support = spawn(std::make_shared<Nerel_support>(parent.get(), 0, 0, -9999.0, -9999.0));
        support->entering = false;
        support->x = 224.0;
        support->y = 180.0;
        support->frame = 1; // streams start at 182
        clearBullets();
        // Two requests are open at once. The answer takes the lower index and clears it, and the
        // other has to wait its turn.
        parent->supportRequest[1] = true;
        parent->supportRequest[3] = true;
        testing_support::SeenObjects<BulletBase> shots;
        // From 1 the counter gets no further than 62, well before 182, so each WAKU bullet seen
        // belongs to the answer. Noting them every frame counts a bullet once, even if it is gone
        // before the loop ends.
        for (int i = 0; i < 61; ++i) {
            runFrames(1);
            for (const auto& bullet : g_bulletManager->layers[0])
                if (bullet->kind() == "WAKU")
                    shots.note(bullet);
        }
        EXPECT_EQ(shots.size(), static_cast<std::size_t>(c.shots)) << c.difficulty;
        // On EASY nothing is fired, and the request then stays set.
        EXPECT_EQ(parent->supportRequest[1], c.shots == 0) << c.difficulty;
        EXPECT_TRUE(parent->supportRequest[3]) << "one request per answer";
    }
}

TEST_F(NerelwynSupportTest, OnAbyssThePowerWaterFillsTheHighestFreeLaneAndMarksIt)
{
    useDifficulty("ABYSS");
    auto parent = spawn(std::make_shared<Vossa_spell2>(224.0, 100.0, 0, 0));
    parent->timeLeft = 999.0;
    auto support = spawn(std::make_shared<Nerel_support>(parent.get(), 0, 0, -9999.0, -9999.0));
    support->entering = false;
    support->x = 224.0;
    support->y = 180.0;
    support->frame = 1;
    // Level lanes leave the choice to the marks and the tie rule alone: lane 4 is marked, so lane
    // 3 must win.
    for (double& level : parent->columnRatio)
        level = 0.75;
    parent->hasteSignal[4] = true; // equal lanes: the last free one wins
    // A count of 180 makes the next update pick its lane and start the volley.
    support->powerTimer = 180;
    runFrames(1);
    EXPECT_TRUE(support->powerActive);
    EXPECT_EQ(support->powerLane, 3);
    // Sixty more updates see the volley to its end. The mark it leaves in the parent's array is
    // what keeps a later volley off this lane.
    runFrames(60);
    EXPECT_FALSE(support->powerActive);
    EXPECT_TRUE(parent->hasteSignal[3]);
    EXPECT_GT(countBullets<Shot_power_water>("KOU"), 0);

    // Every lane marked: the volley is skipped and the count restarts.
    for (bool& done : parent->hasteSignal)
        done = true;
    support->powerTimer = 180;
    runFrames(1);
    EXPECT_FALSE(support->powerActive);
    EXPECT_EQ(support->powerTimer, 0);
}

} // namespace
} // namespace nerelwyn_test
