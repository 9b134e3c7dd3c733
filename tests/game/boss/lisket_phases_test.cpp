// Lisket's fight: her animation, the ends of her phases and the hand-over to
// the next, both attacks and their drops, and the spell-card frames.
#include <cmath>

#include "game/boss/lisket/lisket.h"
#include "game/boss/lisket/lisket_shots.h"
#include "game/boss/lisket/lisket_water_effects.h"
#include "game/bullet/common_shots.h"
#include "game/bullet/flower_bullets.h"
#include "game/bullet/laser.h"
#include "game/bullet/water_balloons.h"
#include "tests/game/boss/boss_fixture.h"

namespace boss_test {
namespace {

// Tests drive a single phase in a shared game world: they clear the lists, set the difficulty,
// spawn the phase, step it by its own frame counter and then read the global bullet, item and
// enemy lists by type. A check just before a frame's update and another just after it pin an event
// to that exact frame.
class LisketTest : public BossTest {
protected:
    // Matches T and anything derived from it, in the layer's own order. The pointers are borrowed
    // from the layer, so fetch them again after running frames instead of keeping an old result.
    template <class T>
    static std::vector<T*> bulletsIn(int layer)
    {
        std::vector<T*> found;
        for (const auto& bullet : g_bulletManager->layers[static_cast<std::size_t>(layer)]) {
            if (auto* typed = dynamic_cast<T*>(bullet.get()))
                found.push_back(typed);
        }
        return found;
    }
    // Counts by dynamic type, so a class derived from T counts too. Each comparison adds 0 or 1.
    template <class T>
    static int itemCount()
    {
        int n = 0;
        for (const auto& item : *g_items)
            n += dynamic_cast<T*>(item.get()) != nullptr;
        return n;
    }
    // Gives the first match that is not dead, or null. Only the active list is searched, so a
    // successor still waiting to join is not found until a frame has run. Asking for Boss finds a
    // phase of any kind.
    template <class T>
    static std::shared_ptr<T> liveOf()
    {
        for (const auto& enemy : g_enemyList->enemies) {
            if (auto typed = std::dynamic_pointer_cast<T>(enemy); typed && !typed->dead)
                return typed;
        }
        return nullptr;
    }
    // Runs until the phase's frame counter reads frame at the start of its
    // next update.
    template <class P>
    void runUntilFrame(const std::shared_ptr<P>& phase, int frame)
    {
        // Returns at once when the counter is already at or past the target. If the phase resets
        // its counter on the way, the loop keeps going until the counter climbs to the target
        // again.
        while (phase->frame < frame)
            runFrames(1);
    }
    void placePlayer(double x, double y)
    {
        g_player->x = x;
        g_player->y = y;
    }
};

TEST_F(LisketTest, TheStandingIdleStripEndsEveryThirdCycleOnItsLastCellAndTheMovingFlagsPickTheStrip)
{
    // The boss is built here and not spawned, so only the direct calls to animate move its cells.
    Lisket_attack1 boss(224.0, 136.0, 0, 0);
    std::vector<int> cells;
    for (int i = 0; i < 15; ++i) {
        boss.animate();
        cells.push_back(boss.idleFrame);
    }
    // The cycle is four cells long: 1, 2, 1, 0 twice, then 1, 2, 3, 0. Fifteen calls reach into
    // the fourth cycle, whose third cell is 1 again, which shows that the count of cycles starts
    // over.
    EXPECT_EQ(cells, (std::vector<int>{1, 2, 1, 0, 1, 2, 1, 0, 1, 2, 3, 0, 1, 2, 1}));
    // The buffer name ends in the current cell, here 1 after the fifteenth call.
    EXPECT_EQ(boss.spriteBuffer(), "LISKET_DOT_NORMAL_VB_1");

    // A move: 1, 2, 1, 2, ... until the landing steps it down to 0.
    boss.animFrame = 0;
    boss.facingLeft = true;
    boss.attackPose = true;
    cells.clear();
    for (int i = 0; i < 4; ++i) {
        boss.animate();
        cells.push_back(boss.animFrame);
    }
    EXPECT_EQ(cells, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(boss.spriteBuffer(), "LISKET_DOT_RIGHT_VB_2"); // the moving flags win
    boss.landing = true;
    // The cell stands at 2, so four calls are more than the way down needs and the check also
    // covers its resting at 0.
    for (int i = 0; i < 4; ++i)
        boss.animate();
    EXPECT_EQ(boss.animFrame, 0);

    boss.facingLeft = false;
    boss.facingRight = true;
    // The side in the buffer name is the opposite of the flag's: facingRight draws from LEFT as
    // facingLeft drew from RIGHT. The attack pose is still set here and still gives way to the
    // move.
    EXPECT_EQ(boss.spriteBuffer(), "LISKET_DOT_LEFT_VB_0");

    // Attack pose: up to 3, then 2 and 3 in turn; its end winds back to 0.
    boss.facingRight = false;
    // With both moving flags down, the attack pose set earlier takes over the strip, starting from
    // the cell 0 that the landing left.
    cells.clear();
    for (int i = 0; i < 5; ++i) {
        boss.animate();
        cells.push_back(boss.animFrame);
    }
    EXPECT_EQ(cells, (std::vector<int>{1, 2, 3, 2, 3}));
    EXPECT_EQ(boss.spriteBuffer(), "LISKET_DOT_ATTACK_VB_3");
    boss.attackPoseEnding = true;
    for (int i = 0; i < 5; ++i)
        boss.animate();
    EXPECT_EQ(boss.animFrame, 0);
}

TEST_F(LisketTest, BreaksDropTheirItemsByTheRainAreaAndTheSuccessorComesAFrameLaterWithTheCounters)
{
    loadSounds({"BOSS_BREAK_MID"});
    struct Case {
        bool spell;
        double x;
        int pieces;
        int rain;
    };
    // The rain area is 200 +- 50, both ends inside.
    const Case cases[] = {{false, 250.0, 6, 20}, {false, 251.0, 3, 10}, {true, 150.0, 4, 40}, {true, 100.0, 2, 20}};
    // Inside the area both drops double: the attack gives 6 and 20 against 3 and 10 outside, the
    // card 4 and 40 against 2 and 20. At 250 she stands on the edge and still gets the double; at
    // 251 she does not.
    for (const Case& c : cases) {
        // The counts below are totals over the whole list, so items of the case before would be
        // added to them.
        g_items->clear();
        g_enemyList->enemies.clear();
        scene->raining = true;
        scene->rainCenterX = 200.0;
        scene->rainWidth = 100.0;
        std::shared_ptr<Boss> phase;
        if (c.spell)
            phase = spawn(std::make_shared<Lisket_spell1>(c.x, 120.0, 33, 44));
        else
            phase = spawn(std::make_shared<Lisket_attack1>(c.x, 120.0, 33, 44));
        phase->circleCounter = 33; // as its magic circle keeps it
        // Breaking the phase directly avoids having to wear down its hit points. The items are in
        // the list as soon as the call returns, before another frame runs.
        phase->breakPhase();
        EXPECT_TRUE(phase->dead);
        EXPECT_EQ(itemCount<ItemRain>(), c.rain) << c.x;
        // An attack leaves bomb pieces and a spell card leaves life pieces, so the type counted
        // follows the phase.
        EXPECT_EQ(c.spell ? itemCount<ItemLifePiece>() : itemCount<ItemBombPiece>(), c.pieces) << c.x;
        EXPECT_TRUE(played("BOSS_BREAK_MID"));

        // The successor is not among the active enemies until this frame, which also gives it its
        // first update. That is why both counters below stand one above what was handed over. The
        // different values 33 and 44 would expose the two being swapped.
        runFrames(1);
        std::shared_ptr<Boss> next;
        if (c.spell)
            next = liveOf<Lisket_attack2>();
        else
            next = liveOf<Lisket_spell1>();
        ASSERT_NE(next, nullptr);
        EXPECT_DOUBLE_EQ(next->x, c.x);
        EXPECT_EQ(next->circleCounter, 34); // its circle has turned once
        EXPECT_EQ(next->bobCounter, 44 + 1); // one update of its own
    }
}

TEST_F(LisketTest, TheFirstAttackRainsThreeDropsEveryPeriodFromFrameOneFiftyByDifficulty)
{
    loadSounds({"SHOT", "SHORTPOWER"});
    const struct {
        const char* difficulty;
        // The counter value whose update fires the first three drops; later volleys follow every
        // period frames.
        int firstVolley;
        int period;
    } cases[] = {{"EASY", 150, 15}, {"NORMAL", 150, 10}, {"HARD", 154, 7}, {"LUNATIC", 154, 7}, {"ABYSS", 150, 6}};
    for (const auto& c : cases) {
        // All cases share one world, so the boss and drops of the last one must go before the next
        // is counted.
        g_enemyList->enemies.clear();
        g_bulletManager->cancelAll();
        runFrames(1);
        scene->difficulty = difficultyFromName(c.difficulty);
        placePlayer(224.0, 400.0);
        auto boss = spawn(std::make_shared<Lisket_attack1>(224.0, 136.0, 0, 0));
        runUntilFrame(boss, c.firstVolley);
        // Immunity ends in the update of frame 150 on all five levels. Where the first volley
        // comes at 150 she is still immune just before it; where it comes at 154 she has been open
        // to damage for some frames.
        EXPECT_EQ(boss->damageImmune, c.firstVolley == 150) << c.difficulty;
        EXPECT_TRUE(bulletsIn<CommonShot_AccelSpeed_disOnlyY>(0).empty()) << c.difficulty;
        runFrames(1);
        EXPECT_FALSE(boss->damageImmune);
        auto drops = bulletsIn<CommonShot_AccelSpeed_disOnlyY>(0);
        ASSERT_EQ(drops.size(), 3u) << c.difficulty;
        EXPECT_EQ(drops[0]->kind(), "WATER");
        EXPECT_EQ(drops[0]->colour(), "DBLUE");
        // On EASY the counter reads 151 after the first volley. Fourteen more frames bring it to
        // 165 with still three drops, and the next frame runs the update of 165, which adds three
        // more.
        runFrames(c.period - 1);
        EXPECT_EQ(bulletsIn<CommonShot_AccelSpeed_disOnlyY>(0).size(), 3u) << c.difficulty;
        runFrames(1);
        EXPECT_EQ(bulletsIn<CommonShot_AccelSpeed_disOnlyY>(0).size(), 6u) << c.difficulty;
    }

    // Any other name: no charge, no drops, and the boss stays immune.
    g_enemyList->enemies.clear();
    scene->difficulty = difficultyFromName("EXTRA");
    auto idle = spawn(std::make_shared<Lisket_attack1>(224.0, 136.0, 0, 0));
    // Frame 200 is well past the latest first volley, 154. The drops of the last case were not
    // cancelled, so the empty layer also depends on their having left the field by then.
    runUntilFrame(idle, 200);
    EXPECT_TRUE(idle->damageImmune);
    EXPECT_TRUE(bulletsIn<CommonShot_AccelSpeed_disOnlyY>(0).empty());
}

TEST_F(LisketTest, TheDropsFallWithinTheLowerQuarterTowardThePlayer)
{
    scene->difficulty = Difficulty::Easy;
    // Angles grow clockwise from the right, since y points down, and the result is held between 45
    // and 135. Both players above the boss, at about -30 and -150 degrees, therefore give 45,
    // while the one far to the left, at about 176, gives 135.
    const struct {
        double px, py;
        double angle;
        // Straight below: atan2 scaled by 57.29577951 falls just short of 90
        // and the bullet keeps whole degrees.
    } cases[] = {{224.0, 400.0, 89.0}, {224.0 + 100.0, 136.0 - 57.7, 45.0}, {224.0 - 100.0, 136.0 - 57.7, 45.0},
        {0.0, 150.0, 135.0}, {324.0, 236.0, 45.0}};
    for (const auto& c : cases) {
        g_enemyList->enemies.clear();
        g_bulletManager->cancelAll();
        runFrames(1);
        auto boss = spawn(std::make_shared<Lisket_attack1>(224.0, 136.0, 0, 0));
        runUntilFrame(boss, 150);
        // The player is moved only now because the aim is taken in the update that fires, the one
        // the next line runs.
        placePlayer(c.px, c.py);
        runFrames(1);
        auto drops = bulletsIn<CommonShot_AccelSpeed_disOnlyY>(0);
        ASSERT_EQ(drops.size(), 3u);
        EXPECT_DOUBLE_EQ(drops[0]->angle, c.angle) << c.px << "," << c.py;
        // The first and last drops lie at the two edges, so a volley spans the whole width of the
        // field.
        EXPECT_LE(drops[0]->x, STG_LEFT + 1.0);
        EXPECT_GE(drops[2]->x, STG_RIGHT);
    }
    // The boss of EASY never moves.
    EXPECT_DOUBLE_EQ(liveOf<Lisket_attack1>()->x, 224.0);
}

TEST_F(LisketTest, TheFirstAttackSwaysOnNormalAndDashesOnLunatic)
{
    scene->difficulty = Difficulty::Normal;
    auto boss = spawn(std::make_shared<Lisket_attack1>(224.0, 136.0, 0, 0));
    // The update of frame 150 raises the flag while x is still at the start. Ninety updates then
    // carry her 96 to the right, to 320, and the next 180 carry her 192 back, to 128, turning the
    // flags at each end.
    runUntilFrame(boss, 151);
    EXPECT_DOUBLE_EQ(boss->x, 224.0);
    EXPECT_TRUE(boss->facingRight);
    runUntilFrame(boss, 241);
    EXPECT_NEAR(boss->x, 320.0, 1e-9);
    EXPECT_TRUE(boss->facingLeft);
    EXPECT_FALSE(boss->facingRight);
    runUntilFrame(boss, 421);
    EXPECT_NEAR(boss->x, 128.0, 1e-9);
    EXPECT_TRUE(boss->facingRight);

    g_enemyList->enemies.clear();
    scene->difficulty = Difficulty::Lunatic;
    auto dasher = spawn(std::make_shared<Lisket_attack1>(224.0, 136.0, 0, 0));
    // On LUNATIC she holds her place up to frame 301, then dashes right until the update of 362
    // clears the flag. A dash to the left follows and ends with the update of 511.
    runUntilFrame(dasher, 301);
    EXPECT_DOUBLE_EQ(dasher->x, 224.0);
    runUntilFrame(dasher, 302);
    EXPECT_TRUE(dasher->facingRight);
    runUntilFrame(dasher, 341);
    EXPECT_TRUE(dasher->landing);
    runUntilFrame(dasher, 362);
    EXPECT_NEAR(dasher->x, 354.0, 15.0);
    runUntilFrame(dasher, 363);
    EXPECT_FALSE(dasher->facingRight);
    runUntilFrame(dasher, 511);
    EXPECT_TRUE(dasher->facingLeft);
    runUntilFrame(dasher, 512);
    EXPECT_FALSE(dasher->facingLeft);
    EXPECT_LT(dasher->x, 140.0);
}

TEST_F(LisketTest, DropsSpeedUpToTheirLimitAndDieAtTheBottomOrAfterTheirLife)
{
    ShotArgs args{.x = 672.0, .y = 8.0, .accel = 0.098f, .speedLimit = 8.0, .angle = 45.0, .kind = "WATER",
        .colour = "DBLUE"};
    CommonShot_AccelSpeed_disOnlyY fall(args);
    int updates = 0;
    while (fall.speed < 8.0) {
        fall.update();
        ++updates;
    }
    // With no starting speed, 81 steps of 0.098 give 7.938, just short of the limit, and the 82nd
    // reaches it.
    EXPECT_EQ(updates, 82);
    // Far right of the field, it still lives until it reaches y 472.
    while (!fall.dead && updates < 1000) {
        EXPECT_LT(fall.y, 472.0);
        fall.update();
        ++updates;
    }
    EXPECT_GE(fall.y, 472.0);
    EXPECT_GT(fall.x, 461.0);

    args.accel = 0.0735f;
    args.x = -500.0;
    // This kind goes by its age: it starts far left at x -500 and still lives through 119 updates,
    // dying on the 120th. Its speed needs 109 steps of 0.0735 to pass 8, so by then it must read
    // exactly the limit.
    CommonShot_AccelSpeed_distime sweep(args, {.lifeFrames = 120});
    for (int i = 0; i < 119; ++i)
        sweep.update();
    EXPECT_FALSE(sweep.dead);
    EXPECT_DOUBLE_EQ(sweep.speed, 8.0);
    sweep.update();
    EXPECT_TRUE(sweep.dead);
}

TEST_F(LisketTest, TheSecondAttackSendsWallsFromACirclingSourceAndRepeatsEveryThreeHundredNinetyFrames)
{
    loadSounds({"SHORTPOWER"});
    const struct {
        const char* difficulty;
        int firstVolley;
    } cases[] = {{"EASY", 150}, {"NORMAL", 152}, {"HARD", 154}, {"LUNATIC", 150}, {"ABYSS", 150}};
    for (const auto& c : cases) {
        g_enemyList->enemies.clear();
        g_bulletManager->cancelAll();
        runFrames(1);
        scene->difficulty = difficultyFromName(c.difficulty);
        auto boss = spawn(std::make_shared<Lisket_attack2>(224.0, 136.0, 0, 0));
        runUntilFrame(boss, c.firstVolley);
        EXPECT_TRUE(bulletsIn<CommonShot_AccelSpeed_distime>(0).empty()) << c.difficulty;
        runFrames(1);
        EXPECT_EQ(bulletsIn<CommonShot_AccelSpeed_distime>(0).size(), 3u) << c.difficulty;
    }

    g_enemyList->enemies.clear();
    g_bulletManager->cancelAll();
    runFrames(1);
    scene->difficulty = Difficulty::Easy;
    auto boss = spawn(std::make_shared<Lisket_attack2>(224.0, 136.0, 0, 0));
    runUntilFrame(boss, 150);
    runFrames(1);
    auto drops = bulletsIn<CommonShot_AccelSpeed_distime>(0);
    ASSERT_EQ(drops.size(), 3u);
    EXPECT_DOUBLE_EQ(drops[1]->angle, 112.0); // 112.5 kept in whole degrees
    // The middle drop starts within 192 pixels of the source (338.8, -37.2).
    EXPECT_LT(std::hypot(drops[1]->x - 338.8, drops[1]->y + 37.2), 193.0);
    runUntilFrame(boss, 330);
    EXPECT_DOUBLE_EQ(boss->sweepAngle, 67.5);
    runUntilFrame(boss, 390);
    runFrames(1);
    // The update that finds 390 wraps the counter and still counts itself, so it leaves 1 and not
    // 0. From one reading of 1 to the next is 390 updates.
    EXPECT_EQ(boss->frame, 1);
}

TEST_F(LisketTest, SpellCardsDeclareAndStartAtTheirFramesWithTheirHitPointsAndTime)
{
    loadSounds({"SPELLCARD"});
    const struct {
        int kind;
        int hp;
        int seconds;
        int activeAt;
    } cases[] = {{1, 1500, 50, 270}, {2, 1750, 50, 270}, {3, 2000, 60, 570}};
    for (const auto& c : cases) {
        g_enemyList->enemies.clear();
        std::shared_ptr<Boss> card;
        if (c.kind == 1)
            card = spawn(std::make_shared<Lisket_spell1>(300.0, 100.0, 0, 0));
        else if (c.kind == 2)
            card = spawn(std::make_shared<Lisket_spell2>(300.0, 100.0, 0, 0));
        else
            card = spawn(std::make_shared<Lisket_spell3>(300.0, 100.0, 0, 0));
        EXPECT_EQ(card->hp, c.hp);
        EXPECT_DOUBLE_EQ(card->timeLeft, c.seconds);
        // The lead-in runs on the same counter as the card itself. The update of this frame makes
        // the card active and puts the counter back to 0, so later frame numbers count from the
        // card's start.
        runUntilFrame(card, c.activeAt);
        EXPECT_FALSE(card->spellActive);
        EXPECT_TRUE(played("SPELLCARD"));
        runFrames(1);
        EXPECT_TRUE(card->spellActive) << c.kind;
        EXPECT_EQ(card->frame, 0);
    }
}

TEST_F(LisketTest, TheSecondCardReleasesEmittersAndBalloonsByDifficultyEachCycle)
{
    const struct {
        const char* difficulty;
        int emitters;      // of each colour
        int balloonsAt454; // and at 574
        int balloonsAt574;
    } cases[] = {{"EASY", 1, 2, 0}, {"NORMAL", 1, 2, 0}, {"HARD", 2, 2, 2}, {"LUNATIC", 2, 4, 0}, {"ABYSS", 2, 4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        g_enemyList->enemies.clear();
        g_bulletManager->cancelAll();
        runFrames(1);
        scene->difficulty = difficultyFromName(c.difficulty);
        auto card = spawn(std::make_shared<Lisket_spell2>(224.0, 136.0, 0, 0));
        // The counter falls back to 0 after 270, so waiting for 271 passes through the whole
        // lead-in and on into the active card.
        runUntilFrame(card, 271);
        ASSERT_TRUE(card->spellActive);
        runUntilFrame(card, 151);
        auto green = bulletsIn<Shot_make_flower>(0);
        ASSERT_EQ(static_cast<int>(green.size()), c.emitters);
        if (c.emitters == 2) {
            // Adding 360 before the remainder brings a negative difference into range: from 270 to
            // 30 is -240, which becomes 120.
            EXPECT_EQ(std::fmod(green[1]->angle - green[0]->angle + 360.0, 360.0), 120.0);
        }
        EXPECT_TRUE(card->damageImmune);
        runUntilFrame(card, 275);
        EXPECT_EQ(static_cast<int>(bulletsIn<Shot_make_flower2>(0).size()), c.emitters);
        EXPECT_FALSE(card->damageImmune);
        runUntilFrame(card, 455);
        EXPECT_EQ(static_cast<int>(bulletsIn<Shot_water_balloon2>(1).size()), c.balloonsAt454);
        runUntilFrame(card, 575);
        // The first volley has burst by now.
        EXPECT_EQ(static_cast<int>(bulletsIn<Shot_water_balloon2>(1).size()), c.balloonsAt574);
    }
}

TEST_F(LisketTest, TheFinalCardFillsTheAquariumWithBouncingBulletsBeforeItStarts)
{
    const struct {
        const char* difficulty;
        int bullets;
    } cases[] = {{"EASY", 47}, {"NORMAL", 41}, {"HARD", 54}, {"ABYSS", 54}, {"EXTRA", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        g_enemyList->enemies.clear();
        g_bulletManager->cancelAll();
        runFrames(1);
        scene->difficulty = difficultyFromName(c.difficulty);
        auto card = spawn(std::make_shared<Lisket_spell3>(224.0, 136.0, 0, 0));
        // The bullets are counted right after the update that makes the card active, so they were
        // placed during the lead-in. A name outside the known levels places none, yet the card
        // still starts.
        runUntilFrame(card, 570);
        runFrames(1);
        EXPECT_EQ(card->spellActive, true);
        EXPECT_EQ(card->damageImmune, false);
        EXPECT_EQ(static_cast<int>(bulletsIn<Shot_aquarium>(0).size()), c.bullets);
    }
}

TEST_F(LisketTest, AquariumRingsPushEachBouncingBulletOnceAndOnlyNewerRingsPushAgain)
{
    auto card = spawn(std::make_shared<Lisket_spell3>(224.0, 136.0, 0, 0));
    auto shot = std::make_shared<Shot_aquarium>(
        ShotArgs{.x = 100.0, .y = 240.0, .speed = 0.5, .angle = 0.0, .kind = "TSUBU", .colour = "LBLUE"});
    g_bulletManager->add(shot, 0);
    // A known radius keeps the arithmetic below exact, and as no frames are run here the bullet
    // stays 20 pixels from the ring's centre.
    shot->hitRadius = 3.0;

    // A ring centred right of the bullet reaches it once 0.875 r + 3 > 20;
    // it tests before it grows.
    EF_aquarium_circle ring(120.0, 240.0, card.get(), 2, 1.1f);
    int updates = 0;
    while (shot->lastGeneration == 0 && updates < 100) {
        ring.update();
        ++updates;
    }
    EXPECT_EQ(updates, 19); // r = 18 x 1.1: 17.3 + 3 > 20; r = 17 x 1.1 falls short
    EXPECT_EQ(shot->lastGeneration, 2);
    EXPECT_DOUBLE_EQ(shot->cruiseSpeed, 0.75);
    // Pushed outward, that is to the left, against its own drift.
    EXPECT_NEAR(std::abs(shot->angle), 180.0, 1e-6);

    // The same ring and an older one leave it alone; a newer one turns it.
    shot->angle = 90.0;
    // Centred 10 pixels from the bullet, a ring gets there on its ninth update, when 0.875 x 8.8 +
    // 3 = 10.7. Thirty updates take the older ring well past it, and ten are enough for the newer
    // one.
    EF_aquarium_circle older(100.0, 230.0, card.get(), 1, 1.1f);
    for (int i = 0; i < 30; ++i) {
        ring.update();
        older.update();
    }
    EXPECT_DOUBLE_EQ(shot->angle, 90.0);
    EF_aquarium_circle newer(100.0, 230.0, card.get(), 3, 1.1f);
    for (int i = 0; i < 10; ++i)
        newer.update();
    EXPECT_EQ(shot->lastGeneration, 3);
    EXPECT_NE(shot->angle, 90.0);

    // Rings end with their card, or past a radius of 500.
    card->dead = true;
    newer.update();
    EXPECT_TRUE(newer.dead);
    // The card is brought back so that the last ring can end only by its size.
    card->dead = false;
    EF_aquarium_circle lone(0.0, 0.0, card.get(), 4, 1.1f);
    int life = 0;
    while (!lone.dead && life < 1000) {
        lone.update();
        ++life;
    }
    // 454 x 1.1 = 499.4 is still within the limit and 455 x 1.1 = 500.5 is past it.
    EXPECT_EQ(life, 455);
}

TEST_F(LisketTest, TheFinalCardBreaksOnceAndEndsTheFightSeventySixUpdatesLater)
{
    loadSounds({"BOSS_BREAK_FINAL"});
    auto card = spawn(std::make_shared<Lisket_spell3>(224.0, 136.0, 0, 0));
    runFrames(10);
    stg_test::Log bulletLog;
    auto bullet = std::make_shared<stg_test::RecordingBullet>(&bulletLog);
    card->onBreak();
    // The bullet joins between the two calls, so its survival shows that the second one clears
    // nothing.
    g_bulletManager->add(bullet, 0);
    card->onBreak(); // a second call changes nothing
    EXPECT_TRUE(card->breakStarted);
    EXPECT_FALSE(bullet->dead);
    EXPECT_FALSE(card->dead);
    EXPECT_TRUE(played("BOSS_BREAK_FINAL"));

    runFrames(75);
    EXPECT_FALSE(card->dead);
    // The drops come with the death at the 76th update, not with the break that started the wait.
    EXPECT_EQ(itemCount<ItemLifePiece>(), 0);
    runFrames(1);
    EXPECT_TRUE(card->dead);
    EXPECT_EQ(itemCount<ItemLifePiece>(), 2);
    EXPECT_EQ(itemCount<ItemRain>(), 20);
    // A successor would join one frame after the death, as with the earlier phases, so the list is
    // checked only after that frame.
    runFrames(1);
    EXPECT_EQ(liveOf<Boss>(), nullptr); // no successor
}

} // namespace
} // namespace boss_test
