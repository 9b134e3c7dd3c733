// Score additions, the graze bonus, the point pool's decay and the rain
// special with its gauge, timer and drops.
#include "tests/game/stg/stg_fixture.h"

namespace stg_test {
namespace {

// The high score moves only when the score goes above it: 90 + 10 equals 100 and leaves it alone,
// one more point takes it to 101. A later loss of points does not pull it down.
TEST_F(StgSceneTest, AddScoreRaisesTheHighScoreOnlyWhenPassed)
{
    startGameQuietly();
    // Lowered by hand, since a new game starts with 1000000, out of reach of these small amounts.
    scene->hiScore = 100;
    scene->score = 90;
    scene->addScore(10);
    EXPECT_EQ(scene->score, 100u);
    EXPECT_EQ(scene->hiScore, 100u);
    scene->addScore(1);
    EXPECT_EQ(scene->hiScore, 101u);
    // A negative amount is sign-extended, so it subtracts.
    scene->addScore(-50);
    EXPECT_EQ(scene->score, 51u);
    EXPECT_EQ(scene->hiScore, 101u);
}

// The bonus is the pool divided by 400 with the fraction dropped: 399 gives 0, 400 gives 1 and
// 12345 gives 30. Inside the rain area it is doubled, or quadrupled for POMELIN, so 50000 gives
// 125 * 2 = 250. The edges at 137.5 and 262.5 count as inside, while 262.6 gets the plain 25.
TEST_F(StgSceneTest, GrazeBonusFollowsThePoolAndTheRainArea)
{
    struct Case {
        const char* player;
        int pool;
        bool raining;
        double playerX;
        std::uint64_t bonus;
    };
    // The rain area is 200 +- 62.5.
    const Case cases[] = {
        {"FERRIN", 10000, false, 200.0, 25},
        {"FERRIN", 10000, true, 200.0, 50},
        {"HALDE", 10000, true, 200.0, 50},
        {"POMELIN", 10000, true, 200.0, 100},
        {"FERRIN", 10000, true, 262.5, 50},
        {"FERRIN", 10000, true, 137.5, 50},
        {"FERRIN", 10000, true, 262.6, 25},
        {"POMELIN", 10000, false, 200.0, 25},
        {"FERRIN", 0, true, 200.0, 0},
        {"FERRIN", 399, false, 200.0, 0},
        {"FERRIN", 400, false, 200.0, 1},
        {"FERRIN", 50000, true, 200.0, 250},
        {"FERRIN", 12345, false, 200.0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.player) + " pool " + std::to_string(c.pool) + " x " + std::to_string(c.playerX));
        setPlaySettings(c.player, "NORMAL");
        startGameQuietly();
        scene->pointPool = c.pool;
        scene->raining = c.raining;
        scene->rainCenterX = 200.0;
        // The same width is set for each character, so the HALDE case tests the factor and not the
        // wider area that a real start would give.
        scene->rainWidth = 125.0;
        player()->x = c.playerX;
        scene->addGrazeScore();
        EXPECT_EQ(scene->score, c.bonus);
        // The largest bonus here is 250, so the high score is expected to stay at its starting
        // 1000000.
        EXPECT_EQ(scene->hiScore, std::max<std::uint64_t>(c.bonus, 1000000u));
    }
}

TEST_F(StgSceneTest, PointPoolDrainsTenEveryTwentiethFrameOfOpenPlay)
{
    startGameQuietly();
    runFrames(19);
    EXPECT_EQ(scene->pointPool, 10000);
    scene->update();
    EXPECT_EQ(scene->pointPool, 9990);
    // The counter is not set back after a drain; it counts on, and the next drain comes at 40.
    EXPECT_EQ(scene->poolDecayCounter, 20);

    // Conversations and a boss defeat hold both the pool and its counter.
    scene->talkActive = true;
    // These 50 updates would include at least two drains if the counter ran. After both holds the
    // pool needs a full 20 updates again, as the counter resumes from 20.
    runFrames(50);
    scene->talkActive = false;
    scene->stageCleared = true;
    runFrames(50);
    EXPECT_EQ(scene->pointPool, 9990);
    EXPECT_EQ(scene->poolDecayCounter, 20);
    scene->stageCleared = false;
    runFrames(20);
    EXPECT_EQ(scene->pointPool, 9980);

    // It stops at 0.
    scene->pointPool = 5;
    // 40 updates take in two drains: the first would bring 5 to -5 and is cut off at 0, the second
    // finds the pool empty.
    runFrames(40);
    EXPECT_EQ(scene->pointPool, 0);
}

// A start needs at least 100 in the gauge, a fresh key press, no conversation and no rain under
// way. It costs 100, so 300 leaves 200, and a refused press costs nothing. startRain is called
// directly, so no update has lowered the timer when it is compared with 5.0.
TEST_F(StgSceneTest, RainStartsOnlyWhenTheKeyGoesDownWithAHundredInTheGauge)
{
    struct Case {
        const char* name;
        int gauge;
        // How many frames the key has been down: 1 is a fresh press, 2 a key held over from the
        // frame before, 0 a key that is up.
        int keyFrames;
        bool talk;
        bool raining;
        bool starts;
    };
    const Case cases[] = {
        {"pressed with 100", 100, 1, false, false, true},
        {"pressed with 300", 300, 1, false, false, true},
        {"pressed with 99", 99, 1, false, false, false},
        {"held from before", 150, 2, false, false, false},
        {"not pressed", 150, 0, false, false, false},
        {"during a conversation", 150, 1, true, false, false},
        {"while it rains", 150, 1, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startGameQuietly();
        scene->rainGauge = c.gauge;
        scene->talkActive = c.talk;
        scene->raining = c.raining;
        scene->rainTime = c.raining ? 3.0 : 0.0;
        player()->x = 180.0;
        holdKey(6, c.keyFrames);
        scene->startRain();
        releaseKey(6);
        EXPECT_EQ(scene->raining, c.starts || c.raining);
        EXPECT_EQ(scene->rainGauge, c.starts ? c.gauge - 100 : c.gauge);
        if (c.starts) {
            EXPECT_DOUBLE_EQ(scene->rainTime, 5.0);
            EXPECT_DOUBLE_EQ(scene->rainCenterX, 180.0);
            EXPECT_DOUBLE_EQ(scene->rainWidth, 125.0);
        }
    }

    setPlaySettings("HALDE", "NORMAL");
    startGameQuietly();
    scene->rainGauge = 100;
    pressKey(6);
    scene->startRain();
    EXPECT_DOUBLE_EQ(scene->rainWidth, 175.0);
}

// The timer falls by about 0.0166 per update, and the rain ends once it is below 0. The starting
// update and the 300 that follow conversations take 301 * 0.0166 = 4.9966 and leave 0.0034; the
// next one brings it to -0.0132 and stops the rain.
TEST_F(StgSceneTest, RainLastsThreeHundredAndOneUpdatesAndStandsStillInConversations)
{
    startGameQuietly();
    scene->rainGauge = 100;
    pressKey(6);
    scene->update();
    releaseKey(6);
    ASSERT_TRUE(scene->raining);
    // The starting update already lowered the timer once.
    EXPECT_DOUBLE_EQ(scene->rainTime, 5.0 - static_cast<double>(0.0166f));

    scene->talkActive = true;
    // More updates than the 302 steps that use up the timer, so the rain would be over if
    // conversations did not hold it.
    runFrames(500);
    EXPECT_TRUE(scene->raining);
    // The step is a float widened to double. A plain double 0.0166 is a slightly different number,
    // further off than this comparison allows.
    EXPECT_DOUBLE_EQ(scene->rainTime, 5.0 - static_cast<double>(0.0166f));
    scene->talkActive = false;

    runFrames(300);
    EXPECT_TRUE(scene->raining);
    scene->update();
    EXPECT_FALSE(scene->raining);
    EXPECT_LT(scene->rainTime, 0.0);
}

TEST_F(StgSceneTest, DecorativeDropsNeverFallOnPhaseZeroOrFour)
{
    startGameQuietly();
    scene->raining = true;
    // Lets the rain outlast all 600 updates; from the normal 5.0 it would end after about 302.
    scene->rainTime = 1.0e9;
    scene->rainCenterX = 200.0;
    scene->rainWidth = 125.0;
    for (int i = 0; i < 600; ++i) {
        const int before = scene->dropPhase;
        scene->update();
        ASSERT_GE(scene->dropPhase, 1);
        ASSERT_LE(scene->dropPhase, 3);
        ASSERT_GE(scene->dropCount, 1);
        ASSERT_LE(scene->dropCount, 2);
        // The phase is drawn again only on a frame that matched it.
        if (scene->frame % 5 != before) {
            ASSERT_EQ(scene->dropPhase, before);
        }
    }
}

// An arriving drop adds 1 to the gauge, up to 300, and 20 to the pool, up to 50000. A drop that
// overshoots still counts in part: 49990 + 20 is cut to 50000. For POMELIN a drop is worth 40 to
// the pool.
TEST_F(StgSceneTest, ArrivingDropsFeedGaugeAndPoolUpToTheirCaps)
{
    startGameQuietly();
    scene->rainGauge = 299;
    scene->feedRainGauge();
    EXPECT_EQ(scene->rainGauge, 300);
    scene->feedRainGauge();
    EXPECT_EQ(scene->rainGauge, 300);

    scene->pointPool = 10000;
    scene->feedPointPool();
    EXPECT_EQ(scene->pointPool, 10020);
    scene->pointPool = 49990;
    scene->feedPointPool();
    EXPECT_EQ(scene->pointPool, 50000);

    setPlaySettings("POMELIN", "NORMAL");
    // Puts the pool back from 50000 to its starting 10000, from which the 40 is counted.
    startGameQuietly();
    scene->feedPointPool();
    EXPECT_EQ(scene->pointPool, 10040);
}

// The area reaches from 200 - 62.5 to 200 + 62.5, both ends included. It counts only while it
// rains, so the enemy on the edge is outside until the flag is set, although centre and width are
// already in place.
TEST_F(StgSceneTest, EnemiesInsideTheRainAreaIncludeItsEdges)
{
    startGameQuietly();
    RecordingEnemy enemy(&log);
    scene->rainCenterX = 200.0;
    scene->rainWidth = 125.0;
    enemy.x = 262.5;
    EXPECT_FALSE(enemy.isInRainArea());
    scene->raining = true;
    EXPECT_TRUE(enemy.isInRainArea());
    enemy.x = 137.5;
    EXPECT_TRUE(enemy.isInRainArea());
    enemy.x = 262.51;
    EXPECT_FALSE(enemy.isInRainArea());
}

} // namespace
} // namespace stg_test
