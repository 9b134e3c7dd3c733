// The save files under SAVEDATA\: volumes and play statistics, music-room
// unlocks, the score ranking and the spell-card history. Every file is a
// flat run of little-endian fields. Only createDefaultSaveData creates a
// file; every other writer changes only its own fields of an existing file,
// and every reader yields 0 for what it cannot read. A file is always
// written whole, to a temporary file renamed over it, so that a crash
// leaves the old file or the new one. The folder SAVEDATA itself is never
// created by the game.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr char DATA_SVD_PATH[] = "SAVEDATA\\data.svd";
inline constexpr char MUSIC_SVD_PATH[] = "SAVEDATA\\music.svd";
inline constexpr char SCORES_SVD_PATH[] = "SAVEDATA\\scores.svd";
inline constexpr char SPELL_SVD_PATH[] = "SAVEDATA\\spell.svd";

// What the player is told when a save file cannot be written; the game goes
// on.
inline constexpr char SAVE_DATA_CREATE_FAILED_MESSAGE[] = "SAVEDATAフォルダにセーブデータを作成できません。";
inline constexpr char RECORDS_SAVE_FAILED_MESSAGE[] = "プレイ記録を保存できません。";
inline constexpr char RANKING_SAVE_FAILED_MESSAGE[] = "ランキングを保存できません。";
inline constexpr char SPELL_SAVE_FAILED_MESSAGE[] = "スペルカードの履歴を保存できません。";
inline constexpr char MUSIC_SAVE_FAILED_MESSAGE[] = "ミュージックルームの解放状況を保存できません。";

// data.svd: volumes and play statistics, 33 bytes.
struct SaveDataRecord {
    static constexpr std::size_t SIZE = 33;
    static constexpr std::size_t BGM_VOLUME_OFFSET = 0;
    static constexpr std::size_t SE_VOLUME_OFFSET = 4;
    static constexpr std::size_t PLAY_COUNT_OFFSET = 8;
    static constexpr std::size_t CLEAR_COUNT_OFFSET = 12;
    static constexpr std::size_t PLAY_SECONDS_OFFSET = 16;
    static constexpr std::size_t PLAY_MINUTES_OFFSET = 20;
    static constexpr std::size_t PLAY_HOURS_OFFSET = 24;
    static constexpr std::size_t LAST_STAGE_OFFSET = 28;
    static constexpr std::size_t ALL_CLEAR_OFFSET = 32;

    std::int32_t bgmVolume = 0; // percent, 0..100
    std::int32_t seVolume = 0; // percent, 0..100
    std::int32_t playCount = 0;
    std::int32_t clearCount = 0;
    std::int32_t playSeconds = 0; // 0..59
    std::int32_t playMinutes = 0; // 0..59
    std::int32_t playHours = 0;
    std::int32_t lastStageIndex = 0; // 0-based stage where the last recorded game ended
    std::uint8_t allClear = 0;

    // The values a new file is created with.
    static SaveDataRecord defaults();
};

// music.svd: one unlock flag per music-room track, 18 bytes.
struct MusicUnlockFile {
    static constexpr int TRACK_COUNT = 18;
    std::array<std::uint8_t, TRACK_COUNT> unlocked{};
};

// The in-memory form of one ranking entry: the name as glyph numbers of the
// name-entry grid, the score and seven texts.
struct ScoreRecord {
    std::array<std::uint16_t, 8> name{};
    std::uint64_t score = 0;
    std::string year;
    std::string month;
    std::string day;
    std::string hour;
    std::string minute;
    std::string stage;
    std::string slowdown;
};

// scores.svd: 3 characters x 4 difficulties x 10 entries of 47 bytes.
struct ScoreFileEntry {
    static constexpr std::size_t SIZE = 47;
    static constexpr std::size_t NAME_OFFSET = 0;
    static constexpr std::size_t SCORE_OFFSET = 16;
    // Offset and width of the seven texts, in ScoreRecord order; each text
    // ends in a NUL and is padded with zero bytes.
    static constexpr std::array<std::size_t, 7> TEXT_OFFSET = {24, 29, 32, 35, 38, 41, 43};
    static constexpr std::array<std::size_t, 7> TEXT_WIDTH = {5, 3, 3, 3, 3, 2, 4};
    static constexpr std::uint16_t DEFAULT_NAME_CELL = 63;
    static constexpr std::uint16_t EMPTY_NAME_CELL = 0xFFFF;

    static constexpr int CHARACTER_COUNT = 3;
    static constexpr int DIFFICULTY_COUNT = 4;
    static constexpr int PLACE_COUNT = 10;
    static constexpr std::size_t BLOCK_SIZE = SIZE * PLACE_COUNT; // 470
    static constexpr std::size_t CHARACTER_SIZE = BLOCK_SIZE * DIFFICULTY_COUNT; // 1880
    static constexpr std::size_t FILE_SIZE = CHARACTER_SIZE * CHARACTER_COUNT; // 5640

    static std::array<std::uint8_t, SIZE> encode(const ScoreRecord& record);
    static ScoreRecord decode(const std::uint8_t* bytes);
    // The default entry at place 0..9: default name, (10 - place) x 100000,
    // texts "----", "--", "--", "--", "--", "-", "---".
    static ScoreRecord defaultRecord(int place);
};

// spell.svd: for each character one block of 68 entries (every spell slot
// 0..67), blocks in character order.
struct SpellStatsRecord {
    static constexpr std::size_t SIZE = 8;
    static constexpr int SLOT_COUNT = 68;
    static constexpr int CHARACTER_COUNT = 3;
    static constexpr std::size_t BLOCK_SIZE = SIZE * SLOT_COUNT; // 544
    static constexpr std::size_t FILE_SIZE = BLOCK_SIZE * CHARACTER_COUNT; // 1632
    static constexpr std::int32_t MAX_COUNT = 999;

