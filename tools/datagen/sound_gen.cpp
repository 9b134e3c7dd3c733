// Synthesized sound effects (16-bit PCM WAV) and music loops (Ogg Vorbis).
#include "tools/datagen/datagen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <vorbis/vorbisenc.h>

namespace datagen {

namespace {

// Turns manifest rows into audio held in memory. synthSound makes single-channel 16-bit samples,
// the form wavBytes wraps in a WAV header; synthMusic makes interleaved stereo floats, the form
// encodeOgg compresses to Ogg Vorbis with the loop points as tags. Randomness comes from a Noise
// object built inside each synth call and seeded with the row's path, so no state passes between
// calls, but a new path can change the noise, the bubbles or the chord progression.
constexpr double kPi = 3.14159265358979323846;

// A small deterministic generator seeded from the file's path, so that
// every run makes the same bytes.
class Noise {
public:
    explicit Noise(const std::string& seedText)
    {
        for (char ch : seedText)
            state_ = (state_ ^ static_cast<unsigned char>(ch)) * 16777619u;
        // Zero is the one state the shifts in next() can never leave; it would give a constant -1
        // for the whole sound.
        if (state_ == 0)
            state_ = 1;
    }
    double next() // -1 .. 1
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return (state_ / 4294967295.0) * 2.0 - 1.0;
    }

private:
    std::uint32_t state_ = 2166136261u;
};

// Loudness at time t: a straight rise from 0 to 1 over the attack, then a fall that reaches 0 at
// length. Halfway through the fall, a decayPower of 2 leaves 0.25 and one of 0.8 about 0.57.
double envelope(double t, double length, double attack, double decayPower)
{
    if (t < attack)
        return t / attack;
    const double rest = (t - attack) / std::max(1e-6, length - attack);
    return std::pow(std::max(0.0, 1.0 - rest), decayPower);
}

void putLE(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

// A four-letter chunk tag, byte by byte.
void putTag(Bytes& out, const char (&tag)[5])
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

} // namespace

std::vector<std::int16_t> synthSound(const ManifestRow& row)
{
    // At least one sample, so that length is never 0 and the divisions by it hold for a row of
    // zero seconds.
    const int count = std::max(1, static_cast<int>(std::lround(row.seconds * kSoundRate)));
    const double length = double(count) / kSoundRate;
    const double base = row.param > 0 ? row.param : 440.0;
    const std::string& recipe = row.style;
    Noise noise(row.path);
    std::vector<std::int16_t> out(static_cast<std::size_t>(count));
    // phase and phase2 count cycles, not radians. They are summed per sample rather than computed
    // as frequency times t, so the wave stays continuous while a recipe bends its pitch. low is
    // the memory of a one-pole low-pass filter.
    double phase = 0, phase2 = 0, low = 0;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / kSoundRate;
        const double p = t / length; // 0 .. 1 over the sound
        double s = 0;
        if (recipe == "blip") {
            // A short square beep: menu moves.
            phase += base / kSoundRate;
            s = (std::fmod(phase, 1.0) < 0.5 ? 0.5 : -0.5) * envelope(t, length, 0.002, 2.0);
        } else if (recipe == "chime") {
            // Two rising notes: decisions, gains.
            const double f = p < 0.4 ? base : base * 1.5;
            phase += f / kSoundRate;
            s = 0.6 * std::sin(2 * kPi * phase) * envelope(std::fmod(t, length * 0.4 + 1e-9), length * 0.6, 0.003, 1.5);
        } else if (recipe == "down") {
            // A falling tone: cancel, failure, loss.
            phase += base * (1.0 - 0.6 * p) / kSoundRate;
            s = 0.55 * (2 * std::abs(2 * std::fmod(phase, 1.0) - 1) - 1) * envelope(t, length, 0.003, 1.2);
        } else if (recipe == "up") {
            // A rising sweep: power, charge, spell card.
            phase += base * (1.0 + 2.0 * p * p) / kSoundRate;
            s = 0.5 * std::sin(2 * kPi * phase) * envelope(t, length, 0.02, 0.8);
        } else if (recipe == "noise") {
            // Filtered noise burst: shots, hits, small explosions.
            const double cut = std::clamp(base / 8000.0, 0.02, 1.0);
            // low moves a fraction cut of the way to each new random value, so a smaller cut
            // sounds duller and quieter. The 1 / sqrt(cut) factor restores the level: a base of
            // 440 gives cut 0.055 and a gain of about 4.3, hence the clamp.
            low += (noise.next() - low) * cut;
            s = 0.8 * low * envelope(t, length, 0.001, 2.5) * (1.0 / std::sqrt(cut));
            s = std::clamp(s, -0.9, 0.9);
        } else if (recipe == "boom") {
            // A low thump with rumble: explosions, bombs, breaks.
            phase += base * (1.0 - 0.7 * p) / kSoundRate;
            low += (noise.next() - low) * 0.05;
            s = (0.6 * std::sin(2 * kPi * phase) + 1.8 * low) * envelope(t, length, 0.002, 1.6);
            s = std::clamp(s, -0.95, 0.95);
        } else if (recipe == "bell") {
            // Inharmonic partials with a long decay.
            phase += base / kSoundRate;
            phase2 += base * 2.76 / kSoundRate;
            // phase is not wrapped at 1, and the third partial relies on that: at 5.4 times the
            // phase, a wrap would make its wave jump.
            s = (0.45 * std::sin(2 * kPi * phase) + 0.25 * std::sin(2 * kPi * phase2)
                 + 0.12 * std::sin(2 * kPi * phase * 5.4)) * envelope(t, length, 0.002, 2.0);
        } else if (recipe == "water") {
            // Bubbles: short sine chirps at random steps.
            const double bubble = std::fmod(t, 0.06) / 0.06;
            // True for the first sample or two of each 60 ms step, where a pitch between 0.5 and
            // 1.5 times base is drawn. In this recipe phase2 holds that frequency in Hz until the
            // next step.
            if (bubble < 1.0 / (0.06 * kSoundRate) * 1.5)
                phase2 = base * (1.0 + 0.5 * noise.next());
            phase += phase2 * (1.0 + 1.5 * bubble) / kSoundRate;
            s = 0.5 * std::sin(2 * kPi * phase) * (1.0 - bubble) * envelope(t, length, 0.005, 1.0);
        } else if (recipe == "laser") {
            // A buzzing downward saw: lasers.
            phase += base * (1.4 - 0.8 * p) / kSoundRate;
            s = 0.45 * (2 * std::fmod(phase, 1.0) - 1) * envelope(t, length, 0.005, 1.0);
        } else if (recipe == "tick") {
            // A click: timers, graze.
            phase += base / kSoundRate;
            s = 0.7 * std::sin(2 * kPi * phase) * std::exp(-t * 60.0);
        } else if (recipe == "wave") {
            // A swell of noise: waves.
            low += (noise.next() - low) * 0.08;
            s = 1.6 * low * std::sin(kPi * p);
            s = std::clamp(s, -0.9, 0.9);
        } else {
            // Any other style gets a plain tone rather than an error.
            phase += base / kSoundRate;
            s = 0.5 * std::sin(2 * kPi * phase) * envelope(t, length, 0.005, 1.0);
        }
        // A short fade at both ends keeps the sound free of clicks.
        const double edge = std::min({1.0, t / 0.002, (length - t) / 0.004});
        out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(std::clamp(s * edge, -1.0, 1.0) * 32000.0));
    }
    return out;
}

