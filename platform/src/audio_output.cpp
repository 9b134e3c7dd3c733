// Where the mixed sound goes: an SDL audio device, a silent clock when there
// is no device, or the null output that mixes only when a test pulls.
#include "audio_internal.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>

#include "platform/audio_null.h"
#include "platform/backend.h"

namespace platform::audio_detail {
namespace {

constexpr unsigned DEFAULT_DEVICE_RATE = 48000;
// Used when the caller passes rate 0.
constexpr unsigned NULL_RATE = 44100;

// Mixes on demand: a test hands over a request, the engine thread mixes it
// and hands the frames back.
class NullOutput final : public Output {
public:
    NullOutput(Engine* engine, unsigned rate, unsigned channels)
        : engine_(engine), rate_(rate), channels_(channels)
    {
    }
    ~NullOutput() override;

    unsigned rate() const override { return rate_; }
    unsigned channels() const override { return channels_; }
    void start() override;

    std::vector<float> pull(std::size_t frames);
    std::size_t mixed()
    {
        std::lock_guard lock(mutex_);
        return mixed_;
    }
    Engine* engine() const { return engine_; }

private:
    void run();

    Engine* engine_;
    unsigned rate_, channels_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    // Set from the moment pull() hands over its vector until run() has filled it, so this pointer
    // is both the request and the busy flag.
    std::vector<float>* request_ = nullptr;
    std::size_t requestFrames_ = 0;
    bool quit_ = false;
    std::size_t mixed_ = 0;
};

// Guards g_null and, held through each call below, keeps the output it points to alive. A callback
// run by a pull must not call a function that takes this lock, since the pull waits with it held.
std::mutex g_nullMutex;
NullOutput* g_null = nullptr;

// The last output started is the one the platform::audio functions reach.
void NullOutput::start()
{
    thread_ = std::thread([this] { run(); });
    std::lock_guard lock(g_nullMutex);
    g_null = this;
}

// Unregisters before stopping: taking g_nullMutex waits out a pull in progress and keeps later
// ones from finding this output, so no caller is left waiting on a thread that has quit.
NullOutput::~NullOutput()
{
    {
        std::lock_guard lock(g_nullMutex);
        // Another output may have registered since; its entry must stay.
        if (g_null == this)
            g_null = nullptr;
    }
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void NullOutput::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // The condition is tested before sleeping, so a request or quit set before the thread gets
        // here is not missed.
        wake_.wait(lock, [this] { return quit_ || request_; });
        if (quit_)
            return;
        std::vector<float>* out = request_;
        const std::size_t frames = requestFrames_;
        // Mixing runs voice callbacks, so mutex_ is not held across it. The vector stays valid
        // because pull() cannot return while request_ is set.
        lock.unlock();
        out->assign(frames * channels_, 0.0f);
        engine_->mix(out->data(), frames);
        lock.lock();
        mixed_ += frames;
        request_ = nullptr;
        finished_.notify_all();
    }
}

// Lends its local vector to the mixing thread and blocks until it is filled; 512 stereo frames
// come back as 1024 floats. There is one request slot, so callers must take turns, which
// platform::audio::pull ensures with g_nullMutex.
std::vector<float> NullOutput::pull(std::size_t frames)
{
    std::vector<float> out;
    std::unique_lock lock(mutex_);
    request_ = &out;
    requestFrames_ = frames;
    wake_.notify_all();
    finished_.wait(lock, [this] { return request_ == nullptr; });
    return out;
}

// No device: the voices still play in real time, into nothing, so that
// buffers end and streams stay fed as they would with sound.
class SilentOutput final : public Output {
public:
    SilentOutput(Engine* engine, unsigned rate, unsigned channels)
        : engine_(engine), rate_(rate), channels_(channels)
    {
    }
    ~SilentOutput() override
    {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    unsigned rate() const override { return rate_; }
    unsigned channels() const override { return channels_; }
    void start() override { thread_ = std::thread([this] { run(); }); }

private:
    void run()
    {
        using clock = std::chrono::steady_clock;
        std::vector<float> buffer(QUANTUM_FRAMES * channels_);
        // At 48000 Hz, 256 frames last about 5.33 ms.
        const auto period = std::chrono::duration_cast<clock::duration>(
            std::chrono::duration<double>(double(QUANTUM_FRAMES) / double(rate_)));
        auto next = clock::now();
        std::unique_lock lock(mutex_);
        while (!quit_) {
            // True means quit; a timeout gives false and a quantum is due. The first deadline has
            // already come, so mixing starts at once.
            if (wake_.wait_until(lock, next, [this] { return quit_; }))
                return;
            lock.unlock();
            engine_->mix(buffer.data(), QUANTUM_FRAMES);
            lock.lock();
            // Steps from the previous deadline, not from the present time, so mixing time and late
            // wake-ups do not add up to drift; a short delay is made good by quanta mixed back to
            // back.
            next += period;
            // After a long stall the backlog is dropped: a 2 s pause at 48000 Hz would otherwise
            // cause a burst of some 375 quanta.
            if (clock::now() - next > std::chrono::milliseconds(500))
                next = clock::now();
        }
    }

    Engine* engine_;
    unsigned rate_, channels_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
};

// Has no thread of its own: SDL calls fill() on its audio thread. device_ and subsystem_ record
// how far open() got, so the destructor undoes just that much, the device first.
class SdlOutput final : public Output {
public:
    explicit SdlOutput(Engine* engine) : engine_(engine) {}
    ~SdlOutput() override
    {
        if (device_ != 0)
            SDL_CloseAudioDevice(device_);  // waits for a running fill
        if (subsystem_)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Opens the default device; false (after one line on standard error)
    // when there is none.
    bool open(unsigned rate, unsigned channels)
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "audio: no sound device (%s); playing silently\n", SDL_GetError());
            return false;
        }
        subsystem_ = true;
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(rate ? rate : DEFAULT_DEVICE_RATE);
        want.format = AUDIO_F32SYS;
        want.channels = static_cast<Uint8>(channels);
        want.samples = 1024;
        want.callback = &SdlOutput::fill;
        want.userdata = this;
        SDL_AudioSpec have{};
        // With a rate given, SDL converts to it if the hardware differs. With rate 0 the device
        // may choose its own, so the rate is read back from `have`. The channel count may not
        // change in either case.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, rate ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ == 0) {
            std::fprintf(stderr, "audio: no sound device (%s); playing silently\n", SDL_GetError());
            return false;
        }
        rate_ = static_cast<unsigned>(have.freq);
        channels_ = channels;
        return true;
    }

    unsigned rate() const override { return rate_; }
    unsigned channels() const override { return channels_; }
    // SDL opens devices paused, so fill() does not run before this.
    void start() override { SDL_PauseAudioDevice(device_, 0); }

