// Inside the audio family: the engine, its voices, the outputs that drive
// the mixing and the reverb. Nothing here is seen outside platform/src.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/xaudio2.h"

namespace platform::audio_detail {

// Mixing happens in quanta of this many output frames; callbacks caused by
// one quantum run before the next one is mixed.
constexpr std::size_t QUANTUM_FRAMES = 256;

// A small Schroeder/Freeverb-style network: parallel damped comb filters
// into series all-pass filters, per output channel, mixed over the dry
// signal. The mixing thread runs with denormals flushed to zero, so the
// dying tail costs no more than the loud part.
class Reverb {
public:
    explicit Reverb(unsigned sampleRate);
    // in: frames × inChannels; out: frames × outChannels (1 or 2).
    void process(const float* in, unsigned inChannels, float* out, unsigned outChannels, std::size_t frames);

private:
    struct Comb {
        std::vector<float> line;
        std::size_t index = 0;
        float store = 0.0f;
    };
    struct AllPass {
        std::vector<float> line;
        std::size_t index = 0;
    };
    static constexpr int COMBS = 4;
    static constexpr int ALLPASSES = 2;
    Comb combs_[2][COMBS];
    AllPass allPasses_[2][ALLPASSES];
    std::vector<float> preDelay_;
    std::size_t preIndex_ = 0;
    std::vector<float> input_, wet_[2];  // per-block work space
};

// The effect object handed out for CLSID_AudioReverb. It only carries its
// identity: the voice that receives it keeps its own filter state.
class ReverbEffect final : public RefCounted<IUnknown> {
};

class Engine;

// One queued buffer as the mixer walks it.
struct QueuedBuffer {
    const BYTE* data = nullptr;
    UINT32 flags = 0;
    void* context = nullptr;
    UINT32 begin = 0;      // first frame played
    UINT32 end = 0;        // one past the last frame played
    UINT32 loopBegin = 0;
    UINT32 loopEnd = 0;
    UINT32 loopsLeft = 0;  // XAUDIO2_LOOP_INFINITE loops for ever
    bool started = false;
};

// Something a voice's callback must hear about after a quantum.
enum class EventKind { BufferStart, BufferEnd, StreamEnd, LoopEnd, Error };

class SourceVoice;

struct Event {
    std::shared_ptr<SourceVoice> voice;
    EventKind kind;
    void* context;
    HRESULT error;
};

struct EffectSlot {
    IUnknown* effect = nullptr;  // one reference held
    bool enabled = true;
    UINT32 outputChannels = 2;
    std::unique_ptr<Reverb> dsp;
};

class SourceVoice final : public IXAudio2SourceVoice {
public:
    SourceVoice(Engine* engine, const WAVEFORMATEX& format, IXAudio2VoiceCallback* callback);
    ~SourceVoice() override;

    HRESULT SetEffectChain(const XAUDIO2_EFFECT_CHAIN* chain) override;
    HRESULT SetVolume(float volume, UINT32 operationSet) override;
    void GetVolume(float* volume) override;
    void DestroyVoice() override;
    HRESULT Start(UINT32 flags, UINT32 operationSet) override;
    HRESULT Stop(UINT32 flags, UINT32 operationSet) override;
    HRESULT SubmitSourceBuffer(const XAUDIO2_BUFFER* buffer, const void* bufferWMA) override;
    HRESULT FlushSourceBuffers() override;
    void GetState(XAUDIO2_VOICE_STATE* state) override;

    // Engine side, called with the engine's state lock held.
    // Mixes `frames` frames of this voice into `mix` (frames × mixChannels).
    void render(float* mix, unsigned mixChannels, std::size_t frames, unsigned outputRate,
                std::vector<Event>& events, std::vector<float>& scratch, std::vector<float>& scratch2);
    bool audible() const;
    void takePending(std::vector<Event>& events);
    // Tells the callback of a processing error in the next pass.
    void queueError(HRESULT error);

