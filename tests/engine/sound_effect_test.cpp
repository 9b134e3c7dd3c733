/*
 * Plays generated WAV data through XAudio2Wrapper on a null audio device and checks the samples
 * that come out, the voice counts and the recorded error boxes. A typical test writes a file,
 * loads it under a key, starts voices and pulls frames; pulling is what moves playback forward, so
 * the order of pulls and plays matters. Constant-level sounds turn mixing into addition, so one
 * sample shows how many voices sound and how loud they are. Message boxes pile up in a shared
 * record until cleared, so tests that provoke several errors clear it between steps.
 */
#include <gtest/gtest.h>

#include <kestrix/memory_map_manager.h>
#include <kestrix/xaudio2_wrapper.h>
#include <platform/audio_null.h>
#include <platform/fault.h>
#include <platform/win32.h>

#include "tests/support/audio_files.h"

namespace {

using audio_test::Bytes;
using audio_test::chunk;
using Kestrix::XAudio2Wrapper;

// Checks caption and style of each recorded box on the way and returns the texts in order. The
// record is left as it was, so a second call sees the same boxes again.
std::vector<std::string> messages()
{
    std::vector<std::string> out;
    for (const auto& box : platform::recordedMessageBoxes()) {
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.type, MB_OK | MB_ICONEXCLAMATION);
        out.push_back(box.text);
    }
    return out;
}

// A constant level for half a second, so that copies add up visibly.
Bytes level(float value, std::uint16_t channels = 1)
{
    // The sample count is frames times channels: 22050 frames at 44100 Hz is half a second
    // whatever the channel count.
    return audio_test::makeWav(channels, 44100, 16, std::vector<float>(22050 * channels, value));
}

class SoundEffects : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs on an engine that
    // failed to start.
    void SetUp() override { ASSERT_TRUE(audio.init()); }

    // Writes a file in the test folder; returns the path to load it by.
    std::string file(const std::string& name, const Bytes& bytes)
    {
        audio_test::writeFile(dir / name, bytes);
        return (dir / name).string();
    }
    void load(const std::string& key, const std::string& name, const Bytes& bytes)
    {
        // A named, non-const string gives loadSE a writable char pointer. The buffer lives only
        // until this helper returns.
        std::string path = file(name, bytes);
        audio.loadSE(key, path.data());
    }
    // The level of the left channel a few frames into the next pull.
    float now()
    {
        // Output is interleaved stereo, so the even index 60 is the left sample of frame 30. Each
        // call uses up 64 frames; a half-second level has 22050, enough for the few calls a test
        // makes.
        return platform::audio::pull(64)[60];
    }

    // Members are destroyed in reverse order, so the engine goes first, then the folder, and the
    // null audio scope last. Keep the scope declared ahead of the engine.
    audio_test::NullAudioScope scope;
    audio_test::TempDir dir;
    XAudio2Wrapper audio;
};

TEST_F(SoundEffects, PlainCopiesOverlapWhileOverwriteKeepsOne)
{
    load("HIT", "hit.wav", level(0.25f));
    audio.playSE("HIT", 1.0f, false);
    audio.playSE("HIT", 1.0f, false);
    EXPECT_NEAR(now(), 0.5f, 1e-4f);
    // The flag picks which voices are counted: false for those from playSE, true for those from
    // playSE_Overwrite. The two are tracked apart, so overwriting leaves plain copies of the same
    // key playing.
    EXPECT_EQ(audio.countSEVoices("HIT", false), 2u);

    audio.playSE_Overwrite("HIT", 1.0f, false);
    audio.playSE_Overwrite("HIT", 1.0f, false);
    // The two plain copies and only the second overwrite copy.
    EXPECT_NEAR(now(), 0.75f, 1e-4f);
    EXPECT_EQ(audio.countSEVoices("HIT", true), 1u);
    EXPECT_EQ(audio.countSEVoices("HIT", false), 2u);
    EXPECT_TRUE(messages().empty());
}

TEST_F(SoundEffects, FinishedVoicesStayListedUntilManageSE)
{
    load("A", "a.wav", audio_test::makeWav(1, 44100, 16, std::vector<float>(100, 0.5f)));
    audio.playSE("A", 1.0f, false);
    audio.playSE_Overwrite("A", 1.0f, false);
    // 1000 frames run well past the 100-frame sound, so both voices have ended before they are
    // counted.
    platform::audio::pull(1000);
    EXPECT_EQ(audio.countSEVoices("A", false), 1u);
    EXPECT_EQ(audio.countSEVoices("A", true), 1u);
    audio.changeVolumeSE(0.3f);  // still reaches the finished voices harmlessly
    audio.manageSE();
    EXPECT_EQ(audio.countSEVoices("A", false), 0u);
    EXPECT_EQ(audio.countSEVoices("A", true), 0u);
}