private:
    // SDL gives the length in bytes: 8192 bytes are 2048 floats, or 1024 stereo frames.
    static void fill(void* user, Uint8* stream, int length)
    {
        auto* self = static_cast<SdlOutput*>(user);
        float* out = reinterpret_cast<float*>(stream);
        const std::size_t samples = static_cast<std::size_t>(length) / sizeof(float);
        self->engine_->mix(out, samples / self->channels_);
        // Summed voices can pass full scale, so 1.3 becomes 1.0 and -1.3 becomes -1.0.
        for (std::size_t i = 0; i < samples; ++i)
            out[i] = out[i] > 1.0f ? 1.0f : (out[i] < -1.0f ? -1.0f : out[i]);
    }

    Engine* engine_;
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    unsigned rate_ = 0, channels_ = 0;
};

} // namespace

// Returns an output that is not yet started. Any backend name other than "null" tries SDL first
// and falls back to the silent clock.
std::unique_ptr<Output> openOutput(Engine* engine, unsigned rate, unsigned channels)
{
    if (backendName(Family::Audio) == "null")
        return std::make_unique<NullOutput>(engine, rate ? rate : NULL_RATE, channels);
    auto sdl = std::make_unique<SdlOutput>(engine);
    if (sdl->open(rate, channels))
        return sdl;
    // Releases what the failed open() acquired before the replacement is made.
    sdl.reset();
    return std::make_unique<SilentOutput>(engine, rate ? rate : DEFAULT_DEVICE_RATE, channels);
}

} // namespace platform::audio_detail

namespace platform::audio {

using audio_detail::g_null;
using audio_detail::g_nullMutex;

bool nullOutputActive()
{
    std::lock_guard lock(g_nullMutex);
    return g_null != nullptr;
}

unsigned outputRate()
{
    std::lock_guard lock(g_nullMutex);
    return g_null ? g_null->rate() : 0;
}

unsigned outputChannels()
{
    std::lock_guard lock(g_nullMutex);
    return g_null ? g_null->channels() : 0;
}

// Gives an empty vector when no null output is registered.
std::vector<float> pull(std::size_t frames)
{
    std::lock_guard lock(g_nullMutex);
    return g_null ? g_null->pull(frames) : std::vector<float>{};
}

std::size_t framesMixed()
{
    std::lock_guard lock(g_nullMutex);
    return g_null ? g_null->mixed() : 0;
}

// A given voice gets the error directly, whichever output is in use; a null voice means every
// voice with a callback on the null output's engine, and does nothing without one.
void raiseVoiceError(IXAudio2SourceVoice* voice, HRESULT error)
{
    if (voice) {
        if (auto* v = dynamic_cast<audio_detail::SourceVoice*>(voice))
            v->queueError(error);
        return;
    }
    std::lock_guard lock(g_nullMutex);
    if (g_null)
        g_null->engine()->raiseError(error);
}

} // namespace platform::audio
