// The audio engine: source voices with their buffer queues, the mixer that
// resamples every voice to the output rate, and the callbacks it causes.
#include "audio_internal.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

#include "platform/fault.h"

namespace platform::audio_detail {
namespace {

// Voices collect PCM buffers under the engine's state mutex, and the mixer turns them into float
// output one quantum at a time. For each quantum it notes the voices with a callback, resamples
// and adds every voice under that mutex, then runs the resulting callbacks with the mutex
// released, so that a callback can submit buffers or destroy voices. A second mutex, held for the
// whole mix call, lets voice destruction wait for running callbacks. The engine must be
// initialized and have a mastering voice before it creates source voices.
constexpr std::uint64_t ONE = std::uint64_t(1) << 32;
// Positions are 32.32 fixed point: the high half is a source frame, the low half the fraction
// towards the next. Position 1.5 is 0x180000000, which splits into frame 1 and, with this scale,
// fraction 0.5.
constexpr float FRACTION_SCALE = 1.0f / 4294967296.0f;

struct Pcm16 {
    static float read(const BYTE* data, std::size_t sample)
    {
        std::int16_t v;
        // Copied as bytes because the sample data need not be aligned for 16-bit reads.
        std::memcpy(&v, data + sample * 2, 2);
        return v * (1.0f / 32768.0f);
    }
};

struct Pcm8 {
    // Eight-bit samples are unsigned with silence at 128: 0 gives -1.0, 128 gives 0.0 and 255
    // about 0.992.
    static float read(const BYTE* data, std::size_t sample) { return (int(data[sample]) - 128) * (1.0f / 128.0f); }
};

// The common case: both frames of every interpolation lie inside the
// buffer, so the loop needs no boundary checks.
template <class Reader, unsigned CH>
void interpolateRun(const BYTE* data, std::uint64_t& position, std::uint64_t step, std::size_t frames, float* out)
{
    std::uint64_t pos = position;
    for (std::size_t k = 0; k < frames; ++k) {
        const std::size_t i = static_cast<std::size_t>(pos >> 32);
        const float f = static_cast<float>(pos & 0xFFFFFFFFu) * FRACTION_SCALE;
        for (unsigned c = 0; c < CH; ++c) {
            const float a = Reader::read(data, i * CH + c);
            // Reads the frame after i, so the caller must choose a run length that keeps i + 1
            // inside the buffer.
            const float b = Reader::read(data, (i + 1) * CH + c);
            out[k * CH + c] = a + (b - a) * f;
        }
        pos += step;
    }
    position = pos;
}

bool supportedFormat(const WAVEFORMATEX& f)
{
    if (f.wFormatTag != WAVE_FORMAT_PCM)
        return false;
    if (f.nChannels != 1 && f.nChannels != 2)
        return false;
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16)
        return false;
    // For 16-bit stereo this demands 2 * 16 / 8 = 4. It also rules out a zero alignment, by which
    // SubmitSourceBuffer divides.
    if (f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8)
        return false;
    return f.nSamplesPerSec >= XAUDIO2_MIN_SAMPLE_RATE && f.nSamplesPerSec <= XAUDIO2_MAX_SAMPLE_RATE;
}

} // namespace

// ---------------------------------------------------------------------------
// Source voices.
// ---------------------------------------------------------------------------

SourceVoice::SourceVoice(Engine* engine, const WAVEFORMATEX& format, IXAudio2VoiceCallback* callback)
    : engine_(engine), format_(format), callback_(callback)
{
}

SourceVoice::~SourceVoice()
{
    releaseEffects();
}

void SourceVoice::releaseEffects()
{
    for (EffectSlot& slot : effects_)
        safeRelease(slot.effect);
    effects_.clear();
}

