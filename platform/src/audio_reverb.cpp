// The reverb effect: damped comb filters in parallel feeding all-pass
// filters in series, tuned at 44.1 kHz and scaled to the output rate.
#include "audio_internal.h"

#include <cmath>

namespace platform::audio_detail {
namespace {

constexpr int COMB_TUNING[4] = {1116, 1188, 1277, 1356};
constexpr int ALLPASS_TUNING[2] = {556, 441};
constexpr int STEREO_SPREAD = 23;
constexpr float FEEDBACK = 0.84f;
constexpr float DAMP = 0.2f;
constexpr float ALLPASS_FEEDBACK = 0.5f;
constexpr float INPUT_GAIN = 0.03f;
constexpr float WET = 0.35f;
constexpr float DRY = 1.0f;
constexpr double PRE_DELAY_SECONDS = 0.012;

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
    preDelay_.assign(scaled(static_cast<int>(PRE_DELAY_SECONDS * 44100.0), sampleRate), 0.0f);
}

void Reverb::process(const float* in, unsigned inChannels, float* out, unsigned outChannels, std::size_t frames)
{
    for (std::size_t f = 0; f < frames; ++f) {
        float dryL = in[f * inChannels];
        float dryR = inChannels > 1 ? in[f * inChannels + 1] : dryL;
        const float mono = (dryL + dryR) * 0.5f;

        const float delayed = preDelay_[preIndex_];
        preDelay_[preIndex_] = mono;
        if (++preIndex_ == preDelay_.size())
            preIndex_ = 0;
        const float input = delayed * INPUT_GAIN;

        float wet[2];
        for (int side = 0; side < 2; ++side) {
            float sum = 0.0f;
            for (Comb& comb : combs_[side]) {
                const float y = comb.line[comb.index];
                comb.store = flush(y * (1.0f - DAMP) + comb.store * DAMP);
                comb.line[comb.index] = flush(input + comb.store * FEEDBACK);
                if (++comb.index == comb.line.size())
                    comb.index = 0;
                sum += y;
            }
            for (AllPass& pass : allPasses_[side]) {
                const float buffered = pass.line[pass.index];
                pass.line[pass.index] = flush(sum + buffered * ALLPASS_FEEDBACK);
                if (++pass.index == pass.line.size())
                    pass.index = 0;
                sum = buffered - sum;
            }
            wet[side] = sum;
        }

        if (outChannels == 1) {
            out[f] = DRY * mono + WET * (wet[0] + wet[1]) * 0.5f;
        } else {
            out[f * 2] = DRY * dryL + WET * wet[0];
            out[f * 2 + 1] = DRY * dryR + WET * wet[1];
        }
    }
}

} // namespace platform::audio_detail
