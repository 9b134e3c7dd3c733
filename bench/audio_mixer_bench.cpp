// Cost of the audio engine's thread: 32 sound effects and one streamed
// music track, mixed one second at a time. "core_percent" is the CPU time
// that a second of sound costs, as a share of one core (target: under 2).
#include <benchmark/benchmark.h>

#include <ctime>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <vorbis/vorbisenc.h>

#include <kestrix/memory_map_manager.h>
#include <kestrix/xaudio2_wrapper.h>
#include <platform/audio_null.h>
#include <platform/backend.h>

namespace {

// Writes a synthetic WAV effect and an Ogg Vorbis track to a temporary directory, where the engine
// loads them, with the null backend chosen before the engine object is made. Each round tops the
// effects up to EFFECTS voices with timing paused, then pulls one second of output and adds up the
// process CPU time spent meanwhile. The two benchmarks share this path and differ only in how
// often an effect starts with reverb.
constexpr int RATE = 44100;
constexpr int EFFECTS = 32;

// Appends the low `bytes` bytes of v, lowest first, the byte order of WAV fields: 44100 (0xAC44)
// in 4 bytes becomes 44 AC 00 00.
void put(std::vector<unsigned char>& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A mono 16-bit WAV of a decaying noisy tone, like a typical effect.
std::vector<unsigned char> effectWav(double seconds)
{
    const auto frames = static_cast<std::uint32_t>(seconds * RATE);
    std::vector<unsigned char> out = {'R', 'I', 'F', 'F'};
    // The RIFF size counts what follows its own field: 36 bytes of headers plus 2 bytes a frame.
    // For 1.5 seconds that is 66150 frames, so 132300 data bytes and 132336 here.
    put(out, 36 + frames * 2, 4);
    for (char c : std::string("WAVEfmt "))
        out.push_back(static_cast<unsigned char>(c));
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, 1, 2);
    put(out, RATE, 4);
    put(out, RATE * 2, 4);
    put(out, 2, 2);
    put(out, 16, 2);
    for (char c : std::string("data"))
        out.push_back(static_cast<unsigned char>(c));
    put(out, frames * 2, 4);
    std::uint32_t noise = 12345;
    for (std::uint32_t i = 0; i < frames; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double t = double(i) / RATE;
        // The noise term lies in [-1, 1), so the value stays within 0.3 * 1.2 = 0.36 and cannot
        // overflow the 16-bit sample.
        const double v = 0.3 * std::exp(-2.0 * t) * (std::sin(2 * M_PI * 660 * t) + 0.2 * ((noise >> 16) / 32768.0 - 1.0));
        put(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 32767)), 2);
    }
    return out;
}

// A stereo Ogg Vorbis track of `seconds`.
std::vector<unsigned char> musicOgg(double seconds)
{
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, 2, RATE, 0.5f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    std::vector<unsigned char> out;
    // Copies the page at once, since its pointers lead into the stream's own buffers, which later
    // calls reuse.
    auto writePage = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet h1, h2, h3;
    vorbis_analysis_headerout(&dsp, &comment, &h1, &h2, &h3);
    ogg_stream_packetin(&stream, &h1);
    ogg_stream_packetin(&stream, &h2);
    ogg_stream_packetin(&stream, &h3);
    ogg_page page;
    // Flushing puts the three headers out at once, because Vorbis in Ogg requires the audio to
    // begin on a fresh page.
    while (ogg_stream_flush(&stream, &page))
        writePage(page);
    const long frames = static_cast<long>(seconds * RATE);
    for (long at = 0; at < frames; at += 1024) {
        // The last chunk is shorter: the 441000 frames of 10 seconds make 430 chunks of 1024 and
        // one of 680.
        const long n = std::min(1024L, frames - at);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        for (long i = 0; i < n; ++i) {
            // Time counts from the start of the track, not of the chunk, so the tones run on
            // without a jump between chunks.
            const double t = double(at + i) / RATE;
            buffer[0][i] = static_cast<float>(0.3 * std::sin(2 * M_PI * 220 * t) + 0.1 * std::sin(2 * M_PI * 1330 * t));
            buffer[1][i] = static_cast<float>(0.3 * std::sin(2 * M_PI * 330 * t) + 0.1 * std::sin(2 * M_PI * 990 * t));
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                    writePage(page);
            }
        }
    }
    // Writing zero samples marks the end of the track; the loop below then drains the blocks the
    // encoder still holds.
    vorbis_analysis_wrote(&dsp, 0);
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page))
                writePage(page);
        }
    }
    while (ogg_stream_flush(&stream, &page))
        writePage(page);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void write(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
{
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the engine opens the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// `reverbEvery`: every n-th effect plays with reverb (0: none).
void mixEffectsAndMusic(benchmark::State& state, int reverbEvery)
{
    platform::setBackendOverride(platform::Family::Audio, "null");
    MemoryMapManager::createMemoryMapManager("no-archive-here.dat");
    const auto dir = std::filesystem::temp_directory_path() / ("orvale-audio-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    write(dir / "se.wav", effectWav(1.5));
    write(dir / "music.ogg", musicOgg(10.0));
    {
        // Lives in an inner block so that it is destroyed before the directory is removed and the
        // audio override is changed again.
        Kestrix::XAudio2Wrapper audio;
        if (!audio.init()) {
            state.SkipWithError("audio init failed");
            return;
        }
        std::string se = (dir / "se.wav").string();
        std::string music = (dir / "music.ogg").string();
        audio.loadSE("SE", se.data());
        audio.loadBGM("MAIN", music.data());
        audio.playBGM("MAIN", true, 1.0);

        double seconds = 0.0;
        std::size_t played = 0;
        for (auto _ : state) {
            // Keep 32 effects playing: finished ones are replaced.
            state.PauseTiming();
            audio.manageSE();
            while (audio.countSEVoices("SE", false) < EFFECTS) {
                // `played` counts starts across all rounds, so with 4 the starts 0, 4, 8 and so on
                // get reverb, 8 of the first 32. The test for 0 comes first because it would
                // otherwise be the divisor.
                const bool reverb = reverbEvery > 0 && played % static_cast<std::size_t>(reverbEvery) == 0;
                audio.playSE("SE", 0.5f, reverb);
                ++played;
            }
            state.ResumeTiming();
            // The mixing runs on the engine thread while this one waits, so
            // the process's CPU time is the engine thread's.
            const double start = processCpuSeconds();
            auto out = platform::audio::pull(RATE);
            seconds += processCpuSeconds() - start;
            benchmark::DoNotOptimize(out.data());
        }
        // Each round yields one second of sound, so CPU seconds per round are the share of a core:
        // 0.25 s over 20 rounds gives 1.25.
        state.counters["core_percent"] = 100.0 * seconds / static_cast<double>(state.iterations());
    }
    std::filesystem::remove_all(dir);
    platform::setBackendOverride(platform::Family::Audio, "");
}

void BM_Mix32EffectsAndMusic(benchmark::State& state)
{
    mixEffectsAndMusic(state, 0);
}

void BM_Mix32EffectsQuarterReverbAndMusic(benchmark::State& state)
{
    mixEffectsAndMusic(state, 4);
}

} // namespace

// Real time is used because the calling thread mostly waits, and its own CPU time would leave out
// the mixing.
BENCHMARK(BM_Mix32EffectsAndMusic)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mix32EffectsQuarterReverbAndMusic)->Unit(benchmark::kMillisecond)->UseRealTime();
