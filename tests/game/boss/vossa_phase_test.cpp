// Vossa's phases stepped on the shooting scene: their starts, entrances,
// volleys by difficulty, breaks into their successors, the final spell by
// player character, the shadows and the defeat conversation.
#include <algorithm>
#include <filesystem>
#include <set>

#include <kestrix/constant_buffers.h>
#include <platform/frame_log.h>
#include <platform/win32.h>

#include "game/boss/boss_hud_effects.h"
#include "game/boss/nerelwyn/nerelwyn.h"
#include "game/boss/talk_effects.h"
#include "game/boss/vossa/vossa.h"
#include "game/boss/vossa/vossa_effects.h"
#include "game/bullet/heart_scale_school_bullets.h"
#include "game/bullet/wave_bullets.h"
#include "game/stg/items.h"
#include "tests/game/boss/boss_fixture.h"

namespace boss_test {
namespace {

// The helpers put a phase at a chosen moment, so a test can step from there, write to its public
// fields and read the result from the global enemy, bullet, item and effect lists. The number of
// updates already run decides which frame the next one runs, so the helpers' starting frames
// matter to the counts in the tests.
class VossaTest : public BossTest {
protected:
    void play(const std::string& player, const std::string& difficulty)
    {
        startGame(player, difficulty);
        scene->difficulty = difficultyFromName(difficulty);
    }

    // Live and queued enemies of one class.
    template <class T>
    static std::vector<T*> enemiesOf()
    {
        std::vector<T*> found;
        for (const auto& enemy : g_enemyList->enemies) {
            if (auto* typed = dynamic_cast<T*>(enemy.get()))
                found.push_back(typed);
        }
        // A successor made during a breaking update may still be queued. Searching this list too
        // lets a test find it in the same frame, without another update that would change its
        // state.
        for (const auto& enemy : g_enemyList->pending) {
            if (auto* typed = dynamic_cast<T*>(enemy.get()))
                found.push_back(typed);
        }
        return found;
    }

    // Live enemies of one class, kept alive by the test.
    template <class T>
    static std::vector<std::shared_ptr<T>> sharedOf()
    {
        // The queue is not searched, so an enemy must have joined the live list first. The shared
        // pointers let a test go on reading an enemy after the list has dropped it, as the shadow
        // tests do.
        std::vector<std::shared_ptr<T>> found;
        for (const auto& enemy : g_enemyList->enemies) {
            if (auto typed = std::dynamic_pointer_cast<T>(enemy))
                found.push_back(typed);
        }
        return found;
    }

    // An attack past its entrance, at its post.
    template <class P>
    std::shared_ptr<P> attackAtPost()
    {
        auto phase = spawn(std::make_shared<P>(224.0, 136.0, 0, 0));
        // Sets by hand the state that the real entrance leaves after 91 updates. The counter
        // starts at 1, so here N updates run frames 1 to N, whereas a freshly spawned phase would
        // run 0 to N - 1.
        phase->entering = false;
        phase->frame = 1;
        return phase;
    }

    // A spell card run to its first active update (active frame 1).
    template <class P>
    std::shared_ptr<P> activeSpell(double x = 224.0, double y = 136.0)
    {
        auto phase = spawn(std::make_shared<P>(x, y, 0, 0));
        // The declaration takes these updates, and the counter then stands at 1. From here
        // runFrames(180) covers active frames 1 to 180.
        runFrames(271);
        EXPECT_TRUE(phase->spellActive);
        EXPECT_EQ(phase->frame, 1);
        return phase;
    }

    // x of every bullet of one class in a layer, in order.
    template <class T>
    static std::vector<double> bulletXs(int layer)
    {
        std::vector<double> xs;
        for (const auto& bullet : *g_bulletManager->layer(layer)) {
            // Rounded to a tenth, so that the tests can compare whole lists for exact equality.
            // The order is that of the layer, and one test relies on it.
            if (dynamic_cast<T*>(bullet.get()))
                xs.push_back(std::round(bullet->x * 10.0) / 10.0);
        }
        return xs;
    }

