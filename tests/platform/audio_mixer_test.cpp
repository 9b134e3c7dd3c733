/*
 * Plays small generated buffers through the XAudio2 interface and checks the mixed samples, the
 * queue length and the callbacks. Most tests use the fixture, which builds an engine and a
 * mastering voice on the null output; there sound advances by the frames asked of pull(), so
 * positions can be checked to the frame. A test encodes samples, wraps them in a buffer, submits
 * it, starts the voice and pulls interleaved stereo floats. Encoded bytes must outlive their
 * playback, as a buffer only points at them. The AudioEngine tests build their own engine, for
 * failures during set-up and for output in real time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include <platform/audio_null.h>
#include <platform/backend.h>
#include <platform/fault.h>
#include <platform/xaudio2.h>

#include "tests/support/audio_files.h"

namespace {

// The dependent fields are worked out from the arguments: 2 channels of 16 bits give a block of 4
// bytes and, at 44100 Hz, 176400 bytes a second. Tests that need a bad format change a field
// afterwards or pass bad arguments.
WAVEFORMATEX pcmFormat(WORD channels, DWORD rate, WORD bits)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

// Interleaved samples as the bytes of a PCM buffer.
std::vector<BYTE> encode(const std::vector<float>& samples, WORD bits)
{
    std::vector<BYTE> out;
    for (float s : samples) {
        // 8-bit PCM is unsigned with silence at 128: 0.5 becomes 192 and -1.0 becomes 0. Samples
        // must stay below 1.0, which would give 256 and wrap to 0.
        if (bits == 8) {
            out.push_back(static_cast<BYTE>(std::lround(s * 128.0f) + 128));
        } else {
            // 0.5 becomes 16384 and -1.0 becomes -32768; 1.0 would not fit, so the tests keep
            // below it here too.
            const auto v = static_cast<std::int16_t>(std::lround(s * 32768.0f));
            BYTE b[2];
            std::memcpy(b, &v, 2);
            out.insert(out.end(), b, b + 2);
        }
    }
    return out;
}

// The result points into bytes, so the vector must stay alive and unchanged while the buffer is
// queued. By default the buffer ends the stream, which adds an OnStreamEnd callback; tests that
// queue more to follow pass 0 as flags.
XAUDIO2_BUFFER bufferOf(const std::vector<BYTE>& bytes, void* context = nullptr, UINT32 flags = XAUDIO2_END_OF_STREAM)
{
    XAUDIO2_BUFFER b{};
    b.Flags = flags;
    b.AudioBytes = static_cast<UINT32>(bytes.size());
    b.pAudioData = bytes.data();
    b.pContext = context;
    return b;
}

// Records every callback with the thread it ran on.
struct CallbackRecorder final : IXAudio2VoiceCallback {
    struct Call {
        std::string what;
        void* context;
        std::thread::id thread;
    };
    // Guards calls, which the engine's thread fills while the test's thread may be reading.
    std::mutex mutex;
    std::vector<Call> calls;
    // When set, the first OnBufferEnd destroys this voice from inside the callback.
    IXAudio2SourceVoice* destroyOnEnd = nullptr;

    void note(const char* what, void* context)
    {
        std::lock_guard lock(mutex);
        calls.push_back({what, context, std::this_thread::get_id()});
    }
    std::vector<std::string> names()
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        for (auto& c : calls)
            out.push_back(c.what);
        return out;
    }
    // Processing passes are not recorded: their number depends on how the engine slices its work,
    // and the tests compare whole lists of names.
    void OnVoiceProcessingPassStart(UINT32) override {}
    void OnVoiceProcessingPassEnd() override {}
    void OnStreamEnd() override { note("streamEnd", nullptr); }
    void OnBufferStart(void* c) override { note("start", c); }
    void OnBufferEnd(void* c) override
    {
        note("end", c);
        if (destroyOnEnd) {
            // The pointer is cleared before the call so that the voice cannot be destroyed twice,
            // and note() has already let go of its lock.
            IXAudio2SourceVoice* v = destroyOnEnd;
            destroyOnEnd = nullptr;
            v->DestroyVoice();
        }
    }
    void OnLoopEnd(void* c) override { note("loopEnd", c); }
    void OnVoiceError(void* c, HRESULT) override { note("error", c); }
};

class AudioMixer : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::fault::reset();
        // The backend has to be chosen before the engine and its mastering voice exist.
        platform::setBackendOverride(platform::Family::Audio, "null");
        void* created = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2, &created), S_OK);
        engine = static_cast<IXAudio2*>(created);
        ASSERT_EQ(engine->Initialize(0, XAUDIO2_DEFAULT_PROCESSOR), S_OK);
        ASSERT_EQ(engine->CreateMasteringVoice(&master), S_OK);
        ASSERT_TRUE(platform::audio::nullOutputActive());
        // The frame numbers in the tests rest on this rate and on two samples per frame: frame n
        // is at out[n * 2] and out[n * 2 + 1].
        ASSERT_EQ(platform::audio::outputRate(), 44100u);
        ASSERT_EQ(platform::audio::outputChannels(), 2u);
    }
    void TearDown() override
    {
        // SetUp may have stopped at a failed assertion, leaving master null. The voice goes before
        // the engine that made it.
        if (master)
            master->DestroyVoice();
        platform::safeRelease(engine);
        platform::setBackendOverride(platform::Family::Audio, "");
        platform::fault::reset();
    }
    // Uses EXPECT because ASSERT cannot return from a function with a result; on failure the
    // caller may get null.
    IXAudio2SourceVoice* voiceFor(const WAVEFORMATEX& f, IXAudio2VoiceCallback* cb = nullptr)
    {
        IXAudio2SourceVoice* v = nullptr;
        EXPECT_EQ(engine->CreateSourceVoice(&v, &f, 0, 2.0f, cb), S_OK);
        return v;
    }
    // Counts the buffers not yet finished, including the one being played.
    UINT32 queued(IXAudio2SourceVoice* v)
    {
        XAUDIO2_VOICE_STATE s{};
        v->GetState(&s);
        return s.BuffersQueued;
    }

    IXAudio2* engine = nullptr;
    IXAudio2MasteringVoice* master = nullptr;
};

TEST_F(AudioMixer, PlaysEveryPcmFormatSampleForSampleAtTheOutputRate)
{
    // The values are multiples of 1/8, which 8 and 16 bits both hold exactly, so the tight
    // tolerance works for every case.
    const std::vector<float> mono = {0.5f, -0.25f, 0.125f, -1.0f, 0.75f};
    const std::vector<float> stereo = {0.5f, -0.5f, 0.25f, -0.25f, 0.0f, 0.75f, -1.0f, 0.5f};
    const struct {
        WORD channels, bits;
        const std::vector<float>* samples;
        float tolerance;
    } cases[] = {
        {1, 16, &mono, 1e-6f},
        {2, 16, &stereo, 1e-6f},
        {1, 8, &mono, 1e-6f},
        {2, 8, &stereo, 1e-6f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits");
        IXAudio2SourceVoice* v = voiceFor(pcmFormat(c.channels, 44100, c.bits));
        const auto bytes = encode(*c.samples, c.bits);
        const auto buffer = bufferOf(bytes);
        ASSERT_EQ(v->SubmitSourceBuffer(&buffer), S_OK);
        ASSERT_EQ(v->Start(0), S_OK);
        const auto out = platform::audio::pull(16);
        // Mono holds 5 samples in 5 frames, stereo 8 samples in 4 frames.
        const std::size_t frames = c.samples->size() / c.channels;
        for (std::size_t i = 0; i < frames; ++i)
            for (std::size_t ch = 0; ch < 2; ++ch) {
                // A mono sample must reach both output channels unchanged; stereo keeps its sides.
                const float want = (*c.samples)[i * c.channels + (c.channels == 1 ? 0 : ch)];
                EXPECT_NEAR(out[i * 2 + ch], want, c.tolerance) << "frame " << i << " channel " << ch;
            }
        // Past the last frame the output must be exact silence, not a held or repeated sample.
        for (std::size_t i = frames * 2; i < out.size(); ++i)
            EXPECT_EQ(out[i], 0.0f);
        EXPECT_EQ(queued(v), 0u);
        v->DestroyVoice();
    }
}

TEST_F(AudioMixer, ResamplesOtherRatesLinearly)
{
    // A ramp at half the output rate lasts twice as long and passes through
    // the midpoints; at twice the rate it lasts half as long.
    std::vector<float> ramp(1000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i) / 2000.0f;
    const auto bytes = encode(ramp, 16);

    IXAudio2SourceVoice* slow = voiceFor(pcmFormat(1, 22050, 16));
    const auto buffer = bufferOf(bytes);
    slow->SubmitSourceBuffer(&buffer);
    slow->Start(0);
    auto out = platform::audio::pull(2100);
    // Output frame m reads the source at m / 2, so it is worth m / 4000. Frame 101 falls at 50.5,
    // halfway between samples 50 and 51, and gives 0.02525.
    for (std::size_t m : {0u, 1u, 2u, 101u, 998u, 1997u})
        EXPECT_NEAR(out[m * 2], float(m) / 4000.0f, 2e-4f) << m;
    // 1000 source frames fill output frames 0..1999, so 2000 is the first silent one.
    EXPECT_EQ(out[2000 * 2], 0.0f);
    EXPECT_EQ(out[2050 * 2], 0.0f);
    slow->DestroyVoice();

    IXAudio2SourceVoice* fast = voiceFor(pcmFormat(1, 88200, 16));
    fast->SubmitSourceBuffer(&buffer);
    fast->Start(0);
    out = platform::audio::pull(600);
    // Here frame 100 reads source sample 200, and frame 499 reads sample 998, near the end of the
    // ramp.
    EXPECT_NEAR(out[100 * 2], 200.0f / 2000.0f, 2e-4f);
    EXPECT_NEAR(out[499 * 2], 998.0f / 2000.0f, 2e-4f);
    EXPECT_EQ(out[501 * 2], 0.0f);
    fast->DestroyVoice();
}

TEST_F(AudioMixer, RefusesFormatsItCannotPlay)
{
    WAVEFORMATEX extensible = pcmFormat(2, 44100, 16);
    extensible.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    WAVEFORMATEX floats = pcmFormat(2, 44100, 32);
    floats.wFormatTag = 3;
    WAVEFORMATEX badAlign = pcmFormat(2, 44100, 16);
    badAlign.nBlockAlign = 3;
    // The cases cover the format tag, the sample width, too many and no channels, a rate of 500
    // Hz, and a block of 3 bytes where two 16-bit channels need 4.
    const WAVEFORMATEX cases[] = {extensible,           floats, pcmFormat(2, 44100, 24), pcmFormat(3, 44100, 16),
                                  pcmFormat(1, 500, 16), badAlign, pcmFormat(0, 44100, 16)};
    for (const auto& f : cases) {
        // Starts as a non-null value so that the check below shows a refused call sets the pointer
        // to null.
        IXAudio2SourceVoice* v = reinterpret_cast<IXAudio2SourceVoice*>(1);
        EXPECT_TRUE(FAILED(engine->CreateSourceVoice(&v, &f))) << f.wFormatTag << " " << f.nChannels;
        EXPECT_EQ(v, nullptr);
    }
}

TEST_F(AudioMixer, QueuedBuffersPlayInOrderWithCallbacksOnTheEngineThread)
{
    auto* cb = new CallbackRecorder;
    IXAudio2SourceVoice* v = voiceFor(pcmFormat(1, 44100, 16), cb);
    const auto a = encode(std::vector<float>(300, 0.25f), 16);
    const auto b = encode(std::vector<float>(300, -0.5f), 16);
    int ctxA = 0, ctxB = 0;
    // Only the second buffer carries the end-of-stream flag, so streamEnd may come just once, at
    // the very end.
    const auto bufA = bufferOf(a, &ctxA, 0);
    const auto bufB = bufferOf(b, &ctxB);
    v->SubmitSourceBuffer(&bufA);
    v->SubmitSourceBuffer(&bufB);
    EXPECT_EQ(queued(v), 2u);
    v->Start(0);
    const auto out = platform::audio::pull(700);
    // Frame 299 is the last of the first buffer and 300 the first of the second: no gap and no
    // overlap between them.
    EXPECT_NEAR(out[299 * 2], 0.25f, 1e-4f);
    EXPECT_NEAR(out[300 * 2], -0.5f, 1e-4f);
    EXPECT_NEAR(out[599 * 2], -0.5f, 1e-4f);
    EXPECT_EQ(out[600 * 2], 0.0f);
    EXPECT_EQ(queued(v), 0u);
    // A buffer's end is told before the next one's start.
    EXPECT_EQ(cb->names(), (std::vector<std::string>{"start", "end", "start", "end", "streamEnd"}));
    EXPECT_EQ(cb->calls[0].context, &ctxA);
    EXPECT_EQ(cb->calls[2].context, &ctxB);
    for (auto& call : cb->calls)
        EXPECT_NE(call.thread, std::this_thread::get_id());
    v->DestroyVoice();
    // The voice holds a pointer to the recorder, so the recorder may be deleted only once the
    // voice is gone.
    delete cb;
}

TEST_F(AudioMixer, BuffersShorterThanOneOutputStepStillStartAndEnd)
{
    auto* cb = new CallbackRecorder;
    // 176400 Hz is four source frames per output frame, so ten one-frame buffers last only 2.5
    // output frames. Several begin and end within a single step, and none may lose its callbacks.
    IXAudio2SourceVoice* v = voiceFor(pcmFormat(1, 176400, 16), cb);
    const auto one = encode({0.5f}, 16);
    const auto buffer = bufferOf(one, nullptr, 0);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(v->SubmitSourceBuffer(&buffer), S_OK);
    v->Start(0);
    platform::audio::pull(64);
    EXPECT_EQ(queued(v), 0u);
    const auto names = cb->names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "start"), 10);
    EXPECT_EQ(std::count(names.begin(), names.end(), "end"), 10);
    v->DestroyVoice();
    delete cb;
}

TEST_F(AudioMixer, NoCallbackArrivesAfterDestroyVoice)
{
    auto* cb = new CallbackRecorder;
    IXAudio2SourceVoice* v = voiceFor(pcmFormat(1, 44100, 16), cb);
    // One second of sound, of which 1000 frames are pulled: the voice is destroyed in the middle
    // of a buffer, with an end callback still to come.
    const auto bytes = encode(std::vector<float>(44100, 0.1f), 16);
    const auto buffer = bufferOf(bytes);
    v->SubmitSourceBuffer(&buffer);
    v->Start(0);
    platform::audio::pull(1000);
    platform::audio::raiseVoiceError(v, E_FAIL);
    v->DestroyVoice();
    // Counted after DestroyVoice has returned, so callbacks that arrive during the call are
    // allowed and later ones are not.
    const std::size_t before = cb->names().size();
    // Longer than the 43100 frames left in the buffer, so a voice still playing would reach its
    // end and report it.
    const auto out = platform::audio::pull(50000);
    EXPECT_EQ(cb->names().size(), before);
    for (float s : out)
        ASSERT_EQ(s, 0.0f);
    delete cb;
}

TEST_F(AudioMixer, AVoiceMayDestroyItselfFromItsOwnCallback)
{
    auto* cb = new CallbackRecorder;
    IXAudio2SourceVoice* v = voiceFor(pcmFormat(1, 44100, 16), cb);
    // The voice goes away at the end of its first buffer, while a second one is queued. That one
    // must never start, and the test must not destroy the voice again.
    cb->destroyOnEnd = v;
    const auto a = encode(std::vector<float>(100, 0.25f), 16);
    const auto bufA = bufferOf(a, nullptr, 0);
    v->SubmitSourceBuffer(&bufA);
    v->SubmitSourceBuffer(&bufA);
    v->Start(0);
    platform::audio::pull(1000);
    EXPECT_EQ(cb->names(), (std::vector<std::string>{"start", "end"}));
    delete cb;
}

TEST_F(AudioMixer, VolumesScaleTheVoiceAndTheMaster)
{
    IXAudio2SourceVoice* v = voiceFor(pcmFormat(1, 44100, 16));
    const auto bytes = encode(std::vector<float>(2000, 0.5f), 16);
    const auto buffer = bufferOf(bytes);
    v->SubmitSourceBuffer(&buffer);
    v->SetVolume(0.5f);
    v->Start(0);
    // 0.5 at volume 0.5 gives 0.25; the master's 2.0 then brings it back to 0.5, still below full
    // scale.
    EXPECT_NEAR(platform::audio::pull(10)[0], 0.25f, 1e-5f);
    master->SetVolume(2.0f);
    EXPECT_NEAR(platform::audio::pull(10)[0], 0.5f, 1e-5f);
    float got = 0.0f;
    v->GetVolume(&got);
    // The master's volume must not show up in the voice's own.
    EXPECT_EQ(got, 0.5f);
    v->DestroyVoice();
}

TEST_F(AudioMixer, StopHoldsThePositionAndFlushDropsQueuedBuffers)
{
    auto* cb = new CallbackRecorder;
    IXAudio2SourceVoice* v = voiceFor(pcmFormat(1, 44100, 16), cb);
    std::vector<float> ramp(1000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i) / 1000.0f;
    const auto bytes = encode(ramp, 16);
    int ctx1 = 1, ctx2 = 2;
    const auto b1 = bufferOf(bytes, &ctx1);
    const auto b2 = bufferOf(bytes, &ctx2);
    v->SubmitSourceBuffer(&b1);
    v->SubmitSourceBuffer(&b2);
    v->Start(0);
    // Plays samples 0..99, so the position rests at 100.
    platform::audio::pull(100);
    v->Stop(0);
    auto out = platform::audio::pull(100);
    EXPECT_EQ(audio_test::rms(out, 2, 0, 100), 0.0);
    v->Start(0);
    out = platform::audio::pull(1);
    // Sample 100 of the ramp is 0.1: the 100 silent frames pulled while stopped did not move the
    // position.
    EXPECT_NEAR(out[0], 0.1f, 1e-4f);

    v->Stop(0);
    v->FlushSourceBuffers();
    EXPECT_EQ(queued(v), 0u);
    // The queue is already empty after the flush; pulling lets the engine run before the callbacks
    // are read. The second buffer is told as ended though it never started, and neither reports a
    // stream end.
    platform::audio::pull(10);
    // Both buffers are told as ended, oldest first.
    EXPECT_EQ(cb->names(), (std::vector<std::string>{"start", "end", "end"}));
    EXPECT_EQ(cb->calls[1].context, &ctx1);
    EXPECT_EQ(cb->calls[2].context, &ctx2);
    v->DestroyVoice();
    delete cb;
}

TEST_F(AudioMixer, LoopRegionRepeatsAndTellsEachLoopEnd)
{
    auto* cb = new CallbackRecorder;
    IXAudio2SourceVoice* v = voiceFor(pcmFormat(1, 44100, 16), cb);
    std::vector<float> samples(100, 0.0f);
    for (std::size_t i = 50; i < 60; ++i)
        samples[i] = 0.5f;
    const auto bytes = encode(samples, 16);
    XAUDIO2_BUFFER b = bufferOf(bytes);
    b.LoopBegin = 50;
    b.LoopLength = 10;
    // A count of 2 means two repeats after the first pass, so the region plays three times and the
    // buffer lasts 50 + 30 + 40 = 120 frames.
    b.LoopCount = 2;
    ASSERT_EQ(v->SubmitSourceBuffer(&b), S_OK);
    v->Start(0);
    const auto out = platform::audio::pull(200);
    // 50 quiet frames, 3 × 10 loud ones, then the 40 quiet ones left.
    EXPECT_EQ(out[49 * 2], 0.0f);
    EXPECT_NEAR(out[50 * 2], 0.5f, 1e-4f);
    EXPECT_NEAR(out[79 * 2], 0.5f, 1e-4f);
    EXPECT_EQ(out[81 * 2], 0.0f);
    // loopEnd comes at each jump back, hence twice; the third pass runs on into the rest of the
    // buffer.
    EXPECT_EQ(cb->names(), (std::vector<std::string>{"start", "loopEnd", "loopEnd", "end", "streamEnd"}));
    v->DestroyVoice();
    delete cb;
}

TEST_F(AudioMixer, RefusesBadBuffersAndPlannedFailures)
{
    IXAudio2SourceVoice* v = voiceFor(pcmFormat(2, 44100, 16));
    // Eight samples are four stereo frames of 4 bytes each, the size the bad buffers below are
    // measured against.
    const auto bytes = encode(std::vector<float>(8, 0.1f), 16);
    XAUDIO2_BUFFER empty = bufferOf(bytes);
    empty.AudioBytes = 0;
    XAUDIO2_BUFFER partFrame = bufferOf(bytes);
    // Less than one whole frame.
    partFrame.AudioBytes = 3;
    XAUDIO2_BUFFER pastEnd = bufferOf(bytes);
    // Frame 1 plus a length of 4 runs to frame 5, past the four there are.
    pastEnd.PlayBegin = 1;
    pastEnd.PlayLength = 4;
    XAUDIO2_BUFFER noData = bufferOf(bytes);
    noData.pAudioData = nullptr;
    for (const auto* b : {&empty, &partFrame, &pastEnd, &noData})
        EXPECT_TRUE(FAILED(v->SubmitSourceBuffer(b)));
    EXPECT_TRUE(FAILED(v->SubmitSourceBuffer(nullptr)));

    const auto good = bufferOf(bytes);
    // The voice is not started, so nothing drains and the queue fills to its limit; one more must
    // be refused.
    for (UINT32 i = 0; i < XAUDIO2_MAX_QUEUED_BUFFERS; ++i)
        ASSERT_EQ(v->SubmitSourceBuffer(&good), S_OK);
    EXPECT_TRUE(FAILED(v->SubmitSourceBuffer(&good)));
    v->FlushSourceBuffers();

    platform::fault::failNext("SubmitSourceBuffer");
    EXPECT_TRUE(FAILED(v->SubmitSourceBuffer(&good)));
    // A planned failure applies to one call: the same buffer is accepted the next time.
    EXPECT_EQ(v->SubmitSourceBuffer(&good), S_OK);
    v->DestroyVoice();

    platform::fault::failNext("CreateSourceVoice");
    IXAudio2SourceVoice* none = nullptr;
    const auto f = pcmFormat(1, 44100, 16);
    EXPECT_TRUE(FAILED(engine->CreateSourceVoice(&none, &f)));
    IXAudio2MasteringVoice* second = nullptr;
    // The fixture already made a mastering voice, and an engine takes only one.
    EXPECT_TRUE(FAILED(engine->CreateMasteringVoice(&second)));
}

TEST_F(AudioMixer, ReverbLeavesATailBehindTheDrySound)
{
    auto burst = std::vector<float>(441, 0.0f);
    // 100 frames that swing between -0.8 and 0.8, followed by 341 silent ones.
    for (std::size_t i = 0; i < 100; ++i)
        burst[i] = (i % 2) ? 0.8f : -0.8f;
    const auto bytes = encode(burst, 16);
    const auto buffer = bufferOf(bytes);

    // Plays the burst on a new voice for one second, with or without the reverb, so the two
    // results can be compared frame by frame.
    auto playBurst = [&](bool reverb) {
        IXAudio2SourceVoice* v = voiceFor(pcmFormat(1, 44100, 16));
        if (reverb) {
            void* created = nullptr;
            EXPECT_EQ(CoCreateInstance(CLSID_AudioReverb, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &created), S_OK);
            auto* effect = static_cast<IUnknown*>(created);
            // The effect starts enabled and puts out two channels, although the voice itself is
            // mono.
            XAUDIO2_EFFECT_DESCRIPTOR d{effect, TRUE, 2};
            XAUDIO2_EFFECT_CHAIN chain{1, &d};
            EXPECT_EQ(v->SetEffectChain(&chain), S_OK);
            // Gives up the test's own reference before playing; the voice must have taken one of
            // its own.
            effect->Release();
        }
        v->SubmitSourceBuffer(&buffer);
        v->Start(0);
        auto out = platform::audio::pull(44100);
        v->DestroyVoice();
        return out;
    };
    const auto dry = playBurst(false);
    const auto wet = playBurst(true);
    // The dry burst is there in both; only the reverb rings on for a while,
    // dying away.
    EXPECT_NEAR(wet[0], dry[0], 1e-6f);
    // The burst ends at frame 441, so by frame 2000 the dry voice must be wholly silent, and what
    // the wet one still holds there is the reverb's tail.
    EXPECT_EQ(audio_test::rms(dry, 2, 2000, 44100), 0.0);
    const double early = audio_test::rms(wet, 2, 2000, 6000);
    const double late = audio_test::rms(wet, 2, 30000, 44100);
    EXPECT_GT(early, 1e-3);
    EXPECT_LT(late, early);
    // The two sides differ: the tail is stereo.
    double difference = 0.0;
    for (std::size_t i = 2000; i < 6000; ++i)
        difference += std::fabs(wet[i * 2] - wet[i * 2 + 1]);
    EXPECT_GT(difference, 0.0);
}

// Walks the set-up in order and makes each step fail once: creating the object, initialising it,
// then making the mastering voice. A failed Initialize may be tried again on the same engine.
TEST(AudioEngine, InitialisationFailuresCanBePlanned)
{
    platform::fault::reset();
    platform::setBackendOverride(platform::Family::Audio, "null");
    void* created = nullptr;
    platform::fault::failNext("CoCreateInstance");
    EXPECT_TRUE(FAILED(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2, &created)));
    EXPECT_EQ(created, nullptr);
    GUID unknownClass{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_TRUE(FAILED(CoCreateInstance(unknownClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &created)));

    ASSERT_EQ(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2, &created), S_OK);
    auto* engine = static_cast<IXAudio2*>(created);
    IXAudio2MasteringVoice* master = nullptr;
    EXPECT_TRUE(FAILED(engine->CreateMasteringVoice(&master)));  // not initialised yet
    platform::fault::failNext("IXAudio2::Initialize");
    EXPECT_TRUE(FAILED(engine->Initialize(0, XAUDIO2_DEFAULT_PROCESSOR)));
    EXPECT_EQ(engine->Initialize(0, XAUDIO2_DEFAULT_PROCESSOR), S_OK);
    platform::fault::failNext("CreateMasteringVoice");
    EXPECT_TRUE(FAILED(engine->CreateMasteringVoice(&master)));
    EXPECT_FALSE(platform::audio::nullOutputActive());
    // With no mastering voice there is no output, so pull() returns nothing at all, not ten frames
    // of silence.
    EXPECT_TRUE(platform::audio::pull(10).empty());
    engine->Release();
    platform::setBackendOverride(platform::Family::Audio, "");
    platform::fault::reset();
}

// The real backend: with SDL's dummy driver a device opens; with a driver
// that does not exist the engine still runs, silently.
TEST(AudioEngine, DeviceOutputPlaysBuffersOutInRealTime)
{
    for (const char* driver : {"dummy", "no-such-driver"}) {
        SCOPED_TRACE(driver);
        // Set before the engine is made, replacing whatever driver was named before.
        setenv("SDL_AUDIODRIVER", driver, 1);
        platform::setBackendOverride(platform::Family::Audio, "sdl");
        void* created = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2, &created), S_OK);
        auto* engine = static_cast<IXAudio2*>(created);
        ASSERT_EQ(engine->Initialize(0, XAUDIO2_DEFAULT_PROCESSOR), S_OK);
        IXAudio2MasteringVoice* master = nullptr;
        ASSERT_EQ(engine->CreateMasteringVoice(&master), S_OK);
        EXPECT_FALSE(platform::audio::nullOutputActive());
        IXAudio2SourceVoice* v = nullptr;
        const auto f = pcmFormat(1, 44100, 16);
        ASSERT_EQ(engine->CreateSourceVoice(&v, &f), S_OK);
        // 441 frames are 10 ms of sound at 44100 Hz.
        const auto bytes = encode(std::vector<float>(441, 0.1f), 16);
        const auto buffer = bufferOf(bytes);
        v->SubmitSourceBuffer(&buffer);
        v->Start(0);
        XAUDIO2_VOICE_STATE s{};
        // Nothing is pulled here: the engine has to empty the queue by itself. The wait ends as
        // soon as it has, and gives up after about 5 seconds.
        for (int i = 0; i < 500; ++i) {
            v->GetState(&s);
            if (s.BuffersQueued == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(s.BuffersQueued, 0u);
        v->DestroyVoice();
        master->DestroyVoice();
        engine->Release();
    }
    platform::setBackendOverride(platform::Family::Audio, "");
    // The last pass left a driver that does not exist in the environment, which later tests in the
    // same process would pick up.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

} // namespace
