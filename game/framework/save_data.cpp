/*
 * Keeps the settings, play totals, rankings, spell-card counts and music unlocks in four
 * little-endian files of fixed layout. Reads ask SaveWriter for content still under way before
 * they open a file, so a counter read just after a background write already has its new value.
 * Field updates read the whole file, patch it in memory and pass it on whole, either written at
 * once or given to the background writer. createDefaultSaveData has to come first, because a field
 * update does not create a missing file. Background failures surface later, through
 * reportSaveFailures and finishSaveWrites.
 */
#include "game/framework/save_data.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <vector>

#include <platform/file_replace.h>
#include <platform/win32.h>

#include "game/framework/application.h"
#include "game/framework/save_writer.h"

namespace {

// --- Raw file access -----------------------------------------------------
// Each operation opens and closes its own stream, in raw binary mode. A file
// whose new content is still being written in the background reads as that
// content.

// The file's full path, so that a write finished later still finds it when
// the working folder has changed in between.
std::string pathOf(const char* gamePath)
{
    // The result is also the key under which SaveWriter is asked for pending content, so readers
    // and writers must both build their paths here. If no absolute path can be formed, the
    // relative one is used.
    std::string path = platform::loosePath(gamePath);
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full.string();
}

// Reads up to size bytes at offset into out (zero-filled first); returns how
// many bytes were read, 0 when the file cannot be opened.
std::size_t readAt(const char* gamePath, std::size_t offset, std::uint8_t* out, std::size_t size)
{
    // Callers that ignore the returned count, such as readScoreBlock and readMusicUnlockFile, rely
    // on these zeros for whatever the file does not hold.
    std::fill(out, out + size, std::uint8_t{0});
    std::vector<std::uint8_t> pending;
    if (SaveWriter::instance().pendingContent(pathOf(gamePath), pending)) {
        // Without this check the subtraction below would wrap round for an offset past the end.
        if (offset >= pending.size())
            return 0;
        const std::size_t got = std::min(size, pending.size() - offset);
        std::copy_n(pending.begin() + static_cast<std::ptrdiff_t>(offset), got, out);
        return got;
    }
    std::FILE* file = std::fopen(pathOf(gamePath).c_str(), "rb");
    if (!file)
        return 0;
    std::size_t got = 0;
    // fseek takes a long, so an offset that does not fit is refused instead of being converted to
    // some other position.
    if (offset <= static_cast<std::size_t>(std::numeric_limits<long>::max())
        && std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0)
        got = std::fread(out, 1, size, file);
    std::fclose(file);
    return got;
}

// The whole content of a file; false when it cannot be opened or read.
bool readWhole(const char* gamePath, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    if (SaveWriter::instance().pendingContent(pathOf(gamePath), bytes))
        return true;
    std::FILE* file = std::fopen(pathOf(gamePath).c_str(), "rb");
    if (!file)
        return false;
    std::uint8_t chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    // fread returns 0 at the end of the file and on an error alike, and only ferror tells them
    // apart; it must be asked before the stream is closed. A part taken for the whole would be
    // written back by writeFields and cut the file short.
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// The file is written whole, through a temporary file renamed over it, so
// that a crash at any moment leaves the old file or the new one; here and
// now, after every write still under way, for callers that report a
// failure.
bool writeWhole(const char* gamePath, const std::vector<std::uint8_t>& bytes)
{
    // An older background write that finished after this one would put back the content it was
    // made from, so the queue is emptied first.
    SaveWriter::instance().drain();
    return platform::replaceFile(pathOf(gamePath), bytes.data(), bytes.size());
}

// How writeFields hands over the new content.
enum class Write { Now, InBackground };

// Bytes of one field and where they go.
struct FieldBytes {
    // The data is borrowed: it must stay valid until writeFields returns. That is enough for
    // background writes too, because the bytes are copied into the file image before the image is
    // handed over.
    std::size_t offset;
    const std::uint8_t* data;
    std::size_t size;
};

// Updates fields of an existing file (no creation) in one write; every other
// byte stays, and a field past the end extends the file with zeros. False on
// any failure, the file then unchanged. In the background a file that
// already holds the fields is not written again, false means only that the
// file cannot be read, and finishSaveWrites tells whether the write
// succeeded.
bool writeFields(const char* gamePath, std::initializer_list<FieldBytes> fields, Write when = Write::Now)
{
    std::vector<std::uint8_t> bytes;
    if (!readWhole(gamePath, bytes)) {
        // The callers of background writes may drop the result, so the failure is also noted with
        // the writer, where reportSaveFailures collects from.
        if (when == Write::InBackground)
            SaveWriter::instance().noteFailure(pathOf(gamePath));
        return false;
    }
    bool unchanged = true;
    for (const FieldBytes& field : fields) {
        // Growing the file counts as a change even when the new field is all zeros, since the
        // stored file is still shorter.
        if (bytes.size() < field.offset + field.size) {
            bytes.resize(field.offset + field.size, 0);
            unchanged = false;
        }
        // The comparison has to come before the copy below, which would make the two sides equal.
        // Once one field differs, the rest are no longer compared.
        unchanged = unchanged
            && std::equal(field.data, field.data + field.size,
                bytes.begin() + static_cast<std::ptrdiff_t>(field.offset));
        std::copy(field.data, field.data + field.size, bytes.begin() + static_cast<std::ptrdiff_t>(field.offset));
    }
    // A direct write goes ahead even when nothing changed, so its result tells whether the file
    // can be written now.
    if (when == Write::Now)
        return writeWhole(gamePath, bytes);
    // With nothing changed the answer is true and nothing is queued, as when a track that is
    // already unlocked is unlocked again.
    return unchanged || SaveWriter::instance().write(pathOf(gamePath), std::move(bytes));
}

// The single-field form of writeFields, with the same rules for missing files and failures.
bool writeAt(const char* gamePath, std::size_t offset, const std::uint8_t* data, std::size_t size,
    Write when = Write::Now)
{
    return writeFields(gamePath, {{offset, data, size}}, when);
}

// True only when the system says that nothing has this name. A link to nowhere counts as present,
// and so does a path whose status cannot be read, so completeWithDefaults does not write over
// either.
bool missing(const char* gamePath)
{
    std::error_code error;
    return std::filesystem::symlink_status(pathOf(gamePath), error).type() == std::filesystem::file_type::not_found;
}

// A missing file is created with its defaults, and one shorter than its
// layout (a first start cut short) is completed with the defaults of what
// it lacks; every byte it has stays. A file that exists but cannot be read
// is left alone. False when the file is not whole afterwards.
bool completeWithDefaults(const char* gamePath, std::vector<std::uint8_t> defaults)
{
    std::vector<std::uint8_t> bytes;
    if (readWhole(gamePath, bytes)) {
        // A file longer than the layout is accepted as it is and not trimmed.
        if (bytes.size() >= defaults.size())
            return true;
        // The stored bytes are laid over the defaults: a 20-byte file keeps its 20 bytes, and the
        // defaults supply everything from offset 20 on.
        std::copy(bytes.begin(), bytes.end(), defaults.begin());
    } else if (!missing(gamePath)) {
        return false;
    }
    return writeWhole(gamePath, defaults);
}

// --- Little-endian fields -----------------------------------------------

void putU16(std::uint8_t* p, std::uint16_t v)
{
    // Shifts fix the byte order whatever the machine's own is: 0x1234 is stored as 34 12.
    p[0] = static_cast<std::uint8_t>(v & 0xFFu);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void putU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFFu);
}

void putU64(std::uint8_t* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFFu);
}