// Replaces the whole chain; a null or empty one removes the effects. All descriptors are checked
// before the first AddRef, so a rejected chain leaves the old one playing and no reference count
// changed.
HRESULT SourceVoice::SetEffectChain(const XAUDIO2_EFFECT_CHAIN* chain)
{
    std::vector<EffectSlot> slots;
    if (chain && chain->EffectCount > 0) {
        if (!chain->pEffectDescriptors)
            return E_INVALIDARG;
        for (UINT32 i = 0; i < chain->EffectCount; ++i) {
            const XAUDIO2_EFFECT_DESCRIPTOR& d = chain->pEffectDescriptors[i];
            if (!d.pEffect || !dynamic_cast<ReverbEffect*>(d.pEffect))
                return E_INVALIDARG;
            if (d.OutputChannels != 1 && d.OutputChannels != 2)
                return E_INVALIDARG;
        }
        for (UINT32 i = 0; i < chain->EffectCount; ++i) {
            const XAUDIO2_EFFECT_DESCRIPTOR& d = chain->pEffectDescriptors[i];
            d.pEffect->AddRef();
            EffectSlot slot;
            slot.effect = d.pEffect;
            slot.enabled = d.InitialState != FALSE;
            slot.outputChannels = d.OutputChannels;
            slots.push_back(std::move(slot));
        }
    }
    // The old slots are released after the lock is dropped, so no effect's Release runs while the
    // mixer waits for the mutex.
    std::vector<EffectSlot> old;
    {
        std::lock_guard lock(engine_->stateMutex());
        old.swap(effects_);
        effects_.swap(slots);
    }
    for (EffectSlot& slot : old)
        safeRelease(slot.effect);
    return S_OK;
}

HRESULT SourceVoice::SetVolume(float volume, UINT32)
{
    std::lock_guard lock(engine_->stateMutex());
    volume_ = volume;
    return S_OK;
}

void SourceVoice::GetVolume(float* volume)
{
    std::lock_guard lock(engine_->stateMutex());
    if (volume)
        *volume = volume_;
}

void SourceVoice::DestroyVoice()
{
    engine_->destroySource(this);
}

HRESULT SourceVoice::Start(UINT32, UINT32)
{
    std::lock_guard lock(engine_->stateMutex());
    running_ = true;
    return S_OK;
}

// Only halts rendering. The queue and the position stay, so Start resumes at the same point.
HRESULT SourceVoice::Stop(UINT32, UINT32)
{
    std::lock_guard lock(engine_->stateMutex());
    running_ = false;
    return S_OK;
}

HRESULT SourceVoice::SubmitSourceBuffer(const XAUDIO2_BUFFER* buffer, const void*)
{
    if (fault::shouldFail("SubmitSourceBuffer") || !buffer)
        return XAUDIO2_E_INVALID_CALL;
    if (!buffer->pAudioData || buffer->AudioBytes == 0)
        return XAUDIO2_E_INVALID_CALL;
    // Counts whole frames and drops an incomplete one: 10 bytes of 16-bit stereo give 2 frames. A
    // buffer shorter than one frame is refused.
    const UINT32 total = buffer->AudioBytes / format_.nBlockAlign;
    if (total == 0 || buffer->PlayBegin >= total)
        return XAUDIO2_E_INVALID_CALL;
    QueuedBuffer q;
    q.data = buffer->pAudioData;
    q.flags = buffer->Flags;
    q.context = buffer->pContext;
    q.begin = buffer->PlayBegin;
    // Zero means up to the end of the data. Comparing with the space left, rather than adding
    // first, keeps a huge length from overflowing: with 100 frames and PlayBegin 40, lengths up to
    // 60 pass.
    if (buffer->PlayLength == 0)
        q.end = total;
    else if (buffer->PlayLength <= total - buffer->PlayBegin)
        q.end = buffer->PlayBegin + buffer->PlayLength;
    else
        return XAUDIO2_E_INVALID_CALL;
    if (buffer->LoopCount > 0) {
        if (buffer->LoopCount > XAUDIO2_MAX_LOOP_COUNT && buffer->LoopCount != XAUDIO2_LOOP_INFINITE)
            return XAUDIO2_E_INVALID_CALL;
        // The loop must lie within the played range. Together with the length checks below this
        // makes it at least one frame long, so each jump back in renderSamples really moves the
        // position.
        if (buffer->LoopBegin < q.begin || buffer->LoopBegin >= q.end)
            return XAUDIO2_E_INVALID_CALL;
        q.loopBegin = buffer->LoopBegin;
        if (buffer->LoopLength == 0)
            q.loopEnd = q.end;
        else if (buffer->LoopLength <= q.end - q.loopBegin)
            q.loopEnd = q.loopBegin + buffer->LoopLength;
        else
            return XAUDIO2_E_INVALID_CALL;
        // Counts jumps back, not passes: with 2, the loop region is heard three times.
        q.loopsLeft = buffer->LoopCount;
    }
    std::lock_guard lock(engine_->stateMutex());
    if (queue_.size() >= XAUDIO2_MAX_QUEUED_BUFFERS)
        return XAUDIO2_E_INVALID_CALL;
    // Otherwise the position belongs to the buffer at the front, and renderSamples moves it to
    // this buffer's begin when its turn comes.
    if (queue_.empty())
        position_ = std::uint64_t(q.begin) << 32;
    queue_.push_back(q);
    return S_OK;
}

