// Sound effects: WAV files read through the RIFF reader into memory, played
// on voices that are collected once a frame; and the music registry.
#include <kestrix/xaudio2_wrapper.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <kestrix/memory_map_manager.h>
#include <platform/winmm.h>

#include "ahead_workers.h"
#include "audio_reports.h"

namespace Kestrix {

namespace audio {
namespace {

// Guards g_reports, which queueError fills and showPendingAudioReports empties, so a report may be
// queued on another thread than the one that shows it.
std::mutex g_reportMutex;
std::vector<std::string> g_reports;

} // namespace

void showError(const char* text)
{
    MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONEXCLAMATION);
}

// Keeps a copy of the text for later and shows nothing itself. The box appears at the next
// showPendingAudioReports, which most of the wrapper's public calls make first.
void queueError(const char* text)
{
    std::lock_guard lock(g_reportMutex);
    g_reports.emplace_back(text);
}

} // namespace audio

void showPendingAudioReports()
{
    std::vector<std::string> reports;
    {
        std::lock_guard lock(audio::g_reportMutex);
        // The swap empties the shared list in one step, and the boxes are shown after the lock is
        // gone. With the lock held, a thread in queueError would have to wait until the user had
        // closed them.
        reports.swap(audio::g_reports);
    }
    for (const std::string& text : reports)
        audio::showError(text.c_str());
}

namespace {

// Room set aside at construction so that the containers need not regrow during play. It is not a
// limit.
constexpr std::size_t RESERVED_ENTRIES = 5000;

const char* const NO_FORMAT_CHUNK =
    "フォーマットチャンクが見つかりません。\nwavファイルが壊れている可能性があります。";
const char* const NO_DATA_CHUNK = "データチャンクが見つかりません。\nwavファイルが壊れている可能性があります。";
const char* const SHORT_DATA = "wavファイルの波形の抽出に失敗しました。";
const char* const VOICE_FAILED = "ソースボイスの生成に失敗しました。";
const char* const SUBMIT_FAILED = "ソースボイスのサブミットに失敗しました。";

// Opens the RIFF reader over the archive entry or the loose file of path.
HMMIO openWave(const char* path)
{
    MemoryMapManager* archive = memoryMap();
    // With the archive in use, an entry that is not in it counts as missing: the disk is not tried
    // as a second choice.
    if (archive && archive->isUseDat()) {
        char* entry = archive->getFilePointer(path);
        if (!entry)
            return nullptr;
        MMIOINFO info{};
        info.fccIOProc = FOURCC_MEM;
        info.pchBuffer = entry;
        info.cchBuffer = archive->getFileSize(path);
        return mmioOpenA(nullptr, &info, MMIO_READ | MMIO_ALLOCBUF);
    }
    return mmioOpenA(path, nullptr, MMIO_READ | MMIO_ALLOCBUF);
}

} // namespace

// ---------------------------------------------------------------------------
// Voices of sound effects.
// ---------------------------------------------------------------------------

SourceVoiceObserver::SourceVoiceObserver(IXAudio2SourceVoice* voice, float volume, float seVolume, std::string name,
                                         bool start, std::shared_ptr<SoundObject> sound)
    : voice_(voice), volume_(volume), seVolume_(seVolume), name_(std::move(name)), sound_(std::move(sound))
{
    // The volume is the sound's own times the effect volume: 0.5 at an effect volume of 0.8 plays
    // at 0.4. Without start the voice is neither set nor started, but it is still owned and
    // destroyed here.
    if (start && voice_) {
        voice_->SetVolume(volume_ * seVolume_);
        voice_->Start(0);
    }
}

// The voice goes in the destructor's body, before the members are destroyed. So sound_ still holds
// the samples while the voice can read them; XAudio2 plays from the submitted memory and makes no
// copy of it.
SourceVoiceObserver::~SourceVoiceObserver()
{
    if (voice_) {
        voice_->Stop(0);
        voice_->FlushSourceBuffers();
        voice_->DestroyVoice();
    }
}

std::string SourceVoiceObserver::getName() const
{
    return name_;
}

// ---------------------------------------------------------------------------
// Engine and lifetime.
// ---------------------------------------------------------------------------

