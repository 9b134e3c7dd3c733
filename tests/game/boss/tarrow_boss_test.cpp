// The stage-1 boss fight: the character's animation, each phase's fire by
// difficulty, and the whole chain from the first attack to the final burst.
#include <cmath>
#include <vector>

#include <platform/frame_log.h>

#include "game/boss/tarrow/tarrow_shots.h"
#include "game/boss/tarrow/umbrella_effects.h"
#include "game/bullet/common_shots.h"
#include "game/bullet/laser_emitters.h"
#include "game/bullet/rainbow_bullets.h"
#include "game/bullet/umbrella_shots.h"
#include "game/stage/stage.h"
#include "game/stage/stage_support.h"
#include "tests/game/boss/tarrow_fixture.h"

namespace tarrow_test {
namespace {

// The character alone, to step its animation by hand.
class Probe : public Tarrow {
public:
    // Checks the stage-1 boss from its sprite cells up to the complete fight. Two tests use a bare
    // character and call animate() or draw() by hand; the others start a fresh game with play(),
    // spawn a phase and count updates up to an event. Most events are pinned from both sides:
    // nothing after n updates, then the change after one more, so a shift by a single frame fails.
    // The phases replace one another in the enemy list, and the last test follows that chain to
    // its end.
    Probe()
        : Tarrow(224.0, 100.0, 0)
    {
    }
    // Empty, so that the fields change only through the calls the test makes itself.
    void update() override {}
    void onBreak() override {}
};

TEST(TarrowCharacterTest, TheStandingRowShowsCell3OnceAndMovesTiltInAndBack)
{
    Probe boss;
    std::vector<int> cells;
    // The 36 steps cover sixteen rounds of 1, 2, then the single 3, the return to 0 and the start
    // of the next round.
    for (int i = 0; i < 36; ++i) {
        boss.animate();
        cells.push_back(boss.animFrame);
    }
    std::vector<int> expected;
    for (int i = 0; i < 32; ++i)
        expected.push_back(i % 2 == 0 ? 1 : 2);
    expected.insert(expected.end(), {3, 0, 1, 2});
    EXPECT_EQ(cells, expected);

    boss.attackPose = true;
    // Cell 5 is the last of the attack row, so the next step has to wrap to 0.
    boss.animFrame = 5;
    boss.animate();
    EXPECT_EQ(boss.animFrame, 0);

    // Taken after the wrap above, to show at the end that tilting leaves the counter alone.
    const int loops = boss.poseCounter;
    // The attack pose is still on, yet the move takes over: the tilt goes 1, 2 and holds at 2.
    // Once landing is set it runs back through 1 and rests at 0.
    boss.facingLeft = true;
    std::vector<int> tilt;
    for (int i = 0; i < 3; ++i) {
        boss.animate();
        tilt.push_back(boss.animFrame);
    }
    boss.landing = true;
    for (int i = 0; i < 3; ++i) {
        boss.animate();
        tilt.push_back(boss.animFrame);
    }
    EXPECT_EQ(tilt, (std::vector<int>{1, 2, 2, 1, 0, 0}));
    EXPECT_EQ(boss.poseCounter, loops);
}

TEST_F(TarrowTest, TheSpriteRowFollowsMoveAndPoseAndNeverAsksForAMissingCell)
{
    createBossCells("TARROW_DOT", 100.0f, 100.0f, true);
    addBlankTexture("TARROW_DOT");
    // A move wins over the attack pose, as the third case shows. The rows for moving end at cell
    // 2, so a standing cell 3 has to be drawn as 2 there, or a buffer that does not exist would be
    // asked for.
    const struct {
        bool left, right, attack;
        int cell;
        const char* buffer;
    } cases[] = {
        {false, false, false, 3, "TARROW_DOT_NORMAL_VB_3"},
        {false, false, true, 5, "TARROW_DOT_ATTACK_VB_5"},
        {true, false, true, 1, "TARROW_DOT_LEFT_VB_1"},
        // A talk entrance may start a move on standing cell 3.
        {true, false, false, 3, "TARROW_DOT_LEFT_VB_2"},
        {false, true, false, 2, "TARROW_DOT_RIGHT_VB_2"},
    };
    platform::frameLog().setEnabled(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buffer);
        Probe boss;
        boss.facingLeft = c.left;
        boss.facingRight = c.right;
        boss.attackPose = c.attack;
        boss.animFrame = c.cell;
        // Emptied for each case, so that the one draw in the log is the one made just below.
        platform::resetFrameLog();
        boss.draw();
        const auto& draws = platform::frameLog().draws();
        ASSERT_EQ(draws.size(), 1u);
        // Stops the test before the name is read through a null buffer.
        ASSERT_NE(draws[0].vertexBuffer(0), nullptr);
        EXPECT_EQ(draws[0].vertexBuffer(0)->name, c.buffer);
        EXPECT_EQ(draws[0].texture(0), "TARROW_DOT");
    }
}

TEST_F(TarrowTest, TheFirstAttackFiresItsCurlingVolleysFromFrame90ByDifficulty)
{
    const struct {
        const char* difficulty;
        std::size_t volley;
        const char* colour;
    } cases[] = {{"EASY", 8, "LBLUE"}, {"NORMAL", 8, "BLUE"}, {"HARD", 8, "DBLUE"}, {"LUNATIC", 32, "PURPLE"},
        {"ABYSS", 64, "RED"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        play(c.difficulty);
        auto boss = spawn(std::make_shared<Tarrow_attack1>(224.0, 146.0, 0, 0));
        EXPECT_EQ(boss->turnSide, 1);
        // Ninety updates pass without a shot and the 91st fires, so the volley is looked at in the
        // very update that made it.
        runFrames(90);
        EXPECT_TRUE(bullets<Shot_tarrow2>().empty());
        runFrames(1);
        auto volley = bullets<Shot_tarrow2>();
        ASSERT_EQ(volley.size(), c.volley);
        EXPECT_EQ(volley[0]->colour(), c.colour);
        EXPECT_DOUBLE_EQ(volley[0]->turnRate, 3.0); // the first cycle turns the positive way
        // Made standing: its first update only gains speed.
        EXPECT_DOUBLE_EQ(volley[0]->speed, volley[0]->accel);
        // The bullets start on a circle of radius 20 around the boss. Having had no speed in their
        // first update, they still lie exactly on it.
        EXPECT_NEAR(std::hypot(volley[0]->x - 224.0, volley[0]->y - 146.0), 20.0, 1e-9);
        // 91 and 118 make 209 updates with the immunity on; the 210th lifts it.
        runFrames(118);
        EXPECT_TRUE(boss->damageImmune);
        runFrames(1);
        EXPECT_FALSE(boss->damageImmune);
    }
}

TEST_F(TarrowTest, TheFirstSpellDrawsItsRainbowOnceAndSpiralsByDifficulty)
{
    const struct {
        const char* difficulty;
        std::size_t perVolley;
    } cases[] = {{"EASY", 1}, {"NORMAL", 3}, {"HARD", 9}, {"LUNATIC", 36}, {"ABYSS", 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        play(c.difficulty);
        auto spell = spawn(std::make_shared<Tarrow_spell1>(224.0, 146.0, 0, 0));
        // The 271 updates of lead-in come before the card's own pattern. The seven rainbow bullets
        // appear in the 121st update after them, the 392nd in all.
        runFrames(271 + 120);
        EXPECT_TRUE(bullets<Shot_rainbow>().empty());
        runFrames(1);
        EXPECT_EQ(bullets<Shot_rainbow>().size(), 7u);

        // 392 updates are done, and 239 more make 631, which is 271 + 360. The next one lifts the
        // immunity, strikes the pose and fires the first volley together.
        runFrames(360 - 121);
        EXPECT_TRUE(spell->damageImmune);
        // Shots of this class may already be flying, so the volley is measured as the growth over
        // one update.
        const std::size_t before = bullets<CommonShot_Normal>().size();
        runFrames(1);
        EXPECT_EQ(bullets<CommonShot_Normal>().size() - before, c.perVolley);
        EXPECT_FALSE(spell->damageImmune);
        EXPECT_TRUE(spell->attackPose);
    }
}

TEST_F(TarrowTest, TheSecondAttackSendsItsRingsToTheCentreByDifficulty)
{
    const struct {
        const char* difficulty;
        std::size_t green;
        std::size_t yellow;
    } cases[] = {{"EASY", 8, 0}, {"NORMAL", 8, 0}, {"HARD", 16, 0}, {"LUNATIC", 16, 16}, {"ABYSS", 16, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        play(c.difficulty);
        auto boss = spawn(std::make_shared<Tarrow_attack2>(224.0, 146.0, 0, 0));
        runFrames(120);
        EXPECT_TRUE(bullets<Shot_tarrow3>().empty());
        runFrames(1);
        std::size_t green = 0;
        std::size_t yellow = 0;
        // One volley can hold both colours, as on LUNATIC with 16 of each, so they are counted
        // apart.
        for (auto* ring : bullets<Shot_tarrow3>()) {
            green += ring->colour() == "GREEN" ? 1 : 0;
            yellow += ring->colour() == "YELLOW" ? 1 : 0;
            // The final spell fires the same class with this flag set; the rings of this attack
            // must leave it off.
            EXPECT_FALSE(ring->makesTarrow4);
        }
        EXPECT_EQ(green, c.green);
        EXPECT_EQ(yellow, c.yellow);
        // The first restart (frame 331) ends the immunity.
        runFrames(210);
        // The count stands at 121 + 210 = 331 updates here, and the immunity falls in the 332nd.
        EXPECT_TRUE(boss->damageImmune);
        runFrames(1);
        EXPECT_FALSE(boss->damageImmune);
        EXPECT_EQ(boss->turnSide, 1);
    }
}

TEST_F(TarrowTest, TheFinalSpellTurnsItsUmbrellaAndItsBulletsFollowIt)
{
    const struct {
        const char* difficulty;
        const char* umbrella;
        double spin;
        bool lightning;
    } cases[] = {{"EASY", "GREEN", 0.25, false}, {"HARD", "GREEN", -0.75, false}, {"ABYSS", "RED", 0.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        play(c.difficulty);
        auto spell = spawn(std::make_shared<Tarrow_spell2>(224.0, 146.0, 0, 0));
        // The umbrella is there before the first update, and this check also guards the index on
        // the next line.
        ASSERT_EQ(effectsIn<EF_tarrow_kasa>(6).size(), 1u);
        EXPECT_EQ(effectsIn<EF_tarrow_kasa>(6)[0]->colour, c.umbrella);
        runFrames(180);
        // The camera has settled at its new height after 180 updates, long before the card starts
        // to fire.
        EXPECT_NEAR(g_stage->cameraEye.y, 2.833, 1e-3);
        EXPECT_NEAR(g_stage->cameraLookAt.y, 2.864, 1e-3);
        // The 180 updates already run are taken off, which leaves 363 and brings the total to 543.
        runFrames(421 + 122 - 180); // to active frame 121
        EXPECT_TRUE(spell->spellActive);
        // On ABYSS lightning takes the place of the rings, and the spin in that row is not
        // compared. Elsewhere the sign gives the direction: HARD turns against EASY, and three
        // times as fast.
        if (c.lightning) {
            EXPECT_EQ(bullets<Shot_lightning>().size(), 8u);
            EXPECT_TRUE(bullets<Shot_tarrow3>().empty());
        } else {
            EXPECT_TRUE(bullets<Shot_lightning>().empty());
            auto rings = bullets<Shot_tarrow3>();
            ASSERT_FALSE(rings.empty());
            EXPECT_TRUE(rings[0]->makesTarrow4);
            EXPECT_DOUBLE_EQ(spell->kasaSpin, c.spin);
        }
        EXPECT_TRUE(spell->damageImmune);
    }
}

TEST_F(TarrowTest, TheFinalSpellLingers75FramesAfterItsBreakThenBurstsAndEndsTheFight)
{
    play("NORMAL");
    auto spell = spawn(std::make_shared<Tarrow_spell2>(224.0, 146.0, 0, 0));
    runFrames(500);
    spell->hp = 0;
    // The break sets defeated and sweeps the rings at once, but the phase stays in the list with
    // dead still false.
    runFrames(1);
    EXPECT_TRUE(spell->defeated);
    EXPECT_FALSE(spell->dead);
    EXPECT_TRUE(bullets<Shot_tarrow3>().empty());
    const double timeLeft = spell->timeLeft;
    // For 75 updates nothing is dropped and the clock stands still. The 76th brings the items,
    // removes the umbrella and ends the phase.
    runFrames(75);
    EXPECT_FALSE(spell->dead);
    EXPECT_EQ(itemsOf<ItemLifePiece>(), 0);
    EXPECT_DOUBLE_EQ(spell->timeLeft, timeLeft);
    runFrames(1);
    EXPECT_TRUE(spell->dead);
    EXPECT_EQ(itemsOf<ItemLifePiece>(), 2);
    EXPECT_EQ(itemsOf<ItemRain>(), 20);
    EXPECT_TRUE(effectsIn<EF_tarrow_kasa>(6).empty());
    EXPECT_TRUE(g_enemyList->enemies.empty());
    // With both lists empty no further phase is waiting to come in.
    EXPECT_TRUE(g_enemyList->pending.empty());
}

TEST_F(TarrowTest, TheBossFightRunsFromItsFirstAttackToItsEndWithEachPhaseKilled)
{
    play("HARD");
    spawn(std::make_shared<Tarrow_attack1>(224.0, 146.0, 0, 0));
    auto killAfter = [this](int frames) {
        runFrames(frames);
        // Makes sure that the phase being killed is the only one there. A failed ASSERT leaves
        // just this lambda and not the test, so the type of the next phase is checked again after
        // each call.
        ASSERT_EQ(g_enemyList->enemies.size(), 1u);
        g_enemyList->enemies[0]->hp = 0;
        // The first update breaks the phase and the second brings in its successor.
        runFrames(2);
    };
    // The waits of 250, 700 and 400 go past the updates at which the tests above see the immunity
    // end: 210, 632 and 332.
    killAfter(250);
    ASSERT_NE(phase<Tarrow_spell1>(), nullptr);
    killAfter(700);
    ASSERT_NE(phase<Tarrow_attack2>(), nullptr);
    killAfter(400);
    auto* final = phase<Tarrow_spell2>();
    ASSERT_NE(final, nullptr);
    killAfter(800);
    // The burst comes in the 76th update after the break.
    runFrames(74);
    // killAfter has already run one update past the break, so 74 more make 75. The raw pointer may
    // be read here because the list still holds the phase; after the next update only the list is
    // asked.
    EXPECT_FALSE(final->dead);
    runFrames(1);
    EXPECT_TRUE(g_enemyList->enemies.empty());
    EXPECT_FALSE(scene->spellBackActive);
}

} // namespace
} // namespace tarrow_test
