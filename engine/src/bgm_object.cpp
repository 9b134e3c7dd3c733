// Streamed music: decodes 4096-byte blocks of Ogg Vorbis as the voice asks
// for them, looping back to the loop point inside the block that reaches
// the end of the stream.
#include <kestrix/bgm_object.h>

#include <cstdio>
#include <cstring>

#include <kestrix/memory_map_manager.h>

#include "audio_reports.h"

namespace Kestrix {
namespace {

const char* const SUBMIT_FAILED = "ソースボイスのサブミットに失敗しました。";
const char* const STREAM_ERROR = "ストリーミング再生中にエラーが発生しました。";

// A run of undecodable packets longer than this ends the block.
constexpr int MAX_DECODE_ERRORS = 16;

} // namespace

BGMObject::BGMObject(IXAudio2* engine, const char* path)
{
    std::memset(&decoder_, 0, sizeof(decoder_));
    std::memset(&format_, 0, sizeof(format_));
    if (!path)
        return;

    MemoryMapManager* archive = memoryMap();
    const bool opened = archive && archive->isUseDat() ? copyFromArchive(*archive, path, true) && openCopy(true)
                                                       : openFromFile(path, true);
    if (!opened || !readFormat(true))
        return;
    attachVoice(engine);
}

BGMObject::BGMObject(Ahead, const char* path)
    : aheadPath_(path ? path : "")
{
    std::memset(&decoder_, 0, sizeof(decoder_));
    std::memset(&format_, 0, sizeof(format_));
}

bool BGMObject::openAhead(MemoryMapManager* archive)
{
    if (aheadPath_.empty())
        return false;
    const bool opened = archive && archive->isUseDat()
        ? copyFromArchive(*archive, aheadPath_.c_str(), false) && openCopy(false)
        : openFromFile(aheadPath_.c_str(), false);
    if (!opened || !readFormat(false))
        return false;
    // The first block too: the decoder sets itself up on its first read.
    ahead_.bytes = std::shared_ptr<BYTE>(new BYTE[bufferSize](), std::default_delete<BYTE[]>());
    fill(ahead_, false);
    return true;
}

bool BGMObject::attachVoice(IXAudio2* engine)
{
    if (!engine || FAILED(engine->CreateSourceVoice(&voice_, &format_, 0, XAUDIO2_DEFAULT_FREQ_RATIO, this, nullptr,
                                                    nullptr))) {
        voice_ = nullptr;
        audio::showError("ソースボイスの生成に失敗しました。");
        return false;
    }
    voice_->FlushSourceBuffers();
    voice_->Start(0);
    return true;
}

bool BGMObject::readFormat(bool report)
{
    vorbis_info* info = ov_info(&decoder_, -1);
    if (!info) {
        if (report)
            audio::showError("oggフォーマットの情報取得に失敗しました。");
        return false;
    }
    format_.wFormatTag = WAVE_FORMAT_PCM;
    format_.nChannels = static_cast<WORD>(info->channels);
    format_.nSamplesPerSec = static_cast<DWORD>(info->rate);
    format_.wBitsPerSample = 16;
    format_.nBlockAlign = static_cast<WORD>(format_.nChannels * 2);
    format_.nAvgBytesPerSec = format_.nSamplesPerSec * format_.nBlockAlign;
    format_.cbSize = 0;
    return true;
}

bool BGMObject::copyFromArchive(MemoryMapManager& archive, const char* path, bool report)
{
    const char* entry = archive.getFilePointer(path);
    if (!entry) {
        if (report)
            audio::showError("oggファイルの読み込みに失敗しました。");
        return false;
    }
    const int size = archive.getFileSize(path);
    copySize_ = size > 0 ? size : 0;
    readPosition_ = 0;
    std::shared_ptr<BYTE> block(new BYTE[sizeof(BGMObject*) + static_cast<std::size_t>(copySize_)],
                                std::default_delete<BYTE[]>());
    BGMObject* self = this;
    std::memcpy(block.get(), &self, sizeof(self));
    if (copySize_ > 0)
        std::memcpy(block.get() + sizeof(self), entry, static_cast<std::size_t>(copySize_));
    memoryCopy_ = std::move(block);
    return true;
}

bool BGMObject::openCopy(bool report)
{
    const ov_callbacks callbacks{&BGMObject::read, &BGMObject::seek, &BGMObject::close, &BGMObject::tell};
    const int result = ov_open_callbacks(memoryCopy_.get(), &decoder_, nullptr, 0, callbacks);
    if (result != 0) {
        if (report)
            showOggErrorMessage(result);
        memoryCopy_.reset();
        return false;
    }
    decoderOpen_ = true;
    return true;
}

bool BGMObject::openFromFile(const char* path, bool report)
{
    const std::string loose = platform::loosePath(path);
    if (ov_fopen(loose.c_str(), &decoder_) != 0) {
        if (report)
            audio::showError("oggファイルの読み込みに失敗しました。");
        return false;
    }
    decoderOpen_ = true;
    return true;
}

BGMObject::~BGMObject()
{
    // The voice goes first: once DestroyVoice returns no callback runs, so
    // the decoder and the blocks can go safely.
    if (voice_) {
        voice_->Stop(0);
        voice_->FlushSourceBuffers();
        voice_->DestroyVoice();
        voice_ = nullptr;
    }
    if (decoderOpen_)
        ov_clear(&decoder_);
    queued_.clear();
    memoryCopy_.reset();
}

void BGMObject::fill(Block& block, bool looping)
{
    char* bytes = reinterpret_cast<char*>(block.bytes.get());
    while (block.filled < bufferSize) {
        int bitstream = 0;
        const long got = ov_read(&decoder_, bytes + block.filled, bufferSize - block.filled, 0, 2, 1, &bitstream);
        if (got > 0) {
            block.filled += static_cast<int>(got);
            block.seekedWithoutSound = false;
            block.errors = 0;
        } else if (got == 0) {
            // End of stream: loop back, unless the loop point itself lies at
            // the end (or cannot be reached) and nothing would ever come.
            if (!looping || block.seekedWithoutSound || ov_time_seek(&decoder_, loopPoint_) != 0)
                break;
            block.seekedWithoutSound = true;
        } else if (++block.errors > MAX_DECODE_ERRORS) {
            break;
        }
    }
}

void BGMObject::submitNext(bool onEngineThread)
{
    if (!voice_ || !decoderOpen_)
        return;
    // The first block may have been decoded ahead, up to the end of the
    // stream at most: it goes on from there as it would have.
    Block block = std::move(ahead_);
    ahead_ = Block{};
    if (!block.bytes)
        block.bytes = std::shared_ptr<BYTE>(new BYTE[bufferSize](), std::default_delete<BYTE[]>());
    if (block.errors <= MAX_DECODE_ERRORS)
        fill(block, loop_);
    const int filled = block.filled;
    if (filled == 0)
        return;  // nothing left to play: the voice runs dry

    XAUDIO2_BUFFER buffer{};
    buffer.Flags = XAUDIO2_END_OF_STREAM;
    buffer.AudioBytes = static_cast<UINT32>(filled);
    buffer.pAudioData = block.bytes.get();
    if (FAILED(voice_->SubmitSourceBuffer(&buffer, nullptr))) {
        if (onEngineThread)
            audio::queueError(SUBMIT_FAILED);
        else
            audio::showError(SUBMIT_FAILED);
        return;
    }
    queued_.push_back(std::move(block.bytes));
}

void BGMObject::playBGM(bool loop, double loopPoint)
{
    showPendingAudioReports();
    std::lock_guard lock(mutex_);
    loop_ = loop;
    loopPoint_ = loopPoint;
    submitNext(false);
}

void BGMObject::pauseBGM(bool pause)
{
    showPendingAudioReports();
    std::lock_guard lock(mutex_);
    paused_ = pause;
    if (!pause)
        submitNext(false);
}

bool BGMObject::isPaused() const
{
    std::lock_guard lock(mutex_);
    return paused_;
}

void BGMObject::stopBGM()
{
    showPendingAudioReports();
    std::lock_guard lock(mutex_);
    if (voice_) {
        voice_->Stop(0);
        voice_->FlushSourceBuffers();
    }
    paused_ = false;
}

void BGMObject::setVolumeBGM(float volume)
{
    if (voice_)
        voice_->SetVolume(volume);
}

void BGMObject::showOggErrorMessage(int error)
{
    const char* text = nullptr;
    switch (error) {
    case OV_EREAD: text = "oggファイル読み込み時にエラーが発生しました。"; break;
    case OV_EFAULT: text = "ogg読み込み関連のヒープ、またはスタックが破壊されています。"; break;
    case OV_ENOTVORBIS: text = "Vorbisでないデータを読もうとしました。"; break;
    case OV_EBADHEADER: text = "無効なVorbisヘッダです。"; break;
    case OV_EVERSION: text = "Vorbisのバージョンが異なります。"; break;
    default: break;
    }
    if (text)
        audio::showError(text);
}

std::size_t BGMObject::queuedBuffers()
{
    std::lock_guard lock(mutex_);
    return queued_.size();
}

// ---------------------------------------------------------------------------
// The decoder's data source over the memory copy.
// ---------------------------------------------------------------------------

BGMObject* BGMObject::getBGMObjByBuffer(void* block)
{
    BGMObject* owner = nullptr;
    std::memcpy(&owner, block, sizeof(owner));
    return owner;
}

size_t BGMObject::read(void* destination, size_t size, size_t count, void* block)
{
    if (!destination || !block || size == 0)
        return 0;
    BGMObject* owner = getBGMObjByBuffer(block);
    const auto left = static_cast<size_t>(owner->copySize_ - owner->readPosition_);
    size_t n = left / size;
    if (n > count)
        n = count;
    const BYTE* entry = static_cast<const BYTE*>(block) + sizeof(BGMObject*);
    std::memcpy(destination, entry + owner->readPosition_, n * size);
    owner->readPosition_ += static_cast<int>(n * size);
    return n;
}

int BGMObject::seek(void* block, ogg_int64_t offset, int origin)
{
    if (!block)
        return -1;
    BGMObject* owner = getBGMObjByBuffer(block);
    const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(offset & 0xFFFFFFFF));
    std::int64_t target;
    switch (origin) {
    case SEEK_SET: target = low; break;
    case SEEK_CUR: target = std::int64_t(owner->readPosition_) + low; break;
    case SEEK_END: target = std::int64_t(owner->copySize_) + low; break;
    default: return -1;
    }
    if (target > owner->copySize_) {
        owner->readPosition_ = owner->copySize_;
        return -1;
    }
    if (target < 0) {
        owner->readPosition_ = 0;
        return -1;
    }
    owner->readPosition_ = static_cast<int>(target);
    return 0;
}

int BGMObject::close(void*)
{
    return 0;
}

long BGMObject::tell(void* block)
{
    return block ? getBGMObjByBuffer(block)->readPosition_ : -1;
}

// ---------------------------------------------------------------------------
// Voice callbacks, on the audio engine's thread.
// ---------------------------------------------------------------------------

void BGMObject::OnVoiceProcessingPassStart(UINT32) {}
void BGMObject::OnVoiceProcessingPassEnd() {}
void BGMObject::OnStreamEnd() {}
void BGMObject::OnLoopEnd(void*) {}

void BGMObject::OnBufferStart(void*)
{
    std::lock_guard lock(mutex_);
    if (!paused_)
        submitNext(true);
}

void BGMObject::OnBufferEnd(void*)
{
    std::lock_guard lock(mutex_);
    if (!queued_.empty())
        queued_.pop_front();
}

void BGMObject::OnVoiceError(void*, HRESULT)
{
    audio::queueError(STREAM_ERROR);
}

} // namespace Kestrix
