// The RIFF chunk reader: a loose file is read whole into memory, a memory
// file is read in place; chunk walking never leaves the data.
#include "platform/winmm.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/fault.h"

// The state behind one handle. data points either into owned or at the caller's own buffer, and
// position never exceeds size: every function that moves it checks or clamps first, and mmioRead
// subtracts the two without a test of its own.
struct HMMIO__ {
    std::vector<char> owned;  // a loose file's bytes
    const char* data = nullptr;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
};

namespace {

// The bound is the end of the file, not of the parent chunk, and value stays as it was on failure.
// The copy by memcpy allows any alignment; the bytes are taken in host order, which suits RIFF
// only on a little-endian machine.
bool readDword(HMMIO file, std::uint64_t at, DWORD& value)
{
    if (at + 4 > file->size)
        return false;
    std::memcpy(&value, file->data + at, 4);
    return true;
}

// The end of a chunk's data as far as it lies inside the file.
std::uint64_t chunkEnd(HMMIO file, const MMCKINFO& chunk)
{
    // Widened before adding, since a damaged size could wrap 32 bits: offset 20 with size
    // 0xFFFFFFFF gives 4294967315, which is then cut to the file's size.
    const std::uint64_t end = std::uint64_t(chunk.dwDataOffset) + chunk.cksize;
    return end < file->size ? end : file->size;
}

} // namespace

HMMIO mmioOpenA(LPCSTR fileName, MMIOINFO* info, DWORD openFlags)
{
    // Every refusal goes through here, so a caller that passed info finds the reason in wErrorRet
    // beside the null handle.
    auto fail = [info](UINT reason) -> HMMIO {
        if (info)
            info->wErrorRet = reason;
        return nullptr;
    };
    if (platform::fault::shouldFail("mmioOpenA"))
        return fail(MMIOERR_CANNOTOPEN);
    if (openFlags & (MMIO_WRITE | MMIO_READWRITE))
        return fail(MMSYSERR_INVALPARAM);

    auto file = new HMMIO__;
    // The memory path copies nothing: the caller's buffer must outlive the handle. A null buffer
    // is accepted when its length is 0, and fileName is not looked at.
    if (info && info->fccIOProc == FOURCC_MEM) {
        if (info->cchBuffer < 0 || (info->cchBuffer > 0 && !info->pchBuffer)) {
            delete file;
            return fail(MMSYSERR_INVALPARAM);
        }
        file->data = info->pchBuffer;
        file->size = static_cast<std::uint64_t>(info->cchBuffer);
    } else {
        if (!fileName) {
            delete file;
            return fail(MMIOERR_FILENOTFOUND);
        }
        std::ifstream in(platform::loosePath(fileName), std::ios::binary);
        if (!in) {
            delete file;
            return fail(MMIOERR_FILENOTFOUND);
        }
        // The vector must be filled before its pointer is taken, because filling may move the
        // storage. An empty file opens normally with size 0.
        file->owned.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        file->data = file->owned.data();
        file->size = file->owned.size();
    }
    if (info)
        info->wErrorRet = MMSYSERR_NOERROR;
    return file;
}

MMRESULT mmioClose(HMMIO file, UINT)
{
    if (!file)
        return MMSYSERR_INVALHANDLE;
    delete file;
    return MMSYSERR_NOERROR;
}

LONG mmioRead(HMMIO file, HPSTR buffer, LONG count)
{
    if (!file || count < 0 || (count > 0 && !buffer))
        return -1;
    // A read past the end is shortened, not refused: with size 10, position 8 and count 5, n is 2.
    // At the end the result is 0, while -1 is kept for bad arguments.
    const std::uint64_t left = file->size - file->position;
    const std::uint64_t n = std::uint64_t(count) < left ? std::uint64_t(count) : left;
    if (n > 0)
        std::memcpy(buffer, file->data + file->position, n);
    file->position += n;
    return static_cast<LONG>(n);
}

LONG mmioSeek(HMMIO file, LONG offset, int origin)
{
    if (!file)
        return -1;
    std::int64_t base;
    switch (origin) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<std::int64_t>(file->position); break;
    case SEEK_END: base = static_cast<std::int64_t>(file->size); break;
    default: return -1;
    }
    // Summed in 64 bits so that it cannot overflow. Standing exactly at the end is allowed, and
    // the INT32_MAX limit keeps the result within LONG. A refused seek leaves the position alone.
    const std::int64_t target = base + offset;
    if (target < 0 || target > static_cast<std::int64_t>(file->size) || target > INT32_MAX)
        return -1;
    file->position = static_cast<std::uint64_t>(target);
    return static_cast<LONG>(target);
}

// Tests the headers one after another from the current position. chunk is both the question (ckid,
// fccType) and the answer; it and the position change only on a match, so a failed search can be
// followed by another from the same place. Without a find flag the first header is taken, whatever
// its id.
MMRESULT mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, UINT flags)
{
    if (!file || !chunk)
        return MMSYSERR_INVALPARAM;
    const std::uint64_t limit = parent ? chunkEnd(file, *parent) : file->size;
    const bool search = flags & (MMIO_FINDCHUNK | MMIO_FINDRIFF | MMIO_FINDLIST);
    FOURCC wantId = chunk->ckid;
    if (flags & MMIO_FINDRIFF)
        wantId = FOURCC_RIFF;
    else if (flags & MMIO_FINDLIST)
        wantId = FOURCC_LIST;
    const bool wantType = flags & (MMIO_FINDRIFF | MMIO_FINDLIST);
    const FOURCC type = chunk->fccType;

    std::uint64_t at = file->position;
    // Ends on any data, as each turn moves at forward by at least the 8 header bytes.
    for (;;) {
        DWORD id = 0, size = 0;
        if (at + 8 > limit || !readDword(file, at, id) || !readDword(file, at + 4, size))
            return MMIOERR_CHUNKNOTFOUND;
        const std::uint64_t data = at + 8;
        // dwDataOffset has 32 bits, so a chunk whose data starts beyond them could not be
        // reported.
        if (data > 0xFFFFFFFFu)
            return MMIOERR_CHUNKNOTFOUND;
        const bool isList = id == FOURCC_RIFF || id == FOURCC_LIST;
        FOURCC form = 0;
        if (isList && !readDword(file, data, form))
            return MMIOERR_CHUNKNOTFOUND;
        const bool match = !search || (id == wantId && (!wantType || form == type));
        if (match) {
            chunk->ckid = id;
            chunk->cksize = size;
            chunk->fccType = isList ? form : 0;
            chunk->dwDataOffset = static_cast<DWORD>(data);
            chunk->dwFlags = 0;
            // A list is entered behind its form type, so the next descend meets its first child.
            // For a RIFF at 0 the position becomes 12 while dwDataOffset stays 8, because cksize
            // counts the form type too.
            file->position = isList ? data + 4 : data;
            return MMSYSERR_NOERROR;
        }
        // Skip the chunk and its pad byte.
        at = data + size + (size & 1u);
    }
}

MMRESULT mmioAscend(HMMIO file, MMCKINFO* chunk, UINT)
{
    if (!file || !chunk)
        return MMSYSERR_INVALPARAM;
    // Worked out from the chunk alone, wherever reading stopped: offset 20 and size 5 lead to 26,
    // pad byte included. The clamp covers a last chunk whose pad byte or data is cut off.
    std::uint64_t end = std::uint64_t(chunk->dwDataOffset) + chunk->cksize + (chunk->cksize & 1u);
    if (end > file->size)
        end = file->size;
    file->position = end;
    return MMSYSERR_NOERROR;
}
