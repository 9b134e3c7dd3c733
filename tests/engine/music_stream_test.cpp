/*
 * Plays short Ogg Vorbis pieces, made in memory, through XAudio2Wrapper on a null audio engine and
 * judges them by the RMS of the samples that platform::audio::pull returns. The fixture writes a
 * piece to a temporary folder and loads it under a key; a test then plays it, pulls some seconds
 * of output and stops it, which frees the key for the next load. Failures are read from the
 * recorded message boxes, compared as whole ordered lists. The last two tests need no engine: they
 * call a BGMObject's error messages and its stream callbacks directly.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include <kestrix/memory_map_manager.h>
#include <kestrix/xaudio2_wrapper.h>
#include <platform/audio_null.h>
#include <platform/fault.h>
#include <platform/win32.h>

#include "tests/support/audio_files.h"

namespace {

using audio_test::Bytes;
using Kestrix::BGMObject;
using Kestrix::XAudio2Wrapper;

constexpr long RATE = 44100;
// Frames in one second. Write the multiplication first in fractions: SECOND * 7 / 2 gives 154350
// frames, while SECOND * (7 / 2) would give only three seconds.
constexpr std::size_t SECOND = RATE;

// Returns the texts in the order they were recorded, so comparing with a whole vector also catches
// an extra, repeated or reordered message.
std::vector<std::string> messages()
{
    std::vector<std::string> out;
    for (const auto& box : platform::recordedMessageBoxes())
        out.push_back(box.text);
    return out;
}

// Appends b to its own copy of a. The samples are interleaved, so both parts need the same number
// of channels.
std::vector<float> join(std::vector<float> a, const std::vector<float>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One second of silence, then one second of a tone.
const Bytes& quietThenTone()
{
    // Encoded once, on the first call, and then shared by reference. A test that wants to cut or
    // damage the bytes has to copy them first.
    static const Bytes bytes = audio_test::makeOgg(
        2, RATE, join(audio_test::silence(1.0, RATE, 2), audio_test::tone(1.0, RATE, 2, 440.0, 0.5f)));
    return bytes;
}

// Two seconds without any silence, so a quiet stretch in the output comes from the player and not
// from the piece.
const Bytes& toneOnly()
{
    static const Bytes bytes = audio_test::makeOgg(2, RATE, audio_test::tone(2.0, RATE, 2, 440.0, 0.5f));
    return bytes;
}

// Takes seconds and turns them into frame positions in the pulled stereo output: 0.1 to 0.9 covers
// about frames 4410 to 39690. Time 0 is the start of that one pull, not of the piece.
double level(const std::vector<float>& out, double from, double to)
{
    return audio_test::rms(out, 2, static_cast<std::size_t>(from * RATE), static_cast<std::size_t>(to * RATE));
}

// A piece played one way: its bytes, whether it loops and from where.
struct PlayCase {
    const char* name;
    // Not owned: the bytes must outlive the table, so they are either the shared statics or locals
    // declared before it.
    const Bytes* bytes;
    bool loop;
    // In seconds from the start of the piece; it matters only when loop is true.
    double loopPoint;
};

constexpr double TONE = 0.3535;  // RMS of a sine of amplitude 0.5
// A limit above zero, because the lossy codec may leave faint noise where the source was silent.
constexpr double QUIET = 0.01;

// The member order matters: the null engine and the folder are constructed before the wrapper and
// destroyed after it, so tracks never outlive what they play through or were read from.
class Music : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running with an engine that did not start.
    void SetUp() override { ASSERT_TRUE(audio.init()); }

    // Writes the file anew and loads it by its full path. It checks no result, so the tests for
    // failing loads can use it too.
    void load(const std::string& key, const std::string& name, const Bytes& bytes)
    {
        audio_test::writeFile(dir / name, bytes);
        std::string path = (dir / name).string();
        audio.loadBGM(key, path.data());
    }

    audio_test::NullAudioScope scope;
    audio_test::TempDir dir;
    XAudio2Wrapper audio;
};

TEST_F(Music, LoopsBackToItsLoopPointWithoutAGap)
{
    const struct {
        double loopPoint;
        bool toneAfterTheEnd;
    } cases[] = {{1.0, true}, {0.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loopPoint);
        load("MAIN", "stage.ogg", quietThenTone());
        audio.playBGM("MAIN", true, c.loopPoint);
        // 3.5 seconds reach 1.5 seconds past the end of the two-second piece. With loop point 1.0
        // the tone half repeats at once; with 0.0 a second of silence comes first and the tone
        // returns at 3 s.
        const auto out = platform::audio::pull(SECOND * 7 / 2);
        EXPECT_LT(level(out, 0.1, 0.9), QUIET);
        EXPECT_NEAR(level(out, 1.1, 1.9), TONE, 0.03);
        if (c.toneAfterTheEnd) {
            // Every 10 ms across the seam at 2 s keeps sounding.
            for (double t = 1.05; t < 3.45; t += 0.01)
                ASSERT_GT(level(out, t, t + 0.01), 0.2) << "at " << t;
        } else {
            EXPECT_LT(level(out, 2.1, 2.9), QUIET);
            EXPECT_NEAR(level(out, 3.1, 3.4), TONE, 0.03);
        }
        // However long the piece has looped, the stream must not pile up more than two buffers.
        EXPECT_LE(audio.findBGM("MAIN")->queuedBuffers(), 2u);
        // Stopping takes the key out of the table. Without it the load of the next case would be
        // ignored as a duplicate.
        audio.stopBGM("MAIN");
    }
    EXPECT_TRUE(messages().empty());
}

// A loop point at or past the end, or a stream without samples, must end like a piece that does
// not loop, instead of seeking for ever.
TEST_F(Music, EndsQuietlyWhenItCannotLoop)
{
    const Bytes empty = audio_test::makeOgg(2, RATE, {});
    const PlayCase cases[] = {
        {"not looping", &quietThenTone(), false, 0.0},
        {"loop point past the end", &quietThenTone(), true, 100.0},
        {"loop point at the end", &quietThenTone(), true, 2.0},
        {"empty stream", &empty, true, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load("MAIN", "track.ogg", *c.bytes);
        // Even the stream without samples has valid headers, so it must load and register.
        ASSERT_NE(audio.findBGM("MAIN"), nullptr);
        audio.playBGM("MAIN", c.loop, c.loopPoint);
        // One second more than the longest piece, so that the silence after the end can be
        // measured.
        const auto out = platform::audio::pull(SECOND * 3);
        EXPECT_LT(level(out, 2.1, 3.0), QUIET);
        // An empty queue shows that the stream has really ended and is not being fed with silence.
        EXPECT_EQ(audio.findBGM("MAIN")->queuedBuffers(), 0u);
        audio.stopBGM("MAIN");
    }
    EXPECT_TRUE(messages().empty());
}

// Pausing stops the refilling, not the voice: what is already queued is still heard, and resuming
// has to bring the sound back from an empty queue.
TEST_F(Music, PauseLetsQueuedAudioFinishAndResumeGoesOn)
{
    load("MAIN", "tone.ogg", toneOnly());
    // This handle is kept because the piece is asked for its state once more after stopBGM has
    // removed the key.
    const auto piece = audio.findBGM("MAIN");
    audio.playBGM("MAIN", true, 0.0);
    EXPECT_FALSE(piece->isPaused());
    platform::audio::pull(SECOND / 4);
    audio.pauseBGM("MAIN", true);
    EXPECT_TRUE(piece->isPaused());
    auto out = platform::audio::pull(SECOND / 4);
    // At most two 4096-byte buffers (about 46 ms) are still heard.
    EXPECT_GT(level(out, 0.0, 0.02), 0.2);
    // A 4096-byte buffer of 16-bit stereo is 1024 frames, or 23.2 ms. Two of them end by 46.4 ms,
    // so the window can start at 50 ms.
    EXPECT_LT(level(out, 0.05, 0.25), QUIET);
    EXPECT_EQ(piece->queuedBuffers(), 0u);
    audio.pauseBGM("MAIN", false);
    EXPECT_FALSE(piece->isPaused());
    out = platform::audio::pull(SECOND / 4);
    // Each 10 ms window holds about 4.4 periods of the 440 Hz tone, so its RMS stays near 0.35 and
    // the limit of 0.2 is missed only by a real gap.
    for (double t = 0.0; t < 0.24; t += 0.01)
        ASSERT_GT(level(out, t, t + 0.01), 0.2) << "at " << t;

    // Stopping a paused piece clears its pause.
    audio.pauseBGM("MAIN", true);
    audio.stopBGM("MAIN");
    EXPECT_FALSE(piece->isPaused());
}

TEST_F(Music, StoppedKeysAreGoneAndLoadingAKeyTwiceKeepsTheFirst)
{
    load("MAIN", "tone.ogg", toneOnly());
    audio.playBGM("MAIN", true, 0.0);
    const auto first = audio.findBGM("MAIN");
    // The second piece begins with a second of silence, so the level measured below tells which of
    // the two is playing.
    load("MAIN", "other.ogg", quietThenTone());
    EXPECT_EQ(audio.findBGM("MAIN"), first);
    EXPECT_NEAR(level(platform::audio::pull(SECOND / 2), 0.1, 0.5), TONE, 0.03);

    audio.stopBGM("MAIN");
    EXPECT_EQ(audio.findBGM("MAIN"), nullptr);
    // The key is gone by now. Each of these four calls has to pass over an unknown key without a
    // crash or a sound.
    audio.playBGM("MAIN", true, 0.0);
    audio.pauseBGM("MAIN", false);
    audio.setVolumeBGM("MAIN", 1.0f);
    audio.stopBGM("MAIN");
    EXPECT_LT(level(platform::audio::pull(SECOND / 2), 0.0, 0.5), QUIET);

    load("A", "tone.ogg", toneOnly());
    load("B", "tone.ogg", toneOnly());
    audio.clearBGMHashTable();
    EXPECT_EQ(audio.findBGM("A"), nullptr);
    EXPECT_EQ(audio.findBGM("B"), nullptr);
}

TEST_F(Music, MasterVolumeResetsEveryTrack)
{
    // Set before the load, to show that a new track starts at the master volume.
    audio.changeMasterVolumeBGM(0.5f);
    EXPECT_FLOAT_EQ(audio.getMasterVolumeBGM(), 0.5f);
    load("MAIN", "tone.ogg", toneOnly());
    audio.playBGM("MAIN", true, 0.0);
    EXPECT_NEAR(level(platform::audio::pull(SECOND / 4), 0.05, 0.25), TONE * 0.5, 0.02);
    // A track's own volume replaces the master instead of being multiplied by it: under a master
    // of 0.5 the result is 0.25, not 0.125.
    audio.setVolumeBGM("MAIN", 0.25f);
    EXPECT_NEAR(level(platform::audio::pull(SECOND / 4), 0.05, 0.25), TONE * 0.25, 0.02);
    // Changing the master overwrites the 0.25 set above, so the tone is back at full level.
    audio.changeMasterVolumeBGM(1.0f);
    EXPECT_NEAR(level(platform::audio::pull(SECOND / 4), 0.05, 0.25), TONE, 0.03);
}

TEST_F(Music, ArchiveAndLooseFileSoundTheSame)
{
    // The loose file is played first, while no archive is in use; afterwards names are looked up
    // in the archive.
    load("LOOSE", "tone.ogg", toneOnly());
    audio.playBGM("LOOSE", true, 0.5);
    const auto loose = platform::audio::pull(SECOND * 3);
    audio.stopBGM("LOOSE");

    const std::string archive = (dir / "GAMEDATA.dat").string();
    audio_test::writeFile(archive, audio_test::makeArchive({{"GAMEDATA\\music\\tone.ogg", toneOnly()}}));
    MemoryMapManager::createMemoryMapManager(archive.c_str());
    ASSERT_TRUE(Kestrix::memoryMap()->isUseDat());
    char path[] = "GAMEDATA\\music\\tone.ogg";
    audio.loadBGM("PACKED", path);
    audio.playBGM("PACKED", true, 0.5);
    const auto packed = platform::audio::pull(SECOND * 3);
    ASSERT_EQ(loose.size(), packed.size());
    // The same bytes must decode to identical samples, so no tolerance is given. Comparing inside
    // EXPECT_TRUE avoids printing 264600 floats on a failure.
    EXPECT_TRUE(loose == packed);
    // Guards against two equal but silent outputs. The window lies past the piece's end at 2 s, so
    // it also shows that the packed piece loops.
    EXPECT_GT(level(packed, 2.0, 3.0), 0.2);
    EXPECT_TRUE(messages().empty());
}

TEST_F(Music, BadStreamsGiveTheirMessageAndRegisterNothing)
{
    const std::string archive = (dir / "GAMEDATA.dat").string();
    Bytes cutHeaders = toneOnly();
    // The first 300 bytes end inside the Vorbis headers, so decoding can never start.
    cutHeaders.resize(300);
    Bytes cutAudio = toneOnly();
    // Keeps 60 percent of the stream: the headers are whole and the audio breaks off.
    cutAudio.resize(cutAudio.size() * 6 / 10);
    Bytes damaged = toneOnly();
    // Changes every 97th byte from the middle onward and leaves the first half as it was. XOR with
    // a value other than zero is sure to alter the byte.
    for (std::size_t i = damaged.size() / 2; i < damaged.size(); i += 97)
        damaged[i] ^= 0x5A;
    audio_test::writeFile(archive,
                          audio_test::makeArchive({{"not_vorbis", audio_test::makeWav(1, RATE, 16, {0.1f, 0.2f})},
                                                   {"cut_headers", cutHeaders},
                                                   {"cut_audio", cutAudio},
                                                   {"damaged", damaged}}));
    // The archive is written but not yet in use, so this load and the next one go to loose files.
    // Junk and a missing file give the same message.
    load("JUNK", "junk.ogg", Bytes(500, 7));
    char missingLoose[] = "GAMEDATA\\music\\missing.ogg";
    audio.loadBGM("MISSING", missingLoose);
    EXPECT_EQ(messages(), (std::vector<std::string>{"oggファイルの読み込みに失敗しました。",
                                                    "oggファイルの読み込みに失敗しました。"}));

    MemoryMapManager::createMemoryMapManager(archive.c_str());
    ASSERT_TRUE(Kestrix::memoryMap()->isUseDat());
    // Emptied before each step, so that every comparison sees only the messages of its own load.
    platform::clearRecordedMessageBoxes();
    char notVorbis[] = "not_vorbis";
    audio.loadBGM("A", notVorbis);
    EXPECT_EQ(messages(), std::vector<std::string>{"Vorbisでないデータを読もうとしました。"});

    platform::clearRecordedMessageBoxes();
    char missingEntry[] = "GAMEDATA\\music\\missing.ogg";
    audio.loadBGM("B", missingEntry);
    EXPECT_EQ(messages(), std::vector<std::string>{"oggファイルの読み込みに失敗しました。"});

    platform::clearRecordedMessageBoxes();
    char headers[] = "cut_headers";
    audio.loadBGM("C", headers);
    // Whether a message appears is left open here; what counts is that the key stays unregistered,
    // as checked below.
    EXPECT_LE(messages().size(), 1u);
    for (const char* key : {"JUNK", "MISSING", "A", "B", "C"})
        EXPECT_EQ(audio.findBGM(key), nullptr) << key;

    // Streams cut or damaged after their headers play what they can and
    // keep looping without hanging. (Damage may also be caught at opening.)
    char cut[] = "cut_audio";
    audio.loadBGM(cut, cut);
    EXPECT_NE(audio.findBGM(cut), nullptr);
    char bad[] = "damaged";
    audio.loadBGM(bad, bad);
    for (char* entry : {cut, bad}) {
        SCOPED_TRACE(entry);
        // The damaged stream may have been refused at opening, and then there is nothing to play.
        if (!audio.findBGM(entry))
            continue;
        audio.playBGM(entry, true, 0.0);
        // Three seconds run past the two-second piece, so the loop has to get over the broken
        // part. The sound is not judged, only that the pull returns.
        platform::audio::pull(SECOND * 3);
        audio.stopBGM(entry);
    }
}

TEST_F(Music, VoiceAndSubmitFailuresGiveTheirMessages)
{
    // The fault hits one call only. As the failed load registers nothing, the same key can be
    // loaded again below.
    platform::fault::failNext("CreateSourceVoice");
    load("MAIN", "tone.ogg", toneOnly());
    EXPECT_EQ(messages(), std::vector<std::string>{"ソースボイスの生成に失敗しました。"});
    EXPECT_EQ(audio.findBGM("MAIN"), nullptr);

    platform::clearRecordedMessageBoxes();
    load("MAIN", "tone.ogg", toneOnly());
    // Armed after the load, so it is the first submission made by playBGM that fails.
    platform::fault::failNext("SubmitSourceBuffer");
    audio.playBGM("MAIN", true, 0.0);
    EXPECT_EQ(messages(), std::vector<std::string>{"ソースボイスのサブミットに失敗しました。"});
}

TEST_F(Music, ReportsFromTheAudioThreadWaitForTheGameThread)
{
    load("MAIN", "tone.ogg", toneOnly());
    audio.playBGM("MAIN", true, 0.0);
    // The next submission happens in a callback on the engine thread.
    platform::fault::failNext("SubmitSourceBuffer");
    // 100 ms is longer than the two queued buffers, so a buffer ends and the callback makes the
    // submission that fails.
    platform::audio::pull(SECOND / 10);
    platform::audio::raiseVoiceError(nullptr, E_FAIL);
    platform::audio::pull(SECOND / 10);
    EXPECT_TRUE(messages().empty());
    // The game thread's regular call shows the stored reports, in the order in which they
    // happened.
    audio.manageSE();
    EXPECT_EQ(messages(), (std::vector<std::string>{"ソースボイスのサブミットに失敗しました。",
                                                    "ストリーミング再生中にエラーが発生しました。"}));
}

// A deadlock here shows as a test that never ends, not as a failed expectation.
TEST_F(Music, GameCallsAndEngineCallbacksDoNotBlockEachOther)
{
    load("MAIN", "tone.ogg", toneOnly());
    audio.playBGM("MAIN", true, 0.0);
    std::atomic<bool> done{false};
    std::thread mixer([&] {
        while (!done)
            platform::audio::pull(512);
    });
    for (int i = 0; i < 300; ++i) {
        // Even rounds pause and odd rounds resume, while the mixer thread keeps taking audio.
        audio.pauseBGM("MAIN", i % 2 == 0);
        audio.setVolumeBGM("MAIN", 0.5f);
        // Six times, at rounds 0, 50 and so on to 250, the track is removed and replaced while the
        // mixer may be inside its callbacks.
        if (i % 50 == 0) {
            audio.stopBGM("MAIN");
            load("MAIN", "tone.ogg", toneOnly());
            audio.playBGM("MAIN", true, 0.0);
        }
    }
    // Must come before the join, because the mixer's loop ends only when it sees this flag.
    done = true;
    mixer.join();
    EXPECT_TRUE(messages().empty());
}

// A piece opened ahead on a worker (the header, the decoder's set-up and the
// first block) is heard exactly as one opened on the spot, also when its
// stream ends inside that first block; one that cannot be opened ahead is
// loaded as usual, with the usual message, once.
TEST_F(Music, OpenedAheadSoundsTheSameAndFailsAsUsual)
{
    const Bytes empty = audio_test::makeOgg(2, RATE, {});
    // 0.01 s is 441 frames, 1764 bytes of 16-bit stereo, well below one 4096-byte buffer.
    const Bytes blip = audio_test::makeOgg(2, RATE, audio_test::tone(0.01, RATE, 2, 440.0, 0.5f));
    const PlayCase cases[] = {
        {"looping at its loop point", &quietThenTone(), true, 1.0},
        {"not looping", &quietThenTone(), false, 0.0},
        {"shorter than one block", &blip, true, 0.0},
        {"empty stream", &empty, true, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        audio_test::writeFile(dir / "piece.ogg", *c.bytes);
        const std::string path = (dir / "piece.ogg").string();
        std::vector<float> heard[2];
        for (int ahead = 0; ahead < 2; ++ahead) {
            if (ahead) {
                audio.prepareBGM(path.c_str());
                // Waits for the worker, so the comparison really covers the finished piece and not
                // one still being opened.
                while (!audio.preparedBGMReady())
                    std::this_thread::yield();
            }
            audio.loadBGM("MAIN", path.c_str());
            ASSERT_NE(audio.findBGM("MAIN"), nullptr);
            audio.playBGM("MAIN", c.loop, c.loopPoint);
            // 2.5 seconds take in the seam at 2 s, where a wrong position after the first block
            // would show.
            heard[ahead] = platform::audio::pull(SECOND * 5 / 2);
            audio.stopBGM("MAIN");
        }
        EXPECT_TRUE(heard[0] == heard[1]);
    }
    EXPECT_TRUE(messages().empty());

    audio_test::writeFile(dir / "junk.ogg", Bytes(500, 7));
    const std::string junk = (dir / "junk.ogg").string();
    // There is no wait this time: the load must cope with a worker that may still be busy and
    // still give the message just once.
    audio.prepareBGM(junk.c_str());
    audio.loadBGM("JUNK", junk.c_str());
    EXPECT_EQ(messages(), std::vector<std::string>{"oggファイルの読み込みに失敗しました。"});
    EXPECT_EQ(audio.findBGM("JUNK"), nullptr);

    platform::clearRecordedMessageBoxes();
    // The file still holds the last case's stream, the one without samples.
    const std::string path = (dir / "piece.ogg").string();
    audio.prepareBGM(path.c_str());
    platform::fault::failNext("CreateSourceVoice");
    audio.loadBGM("MAIN", path.c_str());
    EXPECT_EQ(messages(), std::vector<std::string>{"ソースボイスの生成に失敗しました。"});
    EXPECT_EQ(audio.findBGM("MAIN"), nullptr);
}

// From the archive the worker copies the entry itself; a piece prepared
// from an archive that has been replaced since is read from the new one,
// and a loose file written anew since is read again.
TEST_F(Music, OpenedAheadFollowsTheFileAsItIsAtTheLoad)
{
    auto waitForPrepared = [&] {
        while (!audio.preparedBGMReady())
            std::this_thread::yield();
    };
    // Plays once without looping and then clears the table, so the next load under the same key is
    // not ignored. The failed lookup is only EXPECT, since ASSERT cannot be used in a lambda that
    // returns a value.
    auto heardFor = [&](const char* path) {
        audio.loadBGM("MAIN", path);
        EXPECT_NE(audio.findBGM("MAIN"), nullptr);
        audio.playBGM("MAIN", false, 0.0);
        const std::vector<float> heard = platform::audio::pull(SECOND * 3 / 2);
        audio.clearBGMHashTable();
        return heard;
    };
    char path[] = "GAMEDATA\\music\\piece.ogg";

    // The two archives hold different pieces under one name. The first second is loud in this one
    // and silent in the second, which tells where the sound came from.
    const std::string first = (dir / "first.dat").string();
    audio_test::writeFile(first, audio_test::makeArchive({{path, toneOnly()}}));
    MemoryMapManager::createMemoryMapManager(first.c_str());
    ASSERT_TRUE(Kestrix::memoryMap()->isUseDat());
    audio.prepareBGM(path);
    waitForPrepared();
    EXPECT_GT(level(heardFor(path), 0.0, 1.0), 0.2);

    audio.prepareBGM(path);
    waitForPrepared();
    const std::string second = (dir / "second.dat").string();
    audio_test::writeFile(second, audio_test::makeArchive({{path, quietThenTone()}}));
    MemoryMapManager::createMemoryMapManager(second.c_str());
    ASSERT_TRUE(Kestrix::memoryMap()->isUseDat());
    EXPECT_LT(level(heardFor(path), 0.0, 1.0), QUIET);

    // Naming an archive that does not exist puts the loose files back in use.
    MemoryMapManager::createMemoryMapManager("no-archive-here.dat");
    audio_test::writeFile(dir / "loose.ogg", toneOnly());
    const std::string loose = (dir / "loose.ogg").string();
    audio.prepareBGM(loose.c_str());
    waitForPrepared();
    std::filesystem::remove(dir / "loose.ogg");
    audio_test::writeFile(dir / "loose.ogg", quietThenTone());
    // Moves the time five seconds on, so the new file differs from the prepared one even if both
    // were written within one step of the file clock.
    std::filesystem::last_write_time(dir / "loose.ogg",
                                     std::filesystem::last_write_time(dir / "loose.ogg") + std::chrono::seconds(5));
    EXPECT_LT(level(heardFor(loose.c_str()), 0.0, 1.0), QUIET);
    EXPECT_TRUE(messages().empty());
}

TEST(MusicMessages, EachDecoderErrorHasItsMessage)
{
    audio_test::NullAudioScope scope;
    // Neither an engine nor a path is needed to turn a decoder's code into a message.
    BGMObject track(nullptr, nullptr);
    EXPECT_FALSE(track.hasVoice());
    // A null message stands for a code that must show no box at all.
    const struct {
        int code;
        const char* message;
    } cases[] = {
        {OV_EREAD, "oggファイル読み込み時にエラーが発生しました。"},
        {OV_EFAULT, "ogg読み込み関連のヒープ、またはスタックが破壊されています。"},
        {OV_ENOTVORBIS, "Vorbisでないデータを読もうとしました。"},
        {OV_EBADHEADER, "無効なVorbisヘッダです。"},
        {OV_EVERSION, "Vorbisのバージョンが異なります。"},
        {OV_EIMPL, nullptr},
        {OV_HOLE, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        platform::clearRecordedMessageBoxes();
        track.showOggErrorMessage(c.code);
        if (c.message)
            EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(messages().empty());
    }
}

TEST(MusicMemoryStream, ReadsAndSeeksInsideItsCopy)
{
    audio_test::NullAudioScope scope;
    audio_test::TempDir dir;
    const std::string archive = (dir / "GAMEDATA.dat").string();
    audio_test::writeFile(archive, audio_test::makeArchive({{"tone.ogg", toneOnly()}}));
    MemoryMapManager::createMemoryMapManager(archive.c_str());
    char path[] = "tone.ogg";
    // Without an engine the track has no voice, but its copy is open.
    BGMObject track(nullptr, path);
    EXPECT_FALSE(track.hasVoice());

    const Bytes& bytes = toneOnly();
    const auto size = static_cast<long>(bytes.size());
    // The layout the callbacks expect: a pointer to the owning track, then the stream's bytes.
    // Positions count from the first byte after the pointer.
    std::vector<BYTE> block(sizeof(BGMObject*) + bytes.size());
    BGMObject* owner = &track;
    std::memcpy(block.data(), &owner, sizeof(owner));
    std::memcpy(block.data() + sizeof(owner), bytes.data(), bytes.size());
    void* b = block.data();
    EXPECT_EQ(BGMObject::getBGMObjByBuffer(b), &track);

    EXPECT_EQ(BGMObject::seek(b, 0, SEEK_END), 0);
    EXPECT_EQ(BGMObject::tell(b), size);
    // Seeking past the end fails and leaves the position at the end.
    EXPECT_EQ(BGMObject::seek(b, 10, SEEK_END), -1);
    EXPECT_EQ(BGMObject::tell(b), size);
    // Seeking before the start fails too, but the position is then 0 and not the end where it
    // stood.
    EXPECT_EQ(BGMObject::seek(b, -5, SEEK_SET), -1);
    EXPECT_EQ(BGMObject::tell(b), 0);
    EXPECT_EQ(BGMObject::seek(b, 4, 7), -1);
    EXPECT_EQ(BGMObject::seek(b, (ogg_int64_t(1) << 32) + 4, SEEK_SET), 0);  // low 32 bits
    EXPECT_EQ(BGMObject::tell(b), 4);
    EXPECT_EQ(BGMObject::seek(b, 2, SEEK_CUR), 0);
    EXPECT_EQ(BGMObject::tell(b), 6);

    char out[8] = {};
    // A null target or an item size of zero reads nothing and does not move the position, so the
    // real read below still starts at byte 6.
    EXPECT_EQ(BGMObject::read(nullptr, 1, 4, b), 0u);
    EXPECT_EQ(BGMObject::read(out, 0, 4, b), 0u);
    EXPECT_EQ(BGMObject::read(out, 1, 4, b), 4u);
    EXPECT_EQ(std::memcmp(out, bytes.data() + 6, 4), 0);
    // Near the end only whole items are read.
    BGMObject::seek(b, -7, SEEK_END);
    // Seven bytes are left and an item is three bytes: two items fit, so 2 is returned, six bytes
    // are copied and one stays unread.
    EXPECT_EQ(BGMObject::read(out, 3, 100, b), 2u);
    EXPECT_EQ(BGMObject::tell(b), size - 1);
    EXPECT_EQ(BGMObject::close(b), 0);
}

} // namespace
