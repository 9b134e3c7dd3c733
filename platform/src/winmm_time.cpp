// The millisecond timer and Sleep, with a manual clock that tests drive.
#include "platform/winmm.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

std::atomic<bool> g_manual{false};
std::atomic<DWORD> g_manualNow{0};

std::mutex& sleepMutex()
{
    // Never freed, so that threads still sleeping while the program exits do not meet a destroyed
    // mutex.
    static auto* m = new std::mutex;
    return *m;
}

// Callers must hold sleepMutex() while they use the reference.
std::vector<DWORD>& sleeps()
{
    static auto* s = new std::vector<DWORD>;
    return *s;
}

} // namespace

DWORD timeGetTime()
{
    if (g_manual.load())
        return g_manualNow.load();
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // Keeps the low 32 bits, so the value wraps after about 49.7 days.
    return static_cast<DWORD>(static_cast<std::uint64_t>(ms));
}

MMRESULT timeBeginPeriod(UINT period)
{
    return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT period)
{
    return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

void Sleep(DWORD milliseconds)
{
    // Under the manual clock a sleep returns at once: it is recorded and moves the time on by its
    // full length, so loops waiting for a later time still end.
    if (g_manual.load()) {
        {
            std::lock_guard lock(sleepMutex());
            sleeps().push_back(milliseconds);
        }
        g_manualNow.fetch_add(milliseconds);
        return;
    }
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace platform {

void useManualClock(bool on, DWORD start)
{
    // The time goes in before the switch, so a thread that sees manual mode turned on also sees
    // start.
    g_manualNow.store(start);
    g_manual.store(on);
}

void advanceClock(DWORD milliseconds)
{
    g_manualNow.fetch_add(milliseconds);
}

std::vector<DWORD> recordedSleeps()
{
    std::lock_guard lock(sleepMutex());
    return sleeps();
}

void clearRecordedSleeps()
{
    std::lock_guard lock(sleepMutex());
    sleeps().clear();
}

} // namespace platform
