// The engine's audio object: the audio engine and its mastering voice, sound
// effects loaded from WAV files under string keys and the voices playing
// them, and the streamed music registry with its master volume.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <kestrix/bgm_object.h>
#include <kestrix/export.h>
#include <platform/xaudio2.h>

namespace Kestrix {

// One loaded sound effect: the sample bytes of its data chunk and its
// format (the first 16 bytes of the format chunk, cbSize 0).
struct KESTRIX_API SoundObject {
    std::shared_ptr<BYTE> data;
    UINT32 size = 0;
    std::shared_ptr<WAVEFORMATEX> format;
};

// One playing sound-effect voice. The last reference stops, flushes and
// destroys the voice; the sound it plays stays alive until then.
class KESTRIX_API SourceVoiceObserver {
public:
    SourceVoiceObserver(IXAudio2SourceVoice* voice, float volume, float seVolume, std::string name, bool start,
                        std::shared_ptr<SoundObject> sound);
    ~SourceVoiceObserver();
    SourceVoiceObserver(const SourceVoiceObserver&) = delete;
    SourceVoiceObserver& operator=(const SourceVoiceObserver&) = delete;

    std::string getName() const;
    IXAudio2SourceVoice* getVoice() const { return voice_; }
    float getVolume() const { return volume_; }

private:
    IXAudio2SourceVoice* voice_;
    float volume_;
    float seVolume_;
    std::string name_;
    std::shared_ptr<SoundObject> sound_;
};

class KESTRIX_API XAudio2Wrapper {
public:
    XAudio2Wrapper();
    ~XAudio2Wrapper();
    XAudio2Wrapper(const XAudio2Wrapper&) = delete;
    XAudio2Wrapper& operator=(const XAudio2Wrapper&) = delete;

    bool init();
    bool release();

    // Sound effects.
    void loadSE(std::string key, const char* path);
    void playSE(std::string name, float volume, bool reverb);
    void playSE_Overwrite(std::string name, float volume, bool reverb);
    IXAudio2SourceVoice* createSourceVoice(std::string name, bool reverb);
    static bool submitSESourceVoice(IXAudio2SourceVoice* voice, std::shared_ptr<SoundObject> sound, float volume);
    void setReverb(IXAudio2SourceVoice* voice);
    void manageSE();
    void changeVolumeSE(float volume);
    float getVolumeSE() const;
    void releaseSE(std::string key);
    void releaseAllSE();

    // Streamed music.
    void loadBGM(std::string key, const char* path);
    void playBGM(std::string key, bool loop, double loopPoint);
    void pauseBGM(std::string key, bool pause);
    void stopBGM(std::string key);
    void setVolumeBGM(std::string key, float volume);
    void clearBGMHashTable();
    void changeMasterVolumeBGM(float volume);
    float getMasterVolumeBGM() const;
    // Opens the music at path on a worker thread, ahead of the loadBGM of the
    // same path that then only makes its voice; what is heard and when stays
    // the same. A piece that cannot be opened ahead, or whose file has
    // changed since (another archive, a loose file written anew), is loaded
    // as usual then, with the usual reports. Kept until that loadBGM (the
    // oldest of many is let go) or release.
    void prepareBGM(const char* path);
    // False while a piece given to prepareBGM is still being opened.
    bool preparedBGMReady() const;

    // Voices listed by playSE (overwrite false) or playSE_Overwrite
    // (overwrite true) under a name, finished ones included until manageSE.
    std::size_t countSEVoices(const std::string& name, bool overwrite) const;
    // The track registered under key, or null.
    std::shared_ptr<BGMObject> findBGM(const std::string& key) const;

private:
    bool playOn(std::vector<std::shared_ptr<SourceVoiceObserver>>& list, const std::string& name,
                IXAudio2SourceVoice* voice, float volume);
    // The piece opened ahead for path, with its voice made; null when none
    // was opened ahead, or its opening failed.
    std::shared_ptr<BGMObject> takePreparedBGM(const char* path);

    struct PreparedBGM {
        std::string path;
        std::shared_ptr<BGMObject> track;
        std::future<bool> opened;
        // What it was read from: the archive in use then, or else the loose
        // file with its size and time of writing then.
        std::weak_ptr<MemoryMapManager> archive;
        bool fromArchive = false;
        std::uintmax_t looseSize = 0;
        std::int64_t looseTime = 0;
    };

    IXAudio2* xaudio2_;
    IXAudio2MasteringVoice* masteringVoice_;
    std::unordered_map<std::string, std::shared_ptr<SoundObject>> soundEffects_;
    std::vector<std::shared_ptr<SourceVoiceObserver>> voices_;
    std::vector<std::shared_ptr<SourceVoiceObserver>> overwriteVoices_;
    float volumeSE_;
    std::unordered_map<std::string, std::shared_ptr<BGMObject>> bgms_;
    float masterVolumeBGM_;
    std::vector<PreparedBGM> preparedBGMs_;
};

} // namespace Kestrix