HRESULT SourceVoice::FlushSourceBuffers()
{
    std::lock_guard lock(engine_->stateMutex());
    // A running voice finishes the buffer it is playing; the rest go.
    const bool keepHead = running_ && !queue_.empty() && queue_.front().started;
    const std::size_t keep = keepHead ? 1 : 0;
    std::vector<Event> flushed;
    // The ends are parked in pending_ rather than called from here; the next mixed quantum
    // delivers them, even to a stopped voice.
    while (queue_.size() > keep) {
        if (callback_)
            flushed.push_back({nullptr, EventKind::BufferEnd, queue_.back().context, S_OK});
        queue_.pop_back();
    }
    // Flushed buffers are told oldest first.
    pending_.insert(pending_.end(), flushed.rbegin(), flushed.rend());
    // A kept head still needs its position to play on. Otherwise the queue is empty, and the next
    // submitted buffer sets the position anew.
    if (!keepHead)
        position_ = 0;
    return S_OK;
}

void SourceVoice::GetState(XAUDIO2_VOICE_STATE* state)
{
    if (!state)
        return;
    std::lock_guard lock(engine_->stateMutex());
    state->pCurrentBufferContext = queue_.empty() ? nullptr : queue_.front().context;
    state->BuffersQueued = static_cast<UINT32>(queue_.size());
    state->SamplesPlayed = static_cast<UINT64>(samplesPlayed_);
}

void SourceVoice::queueError(HRESULT error)
{
    std::lock_guard lock(engine_->stateMutex());
    // Only recorded here, with the front buffer's context if there is one; the callback itself
    // runs on the thread that mixes.
    if (callback_)
        pending_.push_back({nullptr, EventKind::Error, queue_.empty() ? nullptr : queue_.front().context, error});
}

// Called with the state mutex held. The voice reference is filled in only now, because a shared
// pointer to the voice kept in its own pending_ would stop it from ever being freed.
void SourceVoice::takePending(std::vector<Event>& events)
{
    if (pending_.empty())
        return;
    auto me = self.lock();
    for (Event& e : pending_) {
        e.voice = me;
        events.push_back(std::move(e));
    }
    pending_.clear();
}

// A running voice with effects counts even when its queue is empty, so that a reverb tail can ring
// out.
bool SourceVoice::audible() const
{
    return running_ && (!queue_.empty() || !effects_.empty());
}

float SourceVoice::sampleAt(const QueuedBuffer& buffer, UINT32 frame, unsigned channel) const
{
    const std::size_t sample = std::size_t(frame) * format_.nChannels + channel;
    return format_.wBitsPerSample == 16 ? Pcm16::read(buffer.data, sample) : Pcm8::read(buffer.data, sample);
}

