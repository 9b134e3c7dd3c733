#include <gtest/gtest.h>

#include <kestrix/fps_manager.h>
#include <platform/winmm.h>

#include <numeric>

namespace {

constexpr double FIRST_RATE = 1000.0 / 60.0;

class FPSManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::useManualClock(true, 1000);
        platform::clearRecordedSleeps();
    }
    void TearDown() override
    {
        platform::useManualClock(false);
        platform::clearRecordedSleeps();
    }
    // Runs one frame that took `work` ms before reaching the governor.
    double frame(Kestrix::FPSManager& governor, DWORD work)
    {
        platform::advanceClock(work);
        return governor.calculateFPS();
    }
};

} // namespace

TEST_F(FPSManagerTest, EarlyFramesWaitForTheirSlotsAndACycleLastsASecond)
{
    Kestrix::FPSManager governor;
    EXPECT_DOUBLE_EQ(governor.calculateFPS(), FIRST_RATE); // first call never sleeps
    EXPECT_TRUE(platform::recordedSleeps().empty());

    for (int k = 1; k < 60; ++k) {
        frame(governor, 0);
        // Slot offsets are cut to whole ms: 16, 33, 50, 66, ..., 983.
        EXPECT_EQ(timeGetTime(), 1000u + static_cast<DWORD>(k * (1000.0 / 60.0))) << k;
    }
    EXPECT_EQ(timeGetTime(), 1983u);
    const auto sleeps = platform::recordedSleeps();
    ASSERT_EQ(sleeps.size(), 59u);
    EXPECT_EQ(sleeps[0], 16u);
    EXPECT_EQ(sleeps[1], 17u);
    EXPECT_EQ(sleeps[2], 17u);
    EXPECT_EQ(sleeps[3], 16u);

    // The next cycle does not start before a second has passed.
    frame(governor, 0);
    EXPECT_EQ(timeGetTime(), 2000u);
}

TEST_F(FPSManagerTest, HoldsTheRateAndMeasuresOncePerCycle)
{
    // A clock far from 0, like a system's uptime.
    platform::useManualClock(true, 100000);
    Kestrix::FPSManager governor;
    std::vector<double> rates;
    std::vector<DWORD> cycleStarts;
    for (int i = 0; i < 240; ++i) {
        if (i % 60 == 0)
            cycleStarts.push_back(timeGetTime() + 5);
        rates.push_back(frame(governor, 5));
    }

    // Until the first cycle completes: 1000 / 60.
    for (int i = 0; i < 59; ++i)
        EXPECT_DOUBLE_EQ(rates[i], FIRST_RATE) << i;
    // The second cycle's value counts the first reading as a frame time, so
    // it is far below the true rate; it holds for 60 calls.
    EXPECT_LT(rates[59], 1.0);
    for (int i = 60; i < 119; ++i)
        EXPECT_DOUBLE_EQ(rates[i], rates[59]) << i;

    // Frame 0 is timed before its sleep, so with 5 ms of work the cycles'
    // first readings lie 988 ms apart; that span is the measured rate from
    // the third cycle on.
    for (std::size_t c = 1; c < cycleStarts.size(); ++c)
        EXPECT_EQ(cycleStarts[c] - cycleStarts[c - 1], 988u) << c;
    for (int i = 119; i < 240; ++i)
        EXPECT_NEAR(rates[i], 60000.0 / 988.0, 1e-9) << i;
}

TEST_F(FPSManagerTest, LateFrameNeverSleepsAndSlotsDoNotMove)
{
    Kestrix::FPSManager governor;
    governor.calculateFPS(); // cycle starts at 1000
    for (int k = 1; k <= 4; ++k)
        frame(governor, 0);
    ASSERT_EQ(timeGetTime(), 1066u);

    // Frame 5 arrives 100 ms late: frames 5 to 10 (slots up to 1166) run at once.
    platform::clearRecordedSleeps();
    frame(governor, 100);
    for (int k = 6; k <= 10; ++k)
        frame(governor, 0);
    EXPECT_TRUE(platform::recordedSleeps().empty());
    EXPECT_EQ(timeGetTime(), 1166u);

    // Frame 11 is on schedule again: its slot is still measured from 1000.
    frame(governor, 0);
    EXPECT_EQ(timeGetTime(), 1183u);
    ASSERT_EQ(platform::recordedSleeps().size(), 1u);
    EXPECT_EQ(platform::recordedSleeps()[0], 17u);
}

TEST_F(FPSManagerTest, LongCycleStartsTheNextOneAtOnce)
{
    Kestrix::FPSManager governor;
    for (int k = 0; k < 60; ++k)
        frame(governor, 0);
    ASSERT_EQ(timeGetTime(), 1983u);

    // The cycle overran: frame 0 comes at 2500 and does not sleep.
    platform::clearRecordedSleeps();
    frame(governor, 517);
    EXPECT_TRUE(platform::recordedSleeps().empty());
    // That reading is the new cycle start.
    frame(governor, 0);
    EXPECT_EQ(timeGetTime(), 2516u);
}

TEST_F(FPSManagerTest, AverageOfZeroReturnsZero)
{
    // A clock that reads 0 throughout: every sleep is taken back at once.
    platform::useManualClock(true, 0);
    Kestrix::FPSManager governor;
    double rate = -1.0;
    for (int k = 0; k < 60; ++k) {
        platform::clearRecordedSleeps();
        rate = governor.calculateFPS();
        const auto sleeps = platform::recordedSleeps();
        const DWORD slept = std::accumulate(sleeps.begin(), sleeps.end(), DWORD{0});
        platform::advanceClock(static_cast<DWORD>(0u - slept));
    }
    EXPECT_EQ(rate, 0.0);
}

TEST_F(FPSManagerTest, PacesAcrossTheClockWrap)
{
    platform::useManualClock(true, 0xFFFFFF00u);
    Kestrix::FPSManager governor;
    for (int k = 0; k < 120; ++k)
        frame(governor, 1);
    // Two cycles passed across the wrap: the second starts at its first
    // reading (984 ms in) and its last frame wakes 983 ms later.
    EXPECT_EQ(static_cast<DWORD>(timeGetTime() - 0xFFFFFF00u), 1u + 983u + 1u + 983u);
}