    std::int32_t attempts = 0; // 0..999
    std::int32_t captures = 0; // 0..999
};

// --- Writes under way ----------------------------------------------------
// The music unlocks and the spell-card counters change during play; their
// files are written in the background (see save_writer.h), in order, and
// read as their new content meanwhile. Every other writer writes at once,
// after those, and its caller reports a failure itself.

// Shows, on the game thread, one message for each of those two files whose
// change was lost (a failed write, or a file that could not be read) and of
// which the player has not been told; a file that keeps failing is told of
// once, until a write of it succeeds. Run every frame and at exit.
void reportSaveFailures();
// Waits for the background writes, leaving their failures to be reported.
void waitForSaveWrites();
// Waits for the background writes; false when a change was lost of which
// no one had been told (it then counts as told; the file keeps its old
// content).
bool finishSaveWrites();
// True while a background write is waiting or running.
bool saveWritesPending();

// --- Creation and music room -------------------------------------------

// Creates each of the four files that is missing, with its defaults, and
// completes one shorter than its layout with the defaults of what it lacks,
// keeping every byte it has; a whole file is left as it is, and so is one
// that cannot be read. False when a file is not whole afterwards (for
// example without the SAVEDATA folder); the caller tells the player, and
// the changes of play that such a file then loses are not told again.
bool createDefaultSaveData();

// Sets the unlock flag of a music-room track (0..17), in the background.
// False when the file cannot be read (a lost change, reported by
// reportSaveFailures) or the track is out of range.
bool unlockMusicTrack(int track);
MusicUnlockFile readMusicUnlockFile();

// --- data.svd ----------------------------------------------------------

// Every field as stored (0 where it cannot be read); the volumes are kept
// within 0..100.
SaveDataRecord readSaveDataRecord();
bool saveBgmVolume(int percent);
bool saveSeVolume(int percent);

// Adds one to the play count and stores the stage index (0-based).
bool savePlayCount(int stageIndex);
// Counts a cleared game: the clear count goes up by one and the all-clear
// flag is set. A game that did not clear writes nothing and returns true.
bool saveClearCount(bool cleared);
// Adds elapsed real time (milliseconds, whole seconds counted) to the
// stored play time.
bool savePlayTime(std::int64_t elapsedMilliseconds);

// --- Play measurements -------------------------------------------------

// The system clock in units of 100 nanoseconds since 1 January 1970. A
// headless run puts a clock of its own in its place, one that follows its
// frames, so that what the wall clock times (a new game's seed, a spell
// card's real seconds, the play time) repeats from run to run; null goes
// back to the system clock.
std::int64_t currentTime100ns();
void useWallClock(std::int64_t (*clock)());
// (now - start) / 10000, in milliseconds.
std::int64_t elapsedMilliseconds(std::int64_t startTime100ns, std::int64_t now100ns);
// The share of real time, in percent, that the whole seconds of the played
// frames (60 a second) do not cover; 0 when the game ran at full speed or
// when no time passed.
int computeSlowdownRate(std::int64_t startTime100ns, std::int64_t now100ns, int playedFrames);

// --- Ranking -----------------------------------------------------------

// Character index of "FERRIN", "HALDE", "POMELIN" (0..2), else -1.
int characterIndex(std::string_view name);
// Difficulty index of "EASY", "NORMAL", "HARD", "LUNATIC", "ABYSS" (0..4),
// else -1. The ranking has blocks for 0..3 only.
int difficultyIndex(std::string_view name);

// The ten entries of a ranking block, place 0 first; zero entries where the
// file cannot be read, or for a character or difficulty without a block.
std::array<ScoreRecord, 10> readScoreBlock(int character, int difficulty);

// The score at place 0 of the block; false (hiScore unchanged) when it
// cannot be read or the block does not exist.
bool loadHighScore(int character, int difficulty, std::uint64_t& hiScore);

// Local date and time of a ranking entry.
struct ScoreDate {
    int year = 0;
    int month = 0; // 1..12
    int day = 0; // 1..31
    int hour = 0; // 0..23
    int minute = 0; // 0..59
};
ScoreDate currentScoreDate();

enum class ScoreRegistration {
    NotRanked, // below place 9, or no block for the character and difficulty; the file is untouched
    Ranked, // the block was rewritten with the new entry
    WriteFailed, // the score would have ranked but the block could not be written
};

// Enters a score into the ranking of a character and difficulty: it takes
// the first place whose score is not greater (a tie ranks above), with the
// default name, the date, the 1-based stage and the slow-down percent.
// place receives the place taken (0..9) when it ranks.
ScoreRegistration registerScore(int character, int difficulty, std::uint64_t score, int stageIndex,
    int slowdownPercent, const ScoreDate& date, int* place = nullptr);

// Writes the eight name cells of one ranking entry.
bool writeScoreName(int character, int difficulty, int place, const std::array<std::uint16_t, 8>& name);

// --- Spell-card history -------------------------------------------------

// The slot of a spell card: its base plus the difficulty index; -1 when the
// difficulty is unknown (-1) or the slot falls outside 0..67.
int spellSlot(int base, int difficultyIndex);
// Byte offset of the entry of (character, slot).
std::size_t spellStatsOffset(int character, int slot);
// The counters as stored, within 0..999; zeros for an unknown character or
// slot, or what cannot be read.
SpellStatsRecord readSpellStats(int character, int slot);
// One more attempt / capture, never beyond 999, written in the background.
// An unknown character or slot, or a file that cannot be read (a lost
// change, reported by reportSaveFailures), writes nothing and returns
// false.
bool addSpellAttempt(int character, int slot);
bool addSpellCapture(int character, int slot);
