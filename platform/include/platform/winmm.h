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

// A reader over a RIFF file, either a loose file or a block of memory, that
// walks its chunks. Every read is bounded by the end of the data, whatever
// sizes the chunk headers claim.
#include <cstdio>  // SEEK_SET, SEEK_CUR, SEEK_END

using FOURCC = DWORD;
using MMRESULT = UINT;
using HPSTR = char*;
struct HMMIO__;
using HMMIO = HMMIO__*;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d)
{
    return FOURCC(BYTE(a)) | (FOURCC(BYTE(b)) << 8) | (FOURCC(BYTE(c)) << 16) | (FOURCC(BYTE(d)) << 24);
}

constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');
constexpr FOURCC FOURCC_MEM = mmioFOURCC('M', 'E', 'M', ' ');

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MMIOERR_FILENOTFOUND = 257;
constexpr MMRESULT MMIOERR_OUTOFMEMORY = 258;
constexpr MMRESULT MMIOERR_CANNOTOPEN = 259;
constexpr MMRESULT MMIOERR_CANNOTSEEK = 263;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;

// mmioOpenA flags.
constexpr DWORD MMIO_READ = 0x00000000;
constexpr DWORD MMIO_WRITE = 0x00000001;
constexpr DWORD MMIO_READWRITE = 0x00000002;
constexpr DWORD MMIO_ALLOCBUF = 0x00010000;
// mmioDescend flags.
constexpr UINT MMIO_FINDCHUNK = 0x0010;
constexpr UINT MMIO_FINDRIFF = 0x0020;
constexpr UINT MMIO_FINDLIST = 0x0040;

// How a file is opened: fccIOProc FOURCC_MEM with pchBuffer and cchBuffer
// reads that memory (which must outlive the reader) instead of a file.
struct MMIOINFO {
    DWORD dwFlags;
    FOURCC fccIOProc;
    UINT wErrorRet;
    LONG cchBuffer;
    HPSTR pchBuffer;
};

struct MMCKINFO {
    FOURCC ckid;
    DWORD cksize;
    FOURCC fccType;
    DWORD dwDataOffset;
    DWORD dwFlags;
};

// Opens a reader. `fileName` is a game path (backslashes allowed) unless
// `info` asks for memory. Null on failure, with the reason in
// info->wErrorRet when info is given. Only reading is supported.
HMMIO mmioOpenA(LPCSTR fileName, MMIOINFO* info, DWORD openFlags);
MMRESULT mmioClose(HMMIO file, UINT flags);
// Reads up to `count` bytes; the number read (0 at the end), -1 on error.
LONG mmioRead(HMMIO file, HPSTR buffer, LONG count);
// Moves the read position (origin SEEK_SET, SEEK_CUR or SEEK_END); the new
// position, or -1 when it would leave the data.
LONG mmioSeek(HMMIO file, LONG offset, int origin);
// Enters a chunk: with flags 0 the one at the read position, with
// MMIO_FINDCHUNK / MMIO_FINDRIFF / MMIO_FINDLIST the first one from the
// read position on (inside `parent` when given) whose id (and form type)
// match `chunk`. The read position ends at the chunk's data (after the
// form type of a RIFF or LIST chunk).
MMRESULT mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, UINT flags);
// Leaves a chunk entered by mmioDescend: the read position goes past its
// data and pad byte.
MMRESULT mmioAscend(HMMIO file, MMCKINFO* chunk, UINT flags);



