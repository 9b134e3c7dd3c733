/*
 * Checks how RIFF audio is opened, searched and read through the Windows mmio calls. The tests
 * build files as bytes, open them from memory or disk, and hand the handle to one helper that
 * enters the first chunk and then looks for the format and data chunks inside it. The helper
 * gathers result codes, chunk headers and payload bytes, and the tests compare these with what
 * they built. Well-formed files come first, then missing chunks and failed opens, then false sizes
 * and random damage.
 */
#include <gtest/gtest.h>

#include <random>

#include <platform/fault.h>
#include <platform/winmm.h>

#include "tests/support/audio_files.h"

namespace {

using audio_test::Bytes;
using audio_test::chunk;

// Opens a memory reader over bytes that must outlive it.
HMMIO openMemory(Bytes& bytes)
{
    MMIOINFO info{};
    // With this code and a null file name, mmioOpenA takes the buffer below as the file.
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = reinterpret_cast<char*>(bytes.data());
    info.cchBuffer = static_cast<LONG>(bytes.size());
    return mmioOpenA(nullptr, &info, MMIO_READ | MMIO_ALLOCBUF);
}

// Walks a file as the sound-effect loader does: the first chunk, then its
// format and data chunks. Returns the bytes read from the data chunk.
struct Walk {
    MMRESULT first = 0, fmt = 0, data = 0;
    // riff is the parent passed to both searches, which keeps them inside the first chunk.
    MMCKINFO riff{}, fmtChunk{}, dataChunk{};
    Bytes fmtBytes, dataBytes;
};

Walk walk(HMMIO file)
{
    Walk w;
    // No parent and no search flag: whatever chunk stands first is entered, so a JUNK chunk
    // succeeds here as well.
    w.first = mmioDescend(file, &w.riff, nullptr, 0);
    w.fmtChunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    w.fmt = mmioDescend(file, &w.fmtChunk, &w.riff, MMIO_FINDCHUNK);
    if (w.fmt == MMSYSERR_NOERROR) {
        w.fmtBytes.resize(16);
        // The read runs before this resize, into the 16 bytes made above; the vector then shrinks
        // to the count read.
        w.fmtBytes.resize(static_cast<std::size_t>(mmioRead(file, reinterpret_cast<HPSTR>(w.fmtBytes.data()), 16)));
        // Moves past the format chunk by its stated size, so the data search starts at a chunk
        // header even if more than 16 bytes were stored.
        mmioAscend(file, &w.fmtChunk, 0);
    }
    // Reached after a failed format search too, and the "no format chunk" case needs the data
    // chunk to be still findable then.
    w.dataChunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    w.data = mmioDescend(file, &w.dataChunk, &w.riff, MMIO_FINDCHUNK);
    if (w.data == MMSYSERR_NOERROR) {
        // The size comes from the file and may be false, so the buffer is capped at 1 MiB.
        const std::size_t want = std::min<std::size_t>(w.dataChunk.cksize, 1 << 20);
        w.dataBytes.resize(want);
        const LONG got = mmioRead(file, reinterpret_cast<HPSTR>(w.dataBytes.data()), static_cast<LONG>(want));
        w.dataBytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    return w;
}

TEST(RiffReader, FindsFormatAndDataInMemoryAndInFiles)
{
    const Bytes fmt = audio_test::formatPayload(1, 2, 22050, 16);
    const Bytes data = {1, 2, 3, 4, 5, 6, 7, 8};
    // An odd-sized chunk before the format chunk is skipped with its pad.
    Bytes wav = audio_test::riffWave({chunk("LIST", {'I', 'N', 'F', 'O', 'x'}), chunk("fmt ", fmt), chunk("data", data)});

    audio_test::TempDir dir;
    audio_test::writeFile(dir / "se/a.wav", wav);
    // Joined with a backslash, so the open has to accept Windows separators.
    const std::string gamePath = (dir.path() / "se").string() + "\\a.wav";

    HMMIO memory = openMemory(wav);
    HMMIO file = mmioOpenA(const_cast<char*>(gamePath.c_str()), nullptr, MMIO_READ | MMIO_ALLOCBUF);
    for (HMMIO h : {memory, file}) {
        ASSERT_NE(h, nullptr);
        const Walk w = walk(h);
        EXPECT_EQ(w.first, MMSYSERR_NOERROR);
        EXPECT_EQ(w.riff.ckid, FOURCC_RIFF);
        EXPECT_EQ(w.riff.fccType, mmioFOURCC('W', 'A', 'V', 'E'));
        // Four bytes of id and four of size come before the payload.
        EXPECT_EQ(w.riff.dwDataOffset, 8u);
        EXPECT_EQ(w.fmt, MMSYSERR_NOERROR);
        EXPECT_EQ(w.fmtBytes, fmt);
        EXPECT_EQ(w.data, MMSYSERR_NOERROR);
        EXPECT_EQ(w.dataChunk.cksize, 8u);
        EXPECT_EQ(w.dataBytes, data);
        EXPECT_EQ(mmioClose(h, 0), MMSYSERR_NOERROR);
    }
}

TEST(RiffReader, ReportsMissingChunksAndFiles)
{
    Bytes noData = audio_test::riffWave({chunk("fmt ", audio_test::formatPayload(1, 1, 8000, 8))});
    Bytes noFmt = audio_test::riffWave({chunk("data", {1, 2})});
    Bytes tiny = {'R', 'I', 'F'};
    // The format chunk sits inside JUNK, so the search finds it there although the parent is not
    // RIFF.
    Bytes notRiff = chunk("JUNK", chunk("fmt ", audio_test::formatPayload(1, 1, 8000, 8)));
    const struct {
        const char* name;
        Bytes* bytes;
        MMRESULT first, fmt, data;
    } cases[] = {
        {"no data chunk", &noData, MMSYSERR_NOERROR, MMSYSERR_NOERROR, MMIOERR_CHUNKNOTFOUND},
        {"no format chunk", &noFmt, MMSYSERR_NOERROR, MMIOERR_CHUNKNOTFOUND, MMSYSERR_NOERROR},
        {"shorter than a header", &tiny, MMIOERR_CHUNKNOTFOUND, MMIOERR_CHUNKNOTFOUND, MMIOERR_CHUNKNOTFOUND},
        {"first chunk not RIFF", &notRiff, MMSYSERR_NOERROR, MMSYSERR_NOERROR, MMIOERR_CHUNKNOTFOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HMMIO h = openMemory(*c.bytes);
        ASSERT_NE(h, nullptr);
        const Walk w = walk(h);
        EXPECT_EQ(w.first, c.first);
        EXPECT_EQ(w.fmt, c.fmt);
        EXPECT_EQ(w.data, c.data);
        mmioClose(h, 0);
    }

    MMIOINFO info{};
    EXPECT_EQ(mmioOpenA(const_cast<char*>("no\\such\\file.wav"), &info, MMIO_READ), nullptr);
    EXPECT_EQ(info.wErrorRet, MMIOERR_FILENOTFOUND);
    // Makes the next open fail, so openMemory must hand back null; the reset keeps the fault from
    // reaching later tests.
    platform::fault::failNext("mmioOpenA");
    EXPECT_EQ(openMemory(noData), nullptr);
    platform::fault::reset();
}

TEST(RiffReader, ChunkSizesPastTheEndNeverReadOutOfBounds)
{
    // A data chunk that claims far more than the file holds: the header is
    // reported as written, but reads stop at the end of the data.
    Bytes wav = audio_test::riffWave({chunk("fmt ", audio_test::formatPayload(1, 1, 8000, 8)), chunk("data", {9, 9, 9})});
    // The last 12 bytes are id, size, three data bytes and a pad, so the size starts 8 from the
    // end and becomes 0x7FFFFFFF.
    wav[wav.size() - 8] = 0xFF;  // the data chunk's size, little-endian
    wav[wav.size() - 7] = 0xFF;
    wav[wav.size() - 6] = 0xFF;
    wav[wav.size() - 5] = 0x7F;
    HMMIO h = openMemory(wav);
    Walk w = walk(h);
    EXPECT_EQ(w.data, MMSYSERR_NOERROR);
    EXPECT_EQ(w.dataChunk.cksize, 0x7FFFFFFFu);
    EXPECT_EQ(w.dataBytes.size(), 4u);  // the three bytes and the pad
    // The stated end lies far past the file, yet ascending succeeds and the next read gives 0
    // bytes.
    EXPECT_EQ(mmioAscend(h, &w.dataChunk, 0), MMSYSERR_NOERROR);
    char byte;
    EXPECT_EQ(mmioRead(h, &byte, 1), 0);
    EXPECT_EQ(mmioSeek(h, 0, SEEK_END), static_cast<LONG>(wav.size()));
    EXPECT_EQ(mmioSeek(h, 1, SEEK_END), -1);
    mmioClose(h, 0);

    // Random bytes, and random damage to a good file, walked the same way.
    std::mt19937 random(7);
    const Bytes good = audio_test::makeWav(2, 44100, 16, std::vector<float>(64, 0.5f));
    for (int round = 0; round < 300; ++round) {
        Bytes bytes = good;
        if (round % 2) {
            bytes.resize(random() % 80);
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(random());
        } else {
            // Damage is done before the cut, while the first 44 bytes still exist.
            for (int k = 0; k < 4; ++k)
                bytes[random() % 44] = static_cast<std::uint8_t>(random());
            bytes.resize(random() % (bytes.size() + 1));
        }
        HMMIO r = openMemory(bytes);
        ASSERT_NE(r, nullptr);
        // The result is ignored: a round passes if the walk returns.
        walk(r);
        mmioClose(r, 0);
    }
}

} // namespace