XAudio2Wrapper::XAudio2Wrapper() : xaudio2_(nullptr), masteringVoice_(nullptr), volumeSE_(1.0f), masterVolumeBGM_(1.0f)
{
    soundEffects_.reserve(RESERVED_ENTRIES);
    voices_.reserve(RESERVED_ENTRIES);
    bgms_.reserve(RESERVED_ENTRIES);
}

XAudio2Wrapper::~XAudio2Wrapper()
{
    // An engine whose mastering voice failed is not torn down by release.
    if (!release() && xaudio2_) {
        // Tracks can be loaded even when the mastering voice failed, so they are dropped before
        // the engine that made their voices.
        bgms_.clear();
        platform::safeRelease(xaudio2_);
        CoUninitialize();
    }
}

bool XAudio2Wrapper::init()
{
    showPendingAudioReports();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    void* created = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2, &created);
    xaudio2_ = static_cast<IXAudio2*>(created);
    // Creating the object through COM is only half the work: the engine must be initialized before
    // it can make voices. A failure of either step ends in the same branch below.
    if (SUCCEEDED(hr))
        hr = xaudio2_->Initialize(0, XAUDIO2_DEFAULT_PROCESSOR);
    if (FAILED(hr)) {
        platform::safeRelease(xaudio2_);
        audio::showError("XAudio2の生成に失敗しました。");
        return false;
    }
    if (FAILED(xaudio2_->CreateMasteringVoice(&masteringVoice_, XAUDIO2_DEFAULT_CHANNELS,
                                              XAUDIO2_DEFAULT_SAMPLERATE, 0, 0, nullptr))) {
        // The engine is kept here but the mastering voice is null. That pair makes release return
        // false and leaves the cleanup to the destructor.
        masteringVoice_ = nullptr;
        audio::showError("マスターボイスの生成に失敗しました。");
        return false;
    }
    return true;
}

// Returns false and does nothing unless both the engine and the mastering voice exist, so a second
// call cannot tear down twice. The order matters: source voices go first, since a mastering voice
// cannot be destroyed while others still send to it, then the engine, then COM.
bool XAudio2Wrapper::release()
{
    if (!xaudio2_ || !masteringVoice_)
        return false;
    voices_.clear();
    overwriteVoices_.clear();
    releaseAllSE();
    soundEffects_.clear();
    bgms_.clear();
    // Does not wait for openings still under way. The futures come from promises, so dropping them
    // does not block, and the worker's task holds its own share of the track.
    preparedBGMs_.clear();
    masteringVoice_->DestroyVoice();
    masteringVoice_ = nullptr;
    platform::safeRelease(xaudio2_);
    CoUninitialize();
    showPendingAudioReports();
    return true;
}

// ---------------------------------------------------------------------------
// Sound effects.
// ---------------------------------------------------------------------------