// Resamples queued frames into `out` (frames × source channels) and walks
// buffer starts, loop ends and buffer ends. Returns the frames produced;
// fewer than asked when the queue runs dry.
std::size_t SourceVoice::renderSamples(float* out, std::size_t frames, double step, std::vector<Event>& events)
{
    const unsigned ch = format_.nChannels;
    // Source frames per output frame, rounded to fixed point: 22050 Hz into 44100 Hz gives 0.5, or
    // 0x80000000. The minimum of 1 keeps the position moving and the division below valid.
    const std::uint64_t stepFixed = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(step * double(ONE) + 0.5));
    std::uint64_t pos = position_;
    std::uint64_t advanced = 0;
    std::size_t done = 0;

    // While jumps remain, the buffer stops at its loop end. After the last jump the play end
    // applies, so the part behind the loop is heard too.
    auto effectiveEnd = [](const QueuedBuffer& b) { return b.loopsLeft ? b.loopEnd : b.end; };

    while (done < frames && !queue_.empty()) {
        QueuedBuffer& b = queue_.front();
        if (!b.started) {
            b.started = true;
            if (callback_)
                events.push_back({self.lock(), EventKind::BufferStart, b.context, S_OK});
        }
        const UINT32 end = effectiveEnd(b);
        // The last frame has no neighbour inside the buffer, so the fast run covers only positions
        // before it.
        const std::uint64_t limit = std::uint64_t(end - 1) << 32;
        if (pos < limit) {
            // Counts the outputs that start before the limit, rounded up. With 10 frames, position
            // 0 and a step of 2.0 the limit is 9 and the result 5, for positions 0, 2, 4, 6 and 8.
            std::size_t n = static_cast<std::size_t>((limit - pos - 1) / stepFixed + 1);
            n = std::min(n, frames - done);
            float* dst = out + done * ch;
            if (format_.wBitsPerSample == 16) {
                if (ch == 1)
                    interpolateRun<Pcm16, 1>(b.data, pos, stepFixed, n, dst);
                else
                    interpolateRun<Pcm16, 2>(b.data, pos, stepFixed, n, dst);
            } else {
                if (ch == 1)
                    interpolateRun<Pcm8, 1>(b.data, pos, stepFixed, n, dst);
                else
                    interpolateRun<Pcm8, 2>(b.data, pos, stepFixed, n, dst);
            }
            done += n;
            advanced += stepFixed * n;
        } else {
            // The last frame before a loop or buffer end: its neighbour
            // comes from the loop start or the next buffer.
            const UINT32 i = static_cast<UINT32>(pos >> 32);
            const float f = static_cast<float>(pos & 0xFFFFFFFFu) * FRACTION_SCALE;
            for (unsigned c = 0; c < ch; ++c) {
                const float a = sampleAt(b, i, c);
                // With neither a loop nor a following buffer, the last frame slides towards
                // silence: 0.8 at fraction 0.5 gives 0.4.
                float next = 0.0f;
                if (b.loopsLeft)
                    next = sampleAt(b, b.loopBegin, c);
                else if (queue_.size() > 1)
                    next = sampleAt(queue_[1], queue_[1].begin, c);
                out[done * ch + c] = a + (next - a) * f;
            }
            ++done;
            pos += stepFixed;
            advanced += stepFixed;
        }
        // Cross loop ends and buffer ends that the position has passed.
        while (!queue_.empty()) {
            // Repeats because one large step can pass several short loops or buffers. When it
            // ends, the position lies inside the front buffer or the queue is empty; the reads at
            // the top of the outer loop rely on that.
            QueuedBuffer& head = queue_.front();
            const UINT32 headEnd = effectiveEnd(head);
            if ((pos >> 32) < headEnd)
                break;
            if (!head.started) {
                // A buffer shorter than one output step still starts.
                head.started = true;
                if (callback_)
                    events.push_back({self.lock(), EventKind::BufferStart, head.context, S_OK});
            }
            if (head.loopsLeft) {
                // Subtracting the loop length keeps the overshoot, so the pitch stays even across
                // the seam: in a loop from 100 to 200, position 200.25 becomes 100.25.
                pos -= std::uint64_t(head.loopEnd - head.loopBegin) << 32;
                if (head.loopsLeft != XAUDIO2_LOOP_INFINITE)
                    --head.loopsLeft;
                if (callback_)
                    events.push_back({self.lock(), EventKind::LoopEnd, head.context, S_OK});
                continue;
            }
            // The overshoot carries into the next buffer: ending at 500 with position 500.5, a
            // next buffer that begins at 10 continues at 10.5. It is dropped when nothing follows.
            const std::uint64_t over = pos - (std::uint64_t(head.end) << 32);
            if (callback_) {
                events.push_back({self.lock(), EventKind::BufferEnd, head.context, S_OK});
                if (head.flags & XAUDIO2_END_OF_STREAM)
                    events.push_back({self.lock(), EventKind::StreamEnd, nullptr, S_OK});
            }
            queue_.pop_front();
            pos = queue_.empty() ? 0 : (std::uint64_t(queue_.front().begin) << 32) + over;
        }
    }
    position_ = pos;
    // Counts source frames, repeated loop passes included: 480 outputs at a step of 0.5 add 240.
    // The sum keeps its fraction, so small quanta do not lose time to rounding.
    samplesPlayed_ += static_cast<double>(advanced) / double(ONE);
    return done;
}