    static int itemsOf(const char* kind)
    {
        int n = 0;
        for (const auto& item : *g_items) {
            // "life" counts life pieces, not whole life items. A kind that is none of the three
            // names matches nothing and gives 0, so a misspelt name looks like an absence of
            // drops.
            const bool match = (std::string(kind) == "rain" && dynamic_cast<ItemRain*>(item.get())) ||
                (std::string(kind) == "life" && dynamic_cast<ItemLifePiece*>(item.get())) ||
                (std::string(kind) == "bomb" && dynamic_cast<ItemBombPiece*>(item.get()));
            n += match ? 1 : 0;
        }
        return n;
    }
};

TEST_F(VossaTest, EachPhaseStartsWithItsHitPointsTimeAndStars)
{
    play("FERRIN", "NORMAL");
    const struct {
        const char* name;
        // A function rather than a finished phase, because building a phase already adds its
        // stars, gauge and circle to the effect layers. Each one must be built after the layers
        // are cleared in its own turn.
        std::function<std::shared_ptr<Boss>()> make;
        int hp;
        double seconds;
        // The last three cases are the final spells, one for each player character, and they show
        // no star.
        std::size_t stars;
    } cases[] = {
        {"attack1", [] { return std::make_shared<Vossa_attack1>(224.0, -112.0, 5, 9); }, 1000, 45.0, 1},
        {"spell1", [] { return std::make_shared<Vossa_spell1>(224.0, 136.0, 5, 9); }, 9999, 80.0, 1},
        {"attack2", [] { return std::make_shared<Vossa_attack2>(224.0, -112.0, 5, 9); }, 800, 45.0, 1},
        {"spell2", [] { return std::make_shared<Vossa_spell2>(224.0, 136.0, 5, 9); }, 9999, 99.0, 0},
        {"spell3", [] { return std::make_shared<Vossa_spell3>(224.0, 136.0, 5, 9); }, 1000, 99.0, 0},
        {"spell4", [] { return std::make_shared<Vossa_spell4>(224.0, 136.0, 5, 9); }, 1000, 99.0, 0},
    };
    for (const auto& c : cases) {
        // Without this the effects of the earlier phases would be counted again and the exact
        // sizes below would fail.
        for (auto& layer : g_effectManager->layers)
            layer.clear();
        auto phase = c.make();
        EXPECT_EQ(phase->hp, c.hp) << c.name;
        EXPECT_DOUBLE_EQ(phase->timeLeft, c.seconds) << c.name;
        // The last two constructor arguments carry the counters over from the phase before: 5 goes
        // to the magic circle and 9 to the bob. Different values make a swap visible.
        EXPECT_EQ(phase->bobCounter, 9) << c.name;
        EXPECT_EQ(phase->animPeriod, 10) << c.name;
        EXPECT_TRUE(phase->damageImmune) << c.name;
        EXPECT_EQ(effectsIn<EF_spell_star>(4).size(), c.stars) << c.name;
        EXPECT_EQ(effectsIn<EF_life_gauge>(4).size(), 1u) << c.name;
        ASSERT_EQ(effectsIn<EF_magic_circle>(8).size(), 1u) << c.name;
        EXPECT_EQ(effectsIn<EF_magic_circle>(8)[0]->counter, 5) << c.name;
    }
}

TEST_F(VossaTest, TheAttackEntranceLandsAtItsPostAndRestartsTheFrameCounter)
{
    play("FERRIN", "EASY");
    auto attack = spawn(std::make_shared<Vossa_attack1>(224.0, -112.0, 0, 0));
    // Runs frames 0 to 89, with the boss still entering. The update after them ends the entrance
    // and sets the counter back, so it reads 1 and not 91.
    runFrames(90);
    EXPECT_TRUE(attack->entering);
    EXPECT_TRUE(attack->landing);
    EXPECT_FALSE(stage()->fogRising);
    EXPECT_GT(stage()->cameraHeight, -0.1);
    runFrames(1);
    EXPECT_FALSE(attack->entering);
    EXPECT_EQ(attack->frame, 1);
    EXPECT_DOUBLE_EQ(stage()->cameraHeight, 0.0);
    EXPECT_NEAR(attack->x, 224.0, 1e-9);
    EXPECT_NEAR(attack->y, 136.0, 8.0);
    // Landing does not make the boss vulnerable; the immunity lasts into the attack itself.
    EXPECT_TRUE(attack->damageImmune);
}

TEST_F(VossaTest, FirstAttackVolleysComeByDifficultyAndTheBossCanBeHurtFromItsFirstMove)
{
    // The frames at which the next volley's columns change.
    const struct {
        const char* difficulty;
        // The first three volley frames. EASY comes every 160 frames, HARD every 96 from frame 192
        // and LUNATIC every 90 from frame 180. EXTRA has none, so its columns never change in the
        // frames run.
        std::vector<int> volleys;
    } cases[] = {
        {"EASY", {160, 320, 480}},
        {"HARD", {192, 288, 384}},
        {"LUNATIC", {180, 270, 360}},
        {"EXTRA", {}},
    };
    for (const auto& c : cases) {
        play("FERRIN", c.difficulty);
        g_enemyList->enemies.clear();
        auto attack = attackAtPost<Vossa_attack1>();
        std::vector<int> seen;
        // Packs the two values into one number, so that a change in either shows as a single
        // difference. This holds while pattern stays between 0 and 3.
        int last = attack->side * 4 + attack->pattern;
        while (attack->frame <= 500) {
            // Read before the update, because this is the frame the update is about to run.
            // Reading it afterwards would record a volley of frame 160 as 161.
            const int frame = attack->frame;
            runFrames(1);
            const int now = attack->side * 4 + attack->pattern;
            if (now != last)
                seen.push_back(frame);
            last = now;
            // Frame 328 has just been run at this point and the boss must still be immune. The
            // check after the loop shows that the immunity has gone by frame 500, except on EXTRA.
            if (frame == 328) {
                EXPECT_TRUE(attack->damageImmune) << c.difficulty;
            }
        }
        // Compares three volleys at most, and std::min keeps the range valid when fewer were seen,
        // as on EXTRA. Later volleys within the 500 frames are ignored.
        EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + std::min<std::size_t>(seen.size(), 3)), c.volleys)
            << c.difficulty;
        EXPECT_EQ(attack->damageImmune, std::string(c.difficulty) == "EXTRA") << c.difficulty;
    }
}