std::uint16_t getU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t getU32(const std::uint8_t* p)
{
    std::uint32_t v = 0;
    // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
}

std::uint64_t getU64(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    // The widening to 64 bits matters here, as the shifts go up to 56, more than a 32-bit int
    // allows.
    for (int i = 0; i < 8; ++i)
        v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}

// The int32 at offset; 0 when it cannot be read whole.
std::int32_t readInt32(const char* gamePath, std::size_t offset)
{
    std::uint8_t bytes[4];
    // A partial read is dropped whole, because the bytes that did arrive would form a different
    // number.
    if (readAt(gamePath, offset, bytes, sizeof bytes) != sizeof bytes)
        return 0;
    return static_cast<std::int32_t>(getU32(bytes));
}

bool writeInt32(const char* gamePath, std::size_t offset, std::int32_t value, Write when = Write::Now)
{
    std::uint8_t bytes[4];
    // The cast keeps the bit pattern, so a negative value comes back unchanged through readInt32.
    putU32(bytes, static_cast<std::uint32_t>(value));
    return writeAt(gamePath, offset, bytes, sizeof bytes, when);
}

// Adds one without overflow: the largest value stays as it is, and a negative stored value is
// treated as zero, so -5 becomes 1.
std::int32_t incrementSaturated(std::int32_t value)
{
    if (value < 0)
        return 1;
    return value == std::numeric_limits<std::int32_t>::max() ? value : value + 1;
}