Bytes wavBytes(const std::vector<std::int16_t>& samples, int rate, int channels)
{
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    Bytes out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The size leaves out the tag and this field itself: 4 bytes for WAVE, 24 for the fmt chunk
    // and 8 for the data chunk's header make the 36.
    putLE(out, 36 + dataBytes, 4);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putLE(out, 16, 4);
    putLE(out, 1, 2); // PCM
    putLE(out, static_cast<std::uint32_t>(channels), 2);
    putLE(out, static_cast<std::uint32_t>(rate), 4);
    putLE(out, static_cast<std::uint32_t>(rate * channels * 2), 4);
    putLE(out, static_cast<std::uint32_t>(channels * 2), 2);
    putLE(out, 16, 2);
    putTag(out, "data");
    putLE(out, dataBytes, 4);
    for (std::int16_t s : samples)
        putLE(out, static_cast<std::uint16_t>(s), 2);
    return out;
}

std::vector<float> synthMusic(const ManifestRow& row)
{
    // A chord progression at a tempo of its own: the intro plays it with a
    // pad alone, the loop part with bass and arpeggio as well. The loop part
    // is whole bars, and every note rises from and falls back to silence
    // inside its bar, so that the jump from the end back to the loop point
    // makes no click.
    const long total = std::max(1L, std::lround(row.seconds * kSoundRate));
    // Stopping at total - 1 leaves the loop part at least one frame, so barLength below cannot be
    // 0.
    const long loopStart = std::clamp(std::lround(row.loop * kSoundRate), 0L, total - 1);
    const int root = row.param > 0 ? static_cast<int>(row.param) : 57; // MIDI note
    Noise noise(row.path);
    static const int progressions[4][4] = {{0, 5, 3, 4}, {0, 3, 4, 4}, {0, 4, 5, 3}, {5, 3, 0, 4}};
    // next() + 1, doubled, lies above 0 and goes up to 4; the mask turns the rare 4 into 0,
    // keeping the index inside the table. A draw of 0.3 gives 2.6 and so progression 2.
    const int which = static_cast<int>((noise.next() + 1.0) * 2.0) & 3;
    const int* prog = progressions[which];
    static const int scale[7] = {0, 2, 3, 5, 7, 8, 10}; // natural minor
    auto freq = [](double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); };

    // The loop body holds a whole number of bars; the intro takes what is left.
    const long loopLength = total - loopStart;
    // Aims at bars of about two seconds and stretches them to fit: a loop of 30.6 seconds gives 15
    // bars of 2.04 seconds.
    const int bodyBars = std::max(1, static_cast<int>(std::lround(loopLength / (2.0 * kSoundRate))));
    const double barLength = double(loopLength) / bodyBars; // in samples
    // The intro is fitted separately, so its tempo can differ a little: 5 seconds before bars of
    // 2.04 seconds become 2 bars of 2.5.
    const int introBars = std::max(1, static_cast<int>(std::lround(loopStart / barLength)));
    const double introBar = loopStart > 0 ? double(loopStart) / introBars : barLength;

    std::vector<float> out(static_cast<std::size_t>(total) * 2);
    for (long i = 0; i < total; ++i) {
        const bool inLoop = i >= loopStart;
        const double local = inLoop ? double(i - loopStart) : double(i);
        const double barLen = inLoop ? barLength : introBar;
        const int bar = static_cast<int>(local / barLen);
        const double inBar = (local - bar * barLen) / barLen; // 0 .. 1
        const double t = inBar * barLen / kSoundRate;          // seconds into the bar
        const int degree = prog[bar % 4];
        const double chordRoot = root + scale[degree % 7];
        double l = 0, r = 0;
        // Pad: the triad, swelling in and out inside the bar.
        const double padEnv = std::sin(kPi * inBar) * 0.8;
        // Stacks every second scale step; steps past the seventh move up an octave. Degree 5 gives
        // steps 5, 0 and 2, at 8, 12 and 15 semitones above the root.
        for (int k = 0; k < 3; ++k) {
            const int step = (degree + 2 * k) % 7;
            const double f = freq(root + scale[step] + 12.0 * ((degree + 2 * k) / 7));
            const double v = std::sin(2 * kPi * f * t) * padEnv * 0.07;
            l += v * (k == 2 ? 0.6 : 1.0);
            r += v * (k == 0 ? 0.6 : 1.0);
        }
        if (inLoop) {
            // Bass on the beats.
            const double beat = std::fmod(inBar * 4.0, 1.0);
            // The decay alone would start at full level and be cut off at the next beat. The ramps
            // lift it from 0 and bring it back to 0, taking 2 ms and 12.5 ms in a two-second bar.
            const double bassEnv = std::exp(-beat * 5.0) * std::min({1.0, beat * 250.0, (1.0 - beat) * 40.0});
            const double bass = std::sin(2 * kPi * freq(chordRoot - 12) * t) * bassEnv * 0.22;
            l += bass;
            r += bass;
            // Arpeggio in eighths up the chord.
            const double eighth = inBar * 8.0;
            const int n = static_cast<int>(eighth);
            const double e = eighth - n;
            const int step = (degree + 2 * (n % 4)) % 7;
            const double f = freq(root + 12 + scale[step] + 12.0 * ((degree + 2 * (n % 4)) / 7));
            const double arpEnv = std::exp(-e * 6.0) * std::min({1.0, e * 125.0, (1.0 - e) * 40.0});
            const double arp = (std::fmod(f * t, 1.0) < 0.5 ? 1.0 : -1.0) * arpEnv * 0.05;
            l += arp * (n % 2 ? 0.5 : 1.0);
            r += arp * (n % 2 ? 1.0 : 0.5);
        }
        out[static_cast<std::size_t>(i) * 2] = static_cast<float>(std::clamp(l, -1.0, 1.0));
        out[static_cast<std::size_t>(i) * 2 + 1] = static_cast<float>(std::clamp(r, -1.0, 1.0));
    }
    return out;
}