TEST_F(VossaTest, FirstAttackVolleysAlternateInnerAndOuterColumnPairs)
{
    play("FERRIN", "EASY");
    auto attack = attackAtPost<Vossa_attack1>();
    runFrames(160); // through the first volley at frame 160
    EXPECT_EQ(bulletXs<Shot_wave_parent>(0), (std::vector<double>{176.0, 272.0}));
    // Emptied so that the second reading holds the second volley alone.
    g_bulletManager->layer(0)->clear();
    runFrames(160);
    // The inner pair stands 48 units either side of the boss's x of 224, the outer pair 144 units.
    // The outer pair is made right column first, and the list order checks that too.
    EXPECT_EQ(bulletXs<Shot_wave_parent>(0), (std::vector<double>{368.0, 80.0}));
}

TEST_F(VossaTest, FirstAttackBreaksOnceIntoTheFirstSpellWithItsCountersAndDrops)
{
    play("FERRIN", "NORMAL");
    auto attack = attackAtPost<Vossa_attack1>();
    // An arbitrary value that a new circle would not start from. The spell's circle must take it
    // up, with a tolerance of 1 for a step taken during the break.
    attack->circleCounter = 33;
    attack->hp = 0;
    runFrames(1);
    EXPECT_TRUE(attack->dead);
    EXPECT_EQ(itemsOf("bomb"), 3);
    EXPECT_EQ(itemsOf("rain"), 10);
    ASSERT_EQ(enemiesOf<Vossa_spell1>().size(), 1u);
    EXPECT_EQ(enemiesOf<Vossa_spell1>()[0]->x, attack->x);
    // The first spell's circle continues the attack's.
    ASSERT_EQ(effectsIn<EF_magic_circle>(8).size(), 1u);
    EXPECT_NEAR(effectsIn<EF_magic_circle>(8)[0]->counter, 33, 1);
    // The dead attack must not break again in later frames and queue a second spell.
    runFrames(3);
    EXPECT_EQ(enemiesOf<Vossa_spell1>().size(), 1u);

    // In the rain area (edges included) twice the rain and six pieces.
    g_items->clear();
    auto second = attackAtPost<Vossa_attack1>();
    scene->raining = true;
    // Puts the boss exactly on the left edge of the rain: the centre is 50 units to its right and
    // half the width is 50.
    scene->rainCenterX = second->x + 50.0;
    scene->rainWidth = 100.0;
    second->hp = 0;
    runFrames(1);
    EXPECT_EQ(itemsOf("bomb"), 6);
    EXPECT_EQ(itemsOf("rain"), 20);
}