// --- Ranking texts --------------------------------------------------------

// Plain decimal, no sign or leading zeros; a number too long for the field
// (which must keep room for its NUL) is stored as the largest that fits.
std::string fieldNumber(long long value, std::size_t width)
{
    if (value < 0)
        value = 0;
    std::string text = std::to_string(value);
    // The width includes the NUL and must be at least 1. In a field of width 4, 1234 does not fit
    // and is stored as 999.
    if (text.size() > width - 1)
        text.assign(width - 1, '9');
    return text;
}

// blockOffset checks nothing itself, so each function taking a character and difficulty asks this
// first. It also turns away the -1 that characterIndex and difficultyIndex give for unknown names.
bool validBlock(int character, int difficulty)
{
    return character >= 0 && character < ScoreFileEntry::CHARACTER_COUNT && difficulty >= 0
        && difficulty < ScoreFileEntry::DIFFICULTY_COUNT;
}

std::size_t blockOffset(int character, int difficulty)
{
    return static_cast<std::size_t>(character) * ScoreFileEntry::CHARACTER_SIZE
        + static_cast<std::size_t>(difficulty) * ScoreFileEntry::BLOCK_SIZE;
}

bool validSpellEntry(int character, int slot)
{
    return character >= 0 && character < SpellStatsRecord::CHARACTER_COUNT && slot >= 0
        && slot < SpellStatsRecord::SLOT_COUNT;
}

std::int32_t clampCount(std::int32_t value)
{
    return std::clamp(value, std::int32_t{0}, SpellStatsRecord::MAX_COUNT);
}

// Applied both when a volume is read and when it is saved, so neither a damaged file nor an odd
// argument yields a value outside 0 to 100.
std::int32_t clampVolume(std::int32_t value)
{
    return std::clamp(value, std::int32_t{0}, std::int32_t{100});
}

} // namespace

// --- Records ------------------------------------------------------------------

SaveDataRecord SaveDataRecord::defaults()
{
    SaveDataRecord record;
    // The fields not set here keep the values that SaveDataRecord gives them by itself.
    record.bgmVolume = 50;
    record.seVolume = 50;
    return record;
}

std::array<std::uint8_t, ScoreFileEntry::SIZE> ScoreFileEntry::encode(const ScoreRecord& record)
{
    // Starts as all zeros, which supplies the NUL after each text and fills any bytes that no
    // field covers.
    std::array<std::uint8_t, SIZE> bytes{};
    for (std::size_t i = 0; i < record.name.size(); ++i)
        putU16(bytes.data() + NAME_OFFSET + 2 * i, record.name[i]);
    putU64(bytes.data() + SCORE_OFFSET, record.score);
    // The order must match TEXT_OFFSET and TEXT_WIDTH, the same list in decode, and the width
    // indexes used in registerScore.
    const std::string* texts[7] = {&record.year, &record.month, &record.day, &record.hour, &record.minute,
        &record.stage, &record.slowdown};
    for (std::size_t t = 0; t < 7; ++t) {
        // At most width - 1 characters, so the NUL always fits.
        const std::size_t length = std::min(texts[t]->size(), TEXT_WIDTH[t] - 1);
        std::copy_n(texts[t]->begin(), length, bytes.begin() + static_cast<std::ptrdiff_t>(TEXT_OFFSET[t]));
    }
    return bytes;
}