void XAudio2Wrapper::loadSE(std::string key, const char* path)
{
    showPendingAudioReports();
    platform::LoadingFile loading(path ? path : "");
    HMMIO file = path ? openWave(path) : nullptr;
    if (!file) {
        std::fprintf(stderr, "audio: cannot open sound effect %s\n", path ? path : "(null)");
        return;
    }

    MMCKINFO riff{};
    // Without a search flag this enters whichever chunk comes first. That chunk is then the parent
    // that bounds the searches for the format and the data.
    if (mmioDescend(file, &riff, nullptr, 0) != MMSYSERR_NOERROR) {
        audio::showError(NO_FORMAT_CHUNK);
        mmioClose(file, 0);
        return;
    }

    MMCKINFO chunk{};
    chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
        audio::showError(NO_FORMAT_CHUNK);
        mmioClose(file, 0);
        return;
    }
    auto format = std::make_shared<WAVEFORMATEX>();
    std::memset(format.get(), 0, sizeof(WAVEFORMATEX));
    // Only the first 16 bytes count; a short chunk leaves the rest zero,
    // which no voice accepts.
    mmioRead(file, reinterpret_cast<HPSTR>(format.get()), 16);
    // cbSize lies just past the 16 bytes read, so extra format bytes in the file are never
    // announced to the voice.
    format->cbSize = 0;
    // Moves to the end of the format chunk. The search for the data starts from there, so a data
    // chunk placed before the format is not found.
    mmioAscend(file, &chunk, 0);

    chunk = MMCKINFO{};
    chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
        audio::showError(NO_DATA_CHUNK);
        mmioClose(file, 0);
        return;
    }

    // A size beyond the bytes that are left cannot be read whole: refuse it
    // before allocating.
    const LONG here = mmioSeek(file, 0, SEEK_CUR);
    const LONG end = mmioSeek(file, 0, SEEK_END);
    mmioSeek(file, here, SEEK_SET);
    // With here at 44 and end at 1044, a chunk of 1000 bytes passes and one of 1001 is refused.
    // The sign and order tests come first because a negative difference would turn into a huge
    // DWORD. The last test keeps the size within the LONG that mmioRead takes.
    if (here < 0 || end < here || chunk.cksize > static_cast<DWORD>(end - here) || chunk.cksize > 0x7FFFFFFFu) {
        audio::showError(SHORT_DATA);
        mmioClose(file, 0);
        return;
    }
    // An empty chunk still gets one byte, so the pointer is real while the size stays 0. The array
    // deleter is needed because shared_ptr<BYTE> would otherwise use plain delete.
    std::shared_ptr<BYTE> data(new BYTE[chunk.cksize ? chunk.cksize : 1], std::default_delete<BYTE[]>());
    const LONG got = mmioRead(file, reinterpret_cast<HPSTR>(data.get()), static_cast<LONG>(chunk.cksize));
    if (got != static_cast<LONG>(chunk.cksize)) {
        audio::showError(SHORT_DATA);
        mmioClose(file, 0);
        return;
    }
    mmioClose(file, 0);

    auto sound = std::make_shared<SoundObject>();
    sound->data = std::move(data);
    sound->size = chunk.cksize;
    sound->format = std::move(format);
    // emplace does not overwrite: if the key is already in the table, its entry stays and the
    // sound just read is dropped.
    soundEffects_.emplace(std::move(key), std::move(sound));
}

// Gives null for an unknown name, a released sound or a missing engine, and reports only a failed
// creation. The caller owns the voice until playOn takes it. A reverb that cannot be made does not
// fail the call: the voice is returned without it.
IXAudio2SourceVoice* XAudio2Wrapper::createSourceVoice(std::string name, bool reverb)
{
    auto it = soundEffects_.find(name);
    if (it == soundEffects_.end() || !it->second || !xaudio2_)
        return nullptr;
    IXAudio2SourceVoice* voice = nullptr;
    if (FAILED(xaudio2_->CreateSourceVoice(&voice, it->second->format.get(), 0, XAUDIO2_DEFAULT_FREQ_RATIO, nullptr,
                                           nullptr, nullptr))) {
        audio::showError(VOICE_FAILED);
        return nullptr;
    }
    if (reverb)
        setReverb(voice);
    return voice;
}

// Queues the whole sound as one buffer on a voice that is not yet started. The buffer only points
// into the sound's data, so someone must hold the sound until the voice is gone; playOn hands that
// share to the observer.
bool XAudio2Wrapper::submitSESourceVoice(IXAudio2SourceVoice* voice, std::shared_ptr<SoundObject> sound, float volume)
{
    voice->SetVolume(volume);
    XAUDIO2_BUFFER buffer{};
    // Marks this as the last buffer, so the voice does not expect more data when it runs out.
    buffer.Flags = XAUDIO2_END_OF_STREAM;
    buffer.AudioBytes = sound->size;
    buffer.pAudioData = sound->data.get();
    if (FAILED(voice->SubmitSourceBuffer(&buffer, nullptr))) {
        audio::showError(SUBMIT_FAILED);
        return false;
    }
    return true;
}

void XAudio2Wrapper::setReverb(IXAudio2SourceVoice* voice)
{
    void* created = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AudioReverb, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &created)))
        return;
    auto* effect = static_cast<IUnknown*>(created);
    // The effect starts switched on and puts out two channels.
    XAUDIO2_EFFECT_DESCRIPTOR descriptor{effect, TRUE, 2};
    XAUDIO2_EFFECT_CHAIN chain{1, &descriptor};
    voice->SetEffectChain(&chain);
    // The chain keeps its own reference to the effect, so the one from CoCreateInstance is given
    // back here.
    effect->Release();
}