void SourceVoice::render(float* mix, unsigned mixChannels, std::size_t frames, unsigned outputRate,
                         std::vector<Event>& events, std::vector<float>& scratch, std::vector<float>& scratch2)
{
    if (!audible())
        return;
    unsigned ch = format_.nChannels;
    // Always sized for two channels, since an effect may widen mono to stereo and the two scratch
    // buffers trade places.
    if (scratch.size() < frames * 2)
        scratch.resize(frames * 2);
    const double step = double(format_.nSamplesPerSec) / double(outputRate);
    const std::size_t produced = renderSamples(scratch.data(), frames, step, events);
    // Fills the rest of a dry quantum with silence, so that the effects process a full quantum and
    // their tails continue.
    std::fill(scratch.begin() + static_cast<std::ptrdiff_t>(produced * ch),
              scratch.begin() + static_cast<std::ptrdiff_t>(frames * ch), 0.0f);
    if (produced == 0 && effects_.empty())
        return;

    for (EffectSlot& slot : effects_) {
        if (!slot.enabled) {
            continue;
        }
        // Built on first use, when the output rate is at hand, and kept in the slot so its state
        // carries over between quanta. A newly set chain has new slots and starts without the old
        // tail.
        if (!slot.dsp)
            slot.dsp = std::make_unique<Reverb>(outputRate);
        if (scratch2.size() < frames * 2)
            scratch2.resize(frames * 2);
        slot.dsp->process(scratch.data(), ch, scratch2.data(), slot.outputChannels, frames);
        // The output becomes the input of the next effect, and the channel count follows it for
        // the final mix.
        scratch.swap(scratch2);
        ch = slot.outputChannels;
    }

    const float v = volume_;
    const float* src = scratch.data();
    if (ch == mixChannels) {
        for (std::size_t i = 0; i < frames * ch; ++i)
            mix[i] += src[i] * v;
    } else if (ch == 1) {
        // Mono goes to every output channel at full level, not divided among them.
        for (std::size_t i = 0; i < frames; ++i)
            for (unsigned c = 0; c < mixChannels; ++c)
                mix[i * mixChannels + c] += src[i] * v;
    } else {
        for (std::size_t i = 0; i < frames; ++i) {
            // The channels are averaged, not just added: 0.6 and 0.2 contribute 0.4 times the
            // volume.
            float sum = 0.0f;
            for (unsigned c = 0; c < ch; ++c)
                sum += src[i * ch + c];
            mix[i * mixChannels] += sum / float(ch) * v;
        }
    }
}

// ---------------------------------------------------------------------------
// Mastering voice.
// ---------------------------------------------------------------------------

HRESULT MasteringVoice::SetEffectChain(const XAUDIO2_EFFECT_CHAIN* chain)
{
    // Clearing the chain succeeds, as there is never one to remove; only a chain with effects is
    // refused.
    return chain && chain->EffectCount > 0 ? E_NOTIMPL : S_OK;
}

HRESULT MasteringVoice::SetVolume(float v, UINT32)
{
    // Needs no state mutex, because the volume is atomic and the mixer loads it once per quantum.
    volume = v;
    return S_OK;
}

