/*
 * Checks the clock and sleep calls in both modes: on the manual clock, where Sleep moves the time
 * and is recorded, and on the real clock, where it waits and leaves no record.
 */
#include <gtest/gtest.h>

#include <platform/winmm.h>

TEST(Timer, ManualClockIsDrivenBySleepAndTests)
{
    platform::useManualClock(true, 0xFFFFFFF0u);
    platform::clearRecordedSleeps();
    EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
    platform::advanceClock(8);
    Sleep(16);
    Sleep(0);
    // 0xFFFFFFF0 + 8 + 16 is 0x100000008, of which a DWORD keeps 8; Sleep(0) moves nothing but is
    // still recorded.
    EXPECT_EQ(timeGetTime(), 8u); // wrapped
    EXPECT_EQ(platform::recordedSleeps(), (std::vector<DWORD>{16, 0}));
    platform::clearRecordedSleeps();
    EXPECT_TRUE(platform::recordedSleeps().empty());
    platform::useManualClock(false);
}

TEST(Timer, RealClockAndPeriod)
{
    platform::useManualClock(false);
    platform::clearRecordedSleeps();
    const DWORD before = timeGetTime();
    Sleep(2);
    EXPECT_GE(static_cast<DWORD>(timeGetTime() - before), 2u);
    EXPECT_TRUE(platform::recordedSleeps().empty());
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
}