// Takes over the voice whatever happens: it ends up in the list or is destroyed. The name must
// belong to a loaded sound, which both callers check first; operator[] would otherwise add an
// empty entry.
bool XAudio2Wrapper::playOn(std::vector<std::shared_ptr<SourceVoiceObserver>>& list, const std::string& name,
                            IXAudio2SourceVoice* voice, float volume)
{
    std::shared_ptr<SoundObject> sound = soundEffects_[name];
    if (!submitSESourceVoice(voice, sound, volume * volumeSE_)) {
        // The voice never played: it is not listed, so it goes now.
        voice->DestroyVoice();
        return false;
    }
    // The sound's own volume and the effect volume are stored apart, so that changeVolumeSE can
    // work out the product afresh. Creating the observer is what starts the voice, after its
    // buffer is queued.
    list.push_back(std::make_shared<SourceVoiceObserver>(voice, volume, volumeSE_, name, true, std::move(sound)));
    return true;
}

void XAudio2Wrapper::playSE(std::string name, float volume, bool reverb)
{
    showPendingAudioReports();
    auto it = soundEffects_.find(name);
    if (it == soundEffects_.end() || !it->second)
        return;
    IXAudio2SourceVoice* voice = createSourceVoice(name, reverb);
    if (!voice)
        return;
    playOn(voices_, name, voice, volume);
}

void XAudio2Wrapper::playSE_Overwrite(std::string name, float volume, bool reverb)
{
    showPendingAudioReports();
    auto it = soundEffects_.find(name);
    if (it == soundEffects_.end() || !it->second)
        return;
    IXAudio2SourceVoice* voice = createSourceVoice(name, reverb);
    if (!voice)
        return;
    // Comes after the new voice has been made, so if that fails the old one plays on. Erasing an
    // observer stops and destroys its voice. Voices of the same name started by playSE are in the
    // other list and are left alone.
    std::erase_if(overwriteVoices_, [&](const auto& observer) { return observer->getName() == name; });
    playOn(overwriteVoices_, name, voice, volume);
}

void XAudio2Wrapper::manageSE()
{
    showPendingAudioReports();
    // A playing voice has its one buffer queued, and the count falls to 0 once it has been played
    // to the end. Removing the observer then destroys the voice and gives up its share of the
    // sound.
    auto finished = [](const std::shared_ptr<SourceVoiceObserver>& observer) {
        XAUDIO2_VOICE_STATE state{};
        observer->getVoice()->GetState(&state);
        return state.BuffersQueued == 0;
    };
    std::erase_if(voices_, finished);
    std::erase_if(overwriteVoices_, finished);
}

void XAudio2Wrapper::changeVolumeSE(float volume)
{
    showPendingAudioReports();
    // Kept for sounds played later, while the loops below adjust those already playing. Each voice
    // is set from its own stored volume, so repeated changes do not pile up: a sound of 0.5 goes
    // to 0.4 at 0.8 and back to 0.5 at 1.0.
    volumeSE_ = volume;
    for (auto& observer : voices_)
        observer->getVoice()->SetVolume(observer->getVolume() * volume);
    for (auto& observer : overwriteVoices_)
        observer->getVoice()->SetVolume(observer->getVolume() * volume);
}

float XAudio2Wrapper::getVolumeSE() const
{
    return volumeSE_;
}

// Empties the entry but leaves the key in the table, which is why the play methods test the
// pointer as well as the key. Voices still playing hold their own share of the samples and finish
// normally.
void XAudio2Wrapper::releaseSE(std::string key)
{
    auto it = soundEffects_.find(key);
    if (it != soundEffects_.end())
        it->second.reset();
}

void XAudio2Wrapper::releaseAllSE()
{
    for (auto& entry : soundEffects_)
        entry.second.reset();
}

// Counts the voices in one of the two lists. One that has finished still counts until manageSE
// removes it.
std::size_t XAudio2Wrapper::countSEVoices(const std::string& name, bool overwrite) const
{
    const auto& list = overwrite ? overwriteVoices_ : voices_;
    return static_cast<std::size_t>(
        std::count_if(list.begin(), list.end(), [&](const auto& observer) { return observer->getName() == name; }));
}

// ---------------------------------------------------------------------------
// Music.
// ---------------------------------------------------------------------------