void MasteringVoice::GetVolume(float* v)
{
    if (v)
        *v = volume;
}

void MasteringVoice::DestroyVoice()
{
    engine_->destroyMaster();
}

// ---------------------------------------------------------------------------
// Engine.
// ---------------------------------------------------------------------------

Engine::~Engine()
{
    // Stops the output before the voices go, so no mixing pass can still be walking the list.
    if (master_)
        destroyMaster();
    std::lock_guard lock(stateMutex_);
    for (auto& v : voices_)
        v->destroyed = true;
    voices_.clear();
}

HRESULT Engine::Initialize(UINT32, XAUDIO2_PROCESSOR)
{
    if (fault::shouldFail("IXAudio2::Initialize"))
        return E_FAIL;
    initialized_ = true;
    return S_OK;
}

HRESULT Engine::CreateSourceVoice(IXAudio2SourceVoice** sourceVoice, const WAVEFORMATEX* format, UINT32,
                                  float, IXAudio2VoiceCallback* callback, const XAUDIO2_VOICE_SENDS* sendList,
                                  const XAUDIO2_EFFECT_CHAIN* effectChain)
{
    if (fault::shouldFail("CreateSourceVoice"))
        return E_FAIL;
    if (!sourceVoice || !format)
        return E_INVALIDARG;
    *sourceVoice = nullptr;
    // A mastering voice is required first because creating it settles the output rate and channel
    // count that rendering uses.
    if (!initialized_ || !master_ || sendList)
        return XAUDIO2_E_INVALID_CALL;
    if (!supportedFormat(*format))
        return E_INVALIDARG;
    auto voice = std::make_shared<SourceVoice>(this, *format, callback);
    // Events take their shared reference from this, so it must be set before the voice can be
    // mixed.
    voice->self = voice;
    // Done before the voice joins the list, so it is never mixed without its effects, and outside
    // the lock below, which SetEffectChain takes itself.
    if (effectChain && FAILED(voice->SetEffectChain(effectChain)))
        return E_INVALIDARG;
    {
        std::lock_guard lock(stateMutex_);
        voices_.push_back(voice);
    }
    *sourceVoice = voice.get();
    return S_OK;
}

HRESULT Engine::CreateMasteringVoice(IXAudio2MasteringVoice** masteringVoice, UINT32 inputChannels,
                                     UINT32 inputSampleRate, UINT32 flags, UINT32 deviceIndex,
                                     const XAUDIO2_EFFECT_CHAIN* effectChain)
{
    if (fault::shouldFail("CreateMasteringVoice"))
        return E_FAIL;
    if (!masteringVoice)
        return E_INVALIDARG;
    *masteringVoice = nullptr;
    if (!initialized_ || master_)
        return XAUDIO2_E_INVALID_CALL;
    if (inputChannels != XAUDIO2_DEFAULT_CHANNELS && inputChannels != 2)
        return E_INVALIDARG;
    if (inputSampleRate != XAUDIO2_DEFAULT_SAMPLERATE &&
        (inputSampleRate < XAUDIO2_MIN_SAMPLE_RATE || inputSampleRate > XAUDIO2_MAX_SAMPLE_RATE))
        return E_INVALIDARG;
    if (flags != 0 || deviceIndex != 0 || (effectChain && effectChain->EffectCount > 0))
        return E_INVALIDARG;
    output_ = openOutput(this, inputSampleRate, 2);
    // The output's own rate and channel count are used from here on, not the requested ones.
    rate_ = output_->rate();
    channels_ = output_->channels();
    master_ = new MasteringVoice(this);
    *masteringVoice = master_;
    // Started last: mixing may begin at once and reads the rate, the channel count and the master
    // set above.
    output_->start();
    return S_OK;
}

void Engine::destroyMaster()
{
    output_.reset();  // stops the mixing thread or device first
    delete master_;
    master_ = nullptr;
}