    IXAudio2VoiceCallback* callback() const { return callback_; }
    std::atomic<bool> destroyed{false};
    std::weak_ptr<SourceVoice> self;

private:
    float sampleAt(const QueuedBuffer& buffer, UINT32 frame, unsigned channel) const;
    std::size_t renderSamples(float* out, std::size_t frames, double step, std::vector<Event>& events);
    void releaseEffects();

    Engine* engine_;
    WAVEFORMATEX format_;
    IXAudio2VoiceCallback* callback_;
    float volume_ = 1.0f;
    bool running_ = false;
    std::deque<QueuedBuffer> queue_;
    std::uint64_t position_ = 0;  // frame position in the head buffer, 32.32 fixed point
    double samplesPlayed_ = 0.0;
    std::vector<EffectSlot> effects_;
    std::vector<Event> pending_;  // flushed buffers and errors, told in the next pass
};

class MasteringVoice final : public IXAudio2MasteringVoice {
public:
    explicit MasteringVoice(Engine* engine) : engine_(engine) {}
    ~MasteringVoice() override = default;
    HRESULT SetEffectChain(const XAUDIO2_EFFECT_CHAIN* chain) override;
    HRESULT SetVolume(float volume, UINT32 operationSet) override;
    void GetVolume(float* volume) override;
    void DestroyVoice() override;

    std::atomic<float> volume{1.0f};

private:
    Engine* engine_;
};

// Drives the engine's mixing on a thread of its own.
class Output {
public:
    virtual ~Output() = default;
    virtual unsigned rate() const = 0;
    virtual unsigned channels() const = 0;
    // Begins mixing; the engine knows the rate and channels by then.
    virtual void start() = 0;
};

class Engine final : public RefCounted<IXAudio2> {
public:
    Engine() = default;
    ~Engine() override;

    HRESULT Initialize(UINT32 flags, XAUDIO2_PROCESSOR processor) override;
    HRESULT CreateSourceVoice(IXAudio2SourceVoice** sourceVoice, const WAVEFORMATEX* format, UINT32 flags,
                              float maxFrequencyRatio, IXAudio2VoiceCallback* callback,
                              const XAUDIO2_VOICE_SENDS* sendList, const XAUDIO2_EFFECT_CHAIN* effectChain) override;
    HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** masteringVoice, UINT32 inputChannels,
                                 UINT32 inputSampleRate, UINT32 flags, UINT32 deviceIndex,
                                 const XAUDIO2_EFFECT_CHAIN* effectChain) override;

    // Mixes `frames` frames into `out` (interleaved, `channels()` wide),
    // running the callbacks each quantum causes. Called by the output
    // thread only.
    void mix(float* out, std::size_t frames);

    void destroySource(SourceVoice* voice);
    void destroyMaster();
    // Queues a processing error for every voice with a callback.
    void raiseError(HRESULT error);

    std::mutex& stateMutex() { return stateMutex_; }
    unsigned rate() const { return rate_; }
    unsigned channels() const { return channels_; }

private:
    void mixQuantum(float* out, std::size_t frames, std::vector<Event>& events);
    void dispatch(std::vector<Event>& events);

    bool initialized_ = false;
    std::mutex passMutex_;   // held for a whole pass, callbacks included
    std::mutex stateMutex_;  // the voices and their queues
    std::atomic<std::thread::id> mixThread_{};
    std::vector<std::shared_ptr<SourceVoice>> voices_;
    MasteringVoice* master_ = nullptr;
    std::unique_ptr<Output> output_;
    unsigned rate_ = 0;
    unsigned channels_ = 0;
    // Reused by every pass.
    std::vector<Event> events_;
    std::vector<std::shared_ptr<SourceVoice>> callbackVoices_;
    std::vector<float> scratch_, scratch2_;
};

// The outputs (audio_output.cpp). `rate` 0 asks for the device's own.
std::unique_ptr<Output> openOutput(Engine* engine, unsigned rate, unsigned channels);

} // namespace platform::audio_detail