TEST_F(SoundEffects, VolumeIsCallVolumeTimesEffectVolume)
{
    load("A", "a.wav", level(0.25f));
    audio.playSE("A", 2.0f, false);
    // 0.25 sample level times call volume 2.0 gives 0.5; halving the effect volume below brings
    // the same voice to 0.25.
    EXPECT_NEAR(now(), 0.5f, 1e-4f);
    audio.changeVolumeSE(0.5f);
    EXPECT_FLOAT_EQ(audio.getVolumeSE(), 0.5f);
    EXPECT_NEAR(now(), 0.25f, 1e-4f);  // the playing voice at once
    audio.playSE_Overwrite("A", 1.0f, false);
    EXPECT_NEAR(now(), 0.25f + 0.125f, 1e-4f);  // and every later one
}

TEST_F(SoundEffects, LoadingAKeyTwiceKeepsTheFirstSound)
{
    load("A", "quiet.wav", level(0.125f));
    // A different file name leaves the first file intact on disk, so hearing 0.125 rather than 0.5
    // shows that the key kept its first sound.
    load("A", "loud.wav", level(0.5f));
    audio.playSE("A", 1.0f, false);
    EXPECT_NEAR(now(), 0.125f, 1e-4f);
}

TEST_F(SoundEffects, UnknownOrReleasedNamesPlayNothing)
{
    load("A", "a.wav", level(0.25f));
    audio.playSE("A", 1.0f, false);
    // Releasing the sound while it plays keeps its samples alive for the
    // voice, which plays on; later plays find nothing.
    audio.releaseSE("A");
    EXPECT_NEAR(now(), 0.25f, 1e-4f);
    audio.playSE("A", 1.0f, false);
    audio.playSE_Overwrite("NEVER_LOADED", 1.0f, false);
    // The one voice is the copy started before the release; neither later play added to the list.
    EXPECT_EQ(audio.countSEVoices("A", false), 1u);
    audio.releaseAllSE();
    EXPECT_NEAR(now(), 0.25f, 1e-4f);
    EXPECT_TRUE(messages().empty());
}

TEST_F(SoundEffects, FormatsAndRatesPlay)
{
    // 8-bit stereo at 22050 Hz: each frame is heard twice as long.
    load("B", "b.wav", audio_test::makeWav(2, 22050, 8, std::vector<float>(2000, 0.5f)));
    audio.playSE("B", 1.0f, false);
    const auto out = platform::audio::pull(2100);
    EXPECT_NEAR(out[1000 * 2], 0.5f, 1e-3f);
    EXPECT_NEAR(out[1990 * 2 + 1], 0.5f, 1e-3f);
    EXPECT_EQ(out[2050 * 2], 0.0f);
}

TEST_F(SoundEffects, ReverbRingsOnAfterTheSound)
{
    // The tone lasts 0.05 s, or 2205 frames, so the window measured from 4000 on holds reverb tail
    // and none of the dry sound.
    load("A", "a.wav", audio_test::makeWav(1, 44100, 16, audio_test::tone(0.05, 44100, 1, 500.0, 0.5f)));
    audio.playSE("A", 1.0f, true);
    const auto out = platform::audio::pull(20000);
    EXPECT_GT(audio_test::rms(out, 2, 4000, 12000), 1e-3);
}

TEST_F(SoundEffects, BrokenFilesGiveTheirMessageAndStayUnregistered)
{
    const Bytes fmt = audio_test::formatPayload(1, 1, 44100, 16);
    Bytes truncated = audio_test::riffWave({chunk("fmt ", fmt), chunk("data", Bytes(200, 1))});
    // The header still announces 200 data bytes, but only 150 remain.
    truncated.resize(truncated.size() - 50);
    Bytes huge = audio_test::riffWave({chunk("fmt ", fmt), chunk("data", Bytes(4, 1))});
    // The last four bytes are the payload and the four before them the little-endian chunk size,
    // so this sets the size's top byte: 4 becomes 0xFF000004.
    huge[huge.size() - 5] = 0xFF;  // the data chunk claims about 4 GB
    const char* noFormat = "フォーマットチャンクが見つかりません。\nwavファイルが壊れている可能性があります。";
    const char* noData = "データチャンクが見つかりません。\nwavファイルが壊れている可能性があります。";
    const char* shortData = "wavファイルの波形の抽出に失敗しました。";
    const struct {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"no format chunk", audio_test::riffWave({chunk("data", Bytes(8, 1))}), noFormat},
        {"no data chunk", audio_test::riffWave({chunk("fmt ", fmt)}), noData},
        {"truncated data", truncated, shortData},
        {"size past the end", huge, shortData},
        {"empty file", Bytes{}, noFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::clearRecordedMessageBoxes();
        // The same key serves all cases. Since a loaded key keeps its first sound, this relies on
        // each failed load leaving the key free.
        load("BAD", "bad.wav", c.bytes);
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        audio.playSE("BAD", 1.0f, false);
        EXPECT_EQ(audio.countSEVoices("BAD", false), 0u);
    }

    // A missing file is not registered and shows nothing.
    platform::clearRecordedMessageBoxes();
    char missing[] = "GAMEDATA\\se\\missing.wav";
    audio.loadSE("GONE", missing);
    audio.playSE("GONE", 1.0f, false);
    EXPECT_EQ(audio.countSEVoices("GONE", false), 0u);
    EXPECT_TRUE(messages().empty());
}