void Engine::destroySource(SourceVoice* voice)
{
    std::shared_ptr<SourceVoice> keep;
    {
        std::lock_guard lock(stateMutex_);
        voice->destroyed = true;
        auto it = std::find_if(voices_.begin(), voices_.end(), [&](const auto& v) { return v.get() == voice; });
        if (it == voices_.end())
            return;
        // Keeps the voice alive past the erase, so the callback check below can still use it and
        // any final release happens after both locks.
        keep = std::move(*it);
        voices_.erase(it);
    }
    // A voice with a callback may be inside one right now: wait for the
    // pass to finish, unless this is that callback destroying its voice.
    if (keep->callback() && mixThread_.load() != std::this_thread::get_id()) {
        std::lock_guard pass(passMutex_);
    }
}

void Engine::raiseError(HRESULT error)
{
    std::vector<std::shared_ptr<SourceVoice>> targets;
    {
        std::lock_guard lock(stateMutex_);
        // Works on a copy because queueError takes the state mutex itself; the shared pointers
        // keep the voices alive meanwhile.
        targets = voices_;
    }
    for (auto& v : targets)
        v->queueError(error);
}

// The caller holds the state mutex throughout. Pending events are taken before rendering, so a
// flushed buffer's end is reported ahead of what this quantum causes.
void Engine::mixQuantum(float* out, std::size_t frames, std::vector<Event>& events)
{
    std::fill(out, out + frames * channels_, 0.0f);
    for (auto& v : voices_) {
        v->takePending(events);
        v->render(out, channels_, frames, rate_, events, scratch_, scratch2_);
    }
    const float mv = master_ ? master_->volume.load() : 1.0f;
    if (mv != 1.0f)
        for (std::size_t i = 0; i < frames * channels_; ++i)
            out[i] *= mv;
}

void Engine::dispatch(std::vector<Event>& events)
{
    for (Event& e : events) {
        // Checked for each event, since an earlier callback may have destroyed the voice. The
        // callback is not null here: events are recorded only for voices that have one.
        if (e.voice->destroyed)
            continue;
        IXAudio2VoiceCallback* cb = e.voice->callback();
        switch (e.kind) {
        case EventKind::BufferStart: cb->OnBufferStart(e.context); break;
        case EventKind::BufferEnd: cb->OnBufferEnd(e.context); break;
        case EventKind::StreamEnd: cb->OnStreamEnd(); break;
        case EventKind::LoopEnd: cb->OnLoopEnd(e.context); break;
        case EventKind::Error: cb->OnVoiceError(e.context, e.error); break;
        }
    }
}

void Engine::mix(float* out, std::size_t frames)
{
    std::lock_guard pass(passMutex_);
    // Lets destroySource recognize a call made from inside a callback.
    mixThread_ = std::this_thread::get_id();
#if defined(__SSE2__)
    // Feedback filters decay into denormal numbers, which are very slow.
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
#endif
    while (frames > 0) {
        const std::size_t q = std::min(frames, QUANTUM_FRAMES);
        {
            // The copy gives pass start and pass end the same set of voices, even if callbacks
            // create or destroy some in between, and its references keep them alive.
            std::lock_guard lock(stateMutex_);
            for (auto& v : voices_)
                if (v->callback())
                    callbackVoices_.push_back(v);
        }
        for (auto& v : callbackVoices_)
            if (!v->destroyed)
                v->callback()->OnVoiceProcessingPassStart(static_cast<UINT32>(q * 4));
        {
            std::lock_guard lock(stateMutex_);
            mixQuantum(out, q, events_);
        }
        // Runs without the state mutex, since most voice methods called from a callback lock it
        // themselves.
        dispatch(events_);
        for (auto& v : callbackVoices_)
            if (!v->destroyed)
                v->callback()->OnVoiceProcessingPassEnd();
        events_.clear();
        // A voice destroyed by its own callback loses its last references with these two clears,
        // after its callbacks have returned.
        callbackVoices_.clear();
        out += q * channels_;
        frames -= q;
    }
    // Reset while the pass mutex is still held, so a later DestroyVoice on this thread, outside a
    // pass, waits like any other.
    mixThread_ = std::thread::id{};
}

} // namespace platform::audio_detail
