// Test access to the "null" audio output: the engine mixes only when a test
// pulls frames, on the engine's own thread, so that voice callbacks run
// there exactly as with a real device, but at the test's pace.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/xaudio2.h"

namespace platform::audio {

// True while an engine on the null backend has a mastering voice.
bool nullOutputActive();

// Rate and channel count of the null output (valid while it is active):
// 44100 Hz unless the mastering voice asked for another rate, and stereo.
unsigned outputRate();
unsigned outputChannels();

// Mixes `frames` frames on the engine thread (with every callback they
// cause) and returns them interleaved, unclipped, full scale 1.0. Returns
// an empty vector when no null output is active.
std::vector<float> pull(std::size_t frames);

// Frames mixed by the null output since its mastering voice was made.
std::size_t framesMixed();

// Makes the engine report a processing error of `voice` (of every voice
// with a callback when null) to its callback (OnVoiceError) during the next
// pass of the null output's engine.
void raiseVoiceError(IXAudio2SourceVoice* voice, HRESULT error);

} // namespace platform::audio
