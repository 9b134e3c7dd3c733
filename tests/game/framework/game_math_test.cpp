/*
 * Pins down the game's numeric helpers: seeded random draws, cyclic indices, the angle to the
 * player, eased movement, a circle against a four-cornered beam, a reciprocal by approximation,
 * and the field and window globals. Most checks feed hand-worked inputs and compare results,
 * exactly where the value must be exact and within a tolerance elsewhere. The helpers lean on
 * global state, so the random tests seed g_random before drawing, and the tests that set the
 * player source or the window size put them back before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"

namespace {

// Over a fixed seed the sample is the same in each run, so the tolerance on the counts cannot fail
// by chance from one run to the next.
TEST(GetRandomInt, StaysInItsClosedRangeAndReachesBothEnds)
{
    g_random.seed(1234);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(getRandomInt(0, 0), 0);
    std::map<int, int> seen;
    // 6000 draws over six values give 1000 each on average, with a standard deviation near 29; the
    // 150 allowed below is about five of those, wide enough for a fair spread and narrow enough to
    // catch a skewed one.
    for (int i = 0; i < 6000; ++i) {
        const int v = getRandomInt(1, 6);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        ++seen[v];
    }
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [value, count] : seen)
        EXPECT_NEAR(count, 1000, 150) << value;
    // Both bounds below zero, where a remainder taken on signed numbers would land outside the
    // range.
    for (int i = 0; i < 100; ++i) {
        const int v = getRandomInt(-3, -1);
        EXPECT_GE(v, -3);
        EXPECT_LE(v, -1);
    }
}

TEST(GetRandomInt, FullRangeUsesOneDrawAndSameSeedReplaysTheSameSequence)
{
    g_random.seed(99);
    std::mt19937 reference(99);
    // The full range holds 2^32 values, a count that wraps to 0 in 32 bits, so it needs a path of
    // its own. One word of the engine already covers it, hence the single step of the reference
    // engine.
    getRandomInt(INT_MIN, INT_MAX);
    reference();
    // Compares the whole engine state, so a word too many or too few shows up even if the number
    // returned looks right.
    EXPECT_EQ(g_random, reference);

    g_random.seed(7);
    std::array<int, 8> first{};
    for (int& v : first)
        v = getRandomInt(0, 1000);
    g_random.seed(7);
    for (int v : first)
        EXPECT_EQ(getRandomInt(0, 1000), v);
}

// The numbers a seed gives are part of a replay: these were drawn with the
// standard uniform distribution over the engine, and must never change,
// neither for the small ranges the effects use nor for ranges wide enough
// that draws are thrown away and made again.
TEST(GetRandomInt, ASeedGivesTheSameNumbersAsEver)
{
    g_random.seed(2024);
    const int ranges[4][2] = {{0, 360}, {0, 3}, {50, 70}, {-5, 5}};
    const std::array<int, 16> first = {212, 3, 64, 3, 67, 2, 50, 4, 74, 3, 52, -5, 262, 3, 64, 2};
    // The four ranges take turns on one engine: entry 4 is again from 0..360, entry 5 from 0..3. A
    // single extra word used by one range would shift the numbers after it.
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(getRandomInt(ranges[i % 4][0], ranges[i % 4][1]), first[i]) << i;
    // Past the engine's first block of 624 words.
    for (int i = 0; i < 1000; ++i)
        getRandomInt(0, 360);
    const std::array<int, 8> later = {318, 353, 276, 156, 125, 35, 235, 339};
    for (std::size_t i = 0; i < later.size(); ++i)
        EXPECT_EQ(getRandomInt(0, 360), later[i]) << i;
    // This range has 2^31 + 7 values, just over half of 2^32, so nearly half of the engine's words
    // must be thrown away to stay uniform. The next one has 2^32 - 1 values and can spare a single
    // word.
    EXPECT_EQ(getRandomInt(INT_MIN + 1, 7), -1628660228);
    EXPECT_EQ(getRandomInt(INT_MIN, INT_MAX - 1), -595974884);
}

// Draw for draw the standard distribution's numbers, and the same engine
// words used: small ranges, ranges whose words are often drawn again, the
// full range, and ranges picked at random.
TEST(GetRandomInt, DrawsWhatTheStandardDistributionDraws)
{
    // Widths around the awkward sizes: one value, exactly 2^31 values (0 to INT_MAX), just above
    // that (-1 to INT_MAX has 2^31 + 1), and the full 2^32.
    std::vector<std::pair<int, int>> ranges = {{0, 0}, {0, 1}, {0, 3}, {0, 360}, {50, 70}, {-5, 5}, {1, 6},
        {INT_MIN, INT_MAX}, {INT_MIN + 1, 7}, {INT_MIN, INT_MAX - 1}, {-1, INT_MAX}, {INT_MIN, 0}, {0, INT_MAX},
        {-1073741825, 1073741824}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}};
    std::mt19937 picker(5);
    for (int i = 0; i < 40; ++i) {
        const auto a = static_cast<int>(picker());
        const auto b = static_cast<int>(picker());
        // The distribution requires low <= high, so the two random ends are put in order.
        ranges.emplace_back(std::min(a, b), std::max(a, b));
        // a % 1000 lies in -999..999, so low lies in -1499..499 and the width stays below 100000:
        // narrower ranges than the pair above gives, with no overflow.
        ranges.emplace_back(a % 1000 - 500, a % 1000 - 500 + static_cast<int>(picker() % 100000));
    }
    for (const auto& [low, high] : ranges) {
        SCOPED_TRACE(std::to_string(low) + ".." + std::to_string(high));
        for (unsigned seed : {1u, 2024u, 4000000000u}) {
            g_random.seed(seed);
            std::mt19937 reference(seed);
            std::uniform_int_distribution<int> distribution(low, high);
            // 700 draws reach past the engine's 624-word state, so its refill is compared too.
            for (int i = 0; i < 700; ++i)
                ASSERT_EQ(getRandomInt(low, high), distribution(reference)) << i;
            EXPECT_EQ(g_random, reference);
        }
    }
}

TEST(WrapIndex, WrapsCyclicallyIntoTheRange)
{
    // A range holds high - low + 1 values: -7 in 0..5 moves up by two turns of 6 to 5, and INT_MIN
    // in 0..9 lands on 2. The last case has 2^32 values, a size that does not fit in an int.
    const struct {
        int value, low, high, expected;
    } cases[] = {
        {-1, 0, 5, 5}, {6, 0, 5, 0}, {13, 0, 5, 1}, {4, 2, 4, 4}, {5, 2, 4, 2}, {1, 2, 4, 4},
        {-7, 0, 5, 5}, {3, 0, 5, 3}, {0, 0, 0, 0}, {INT_MIN, 0, 9, 2}, {INT_MAX, INT_MIN, INT_MAX, INT_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wrapIndex(c.value, c.low, c.high), c.expected) << c.value << " in [" << c.low << ", " << c.high << "]";
}

TEST(GetAngleToPlayer, PointsFromThePointToThePlayerInDegrees)
{
    double px = 100.0;
    double py = 100.0;
    setPlayerPositionSource(&px, &py);
    // Y grows downwards, so a player below the point is at +90 and one above at -90.
    EXPECT_NEAR(getAngleToPlayer(100.0, 50.0), 90.0, 1e-6); // player straight below
    EXPECT_NEAR(getAngleToPlayer(150.0, 100.0), 180.0, 1e-6); // player to the left
    EXPECT_NEAR(getAngleToPlayer(50.0, 100.0), 0.0, 1e-6);
    EXPECT_NEAR(getAngleToPlayer(100.0, 150.0), -90.0, 1e-6);
    px = 0.0;
    py = 0.0;
    EXPECT_NEAR(getAngleToPlayer(-10.0, -10.0), 45.0, 1e-6);
    // Null takes the place of the pointers to px and py before these locals end. The angle of 90
    // from (224, 300) then means a fallback position on x = 224, somewhere below y = 300.
    setPlayerPositionSource(nullptr, nullptr);
    EXPECT_NEAR(getAngleToPlayer(224.0, 300.0), 90.0, 1e-6);
}

TEST(MoveTowardEased, StepsAShareOfTheRemainingDistanceThatGrowsWithT)
{
    double x = 0.0;
    double y = 0.0;
    moveTowardEased(&x, &y, 0, 60, 100.0, 0.0);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);

    // At the full duration one call moves by sin(18 degrees), about 0.309 of the distance left:
    // 30.9 of 100, not the whole way.
    moveTowardEased(&x, &y, 60, 60, 100.0, 0.0);
    EXPECT_NEAR(x, 100.0 * std::sin(18.0 * 3.14159265358979 / 180.0), 1e-5);
    EXPECT_NEAR(y, 0.0, 1e-12);

    double tx = 30.0;
    double ty = -40.0;
    moveTowardEased(tx, ty, 30, 60, 30.0, -40.0); // on the target: stays
    EXPECT_EQ(tx, 30.0);
    EXPECT_EQ(ty, -40.0);

    double ax = 0.0;
    double ay = 0.0;
    // Each call starts from where the last one ended, so the steps shrink as the target, 50 away
    // from the start, comes nearer.
    for (int t = 0; t <= 60; ++t) {
        moveTowardEased(&ax, &ay, t, 60, 30.0, 40.0);
        ASSERT_LE(std::hypot(ax, ay), 50.0 + 1e-9); // never passes the target
    }
    EXPECT_NEAR(ax / ay, 0.75, 1e-9); // along the straight line

    moveTowardEased(&ax, &ay, 5, 0, 0.0, 0.0); // no duration: nothing moves
    EXPECT_NEAR(ax / ay, 0.75, 1e-9);
}

// A beam along +x from (0, 0) to (100, 0), half-width 5, corners in the
// order lasers build them.
constexpr float BEAM[4][2] = {{0.0f, 5.0f}, {0.0f, -5.0f}, {100.0f, 5.0f}, {100.0f, -5.0f}};

// The expected point tells which stage decided. For (50, 8) with radius 4 no corner is near, but
// the edge at y = 5 is 3 away, giving corner x 0 and the centre's y 8. With radius 3 the distance
// equals the radius, which is no hit.
TEST(HitTestCircleQuad, DecidesByCornerEdgeThenInsideWithStrictComparisons)
{
    const struct {
        double x, y, radius;
        bool hit;
        float hx, hy;
        const char* what;
    } cases[] = {
        {-2.0, 7.0, 3.0, true, 0.0f, 5.0f, "corner 0 inside the circle"},
        {103.0, -7.0, 4.0, true, 100.0f, -5.0f, "corner 3 inside the circle"},
        {50.0, 8.0, 4.0, true, 0.0f, 8.0f, "edge 2-0 within the radius"},
        {50.0, -8.0, 4.0, true, 0.0f, -8.0f, "edge 1-3 within the radius"},
        {50.0, 1.0, 0.5, true, 50.0f, 1.0f, "small circle deep inside"},
        {50.0, 8.0, 3.0, false, 0.0f, 0.0f, "tangent to an edge from outside"},
        {-3.0, 5.0, 3.0, false, 0.0f, 0.0f, "touching a corner only"},
        {150.0, 0.0, 10.0, false, 0.0f, 0.0f, "far beyond the front end"},
        {50.0, 20.0, 5.0, false, 0.0f, 0.0f, "beside the beam"},
    };
    for (const auto& c : cases) {
        float point[2] = {-1.0f, -1.0f};
        EXPECT_EQ(hitTestCircleQuad(BEAM, point, c.x, c.y, c.radius), c.hit) << c.what;
        if (c.hit) {
            EXPECT_FLOAT_EQ(point[0], c.hx) << c.what;
            EXPECT_FLOAT_EQ(point[1], c.hy) << c.what;
        } else {
            EXPECT_EQ(point[0], -1.0f) << c.what; // written only on a hit
        }
        // The hit point is optional: a null pointer must give the same answer.
        EXPECT_EQ(hitTestCircleQuad(BEAM, nullptr, c.x, c.y, c.radius), c.hit) << c.what;
    }
}

TEST(HitTestCircleQuad, EdgeHitPointTakesCorner1sXWhenItLiesLeftOfTheCentre)
{
    // A quad whose corner 1 lies left of the circle's centre.
    const float quad[4][2] = {{-20.0f, 5.0f}, {-10.0f, -5.0f}, {80.0f, 5.0f}, {90.0f, -5.0f}};
    // Corners 0 and 1 share x = 0 in the beam above; here they are -20 and -10, so the result
    // shows which one supplies x. The edge at y = 5 is 3 from the centre, within the radius of 4.
    float point[2] = {0.0f, 0.0f};
    ASSERT_TRUE(hitTestCircleQuad(quad, point, 40.0, 8.0, 4.0));
    EXPECT_FLOAT_EQ(point[0], -10.0f);
    EXPECT_FLOAT_EQ(point[1], 8.0f);
}

TEST(HitTestCircleQuad, QuadWithoutWidthHasNoInside)
{
    // With all corners in one place each side test comes out as zero, which must not count as
    // inside. The second circle hits because its centre is 0.5 from the corner.
    const float point4[4][2] = {{10.0f, 10.0f}, {10.0f, 10.0f}, {10.0f, 10.0f}, {10.0f, 10.0f}};
    EXPECT_FALSE(hitTestCircleQuad(point4, nullptr, 50.0, 50.0, 1.0));
    EXPECT_TRUE(hitTestCircleQuad(point4, nullptr, 10.5, 10.0, 1.0));
    // A beam of no width yet: only what touches its line hits.
    const float line[4][2] = {{0.0f, 0.0f}, {0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 0.0f}};
    EXPECT_FALSE(hitTestCircleQuad(line, nullptr, 50.0, 300.0, 4.0));
    EXPECT_TRUE(hitTestCircleQuad(line, nullptr, 50.0, 3.0, 4.0));
}

TEST(ApproximateReciprocal, ConvergesInsideItsRangeAndRefusesOutside)
{
    EXPECT_EQ(approximateReciprocal(1.0), 1.0);
    EXPECT_NEAR(approximateReciprocal(0.5), 2.0, 0.00002);
    EXPECT_NEAR(approximateReciprocal(0.2), 5.0, 0.0001);
    EXPECT_NEAR(approximateReciprocal(1.9), 1.0 / 1.9, 0.00001);
    // Zero is the answer for a refused input. NaN fails every ordered comparison, so the range
    // check has to refuse it as well.
    EXPECT_EQ(approximateReciprocal(0.0), 0.0);
    EXPECT_EQ(approximateReciprocal(2.5), 0.0);
    EXPECT_EQ(approximateReciprocal(std::nan("")), 0.0);
}

TEST(Globals, FieldConstantsAndWindowFactors)
{
    EXPECT_EQ(STG_LEFT, 32.0);
    EXPECT_EQ(STG_RIGHT, 416.0);
    EXPECT_EQ(STG_CENTER_X, 224.0);
    EXPECT_EQ(STG_CENTER_Y, 240.0);
    EXPECT_EQ(SCREEN_CENTER_X, 320.0);
    setWindowSize(960.0, 720.0);
    EXPECT_EQ(g_screenScaleX, 1.5);
    EXPECT_EQ(g_screenScaleY, 1.5);
    EXPECT_DOUBLE_EQ(g_aspectRatio, 4.0 / 3.0);
    // Back to 640 by 480, which makes both factors 1, as these globals outlive the test.
    setWindowSize(640.0, 480.0);
}

} // namespace