ScoreRecord ScoreFileEntry::decode(const std::uint8_t* bytes)
{
    ScoreRecord record;
    for (std::size_t i = 0; i < record.name.size(); ++i)
        record.name[i] = getU16(bytes + NAME_OFFSET + 2 * i);
    record.score = getU64(bytes + SCORE_OFFSET);
    std::string* texts[7] = {&record.year, &record.month, &record.day, &record.hour, &record.minute,
        &record.stage, &record.slowdown};
    for (std::size_t t = 0; t < 7; ++t) {
        // Up to the first NUL, and never past the field.
        const auto* begin = reinterpret_cast<const char*>(bytes + TEXT_OFFSET[t]);
        // A field filled to its last byte without a NUL is taken at its full width, so a damaged
        // file cannot lead the search into the next field.
        const auto* end = std::find(begin, begin + TEXT_WIDTH[t], '\0');
        texts[t]->assign(begin, end);
    }
    return record;
}

ScoreRecord ScoreFileEntry::defaultRecord(int place)
{
    ScoreRecord record;
    record.name.fill(DEFAULT_NAME_CELL);
    // Place 0 gets 1,000,000 and place 9 gets 100,000. The table thus starts in descending order,
    // which registerScore needs for its search.
    record.score = static_cast<std::uint64_t>(10 - place) * 100000u;
    record.year = "----";
    record.month = "--";
    record.day = "--";
    record.hour = "--";
    record.minute = "--";
    record.stage.assign(1, '-');
    record.slowdown = "---";
    return record;
}

// --- Creation and music room -------------------------------------------

bool createDefaultSaveData()
{
    const SaveDataRecord d = SaveDataRecord::defaults();
    std::vector<std::uint8_t> data(SaveDataRecord::SIZE, 0);
    // The position in this list is the position in the file, four bytes each, so it must agree
    // with the offsets that readSaveDataRecord uses.
    const std::int32_t fields[8] = {d.bgmVolume, d.seVolume, d.playCount, d.clearCount, d.playSeconds,
        d.playMinutes, d.playHours, d.lastStageIndex};
    for (std::size_t i = 0; i < 8; ++i)
        putU32(data.data() + 4 * i, static_cast<std::uint32_t>(fields[i]));
    data[SaveDataRecord::ALL_CLEAR_OFFSET] = d.allClear;

    std::vector<std::uint8_t> scores;
    scores.reserve(ScoreFileEntry::FILE_SIZE);
    // Each pair of character and difficulty gets the same ten default entries, one block after
    // another.
    for (int block = 0; block < ScoreFileEntry::CHARACTER_COUNT * ScoreFileEntry::DIFFICULTY_COUNT; ++block) {
        for (int place = 0; place < ScoreFileEntry::PLACE_COUNT; ++place) {
            const auto entry = ScoreFileEntry::encode(ScoreFileEntry::defaultRecord(place));
            scores.insert(scores.end(), entry.begin(), entry.end());
        }
    }

    // The caller's one message about the files also covers what play then
    // cannot keep in the two it changes.
    auto completePlayFile = [](const char* gamePath, std::size_t size) {
        if (completeWithDefaults(gamePath, std::vector<std::uint8_t>(size, 0)))
            return true;
        SaveWriter::instance().noteFailure(pathOf(gamePath), true);
        return false;
    };
    bool ok = completeWithDefaults(DATA_SVD_PATH, std::move(data));
    // The call stands before && ok so that it runs even after an earlier failure: one bad file
    // does not keep the others from being created.
    ok = completePlayFile(MUSIC_SVD_PATH, MusicUnlockFile::TRACK_COUNT) && ok;
    ok = completeWithDefaults(SCORES_SVD_PATH, std::move(scores)) && ok;
    ok = completePlayFile(SPELL_SVD_PATH, SpellStatsRecord::FILE_SIZE) && ok;
    return ok;
}

bool unlockMusicTrack(int track)
{
    if (track < 0 || track >= MusicUnlockFile::TRACK_COUNT)
        return false;
    const std::uint8_t one = 1;
    // Each track has one byte, at its own index. A true result means that the write was queued or
    // not needed, not that it has reached the disk.
    return writeAt(MUSIC_SVD_PATH, static_cast<std::size_t>(track), &one, 1, Write::InBackground);
}

MusicUnlockFile readMusicUnlockFile()
{
    MusicUnlockFile file;
    // The count is not needed: tracks beyond the end of a short or missing file stay 0, which is
    // the state before unlockMusicTrack sets its 1.
    readAt(MUSIC_SVD_PATH, 0, file.unlocked.data(), file.unlocked.size());
    return file;
}

// --- data.svd ----------------------------------------------------------