// Expects interleaved stereo and a loopStart in frames, no greater than the frame count. The
// result is empty when the encoder rejects the settings.
Bytes encodeOgg(const std::vector<float>& stereo, int rate, long loopStart)
{
    Bytes out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, rate, 0.0f) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    const std::string loop = std::to_string(loopStart);
    const std::string length = std::to_string(static_cast<long>(stereo.size() / 2) - loopStart);
    vorbis_comment_add_tag(&comment, "LOOPSTART", loop.c_str());
    vorbis_comment_add_tag(&comment, "LOOPLENGTH", length.c_str());

    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x4F72766C); // a fixed serial keeps the bytes stable

    // A page only points into the stream's own buffers, so its bytes are copied out before the
    // next libogg call on that stream.
    auto writePage = [&out](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing forces the three headers out now, because Vorbis in Ogg requires audio to begin on
    // a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage(page);

    const std::size_t frames = stereo.size() / 2;
    std::size_t done = 0;
    bool end = false;
    while (!end) {
        // 10000 frames go in as 4096, 4096 and 1808; the chunk of 0 that follows tells the encoder
        // that the input has ended, which lets it emit its last blocks.
        const std::size_t chunk = std::min<std::size_t>(4096, frames - done);
        if (chunk == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            for (std::size_t i = 0; i < chunk; ++i) {
                buffer[0][i] = stereo[(done + i) * 2];
                buffer[1][i] = stereo[(done + i) * 2 + 1];
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            done += chunk;
        }
        // A chunk may complete no block or several, so each stage is drained in a loop before more
        // input goes in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    writePage(page);
                    if (ogg_page_eos(&page))
                        end = true;
                }
            }
        }
        if (chunk == 0)
            end = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage(page);

    // The order matters: block and dsp refer to structures set up before them, so info goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace datagen
