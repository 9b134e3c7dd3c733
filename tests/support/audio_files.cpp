/*
 * Builds audio test data in memory and sets up the surroundings in which tests play it. Sample
 * vectors from tone and silence go into makeWav, which nests chunks inside a RIFF body, or into
 * makeOgg, which runs the Vorbis encoder and collects the finished Ogg pages. The resulting bytes
 * can be written as loose files or packed by makeArchive. NullAudioScope and TempDir do their work
 * in the constructor and undo it in the destructor, so a test holds them as locals for as long as
 * it needs them.
 */
#include "tests/support/audio_files.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

#include <vorbis/vorbisenc.h>

#include <kestrix/memory_map_manager.h>
#include <platform/backend.h>
#include <platform/fault.h>
#include <platform/win32.h>

namespace audio_test {
namespace {

void put32(Bytes& out, std::uint32_t v)
{
    // Shifting puts the low byte first whatever the host's byte order: 0x01020304 goes out as 04
    // 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put16(Bytes& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void append(Bytes& out, const unsigned char* data, long size)
{
    out.insert(out.end(), data, data + size);
}

} // namespace

Bytes chunk(const std::string& id, const Bytes& payload)
{
    Bytes out(id.begin(), id.end());
    // Pads a short id with spaces and cuts a long one, so the size field is at offset 4 whatever
    // id is given.
    out.resize(4, ' ');
    // The size leaves out the pad byte: a 3-byte payload writes size 3 and takes 4 + 4 + 3 + 1 =
    // 12 bytes in all.
    put32(out, static_cast<std::uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    if (payload.size() & 1)
        out.push_back(0);
    return out;
}

Bytes formatPayload(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    Bytes out;
    // Bytes per frame: 2 channels of 16 bits give 4, and at a rate of 44100 the byte rate below is
    // 176400.
    const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
    put16(out, tag);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * align);
    put16(out, align);
    put16(out, bits);
    return out;
}

Bytes riffWave(const std::vector<Bytes>& chunks)
{
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes out = {'R', 'I', 'F', 'F'};
    // Counts "WAVE" and the chunks but not the 8 bytes of "RIFF" and this size itself.
    put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes makeWav(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, const std::vector<float>& samples)
{
    Bytes data;
    for (float s : samples) {
        const float c = std::fmax(-1.0f, std::fmin(s, 32767.0f / 32768.0f));
        if (bits == 8)
            data.push_back(static_cast<std::uint8_t>(std::lround(c * 128.0f) + 128));
        else
            put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32768.0f))));
    }
    return riffWave({chunk("fmt ", formatPayload(1, channels, rate, bits)), chunk("data", data)});
}

Bytes makeOgg(int channels, long rate, const std::vector<float>& samples)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0)
        throw std::runtime_error("vorbis_encode_init_vbr failed");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The stream serial number is fixed, so it does not vary between runs.
    ogg_stream_init(&stream, 1234);

    Bytes out;
    ogg_page page;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushing, unlike pageout, closes a page that is not yet full, so the three headers are out
    // before any audio and the first audio packet starts a new page, as Vorbis in Ogg requires. A
    // page points into the stream's own storage, so it is copied before the next call on the
    // stream.
    while (ogg_stream_flush(&stream, &page) != 0) {
        append(out, page.header, page.header_len);
        append(out, page.body, page.body_len);
    }

    // Samples left over after the last whole frame are dropped.
    const long frames = static_cast<long>(samples.size()) / channels;
    constexpr long STEP = 1024;
    // The <= lets the end be signalled exactly once. With 1500 frames the passes are 1024 and 476,
    // and the second signals the end; with 2048 a third pass at 2048 has n = 0 and only signals
    // it. Empty input gets that one pass too.
    for (long at = 0; at <= frames; at += STEP) {
        const long n = std::min(STEP, frames - at);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[static_cast<std::size_t>((at + i) * channels + c)];
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        }
        // Writing zero frames tells the encoder that the input is over, so the loop below can
        // drain the remaining blocks and the last packet carries the end-of-stream mark.
        if (at + STEP > frames)
            vorbis_analysis_wrote(&dsp, 0);
        // One write may complete no block or several, so blocks, packets and pages are each
        // drained until none is ready.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    append(out, page.header, page.header_len);
                    append(out, page.body, page.body_len);
                }
            }
        }
    }
    // Writes out packets still waiting on a page that never filled.
    while (ogg_stream_flush(&stream, &page) != 0) {
        append(out, page.header, page.header_len);
        append(out, page.body, page.body_len);
    }
    // Taken down in the reverse order of set-up, because the block refers to the dsp state and
    // that state to info, which must go last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<float> tone(double seconds, long rate, int channels, double frequency, float level)
{
    const auto frames = static_cast<std::size_t>(seconds * double(rate));
    std::vector<float> out(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const float v = level * static_cast<float>(std::sin(2.0 * M_PI * frequency * double(i) / double(rate)));
        for (int c = 0; c < channels; ++c)
            out[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = v;
    }
    return out;
}

std::vector<float> silence(double seconds, long rate, int channels)
{
    return std::vector<float>(static_cast<std::size_t>(seconds * double(rate)) * static_cast<std::size_t>(channels), 0.0f);
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes makeArchive(const std::vector<std::pair<std::string, Bytes>>& entries)
{
    Bytes out;
    for (const auto& [name, bytes] : entries) {
        // The directory holds sizes but no offsets, so an entry's place follows from the sizes
        // before it. Entries "a" of 3 bytes and "b" of 2 give 3"a"2"b"? and then 5 data bytes,
        // with b's starting 3 after the question mark.
        const std::string head = std::to_string(bytes.size()) + "\"" + name + "\"";
        out.insert(out.end(), head.begin(), head.end());
    }
    out.push_back('?');
    for (const auto& entry : entries)
        out.insert(out.end(), entry.second.begin(), entry.second.end());
    return out;
}

NullAudioScope::NullAudioScope()
{
    platform::setBackendOverride(platform::Family::Audio, "null");
    platform::fault::reset();
    platform::clearRecordedMessageBoxes();
    MemoryMapManager::createMemoryMapManager("no-archive-here.dat");
}

NullAudioScope::~NullAudioScope()
{
    // The constructor's settings are made through static and free functions, not kept in this
    // object, so a test may have changed them since; they are set again here for whatever runs
    // next.
    MemoryMapManager::createMemoryMapManager("no-archive-here.dat");
    platform::setBackendOverride(platform::Family::Audio, "");
    platform::fault::reset();
    platform::clearRecordedMessageBoxes();
}

double rms(const std::vector<float>& samples, unsigned channels, std::size_t begin, std::size_t end)
{
    double sum = 0.0;
    std::size_t n = 0;
    // begin and end count frames while i counts samples: stereo frames [2, 4) are samples 4 to 7.
    // A range running past the data is averaged over the samples that exist, and one with none
    // gives 0.
    for (std::size_t i = begin * channels; i < end * channels && i < samples.size(); ++i, ++n)
        sum += double(samples[i]) * double(samples[i]);
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

TempDir::TempDir()
{
    // mkdtemp replaces the X's in place and creates the folder, so it needs a writable string, and
    // the path is taken from it only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvale-audio-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload reports a failed removal instead of throwing, which out of a
    // destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace audio_test