SaveDataRecord readSaveDataRecord()
{
    std::uint8_t bytes[SaveDataRecord::SIZE];
    const std::size_t got = readAt(DATA_SVD_PATH, 0, bytes, sizeof bytes);
    // A field that the file holds only in part reads as 0.
    auto field = [&](std::size_t offset) {
        return got >= offset + 4 ? static_cast<std::int32_t>(getU32(bytes + offset)) : 0;
    };
    SaveDataRecord record;
    // The volumes are brought into range here, but the counters are returned as stored, even if
    // negative; incrementSaturated and savePlayTime deal with such values when they next write.
    record.bgmVolume = clampVolume(field(SaveDataRecord::BGM_VOLUME_OFFSET));
    record.seVolume = clampVolume(field(SaveDataRecord::SE_VOLUME_OFFSET));
    record.playCount = field(SaveDataRecord::PLAY_COUNT_OFFSET);
    record.clearCount = field(SaveDataRecord::CLEAR_COUNT_OFFSET);
    record.playSeconds = field(SaveDataRecord::PLAY_SECONDS_OFFSET);
    record.playMinutes = field(SaveDataRecord::PLAY_MINUTES_OFFSET);
    record.playHours = field(SaveDataRecord::PLAY_HOURS_OFFSET);
    record.lastStageIndex = field(SaveDataRecord::LAST_STAGE_OFFSET);
    record.allClear = got > SaveDataRecord::ALL_CLEAR_OFFSET ? bytes[SaveDataRecord::ALL_CLEAR_OFFSET] : 0;
    return record;
}

bool saveBgmVolume(int percent)
{
    return writeInt32(DATA_SVD_PATH, SaveDataRecord::BGM_VOLUME_OFFSET, clampVolume(percent));
}

bool saveSeVolume(int percent)
{
    return writeInt32(DATA_SVD_PATH, SaveDataRecord::SE_VOLUME_OFFSET, clampVolume(percent));
}

bool savePlayCount(int stageIndex)
{
    std::uint8_t count[4];
    std::uint8_t stage[4];
    // A count that cannot be read is taken as 0. If the whole file is unreadable, writeFields
    // fails as well and nothing is stored.
    putU32(count, static_cast<std::uint32_t>(incrementSaturated(readInt32(DATA_SVD_PATH, SaveDataRecord::PLAY_COUNT_OFFSET))));
    putU32(stage, static_cast<std::uint32_t>(stageIndex));
    // Count and stage go out in one write, so an interruption cannot leave one updated without the
    // other.
    return writeFields(DATA_SVD_PATH,
        {{SaveDataRecord::PLAY_COUNT_OFFSET, count, 4}, {SaveDataRecord::LAST_STAGE_OFFSET, stage, 4}});
}

bool saveClearCount(bool cleared)
{
    // Not having cleared the game is no failure: the file is left alone and the answer is true.
    if (!cleared)
        return true;
    std::uint8_t count[4];
    putU32(count, static_cast<std::uint32_t>(incrementSaturated(readInt32(DATA_SVD_PATH, SaveDataRecord::CLEAR_COUNT_OFFSET))));
    const std::uint8_t one = 1;
    // The clear count and the all-clear flag change together in one write; later clears set the
    // flag to 1 again.
    return writeFields(DATA_SVD_PATH,
        {{SaveDataRecord::CLEAR_COUNT_OFFSET, count, 4}, {SaveDataRecord::ALL_CLEAR_OFFSET, &one, 1}});
}