void XAudio2Wrapper::loadBGM(std::string key, const char* path)
{
    showPendingAudioReports();
    platform::LoadingFile loading(path ? path : "");
    // Uses the track opened ahead by prepareBGM if it is still valid, which may mean waiting for
    // the worker. Otherwise the file is opened here.
    std::shared_ptr<BGMObject> track = takePreparedBGM(path);
    if (!track)
        track = std::make_shared<BGMObject>(xaudio2_, path);
    // A track without a voice is not registered, so later calls with this key find nothing and do
    // nothing.
    if (!track->hasVoice())
        return;
    track->setVolumeBGM(masterVolumeBGM_);
    bgms_.emplace(std::move(key), std::move(track));
}

namespace {

// The size and time of writing of a loose file; false when it cannot be
// read.
bool looseStamp(const char* path, std::uintmax_t& size, std::int64_t& time)
{
    // The error_code forms report a missing or unreadable file through the return value instead of
    // throwing.
    std::error_code error;
    const std::filesystem::path loose = platform::loosePath(path);
    size = std::filesystem::file_size(loose, error);
    if (error)
        return false;
    const auto written = std::filesystem::last_write_time(loose, error);
    if (error)
        return false;
    // Raw ticks of the file clock: good for telling whether two stamps are equal, which is their
    // only use here, not as a calendar time.
    time = static_cast<std::int64_t>(written.time_since_epoch().count());
    return true;
}

// The thread that opens music ahead, one piece after the other.
AheadWorkers& musicWorker()
{
    // Made on first use and shared by all wrappers in the program.
    static AheadWorkers worker;
    return worker;
}

} // namespace

// Starts opening a piece on the worker and returns without waiting; takePreparedBGM collects it
// when loadBGM asks for the same path. Each early return leaves nothing in the list, so the load
// simply opens the file itself.
void XAudio2Wrapper::prepareBGM(const char* path)
{
    // A handful is all the game ever needs at once.
    constexpr std::size_t MOST_PREPARED = 8;
    if (!path || !xaudio2_)
        return;
    // One entry per path: asking again before the load has taken it changes nothing.
    for (const PreparedBGM& prepared : preparedBGMs_)
        if (prepared.path == path)
            return;
    PreparedBGM prepared;
    prepared.path = path;
    // The worker reads the archive entry while it holds the archive; a
    // loose file it opens itself.
    std::shared_ptr<MemoryMapManager> archive = sharedMemoryMap();
    if (archive && archive->isUseDat()) {
        prepared.archive = archive;
        prepared.fromArchive = true;
    } else {
        archive.reset();
        // The stamp is taken before the worker opens the file. A write during or after the opening
        // then shows up as a difference when the track is taken.
        if (!looseStamp(path, prepared.looseSize, prepared.looseTime))
            return; // nothing to open: the load reports it as usual
    }
    // Built without the engine, so the worker never touches it. The voice is attached in
    // takePreparedBGM, on the loading thread.
    auto track = std::make_shared<BGMObject>(BGMObject::Ahead{}, path);
    prepared.track = track;
    try {
        std::promise<bool> opening;
        prepared.opened = opening.get_future();
        // Each piece is opened in full: nothing stops the earlier ones.
        const bool started = musicWorker().start(
            [track, archive, opening = std::move(opening)](const std::atomic<bool>&) mutable {
                bool opened = false;
                try {
                    opened = track->openAhead(archive.get());
                } catch (...) {
                    archive.reset();
                    opening.set_exception(std::current_exception());
                    return;
                }
                // Let go before the promise is fulfilled: once the future is ready, this task no
                // longer keeps the archive alive. The failure path above keeps the same order.
                archive.reset();
                opening.set_value(opened);
            });
        if (!started)
            return; // no thread to be had: loaded as usual
    } catch (const std::bad_alloc&) {
        return;
    }
    // At eight entries the oldest makes room for the ninth. If its opening is still waiting or
    // running it goes on, since the task holds the track, but the result is discarded.
    if (preparedBGMs_.size() >= MOST_PREPARED)
        preparedBGMs_.erase(preparedBGMs_.begin());
    preparedBGMs_.push_back(std::move(prepared));
}

