// One track of streamed music: an Ogg Vorbis decoder over a loose file or a
// private copy of an archive entry, one source voice, and the buffers
// queued on it. The audio engine's thread calls it back when a buffer
// starts (it then decodes and queues the next one) and when one ends.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

// The decoder's own stdio callbacks are not used: keep them out of every
// file that includes this header.
#ifndef OV_EXCLUDE_STATIC_CALLBACKS
#define OV_EXCLUDE_STATIC_CALLBACKS
#endif
#include <vorbis/vorbisfile.h>

#include <kestrix/export.h>
#include <platform/xaudio2.h>

class MemoryMapManager;

namespace Kestrix {

class KESTRIX_API BGMObject final : public IXAudio2VoiceCallback {
public:
    BGMObject(IXAudio2* engine, const char* path);
    // A track opened ahead of its use: the constructor only keeps the path;
    // openAhead, on any thread, copies the entry out of the archive given
    // (or opens the loose file when there is none), sets up the decoder and
    // decodes the first block, reporting nothing; attachVoice makes the
    // voice on the game's thread when the track is loaded.
    struct Ahead {};
    BGMObject(Ahead, const char* path);
    bool openAhead(MemoryMapManager* archive);
    // Makes the voice of a track opened ahead; shows the error and returns
    // false when it cannot.
    bool attachVoice(IXAudio2* engine);
    ~BGMObject();
    BGMObject(const BGMObject&) = delete;
    BGMObject& operator=(const BGMObject&) = delete;

    void playBGM(bool loop, double loopPoint);
    void pauseBGM(bool pause);
    void stopBGM();
    void setVolumeBGM(float volume);
    void showOggErrorMessage(int error);

    // The decoder's data source over a memory copy.
    static size_t read(void* destination, size_t size, size_t count, void* block);
    static int seek(void* block, ogg_int64_t offset, int origin);
    static int close(void* block);
    static long tell(void* block);
    static BGMObject* getBGMObjByBuffer(void* block);

    void OnVoiceProcessingPassStart(UINT32 bytesRequired) override;
    void OnVoiceProcessingPassEnd() override;
    void OnStreamEnd() override;
    void OnBufferStart(void* bufferContext) override;
    void OnBufferEnd(void* bufferContext) override;
    void OnLoopEnd(void* bufferContext) override;
    void OnVoiceError(void* bufferContext, HRESULT error) override;

    // False when the constructor gave up: the track cannot play.
    bool hasVoice() const { return voice_ != nullptr; }
    // Blocks submitted and not yet finished.
    std::size_t queuedBuffers();
    // Set by pauseBGM(true), cleared by pauseBGM(false) and stopBGM.
    bool isPaused() const;

private:
    // A block being filled from the decoder, with where the filling stands.
    struct Block {
        std::shared_ptr<BYTE> bytes;
        int filled = 0;
        int errors = 0; // the run of undecodable packets at its end
        bool seekedWithoutSound = false;
    };

    // Decodes one buffer and submits it; the caller holds mutex_. From the
    // engine thread a failure is reported later, on the game's thread.
    void submitNext(bool onEngineThread);
    // Decodes into block until it is full. At the end of the stream it
    // loops back when looping is set, else it stops there.
    void fill(Block& block, bool looping);
    // Opening in steps: the archive entry's bytes, the decoder over them (or
    // over the loose file), the format. Errors are shown only when report
    // is set.
    bool copyFromArchive(MemoryMapManager& archive, const char* path, bool report);
    bool openCopy(bool report);
    bool openFromFile(const char* path, bool report);
    bool readFormat(bool report);

    // The path of a track opened ahead.
    std::string aheadPath_;
    // The first block, decoded by openAhead; taken by the first submitNext.
    Block ahead_;
    OggVorbis_File decoder_;
    WAVEFORMATEX format_;
    IXAudio2SourceVoice* voice_ = nullptr;
    std::deque<std::shared_ptr<BYTE>> queued_;
    bool loop_ = true;
    double loopPoint_ = 0.0;
    bool paused_ = false;
    std::shared_ptr<BYTE> memoryCopy_;
    int copySize_ = 0;
    int readPosition_ = 0;

    static const unsigned short bufferSize = 4096;

    bool decoderOpen_ = false;
    // Keeps the game thread and the engine thread apart on the decoder, the
    // queue and the loop settings.
    mutable std::mutex mutex_;
};

// Shows, on the game's thread, the reports that the audio engine's thread
// left behind (a message box must never open on that thread).
KESTRIX_API void showPendingAudioReports();

} // namespace Kestrix