bool savePlayTime(std::int64_t elapsedMs)
{
    const std::int64_t seconds = readInt32(DATA_SVD_PATH, SaveDataRecord::PLAY_SECONDS_OFFSET);
    const std::int64_t minutes = readInt32(DATA_SVD_PATH, SaveDataRecord::PLAY_MINUTES_OFFSET);
    const std::int64_t hours = readInt32(DATA_SVD_PATH, SaveDataRecord::PLAY_HOURS_OFFSET);
    // Fractions of a second are dropped, so 1999 ms adds 1 second. A negative time, as from a
    // clock set back, adds nothing.
    const std::int64_t elapsedSeconds = std::max<std::int64_t>(elapsedMs / 1000, 0);

    // In 64 bits, so that nonsense stored values cannot overflow; a negative
    // total (nonsense fields) counts from zero.
    std::int64_t total = 60 * (minutes + 60 * hours) + seconds + elapsedSeconds;
    total = std::max<std::int64_t>(total, 0);
    // The total is split again with carries: 1 h 59 min 50 s plus 15 s is 7205 seconds, giving 2 h
    // 0 min 5 s. Only the hours can outgrow their field, so only they are capped.
    const std::int64_t newHours = std::min<std::int64_t>(total / 3600, std::numeric_limits<std::int32_t>::max());
    const auto newMinutes = static_cast<std::int32_t>((total / 60) % 60);
    const auto newSeconds = static_cast<std::int32_t>(total % 60);

    std::uint8_t bytes[12];
    putU32(bytes, static_cast<std::uint32_t>(newSeconds));
    putU32(bytes + 4, static_cast<std::uint32_t>(newMinutes));
    putU32(bytes + 8, static_cast<std::uint32_t>(newHours));
    // Seconds, minutes and hours are written as one run of 12 bytes, so their fields must stay
    // next to each other in this order.
    return writeAt(DATA_SVD_PATH, SaveDataRecord::PLAY_SECONDS_OFFSET, bytes, sizeof bytes);
}

// --- Play measurements -------------------------------------------------

namespace {
// Replaces the system clock while it is set; null, also accepted by useWallClock, means the system
// clock. The function must return units of 100 ns, as currentTime100ns does.
std::int64_t (*g_wallClock)() = nullptr;
} // namespace

void useWallClock(std::int64_t (*clock)())
{
    g_wallClock = clock;
}

std::int64_t currentTime100ns()
{
    if (g_wallClock)
        return g_wallClock();
    using namespace std::chrono;
    // Counts ten-millionths of a second from the epoch of system_clock. This clock can be adjusted
    // while the game runs, so a later reading may be smaller than an earlier one.
    return duration_cast<duration<std::int64_t, std::ratio<1, 10000000>>>(system_clock::now().time_since_epoch())
        .count();
}

std::int64_t elapsedMilliseconds(std::int64_t startTime100ns, std::int64_t now100ns)
{
    // One millisecond is 10,000 units of 100 ns; the rest is cut off.
    return (now100ns - startTime100ns) / 10000;
}

// Gives the percentage of the elapsed time that goes beyond what the played frames need at 60 per
// second. For 3600 frames the expected time is 60,000 ms; if 80,000 ms went by, the result is 25.
int computeSlowdownRate(std::int64_t startTime100ns, std::int64_t now100ns, int playedFrames)
{
    const std::int64_t elapsed = elapsedMilliseconds(startTime100ns, now100ns);
    if (elapsed == 0)
        return 0;
    // The integer division counts whole seconds of play only: 119 frames are expected to take 1000
    // ms.
    const std::int64_t expected = static_cast<std::int64_t>(playedFrames / 60) * 1000;
    const double percent = 100.0 * (1.0 - static_cast<double>(expected) / static_cast<double>(elapsed));
    // Running faster than expected gives a negative percentage, which is reported as no slowdown.
    if (!(percent > 0.0))
        return 0;
    // A negative elapsed time makes the percentage exceed 100, possibly by far, and converting a
    // double that does not fit an int is undefined.
    if (percent >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(percent);
}

// --- Ranking -----------------------------------------------------------

int characterIndex(std::string_view name)
{
    // The position of a name selects its block in the score and spell files, so a changed order
    // would assign stored records to other characters. The match is exact, including case.
    static constexpr std::string_view NAMES[] = {"FERRIN", "HALDE", "POMELIN"};
    for (int i = 0; i < 3; ++i)
        if (name == NAMES[i])
            return i;
    return -1;
}

int difficultyIndex(std::string_view name)
{
    // As with the characters, the position is part of the file layout, and spellSlot adds it to a
    // card's base.
    static constexpr std::string_view NAMES[] = {"EASY", "NORMAL", "HARD", "LUNATIC", "ABYSS"};
    for (int i = 0; i < 5; ++i)
        if (name == NAMES[i])
            return i;
    return -1;
}

std::array<ScoreRecord, 10> readScoreBlock(int character, int difficulty)
{
    // An invalid character or difficulty gets these blank records, not an error.
    std::array<ScoreRecord, 10> records{};
    if (!validBlock(character, difficulty))
        return records;
    std::uint8_t bytes[ScoreFileEntry::BLOCK_SIZE];
    // Whatever the file lacks arrives as zeros and decodes to score 0 and empty texts, so the
    // caller always gets ten records.
    readAt(SCORES_SVD_PATH, blockOffset(character, difficulty), bytes, sizeof bytes);
    for (std::size_t place = 0; place < records.size(); ++place)
        records[place] = ScoreFileEntry::decode(bytes + place * ScoreFileEntry::SIZE);
    return records;
}

bool loadHighScore(int character, int difficulty, std::uint64_t& hiScore)
{
    if (!validBlock(character, difficulty))
        return false;
    std::uint8_t bytes[8];
    // The score of the block's first entry is the highest, because registerScore keeps the block
    // in descending order. On failure hiScore keeps the value that the caller gave it.
    if (readAt(SCORES_SVD_PATH, blockOffset(character, difficulty) + ScoreFileEntry::SCORE_OFFSET, bytes, 8) != 8)
        return false;
    hiScore = getU64(bytes);
    return true;
}

ScoreDate currentScoreDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    ScoreDate date;
    // The C library counts years from 1900 and months from 0.
    date.year = local.tm_year + 1900;
    date.month = local.tm_mon + 1;
    date.day = local.tm_mday;
    date.hour = local.tm_hour;
    date.minute = local.tm_min;
    return date;
}

