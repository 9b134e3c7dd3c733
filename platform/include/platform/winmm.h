// WinMM: the millisecond timer and its period, and the RIFF file reader.
#pragma once

#include "platform/win32.h"

// ---------------------------------------------------------------------------
// Timer and sleep.
// ---------------------------------------------------------------------------

using MMRESULT = UINT;
constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;

// Milliseconds of a steady clock; wraps around after 2^32 ms.
DWORD timeGetTime();
// The timer resolution is always 1 ms here; any period from 1 is accepted.
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);
// Sleeps whole milliseconds (with the manual clock: advances it instead).
void Sleep(DWORD milliseconds);

namespace platform {

// Tests drive the clock: while the manual clock is on, timeGetTime reads it
// and Sleep advances it by the amount and records the call.
void useManualClock(bool on, DWORD start = 0);
void advanceClock(DWORD milliseconds);
std::vector<DWORD> recordedSleeps();
void clearRecordedSleeps();

} // namespace platform



// ---------------------------------------------------------------------------
// RIFF files (the mmio family).
// ---------------------------------------------------------------------------