TEST_F(SoundEffects, AFirstChunkThatIsNotRiffIsStillSearched)
{
    const Bytes fmt = audio_test::formatPayload(1, 1, 44100, 16);
    const Bytes data = audio_test::makeWav(1, 44100, 16, std::vector<float>(1000, 0.25f));
    // The same chunks wrapped in a "JUNK" chunk instead of RIFF/WAVE.
    Bytes inner(data.begin() + 12, data.end());
    load("J", "j.wav", chunk("JUNK", inner));
    audio.playSE("J", 1.0f, false);
    EXPECT_NEAR(now(), 0.25f, 1e-4f);
    EXPECT_TRUE(messages().empty());
}

TEST_F(SoundEffects, VoiceFailuresGiveTheirMessages)
{
    // An extensible format keeps only its first 16 bytes: no voice takes it.
    Bytes extensibleFmt = audio_test::formatPayload(0xFFFE, 2, 44100, 16);
    // An extensible header is 40 bytes long: 18 bytes including the extension size field at offset
    // 16, plus the 22 extension bytes that field announces.
    extensibleFmt.resize(40, 0);
    extensibleFmt[16] = 22;
    load("EXT", "ext.wav", audio_test::riffWave({chunk("fmt ", extensibleFmt), chunk("data", Bytes(64, 0))}));
    // Loading accepts the format silently; the error appears only when a play tries to create the
    // voice.
    EXPECT_TRUE(messages().empty());
    audio.playSE("EXT", 1.0f, false);
    EXPECT_EQ(messages(), std::vector<std::string>{"ソースボイスの生成に失敗しました。"});

    platform::clearRecordedMessageBoxes();
    load("A", "a.wav", level(0.25f));
    platform::fault::failNext("SubmitSourceBuffer");
    audio.playSE_Overwrite("A", 1.0f, false);
    EXPECT_EQ(messages(), std::vector<std::string>{"ソースボイスのサブミットに失敗しました。"});
    // A voice whose buffer was refused must not stay listed, and the output stays silent.
    EXPECT_EQ(audio.countSEVoices("A", true), 0u);
    EXPECT_EQ(now(), 0.0f);
}

TEST(SoundEngine, InitFailuresGiveTheirMessages)
{
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"CoCreateInstance", "XAudio2の生成に失敗しました。"},
        {"IXAudio2::Initialize", "XAudio2の生成に失敗しました。"},
        {"CreateMasteringVoice", "マスターボイスの生成に失敗しました。"},
    };
    // These cases need init to fail, so they build their own engine instead of using the fixture,
    // whose setup demands success. A new scope and engine per round keep one failure from reaching
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        audio_test::NullAudioScope scope;
        XAudio2Wrapper audio;
        platform::fault::failNext(c.call);
        EXPECT_FALSE(audio.init());
        ASSERT_EQ(platform::recordedMessageBoxes().size(), 1u);
        EXPECT_EQ(platform::recordedMessageBoxes()[0].text, c.message);
        // After a failed init, release reports false as well.
        EXPECT_FALSE(audio.release());
    }
}

TEST(SoundEngine, ReadsSoundEffectsFromTheArchive)
{
    audio_test::NullAudioScope scope;
    audio_test::TempDir dir;
    const std::string archive = (dir / "GAMEDATA.dat").string();
    // The wanted entry comes second and has a different level, so picking the wrong one would give
    // 0.5 instead of 0.25.
    audio_test::writeFile(archive, audio_test::makeArchive({{"GAMEDATA\\se\\other.wav", level(0.5f)},
                                                           {"GAMEDATA\\se\\a.wav", level(0.25f)}}));
    MemoryMapManager::createMemoryMapManager(archive.c_str());
    // Makes sure the archive is really in use before loading; the paths below name archive
    // entries, and no such files are written to the test folder.
    ASSERT_TRUE(Kestrix::memoryMap()->isUseDat());
    XAudio2Wrapper audio;
    ASSERT_TRUE(audio.init());
    char path[] = "GAMEDATA\\se\\a.wav";
    char missing[] = "GAMEDATA\\se\\missing.wav";
    audio.loadSE("A", path);
    audio.loadSE("M", missing);
    audio.playSE("A", 1.0f, false);
    audio.playSE("M", 1.0f, false);
    // Exactly 0.25 also shows that playing the missing entry added nothing to the mix.
    EXPECT_NEAR(platform::audio::pull(64)[60], 0.25f, 1e-4f);
    EXPECT_EQ(audio.countSEVoices("M", false), 0u);
    EXPECT_TRUE(platform::recordedMessageBoxes().empty());
}

} // namespace