// Inserts a score into its block of ten and writes the block back at once. The name is left at its
// default cells for writeScoreName to fill in, using the place returned here.
ScoreRegistration registerScore(int character, int difficulty, std::uint64_t score, int stageIndex,
    int slowdownPercent, const ScoreDate& date, int* place)
{
    if (!validBlock(character, difficulty))
        return ScoreRegistration::NotRanked;

    std::array<ScoreRecord, 10> records = readScoreBlock(character, difficulty);

    std::size_t p = 0;
    // Only strictly greater scores stay ahead, so a tie goes to the newcomer: in a default table
    // 900,000 takes place 1 and the old 900,000 moves to place 2.
    while (p < records.size() && records[p].score > score)
        ++p;
    if (p == records.size())
        return ScoreRegistration::NotRanked;

    // Goes from the bottom up, so that each record is copied before it is overwritten; the former
    // last one drops out.
    for (std::size_t i = records.size() - 1; i > p; --i)
        records[i] = records[i - 1];
    // This slot still holds a copy of the record that moved down, so every field that encode
    // stores has to be set anew below.
    ScoreRecord& entry = records[p];
    entry.name.fill(ScoreFileEntry::DEFAULT_NAME_CELL);
    entry.score = score;
    entry.year = fieldNumber(date.year, ScoreFileEntry::TEXT_WIDTH[0]);
    entry.month = fieldNumber(date.month, ScoreFileEntry::TEXT_WIDTH[1]);
    entry.day = fieldNumber(date.day, ScoreFileEntry::TEXT_WIDTH[2]);
    entry.hour = fieldNumber(date.hour, ScoreFileEntry::TEXT_WIDTH[3]);
    entry.minute = fieldNumber(date.minute, ScoreFileEntry::TEXT_WIDTH[4]);
    // Stages are stored counting from 1, so index 0 is kept as "1".
    entry.stage = fieldNumber(static_cast<long long>(stageIndex) + 1, ScoreFileEntry::TEXT_WIDTH[5]);
    entry.slowdown = fieldNumber(slowdownPercent, ScoreFileEntry::TEXT_WIDTH[6]);

    std::uint8_t bytes[ScoreFileEntry::BLOCK_SIZE];
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto encoded = ScoreFileEntry::encode(records[i]);
        std::copy(encoded.begin(), encoded.end(), bytes + i * ScoreFileEntry::SIZE);
    }
    // The whole block goes out in one write, so the file never holds a half-shifted table. On
    // failure the place is not reported.
    if (!writeAt(SCORES_SVD_PATH, blockOffset(character, difficulty), bytes, sizeof bytes))
        return ScoreRegistration::WriteFailed;
    // Counts from 0, as writeScoreName expects it; a caller that does not need it may pass null.
    if (place)
        *place = static_cast<int>(p);
    return ScoreRegistration::Ranked;
}

