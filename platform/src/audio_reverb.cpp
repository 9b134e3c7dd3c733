// The reverb effect: damped comb filters in parallel feeding all-pass
// filters in series, tuned at 44.1 kHz and scaled to the output rate.
#include "audio_internal.h"

#include <algorithm>
#include <cmath>

namespace platform::audio_detail {
namespace {

// Delay lengths in samples at 44.1 kHz.
constexpr int COMB_TUNING[4] = {1116, 1188, 1277, 1356};
constexpr int ALLPASS_TUNING[2] = {556, 441};
// Makes each right-hand line longer than its left twin, so the two tails differ.
constexpr int STEREO_SPREAD = 23;
// Must stay below 1, or the tail would never die away.
constexpr float FEEDBACK = 0.84f;
constexpr float DAMP = 0.2f;
constexpr float ALLPASS_FEEDBACK = 0.5f;
constexpr float INPUT_GAIN = 0.03f;
constexpr float WET = 0.35f;
constexpr float DRY = 1.0f;
constexpr double PRE_DELAY_SECONDS = 0.012;

// For 1116 samples at 48000 Hz this gives 1214.7, rounded to 1215. The minimum of 1 matters: with
// an empty line the runs in process() would be 0 frames long and its loops would never end.
std::size_t scaled(int samples, unsigned rate)
{
    const auto n = static_cast<std::size_t>(std::lround(double(samples) * double(rate) / 44100.0));
    return n > 0 ? n : 1;
}

// Keeps denormal numbers out of the feedback loops as the tail dies away.
inline float flush(float v)
{
    return std::fabs(v) < 1e-15f ? 0.0f : v;
}

} // namespace

Reverb::Reverb(unsigned sampleRate)
{
    for (int side = 0; side < 2; ++side) {
        const int spread = side * STEREO_SPREAD;
        for (int i = 0; i < COMBS; ++i)
            combs_[side][i].line.assign(scaled(COMB_TUNING[i] + spread, sampleRate), 0.0f);
        for (int i = 0; i < ALLPASSES; ++i)
            allPasses_[side][i].line.assign(scaled(ALLPASS_TUNING[i] + spread, sampleRate), 0.0f);
    }
    // 12 ms is 529 samples at 44.1 kHz, which becomes 576 at 48000 Hz.
    preDelay_.assign(scaled(static_cast<int>(PRE_DELAY_SECONDS * 44100.0), sampleRate), 0.0f);
}

void Reverb::process(const float* in, unsigned inChannels, float* out, unsigned outChannels, std::size_t frames)
{
    input_.resize(frames);
    wet_[0].assign(frames, 0.0f);
    wet_[1].assign(outChannels > 1 ? frames : 0, 0.0f);

    // Mono send through the pre-delay.
    for (std::size_t f = 0; f < frames; ++f) {
        const float l = in[f * inChannels];
        const float r = inChannels > 1 ? in[f * inChannels + 1] : l;
        // Reading the slot before overwriting it delays the signal by the full length of the line.
        input_[f] = preDelay_[preIndex_] * INPUT_GAIN;
        preDelay_[preIndex_] = (l + r) * 0.5f;
        if (++preIndex_ == preDelay_.size())
            preIndex_ = 0;
    }

    // Each filter walks the whole block in runs that end where its delay
    // line wraps, so the inner loops carry no wrap test.
    const int sides = outChannels > 1 ? 2 : 1;
    for (int side = 0; side < sides; ++side) {
        float* acc = wet_[side].data();
        for (Comb& comb : combs_[side]) {
            float store = comb.store;
            for (std::size_t f = 0; f < frames;) {
                // With a 1116-sample line at index 1000, a block of 256 frames is walked as runs
                // of 116 and 140.
                const std::size_t run = std::min(frames - f, comb.line.size() - comb.index);
                float* line = comb.line.data() + comb.index;
                for (std::size_t k = 0; k < run; ++k) {
                    const float y = line[k];
                    // A one-pole low-pass inside the loop, so high frequencies fade faster than
                    // low ones. It shapes only what is fed back; the output takes the undamped y.
                    store = y * (1.0f - DAMP) + store * DAMP;
                    line[k] = input_[f + k] + store * FEEDBACK;
                    acc[f + k] += y;
                }
                comb.index += run;
                if (comb.index == comb.line.size())
                    comb.index = 0;
                f += run;
            }
            comb.store = flush(store);
        }
        for (AllPass& pass : allPasses_[side]) {
            for (std::size_t f = 0; f < frames;) {
                const std::size_t run = std::min(frames - f, pass.line.size() - pass.index);
                float* line = pass.line.data() + pass.index;
                for (std::size_t k = 0; k < run; ++k) {
                    const float buffered = line[k];
                    // acc holds the input here and the output after the next line, so the delay
                    // line must be written first. The second filter then works on the first one's
                    // result. A lone 1 comes out as -1, then 1, 0.5, 0.25 and so on, one line
                    // length apart.
                    line[k] = acc[f + k] + buffered * ALLPASS_FEEDBACK;
                    acc[f + k] = buffered - acc[f + k];
                }
                pass.index += run;
                if (pass.index == pass.line.size())
                    pass.index = 0;
                f += run;
            }
        }
    }

    for (std::size_t f = 0; f < frames; ++f) {
        // Both inputs are read before the frame is written, and the filters used their own copy,
        // so `in` and `out` may be the same buffer when the channel counts match.
        const float l = in[f * inChannels];
        const float r = inChannels > 1 ? in[f * inChannels + 1] : l;
        if (outChannels == 1) {
            // Mono output averages the dry channels and uses only the left filter set.
            out[f] = DRY * (l + r) * 0.5f + WET * wet_[0][f];
        } else {
            out[f * 2] = DRY * l + WET * wet_[0][f];
            out[f * 2 + 1] = DRY * r + WET * wet_[1][f];
        }
    }
}

} // namespace platform::audio_detail