TEST_F(VossaTest, SecondAttackVolleysEveryPeriodAndLoopsItsCycle)
{
    play("FERRIN", "LUNATIC");
    auto attack = attackAtPost<Vossa_attack2>();
    runFrames(119);
    EXPECT_FALSE(attack->attackPose);
    EXPECT_TRUE(attack->damageImmune);
    runFrames(1); // frame 120
    EXPECT_TRUE(attack->attackPose);
    EXPECT_FALSE(attack->damageImmune);
    // Jumps to the last frame of the cycle instead of playing it through. After that update the
    // counter reads 31, so the loop skips the opening frames and does not start again from 1.
    attack->frame = 720;
    runFrames(1);
    EXPECT_EQ(attack->frame, 31);
    EXPECT_EQ(bulletXs<Shot_wave_parent3>(0).size(), 2u);

    // ABYSS fires the aimed emitter and two more at right angles.
    play("FERRIN", "ABYSS");
    g_enemyList->enemies.clear();
    auto abyss = attackAtPost<Vossa_attack2>();
    runFrames(120);
    std::vector<double> angles;
    for (const auto& bullet : *g_bulletManager->layer(0)) {
        if (dynamic_cast<Shot_wave_parent3*>(bullet.get()))
            angles.push_back(bullet->angle);
    }
    ASSERT_EQ(angles.size(), 3u);
    // std::remainder folds the difference into -180 to 180, so directions that differ by a full
    // turn count as equal. With the first emitter at 30 and the second at 300, 300 - 30 + 90 = 360
    // becomes 0.
    EXPECT_NEAR(std::remainder(angles[1] - angles[0] + 90.0, 360.0), 0.0, 1.0);
    EXPECT_NEAR(std::remainder(angles[2] - angles[0] - 90.0, 360.0), 0.0, 1.0);
}

TEST_F(VossaTest, SecondAttackBreaksIntoTheFinalSpellOfThePlayerCharacter)
{
    const char* names[] = {"FERRIN", "HALDE", "POMELIN"};
    for (const char* name : names) {
        play(name, "HARD");
        // Phases left from the previous character would be counted as successors of this one.
        g_enemyList->enemies.clear();
        g_enemyList->pending.clear();
        auto attack = attackAtPost<Vossa_attack2>();
        attack->hp = 0;
        runFrames(1);
        // All three spells are counted for each character, so a break that made the right spell
        // and another one as well would also fail.
        EXPECT_EQ(enemiesOf<Vossa_spell2>().size(), std::string(name) == "FERRIN" ? 1u : 0u) << name;
        EXPECT_EQ(enemiesOf<Vossa_spell3>().size(), std::string(name) == "HALDE" ? 1u : 0u) << name;
        EXPECT_EQ(enemiesOf<Vossa_spell4>().size(), std::string(name) == "POMELIN" ? 1u : 0u) << name;
    }
}