bool writeScoreName(int character, int difficulty, int place, const std::array<std::uint16_t, 8>& name)
{
    if (!validBlock(character, difficulty) || place < 0 || place >= ScoreFileEntry::PLACE_COUNT)
        return false;
    std::uint8_t bytes[16];
    for (std::size_t i = 0; i < name.size(); ++i)
        putU16(bytes + 2 * i, name[i]);
    // The 16 bytes go to the very start of the entry, so the name has to remain its first field.
    // Score and date are left as they are.
    return writeAt(SCORES_SVD_PATH,
        blockOffset(character, difficulty) + static_cast<std::size_t>(place) * ScoreFileEntry::SIZE, bytes,
        sizeof bytes);
}

// --- Spell-card history -------------------------------------------------

int spellSlot(int base, int difficulty)
{
    // Without this check an unknown difficulty of -1 would land in a neighbouring slot: base 10
    // would give 9, which passes the range test below.
    if (difficulty < 0)
        return -1;
    const int slot = base + difficulty;
    return slot >= 0 && slot < SpellStatsRecord::SLOT_COUNT ? slot : -1;
}

std::size_t spellStatsOffset(int character, int slot)
{
    // Does no checking; the functions here call validSpellEntry before they use the result.
    return static_cast<std::size_t>(character) * SpellStatsRecord::BLOCK_SIZE
        + static_cast<std::size_t>(slot) * SpellStatsRecord::SIZE;
}

SpellStatsRecord readSpellStats(int character, int slot)
{
    SpellStatsRecord record;
    if (!validSpellEntry(character, slot))
        return record;
    std::uint8_t bytes[SpellStatsRecord::SIZE];
    // An entry cut off by the end of the file is treated like an invalid one: the record keeps its
    // initial values and no half-read counter is used.
    if (readAt(SPELL_SVD_PATH, spellStatsOffset(character, slot), bytes, sizeof bytes) != sizeof bytes)
        return record;
    // Attempts come first and captures four bytes later, the same offsets that addSpellAttempt and
    // addSpellCapture pass on.
    record.attempts = clampCount(static_cast<std::int32_t>(getU32(bytes)));
    record.captures = clampCount(static_cast<std::int32_t>(getU32(bytes + 4)));
    return record;
}

namespace {

bool addSpellCounter(int character, int slot, std::size_t fieldOffset)
{
    if (!validSpellEntry(character, slot))
        return false;
    const std::size_t offset = spellStatsOffset(character, slot) + fieldOffset;
    // Reading back at once works although the writes run in the background: readAt sees the
    // pending content, so two attempts in quick succession both count.
    const std::int32_t count = clampCount(readInt32(SPELL_SVD_PATH, offset));
    // At the maximum the value stays the same, so writeFields finds nothing to change and reports
    // success without queueing a write.
    return writeInt32(SPELL_SVD_PATH, offset, std::min(count + 1, SpellStatsRecord::MAX_COUNT), Write::InBackground);
}

} // namespace

bool addSpellAttempt(int character, int slot)
{
    return addSpellCounter(character, slot, 0);
}

bool addSpellCapture(int character, int slot)
{
    return addSpellCounter(character, slot, 4);
}

// --- Writes under way -------------------------------------------------------

void reportSaveFailures()
{
    // Only the spell history and the music unlocks are written in the
    // background; the file's name tells them apart.
    const std::filesystem::path spellFile = platform::loosePath(SPELL_SVD_PATH);
    for (const std::string& path : SaveWriter::instance().takeNewFailures()) {
        // Only the last part of each path is compared, because pathOf gives the writer absolute
        // paths while spellFile may be relative.
        const bool spell = std::filesystem::path(path).filename() == spellFile.filename();
        showErrorMessage(spell ? SPELL_SAVE_FAILED_MESSAGE : MUSIC_SAVE_FAILED_MESSAGE);
    }
}

void waitForSaveWrites()
{
    SaveWriter::instance().drain();
}

bool finishSaveWrites()
{
    // Brings the outcome of the background writes, which the true returned by unlockMusicTrack or
    // addSpellAttempt could not yet tell.
    return SaveWriter::instance().finish();
}

bool saveWritesPending()
{
    return SaveWriter::instance().busy();
}