// Polls without waiting. An empty list counts as ready, and so does an opening that failed, since
// its future has a result too.
bool XAudio2Wrapper::preparedBGMReady() const
{
    return std::all_of(preparedBGMs_.begin(), preparedBGMs_.end(), [](const PreparedBGM& prepared) {
        return prepared.opened.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
}

std::shared_ptr<BGMObject> XAudio2Wrapper::takePreparedBGM(const char* path)
{
    if (!path)
        return nullptr;
    const auto found = std::find_if(preparedBGMs_.begin(), preparedBGMs_.end(),
                                    [path](const PreparedBGM& prepared) { return prepared.path == path; });
    if (found == preparedBGMs_.end())
        return nullptr;
    // Taken out of the list before the result is known, so an entry is tried only once. When it
    // proves unusable, null sends loadBGM to open the file afresh.
    PreparedBGM prepared = std::move(*found);
    preparedBGMs_.erase(found);
    try {
        // Blocks until the worker has finished this piece, including any queued before it, and
        // rethrows what the opening threw.
        if (!prepared.opened.get())
            return nullptr;
    } catch (const std::exception&) {
        return nullptr; // out of memory on the worker: loaded as usual
    }
    // Read from what the file is now: the same archive (its entries never
    // change while it is open), or the loose file unchanged.
    MemoryMapManager* archive = memoryMap();
    const bool archiveInUse = archive && archive->isUseDat();
    if (prepared.fromArchive) {
        // If the archive it was read from is gone, lock gives null, which cannot equal the one now
        // in use, so the track is refused.
        if (!archiveInUse || prepared.archive.lock().get() != archive)
            return nullptr;
    } else {
        std::uintmax_t size = 0;
        std::int64_t time = 0;
        // A loose track is also refused when an archive has come into use since, because the same
        // path would now be read from there.
        if (archiveInUse || !looseStamp(path, size, time) || size != prepared.looseSize || time != prepared.looseTime)
            return nullptr;
    }
    // Without a voice (reported) the load gives up as usual.
    prepared.track->attachVoice(xaudio2_);
    return prepared.track;
}

void XAudio2Wrapper::playBGM(std::string key, bool loop, double loopPoint)
{
    showPendingAudioReports();
    if (auto it = bgms_.find(key); it != bgms_.end())
        it->second->playBGM(loop, loopPoint);
}

void XAudio2Wrapper::pauseBGM(std::string key, bool pause)
{
    showPendingAudioReports();
    if (auto it = bgms_.find(key); it != bgms_.end())
        it->second->pauseBGM(pause);
}

// Removes the track as well as stopping it, so it must be loaded again before it can play.
// pauseBGM keeps it registered.
void XAudio2Wrapper::stopBGM(std::string key)
{
    showPendingAudioReports();
    auto it = bgms_.find(key);
    if (it == bgms_.end())
        return;
    it->second->stopBGM();
    bgms_.erase(it);
}

void XAudio2Wrapper::setVolumeBGM(std::string key, float volume)
{
    showPendingAudioReports();
    if (auto it = bgms_.find(key); it != bgms_.end())
        it->second->setVolumeBGM(volume);
}

void XAudio2Wrapper::clearBGMHashTable()
{
    showPendingAudioReports();
    // Only registered tracks go. Those prepared ahead stay available, and so does the master
    // volume.
    bgms_.clear();
}

void XAudio2Wrapper::changeMasterVolumeBGM(float volume)
{
    showPendingAudioReports();
    // Kept for loadBGM, which gives it to each new track. Registered tracks are handed the value
    // as it is, not multiplied: after setVolumeBGM with 0.3 for one key, a call with 0.8 passes
    // that track 0.8.
    masterVolumeBGM_ = volume;
    for (auto& entry : bgms_)
        entry.second->setVolumeBGM(volume);
}

float XAudio2Wrapper::getMasterVolumeBGM() const
{
    return masterVolumeBGM_;
}

// The caller gets a share of the track, so it stays alive after stopBGM or clearBGMHashTable drops
// it from the table. An unknown key gives null.
std::shared_ptr<BGMObject> XAudio2Wrapper::findBGM(const std::string& key) const
{
    auto it = bgms_.find(key);
    return it == bgms_.end() ? nullptr : it->second;
}

} // namespace Kestrix