TEST_F(VossaTest, FirstSpellIgnoresShotsAndBreaksWhenTheLinePushesTheBossUp)
{
    play("FERRIN", "NORMAL");
    auto spell = activeSpell<Vossa_spell1>();
    EXPECT_FALSE(spell->intangible);
    runFrames(180); // through active frame 180: the war begins
    EXPECT_DOUBLE_EQ(spell->x, 224.0);
    EXPECT_DOUBLE_EQ(spell->y, 240.0);
    EXPECT_EQ(effectsIn<EF_war_back>(6).size(), 1u);
    EXPECT_EQ(effectsIn<EF_information>(10).size(), 1u);
    EXPECT_DOUBLE_EQ(g_player->y, 404.0);
    runFrames(40);
    // The line starts at three quarters of the field, 16 + 448 * 0.75 = 352, and the player may
    // not go above it. From y = 100 a single update must bring the player back down to 352.
    g_player->y = 100.0; // above the line: put back on it
    runFrames(1);
    EXPECT_DOUBLE_EQ(g_player->y, 16.0 + 448.0 * 0.75);
    EXPECT_EQ(spell->hp, 9999);

    spell->lineRatio = 0.5; // boss limit 16 + 224 - 43 = 197
    runFrames(1);
    EXPECT_DOUBLE_EQ(spell->y, 197.0);
    // Now the line is at 16 + 448 * 0.15625 = 86 and the boss limit at 86 - 43 = 43. The card
    // breaks by this ratio alone; the test never touches the hit points.
    spell->lineRatio = 0.15625;
    runFrames(1);
    EXPECT_TRUE(spell->dead);
    EXPECT_EQ(itemsOf("life"), 2);
    EXPECT_EQ(itemsOf("rain"), 20);
    // The escape is queued first, then the fish boss's second attack.
    ASSERT_EQ(g_enemyList->pending.size(), 2u);
    EXPECT_NE(dynamic_cast<Vossa_escape*>(g_enemyList->pending[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<Nerel_attack2*>(g_enemyList->pending[1].get()), nullptr);
    runFrames(1);
    EXPECT_TRUE(effectsIn<EF_war_back>(6).empty());
    EXPECT_TRUE(effectsIn<EF_information>(10).empty());
}

TEST_F(VossaTest, TheEscapeFliesOffAndEndsAtItsFrame180)
{
    play("FERRIN", "NORMAL");
    auto escape = spawn(std::make_shared<Vossa_escape>(224.0, 200.0, 0, 0));
    EXPECT_TRUE(escape->intangible);
    // The boss holds its height for these 60 updates. With the next 120, frames 0 to 179 have been
    // run and it is above the screen but alive; one more update runs frame 180 and ends it.
    runFrames(60);
    EXPECT_DOUBLE_EQ(escape->y, 200.0);
    runFrames(120);
    EXPECT_LT(escape->y, 0.0);
    EXPECT_FALSE(escape->dead);
    runFrames(1);
    EXPECT_TRUE(escape->dead);
}

TEST_F(VossaTest, FinalWarSendsFiveShadowsThatBreakByTheirLinesAndEndTheSpell)
{
    play("FERRIN", "EASY");
    auto spell = activeSpell<Vossa_spell2>();
    // One update more than the 120 active frames, because the shadows are queued first and
    // sharedOf sees live enemies only.
    runFrames(121); // through active frame 120; the shadows join
    auto shadows = sharedOf<Vossa_shadow>();
    ASSERT_EQ(shadows.size(), 5u);
    const int intervals[5] = {550, 270, 400, 300, 240};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(shadows[i]->column, i);
        EXPECT_EQ(shadows[i]->fireInterval, intervals[i]);
        EXPECT_TRUE(shadows[i]->intangible);
    }
    // The boss itself is parked far outside the field while its shadows fight, which is why its
    // return is checked further down.
    EXPECT_DOUBLE_EQ(spell->x, -9999.0);

    // At their posts after 90 frames; the first emitter of column 0 at 549.
    runFrames(90);
    EXPECT_FALSE(shadows[0]->entering);
    EXPECT_NEAR(shadows[0]->x, 70.4, 1.0);
    // The shadow fires one frame before its interval is full: with an interval of 550 the pose
    // starts in the update that runs frame 549. The loop stops with that frame still to be run.
    while (shadows[0]->frame < 549)
        runFrames(1);
    EXPECT_FALSE(shadows[0]->attackPose);
    runFrames(1);
    EXPECT_TRUE(shadows[0]->attackPose);

    // Each line pushed to the top breaks its shadow; the last one brings
    // the boss back where it fell and the ending begins.
    for (int i = 0; i < 5; ++i)
        spell->columnRatio[i] = 0.1;
    runFrames(1);
    EXPECT_EQ(spell->shadowsLeft, 0);
    EXPECT_TRUE(spell->ending);
    EXPECT_NEAR(spell->x, shadows[4]->x, 1e-9);
    // The ending takes 76 more updates after the one that began it: the card is alive after 75 and
    // dead after the next.
    runFrames(75);
    EXPECT_FALSE(spell->dead);
    runFrames(1);
    EXPECT_TRUE(spell->dead);
    EXPECT_EQ(itemsOf("life"), 2);
    EXPECT_EQ(spell->hp, 9999);
}

TEST_F(VossaTest, ShadowsLeftStandingEndWhenTheWarEndsByTime)
{
    play("FERRIN", "NORMAL");
    auto spell = activeSpell<Vossa_spell2>();
    runFrames(125);
    ASSERT_EQ(enemiesOf<Vossa_shadow>().size(), 5u);
    // Ends the war by time while all five lines stand, so that no shadow has been broken by its
    // line.
    spell->timeLeft = 0.0;
    runFrames(2);
    EXPECT_TRUE(spell->ending);
    // A little more than the 76 updates the ending takes.
    runFrames(80);
    EXPECT_TRUE(spell->dead);
    // The shadows do not outlive their spell: these updates are enough for them to notice its end
    // and leave the list.
    runFrames(2);
    EXPECT_TRUE(enemiesOf<Vossa_shadow>().empty());
    EXPECT_TRUE(g_enemyList->enemies.empty());
}

TEST_F(VossaTest, TheRingSpellClosesOnThePlayerAndItsShadowsAndTorchesEndWithIt)
{
    play("HALDE", "HARD");
    auto spell = activeSpell<Vossa_spell3>(224.0, 120.0);
    runFrames(120); // through active frame 120
    EXPECT_DOUBLE_EQ(g_player->x, 224.0);
    EXPECT_DOUBLE_EQ(g_player->y, 400.0);
    // The shadows join the live list one update after they are made, as in the five-shadow war.
    runFrames(1);
    auto shadows = sharedOf<Vossa_shadow2>();
    ASSERT_EQ(shadows.size(), 4u);
    // A set, because the torches may take the numbers in any order. The comparison shows that 0 to
    // 3 all occur.
    std::set<int> numbers;
    for (EF_torch* torch : effectsIn<EF_torch>(8))
        numbers.insert(torch->number);
    EXPECT_EQ(numbers, (std::set<int>{0, 1, 2, 3}));
    // With all four numbers given out there is none left to pick, and the result is then -1.
    EXPECT_EQ(spell->pickUnusedRandom(), -1);

    runFrames(1);
    for (const auto& shadow : shadows) {
        EXPECT_TRUE(shadow->silhouette);
        const double r = std::hypot(shadow->x - g_player->x, shadow->y - g_player->y);
        // The distance may lie between 0.01 inside the current radius and 0.11 outside it, so a
        // shadow placed from a slightly larger radius still passes.
        EXPECT_NEAR(r, spell->shadowRadius + 0.05, 0.06);
    }
    EXPECT_NEAR(spell->x, 224.0, 1.0);
    EXPECT_NEAR(spell->y, 120.0, 1.0);

    // The closed ring strikes whatever the player's state and opens again.
    spell->shadowRadius = 32.04;
    g_player->state = 0;
    runFrames(1);
    EXPECT_TRUE(spell->reopening);
    // Either state is accepted; what matters is that the strike took the player out of state 0.
    EXPECT_EQ(g_player->state == 1 || g_player->state == 2, true);

    spell->timeLeft = 0.0;
    runFrames(2);
    EXPECT_TRUE(spell->ending);
    runFrames(80);
    EXPECT_TRUE(spell->dead);
    runFrames(1);
    EXPECT_TRUE(enemiesOf<Vossa_shadow2>().empty());
    EXPECT_TRUE(effectsIn<EF_torch>(8).empty());
    // The card ended by time, so its starting hit points are untouched.
    EXPECT_EQ(spell->hp, 1000);
}

TEST_F(VossaTest, ScaleSpellTurnsToItsSecondHalfByHitPointsFromNormalUp)
{
    const struct {
        const char* difficulty;
        bool turns;
    } cases[] = {{"EASY", false}, {"NORMAL", true}, {"ABYSS", true}};
    for (const auto& c : cases) {
        play("POMELIN", c.difficulty);
        g_enemyList->enemies.clear();
        auto spell = activeSpell<Vossa_spell4>();
        // The card was built at y = 136 and has risen to about 76 by the time it is active.
        EXPECT_NEAR(spell->y, 76.0, 1.0) << c.difficulty;
        runFrames(180); // through the first red scale
        EXPECT_FALSE(spell->secondHalf) << c.difficulty;
        // The first plain and red scales fall on the left, the first bell
        // scale (from HARD up) on the right.
        const std::string d = c.difficulty;
        if (d != "EASY") {
            ASSERT_FALSE(bulletXs<Shot_scale>(1).empty()) << d;
            EXPECT_LE(bulletXs<Shot_scale>(1)[0], 224.0) << d;
            EXPECT_EQ(bulletXs<Shot_scale>(2).size(), d == "ABYSS" ? 1u : 0u) << d;
            if (d == "ABYSS") {
                EXPECT_GE(bulletXs<Shot_scale>(2)[0], 224.0);
            }
        }
        // Half of the starting 1000. On EASY the same value must change nothing, so the fall speed
        // stays at 0.25 there and doubles to 0.5 on the others.
        spell->hp = 500;
        runFrames(1);
        EXPECT_EQ(spell->secondHalf, c.turns) << c.difficulty;
        EXPECT_DOUBLE_EQ(spell->fallSpeed, c.turns ? 0.5 : 0.25) << c.difficulty;
        // Emptying the hit points starts the ending from either half, so EASY does not have to
        // pass through the second half first.
        spell->hp = 0;
        runFrames(1);
        EXPECT_TRUE(spell->ending) << c.difficulty;
    }
}

TEST_F(VossaTest, TheAppearanceHoversWhileTheTalkRunsAndLeavesAfterIt)
{
    play("FERRIN", "NORMAL");
    // Set by hand, as no conversation is running here. The boss reads this flag to decide whether
    // to stay or leave.
    scene->talkActive = true;
    auto boss = spawn(std::make_shared<Vossa_begintalk>(32.0, -112.0));
    EXPECT_TRUE(boss->intangible);
    runFrames(2);
    EXPECT_TRUE(boss->facingRight);
    // Long enough to show that it waits on the flag and not on a frame count. Its timer must not
    // run meanwhile, hence the 99 seconds below.
    runFrames(300);
    EXPECT_FALSE(boss->facingRight);
    EXPECT_NEAR(boss->x, 176.0, 1.0);
    EXPECT_NEAR(boss->y, 106.0, 1.0);
    EXPECT_DOUBLE_EQ(boss->timeLeft, 99.0);
    EXPECT_FALSE(boss->dead);

    scene->talkActive = false;
    // Without the flag it flies off above the top. It lives through these 120 updates and ends in
    // the next one.
    runFrames(120);
    EXPECT_FALSE(boss->dead);
    EXPECT_LT(boss->y, 0.0);
    runFrames(1);
    EXPECT_TRUE(boss->dead);
}

TEST_F(VossaTest, TheInformationPanelSlidesInRunsItsTextAndEndsWithItsSpell)
{
    play("FERRIN", "NORMAL");
    // Never spawned, so the test holds the one reference and can end the spell's life at will with
    // reset() below.
    auto spell = std::make_shared<Vossa_spell3>(224.0, 120.0, 0, 0);
    EF_information panel(spell.get(), 135.0, 41.0, 247.0, 210.0, 530.0, 0.725, 0.00188, "INFO_MESSAGE_3_2");
    // The text starts at the panel's right edge, 135 + 247 = 382, and 11 units below its top, 41 +
    // 11 = 52.
    EXPECT_DOUBLE_EQ(panel.textX, 382.0);
    EXPECT_DOUBLE_EQ(panel.textY, 52.0);
    for (int i = 0; i < 16; ++i)
        panel.update();
    EXPECT_NEAR(panel.alpha, 0.999, 1e-9);
    EXPECT_DOUBLE_EQ(panel.right, 0.0); // uncovered from the next frame
    // The check on dead keeps the loop from running for ever if the panel ends early and its frame
    // counter stops.
    while (panel.frame < 785 && !panel.dead)
        panel.update();
    EXPECT_FALSE(panel.dead);
    // The text has slid in by 210 * sin(87 degrees), about 209.7, and scrolled half a unit a frame
    // for 560 frames, or 280. From 382 that leaves about -107.7.
    EXPECT_NEAR(panel.textX, 382.0 - 210.0 * std::sin(87.0 * 0.017453293) - 0.5 * 560, 1e-6);
    panel.update();
    EXPECT_TRUE(panel.dead);
    EXPECT_EQ(panel.fadeFrames, 31);

    EF_information early(spell.get(), 135.0, 41.0, 247.0, 195.0, 600.0, 0.65, 0.00166, "INFO_MESSAGE_3_1");
    early.update();
    EXPECT_FALSE(early.dead);
    // Destroys the spell while the panel still refers to it. The panel must find this out in its
    // next update and end, whatever its own frame is.
    spell.reset();
    early.update();
    EXPECT_TRUE(early.dead);
}

TEST_F(VossaTest, TheSheetFollowsTheMovingAndAttackFlagsAndTheSilhouetteIsFlat)
{
    play("FERRIN", "NORMAL");
    Kestrix::POSITION_TEXTURE_VERTEX quad[4];
    for (const char* sheet : {"NORMAL", "ATTACK", "LEFT", "RIGHT"}) {
        // draw() picks its buffer by sheet and cell name, so all 32 must exist. What they hold
        // does not matter, because the test compares names alone.
        for (int cell = 0; cell <= 7; ++cell)
            g_graphics->createVertexBuffer(quad, 4, std::string("VOSSA_DOT_") + sheet + "_VB_" + std::to_string(cell));
    }
    platform::frameLog().setEnabled(true);
    Vossa_escape boss(224.0, 100.0, 0, 0);
    // Clears the log, draws once and returns the name of the buffer in slot 0 of the last draw. An
    // empty string means that nothing was drawn or no buffer was bound.
    auto drawnBuffer = [&] {
        platform::resetFrameLog();
        boss.draw();
        const auto draws = platform::frameLog().draws();
        return draws.empty() || !draws.back().vertexBuffer(0) ? std::string() : draws.back().vertexBuffer(0)->name;
    };
    // The sheet names run opposite to the flags: facingLeft draws from RIGHT and facingRight from
    // LEFT. Movement also wins over the attack pose, which is why the first case sets both.
    const struct {
        bool left, right, attack;
        const char* buffer;
    } cases[] = {
        {true, false, true, "VOSSA_DOT_RIGHT_VB_2"},
        {false, true, false, "VOSSA_DOT_LEFT_VB_2"},
        {false, false, true, "VOSSA_DOT_ATTACK_VB_2"},
        {false, false, false, "VOSSA_DOT_NORMAL_VB_2"},
    };
    for (const auto& c : cases) {
        boss.facingLeft = c.left;
        boss.facingRight = c.right;
        boss.attackPose = c.attack;
        boss.animFrame = 2;
        EXPECT_EQ(drawnBuffer(), c.buffer);
    }
    // The last attack cell shows once, then the idle cycle starts again.
    boss.facingLeft = false;
    boss.attackPose = true;
    boss.animFrame = 7;
    EXPECT_EQ(drawnBuffer(), "VOSSA_DOT_ATTACK_VB_7");
    // Drawing changes the boss here: draw() itself drops the pose and resets the cell after
    // showing cell 7. Drawing twice would therefore give two different pictures.
    EXPECT_FALSE(boss.attackPose);
    EXPECT_EQ(boss.animFrame, 0);

    boss.silhouette = true;
    boss.facingLeft = true;
    boss.animFrame = 1;
    // The silhouette ignores the facing flag set above and uses the idle sheet.
    EXPECT_EQ(drawnBuffer(), "VOSSA_DOT_NORMAL_VB_1");
    platform::frameLog().setEnabled(false);
}

TEST_F(VossaTest, IdleAndMovingAnimationCycles)
{
    play("FERRIN", "NORMAL");
    Vossa_escape boss(224.0, 100.0, 0, 0);
    std::vector<int> cells;
    for (int i = 0; i < 16; ++i) {
        boss.animate();
        cells.push_back(boss.animFrame);
    }
    // Cells run 1, 2, 3, 4, 0, but the first cycle goes through 5, 6 and 7 between 2 and 3. The
    // second cycle leaves them out and the third begins them again, so the detour comes every
    // other time in these 16 steps.
    EXPECT_EQ(cells, (std::vector<int>{1, 2, 5, 6, 7, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 5}));

    boss.facingRight = true;
    boss.animFrame = 0;
    cells.clear();
    for (int i = 0; i < 4; ++i) {
        boss.animate();
        cells.push_back(boss.animFrame);
    }
    // While moving, the boss leaves cell 0 once and then swaps between 1 and 2 without returning.
    EXPECT_EQ(cells, (std::vector<int>{1, 2, 1, 2}));
    // Landing breaks that swap, and the cell is back at 0 within three steps.
    boss.landing = true;
    boss.animate();
    boss.animate();
    boss.animate();
    EXPECT_EQ(boss.animFrame, 0);
}

class VossaTalkTest : public VossaTest {
protected:
    // Takes the whole path, not just a file name. The player has the odd lines and the boss the
    // even ones, so a ten-line script gives the boss five.
    void writeScript(const char* path, int lines)
    {
        const std::filesystem::path file = platform::loosePath(path);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out << "speaker,portrait,big,needle,bx,by,bw,tx,ty\n";
        for (int i = 0; i < lines; ++i)
            out << (i % 2 == 0 ? "PLAYER,POMELIN01" : "VOSSA,VOSSA01") << ",F,F,222,292,100,222,291\n";
    }
};

TEST_F(VossaTalkTest, TheDefeatTalkPagesToItsLastLineWithTheBossStandsOfTheCharacter)
{
    play("POMELIN", "NORMAL");
    writeScript("GAMEDATA\\scenario\\talk_stage3_2_p.csv", 10);
    auto talk = spawn(std::make_shared<Vossa_break>(-9999.0, 0.0));
    EXPECT_TRUE(scene->talkActive);
    EXPECT_TRUE(scene->stageCleared);
    EXPECT_EQ(*talk->lineIndex, 1);
    // Every boss stand ever shown, kept alive to be told apart.
    std::vector<std::shared_ptr<EF_talk_stand>> bossStands;
    for (int line = 1; line <= 10; ++line) {
        EXPECT_FALSE(talk->dead);
        pressKey(4);
        runFrames(1);
        // The stands are gathered after every page because an earlier one may be gone by the end,
        // which would make a single count too low.
        for (const auto& effect : g_effectManager->layers[3]) {
            auto stand = std::dynamic_pointer_cast<EF_talk_stand>(effect);
            if (stand && !stand->isPlayer && std::find(bossStands.begin(), bossStands.end(), stand) == bossStands.end())
                bossStands.push_back(stand);
        }
    }
    EXPECT_EQ(bossStands.size(), 4u);
    EXPECT_TRUE(talk->dead);
    EXPECT_FALSE(scene->talkActive);
    EXPECT_EQ(*talk->lineIndex, 11);
}

TEST_F(VossaTalkTest, WithoutAConversationForTheCharacterTheTalkEndsAtOnce)
{
    play("FERRIN", "NORMAL");
    // Replaced after play(), so the game itself starts with a known character and only the choice
    // of conversation meets the unknown name.
    scene->owner->playSettings->playerName = "NOBODY";
    auto talk = spawn(std::make_shared<Vossa_break>(-9999.0, 0.0));
    runFrames(1);
    EXPECT_TRUE(talk->dead);
    EXPECT_FALSE(scene->talkActive);
}

} // namespace
} // namespace boss_test
