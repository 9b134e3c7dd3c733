// The XAudio2 family: an engine with its own mixing thread, one mastering
// voice on the output device, source voices fed with queued PCM buffers,
// voice callbacks on the engine thread, and a reverb effect.
#pragma once

#include "platform/com.h"
#include "platform/win32.h"

// ---------------------------------------------------------------------------
// Formats and buffers.
// ---------------------------------------------------------------------------

constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr WORD WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// The 18-byte wave format header, packed as it is stored in a file.
#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

constexpr UINT32 XAUDIO2_END_OF_STREAM = 0x0040;
constexpr UINT32 XAUDIO2_COMMIT_NOW = 0;
constexpr UINT32 XAUDIO2_DEFAULT_CHANNELS = 0;
constexpr UINT32 XAUDIO2_DEFAULT_SAMPLERATE = 0;
constexpr float XAUDIO2_DEFAULT_FREQ_RATIO = 2.0f;
constexpr UINT32 XAUDIO2_LOOP_INFINITE = 255;
constexpr UINT32 XAUDIO2_MAX_LOOP_COUNT = 254;
constexpr UINT32 XAUDIO2_MAX_QUEUED_BUFFERS = 64;
constexpr UINT32 XAUDIO2_MIN_SAMPLE_RATE = 1000;
constexpr UINT32 XAUDIO2_MAX_SAMPLE_RATE = 200000;

using XAUDIO2_PROCESSOR = UINT32;
constexpr XAUDIO2_PROCESSOR XAUDIO2_DEFAULT_PROCESSOR = 0x00000001;

// Result codes of the family.
constexpr HRESULT XAUDIO2_E_INVALID_CALL = static_cast<HRESULT>(0x88960001u);
constexpr HRESULT XAUDIO2_E_DEVICE_INVALIDATED = static_cast<HRESULT>(0x88960004u);

// One buffer of sample bytes queued on a source voice. The bytes are read
// in place on the engine thread until the buffer ends or is flushed, so they
// must stay alive that long.
struct XAUDIO2_BUFFER {
    UINT32 Flags;
    UINT32 AudioBytes;
    const BYTE* pAudioData;
    UINT32 PlayBegin;
    UINT32 PlayLength;
    UINT32 LoopBegin;
    UINT32 LoopLength;
    UINT32 LoopCount;
    void* pContext;
};

struct XAUDIO2_VOICE_STATE {
    void* pCurrentBufferContext;
    UINT32 BuffersQueued;
    UINT64 SamplesPlayed;
};

struct XAUDIO2_EFFECT_DESCRIPTOR {
    IUnknown* pEffect;
    BOOL InitialState;
    UINT32 OutputChannels;
};

struct XAUDIO2_EFFECT_CHAIN {
    UINT32 EffectCount;
    XAUDIO2_EFFECT_DESCRIPTOR* pEffectDescriptors;
};

// Sends are not used: every voice goes to the mastering voice.
struct XAUDIO2_VOICE_SENDS;

// ---------------------------------------------------------------------------
// Interfaces.
// ---------------------------------------------------------------------------

// Called on the engine thread while a source voice plays. No call arrives
// after DestroyVoice of the voice has returned. Not reference counted.
struct IXAudio2VoiceCallback {
    virtual void OnVoiceProcessingPassStart(UINT32 bytesRequired) = 0;
    virtual void OnVoiceProcessingPassEnd() = 0;
    virtual void OnStreamEnd() = 0;
    virtual void OnBufferStart(void* bufferContext) = 0;
    virtual void OnBufferEnd(void* bufferContext) = 0;
    virtual void OnLoopEnd(void* bufferContext) = 0;
    virtual void OnVoiceError(void* bufferContext, HRESULT error) = 0;

protected:
    ~IXAudio2VoiceCallback() = default;
};

struct IXAudio2Voice {
    virtual HRESULT SetEffectChain(const XAUDIO2_EFFECT_CHAIN* chain) = 0;
    virtual HRESULT SetVolume(float volume, UINT32 operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual void GetVolume(float* volume) = 0;
    // Frees the voice; on return the engine thread no longer touches it
    // and no callback of it runs any more.
    virtual void DestroyVoice() = 0;

protected:
    virtual ~IXAudio2Voice() = default;
};

struct IXAudio2SourceVoice : IXAudio2Voice {
    virtual HRESULT Start(UINT32 flags = 0, UINT32 operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual HRESULT Stop(UINT32 flags = 0, UINT32 operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual HRESULT SubmitSourceBuffer(const XAUDIO2_BUFFER* buffer, const void* bufferWMA = nullptr) = 0;
    virtual HRESULT FlushSourceBuffers() = 0;
    virtual void GetState(XAUDIO2_VOICE_STATE* state) = 0;
};

struct IXAudio2MasteringVoice : IXAudio2Voice {
};

struct IXAudio2 : IUnknown {
    virtual HRESULT Initialize(UINT32 flags = 0, XAUDIO2_PROCESSOR processor = XAUDIO2_DEFAULT_PROCESSOR) = 0;
    virtual HRESULT CreateSourceVoice(IXAudio2SourceVoice** sourceVoice, const WAVEFORMATEX* format,
                                      UINT32 flags = 0, float maxFrequencyRatio = XAUDIO2_DEFAULT_FREQ_RATIO,
                                      IXAudio2VoiceCallback* callback = nullptr,
                                      const XAUDIO2_VOICE_SENDS* sendList = nullptr,
                                      const XAUDIO2_EFFECT_CHAIN* effectChain = nullptr) = 0;
    virtual HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** masteringVoice,
                                         UINT32 inputChannels = XAUDIO2_DEFAULT_CHANNELS,
                                         UINT32 inputSampleRate = XAUDIO2_DEFAULT_SAMPLERATE,
                                         UINT32 flags = 0, UINT32 deviceIndex = 0,
                                         const XAUDIO2_EFFECT_CHAIN* effectChain = nullptr) = 0;
};

// Class and interface identifiers handed to CoCreateInstance.
inline constexpr GUID CLSID_XAudio2 = {0x6a93130eu, 0x1d53, 0x41d1, {0xa9, 0xcf, 0xe7, 0x58, 0x00, 0xbb, 0x17, 0x9d}};
inline constexpr GUID CLSID_AudioReverb = {0x0f6c5d9bu, 0x7a2e, 0x4f31, {0x8c, 0x4d, 0x2b, 0x6e, 0x91, 0x03, 0xa7, 0x5c}};
inline constexpr GUID IID_IXAudio2 = {0x3c1e7f42u, 0x95b0, 0x4d6a, {0xb1, 0x2f, 0x60, 0x8e, 0x5d, 0x44, 0xc9, 0x17}};
