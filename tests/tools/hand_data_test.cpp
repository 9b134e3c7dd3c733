// The hand-written game data: every HLSL source compiles with the game's
// compiler for both shader models, every CSV script has the shape its reader
// expects, and the manifest names each of these files where it lies.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kestrix/file_manager.h>
#include <platform/d3dx.h>

#include "tools/datagen/datagen.h"

namespace fs = std::filesystem;

namespace {

// ORVALE_DATA_DIR is a macro set by the build. Every path that the tests below compare with the
// manifest's source column is taken relative to this folder.
const fs::path kGameData = fs::path(ORVALE_DATA_DIR) / "GAMEDATA";

// Matches the extension exactly, dot included. A folder that is absent gives an empty list rather
// than an exception, so a caller that needs files must check for that itself.
std::vector<fs::path> filesUnder(const fs::path& folder, const std::string& extension)
{
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting keeps the failures of a run in the same
    // order everywhere.
    std::sort(files.begin(), files.end());
    return files;
}

// generic_string writes forward slashes on every platform, the form in which the manifest test
// looks names up among the listed sources.
std::string relativeName(const fs::path& file)
{
    return fs::relative(file, kGameData).generic_string();
}

// --- shaders -------------------------------------------------------------------

struct Stage {
    const char* folder;
    const char* entry;
    // The profile without its shader model: "vs_" followed by "5_0" gives "vs_5_0".
    const char* profile;
};

const Stage kStages[] = {
    {"VertexShader", "VS", "vs_"},
    {"PixelShader", "PS", "ps_"},
    {"GeometryShader", "GS", "gs_"},
};

// Decides by the first component of the path below line_hlsl, so PixelShader/a/b.hlsl is a pixel
// shader however deep it lies. A file directly in line_hlsl has its own name as first component
// and yields nullptr. The result points into kStages and is not to be freed.
const Stage* stageOf(const fs::path& file)
{
    const fs::path relative = fs::relative(file, kGameData / "line_hlsl");
    for (const Stage& stage : kStages)
        if (!relative.empty() && *relative.begin() == stage.folder)
            return &stage;
    return nullptr;
}

// Compiler messages may or may not count a closing zero in the buffer size; strnlen stops at
// whichever comes first, the zero or the end of the buffer.
std::string blobText(ID3D10Blob* blob)
{
    if (!blob)
        return "(no message)";
    const char* text = static_cast<const char*>(blob->GetBufferPointer());
    return std::string(text, strnlen(text, blob->GetBufferSize()));
}

TEST(HandData, EveryShaderCompilesForBothShaderModels)
{
    const auto shaders = filesUnder(kGameData / "line_hlsl", ".hlsl");
    // Without this check a missing shader folder would let the test pass with nothing compiled.
    ASSERT_FALSE(shaders.empty());
    for (const fs::path& file : shaders) {
        const Stage* stage = stageOf(file);
        // Must end the test, because stage is dereferenced just below.
        ASSERT_NE(stage, nullptr) << relativeName(file) << " lies outside the three shader folders";
        for (const char* model : {"5_0", "4_0"}) {
            const std::string profile = std::string(stage->profile) + model;
            // Both start as null so that the check and blobText can tell a blob the compiler never
            // handed back from a real one.
            ID3D10Blob* code = nullptr;
            ID3D10Blob* errors = nullptr;
            const HRESULT hr = D3DX11CompileFromFileA(file.string().c_str(), nullptr, nullptr, stage->entry,
                                                      profile.c_str(), 0, 0, nullptr, &code, &errors, nullptr);
            EXPECT_TRUE(SUCCEEDED(hr) && code && code->GetBufferSize() > 0)
                << relativeName(file) << " (" << profile << "):\n" << blobText(errors);
            // Each round gets new blobs, so they are released here, after the failure message
            // above has read the errors.
            platform::safeRelease(code);
            platform::safeRelease(errors);
        }
    }
}

// --- manifest ------------------------------------------------------------------

TEST(HandData, ManifestNamesEveryHandWrittenFileWhereItLies)
{
    // Checks in both directions: first each hlsl or csv row against the disk, collecting its
    // source in listed, then each such file on the disk against listed.
    std::vector<datagen::ManifestRow> rows;
    std::string error;
    ASSERT_TRUE(datagen::readManifest(std::string(ORVALE_DATA_DIR) + "/manifest.csv", rows, error)) << error;

    std::set<std::string> listed;
    for (const auto& row : rows) {
        if (row.kind != "hlsl" && row.kind != "csv")
            continue;
        const std::string prefix = "GAMEDATA\\";
        // rfind from position 0 matches only at the start, so this is a prefix test. It has to
        // stop the test, since the substr below cuts off the prefix's length unseen.
        ASSERT_EQ(row.path.rfind(prefix, 0), 0u) << row.path;
        const std::string expected = datagen::diskPath(row.path.substr(prefix.size()));
        EXPECT_EQ(row.source, expected) << "manifest line " << row.line;
        EXPECT_EQ(row.status, "hand") << row.path;
        listed.insert(row.source);
        // A folder that is present must hold every file the manifest puts in it.
        const fs::path file = kGameData / row.source;
        std::error_code ec;
        // A folder that is absent altogether is let pass; only a folder that exists with a file
        // lacking is a failure.
        if (fs::is_directory(file.parent_path(), ec)) {
            EXPECT_TRUE(fs::is_regular_file(file, ec)) << row.source << " is missing";
        }
    }
    for (const char* extension : {".hlsl", ".csv"}) {
        for (const fs::path& file : filesUnder(kGameData, extension)) {
            EXPECT_TRUE(listed.count(relativeName(file))) << relativeName(file) << " is not in the manifest";
        }
    }
}

// --- CSV scripts -----------------------------------------------------------------

using Line = std::vector<std::string>;

// Reads a script the way the game does: one line at a time with the game's
// CSV reader, after skipping `skip` lines.
std::vector<Line> readScript(const std::string& name, int skip)
{
    std::vector<Line> lines;
    std::ifstream stream(kGameData / "scenario" / name);
    // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
    // When the file does not open, the loop below is not entered and the caller gets no lines.
    EXPECT_TRUE(stream.is_open()) << name;
    bool first = true;
    // peek looks for the end before each read, so the line feed that closes the last line does not
    // lead to one more, empty read.
    while (stream && stream.peek() != std::char_traits<char>::eof()) {
        Line fields;
        // The skip applies to the first call alone; passing it each time would drop lines all
        // through the script.
        Kestrix::FileManager::readLineByCSV(stream, &fields, first ? skip : 0);
        first = false;
        // Lines without fields are dropped, so callers may use front() on each line, and line
        // counts leave such lines out.
        if (!fields.empty())
            lines.push_back(fields);
    }
    return lines;
}

std::string rawText(const std::string& name)
{
    // Binary mode keeps carriage returns in the text; in text mode Windows would turn CR LF into
    // LF and expectPlainLines could not see them.
    std::ifstream stream(kGameData / "scenario" / name, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Whole decimal integers as the readers take them: an optional sign, then digits.
bool isInteger(const std::string& field)
{
    std::size_t start = (!field.empty() && (field[0] == '-' || field[0] == '+')) ? 1 : 0;
    // The size test refuses an empty field and a lone sign: for "-" start is 1 and the size is 1.
    // For "-12" the digits are looked at from position 1.
    return field.size() > start && field.find_first_not_of("0123456789", start) == std::string::npos;
}

// strtod has to consume the whole field: "1.5" passes, "1.5s" stops at the s and fails. Forms such
// as "1e3" pass here though isInteger refuses them.
bool isNumber(const std::string& field)
{
    if (field.empty())
        return false;
    char* end = nullptr;
    std::strtod(field.c_str(), &end);
    return end == field.c_str() + field.size();
}

void expectPlainLines(const std::string& name)
{
    const std::string text = rawText(name);
    // Guards text.back() below. A failed ASSERT leaves only this helper, so the calling test
    // carries on after it.
    ASSERT_FALSE(text.empty()) << name;
    EXPECT_EQ(text.back(), '\n') << name << ": the last line must end with a line feed";
    EXPECT_EQ(text.find('\r'), std::string::npos) << name << ": carriage returns stay in the archive's fields";
}

// One conversation script for one player character: how many lines the talk
// phase reads, which text cells each speaker may use (the balloon count the
// phase starts from and the cells its sheet has), the portraits loaded for it
// and the lines whose portrait a stand shows as soon as it is made.
struct Conversation {
    std::string file;
    // Counted without the heading line, which the test skips.
    int lines;
    // The first cell this talk uses and the bound its cells stay below: a start of 2 with 3 cells
    // leaves room for one balloon, in cell 2.
    int playerStart, playerCells;
    int bossStart, bossCells;
    std::set<std::string> bossPortraits;
    std::set<int> playerPortraitBy;  // stand made when the index reaches n: the player spoke with a portrait in lines 1..n
    std::set<int> bossPortraitBy;
    std::string playerSheet;  // the images that carry the words, by speaker
    std::string bossSheet;
};

// One set serves all the talks of a stage, so a portrait listed here is accepted in each of them.
const std::set<std::string> kStage1Boss = {"TARROW01", "TARROW02"};
const std::set<std::string> kStage2Boss = {"TARROW01", "LISKET01", "LISKET02", "LISKET03",
                                           "LISKET04", "LISKET05", "LISKET06"};
const std::set<std::string> kStage3Boss = {"NEREL01", "NEREL02", "NEREL03", "NEREL04", "NEREL05",
                                           "VOSSA01", "VOSSA02", "VOSSA03", "VOSSA04"};

// Backslashes, because the sheet paths built from this are looked up by the manifest's own path
// column. It must stay above kConversations, as do the portrait sets: objects in one source file
// are initialised from top to bottom.
const std::string kTalk = "GAMEDATA\\img\\talk\\";

// Talks that share a sheet continue each other's cells: talk_stage1_1_f uses player cells 0 and 1
// of talk_b_fe.png, and talk_stage1_2_f goes on from cell 2. A change to the balloon count of one
// talk therefore moves the start of the next.
const Conversation kConversations[] = {
    // Stage 1: the opening talk and the defeat talk share one sheet per speaker.
    {"talk_stage1_1_f.csv", 5, 0, 2, 0, 2, kStage1Boss, {1}, {3}, kTalk + "stage1\\talk_b_fe.png", kTalk + "stage1\\talk_b_en_fe.png"},
    {"talk_stage1_1_h.csv", 5, 0, 2, 0, 2, kStage1Boss, {1}, {3}, kTalk + "stage1\\talk_b_ha.png", kTalk + "stage1\\talk_b_en_ha.png"},
    {"talk_stage1_1_p.csv", 5, 0, 2, 0, 2, kStage1Boss, {1}, {3}, kTalk + "stage1\\talk_b_po.png", kTalk + "stage1\\talk_b_en_po.png"},
    {"talk_stage1_2_f.csv", 1, 2, 3, 0, 0, kStage1Boss, {1}, {}, kTalk + "stage1\\talk_b_fe.png", kTalk + "stage1\\talk_b_en_fe.png"},
    {"talk_stage1_2_h.csv", 1, 2, 3, 0, 0, kStage1Boss, {1}, {}, kTalk + "stage1\\talk_b_ha.png", kTalk + "stage1\\talk_b_en_ha.png"},
    {"talk_stage1_2_p.csv", 2, 2, 4, 0, 0, kStage1Boss, {1}, {}, kTalk + "stage1\\talk_b_po.png", kTalk + "stage1\\talk_b_en_po.png"},
    // Stage 2: the mid-boss talk, then Lisket's opening and defeat talks.
    {"talk_stage2_1_f.csv", 3, 0, 2, 0, 1, kStage2Boss, {1}, {2}, kTalk + "stage2\\talk_m_fe.png", kTalk + "stage2\\talk_m_en.png"},
    {"talk_stage2_1_h.csv", 3, 0, 2, 0, 1, kStage2Boss, {1}, {2}, kTalk + "stage2\\talk_m_ha.png", kTalk + "stage2\\talk_m_en.png"},
    {"talk_stage2_1_p.csv", 3, 0, 2, 0, 1, kStage2Boss, {1}, {2}, kTalk + "stage2\\talk_m_po.png", kTalk + "stage2\\talk_m_en.png"},
    {"talk_stage2_2_f.csv", 9, 0, 4, 0, 4, kStage2Boss, {1}, {3}, kTalk + "stage2\\talk_b_fe.png", kTalk + "stage2\\talk_b_en_fe.png"},
    {"talk_stage2_2_h.csv", 7, 0, 4, 0, 2, kStage2Boss, {1}, {3}, kTalk + "stage2\\talk_b_ha.png", kTalk + "stage2\\talk_b_en_ha.png"},
    {"talk_stage2_2_p.csv", 8, 0, 4, 0, 3, kStage2Boss, {1}, {4}, kTalk + "stage2\\talk_b_po.png", kTalk + "stage2\\talk_b_en_po.png"},
    {"talk_stage2_3_f.csv", 4, 4, 6, 4, 6, kStage2Boss, {1}, {2}, kTalk + "stage2\\talk_b_fe.png", kTalk + "stage2\\talk_b_en_fe.png"},
    {"talk_stage2_3_h.csv", 6, 4, 7, 2, 5, kStage2Boss, {1}, {2}, kTalk + "stage2\\talk_b_ha.png", kTalk + "stage2\\talk_b_en_ha.png"},
    {"talk_stage2_3_p.csv", 6, 4, 7, 3, 6, kStage2Boss, {2}, {1}, kTalk + "stage2\\talk_b_po.png", kTalk + "stage2\\talk_b_en_po.png"},
    // Stage 3: the two bosses' opening talk and Vossa's defeat talk.
    {"talk_stage3_1_f.csv", 13, 0, 6, 0, 6, kStage3Boss, {1}, {2, 7}, kTalk + "stage3\\talk_b_fe_1.png", kTalk + "stage3\\talk_b_en_fe_1.png"},
    {"talk_stage3_1_h.csv", 15, 0, 7, 0, 7, kStage3Boss, {1}, {2, 8}, kTalk + "stage3\\talk_b_ha_1.png", kTalk + "stage3\\talk_b_en_ha_1.png"},
    {"talk_stage3_1_p.csv", 15, 0, 7, 0, 7, kStage3Boss, {1}, {2, 6}, kTalk + "stage3\\talk_b_po_1.png", kTalk + "stage3\\talk_b_en_po_1.png"},
    {"talk_stage3_2_f.csv", 8, 0, 4, 0, 4, kStage3Boss, {1}, {2}, kTalk + "stage3\\talk_b_fe_2.png", kTalk + "stage3\\talk_b_en_fe_2.png"},
    {"talk_stage3_2_h.csv", 8, 0, 4, 0, 4, kStage3Boss, {1}, {2}, kTalk + "stage3\\talk_b_ha_2.png", kTalk + "stage3\\talk_b_en_ha_2.png"},
    {"talk_stage3_2_p.csv", 10, 0, 4, 0, 4, kStage3Boss, {1}, {2}, kTalk + "stage3\\talk_b_po_2.png", kTalk + "stage3\\talk_b_en_po_2.png"},
};

std::set<std::string> playerPortraits(const std::string& file)
{
    // The character before ".csv", so "talk_stage1_1_f.csv" gives 'f'. Any letter but f and h is
    // taken as POMELIN.
    const char letter = file[file.size() - 5];
    const std::string name = letter == 'f' ? "FERRIN" : letter == 'h' ? "HALDE" : "POMELIN";
    const int count = letter == 'h' ? 3 : 5;
    std::set<std::string> keys;
    // The fixed "0" in front fits counts up to 9: HALDE has HALDE01 to HALDE03, the other two run
    // to 05.
    for (int i = 1; i <= count; ++i)
        keys.insert(name + "0" + std::to_string(i));
    return keys;
}

// The words a balloon shows are drawn from a cell of its speaker's sheet;
// the script keeps them in a tenth column, which the game does not read.
void putCell(std::map<std::string, std::map<int, std::string>>& sheets, const std::string& sheet, int cell,
             const Line& line)
{
    ASSERT_GE(line.size(), 10u) << "the words of the balloon";
    // emplace leaves an entry that is already there untouched, so the first talk to use a cell
    // sets its words, and a later one passes only with the same words.
    auto [it, added] = sheets[sheet].emplace(cell, line[9]);
    EXPECT_TRUE(added || it->second == line[9]) << sheet << " cell " << cell << " is shared by two different lines";
}

// Works in two passes. The scripts are walked first, which gives each balloon the next cell of its
// speaker's sheet and gathers the words by sheet and cell; then the manifest's rows are held
// against what was gathered.
TEST(HandData, ConversationScriptsFitTheirTalkPhases)
{
    std::map<std::string, std::map<int, std::string>> sheets;
    for (const Conversation& talk : kConversations) {
        SCOPED_TRACE(talk.file);
        expectPlainLines(talk.file);
        const auto lines = readScript(talk.file, 1);
        ASSERT_EQ(static_cast<int>(lines.size()), talk.lines) << "the talk phase reads exactly this many lines";

        const auto players = playerPortraits(talk.file);
        int playerBalloons = talk.playerStart;
        int bossBalloons = talk.bossStart;
        // Zero stands for no portrait yet, which is free because line indexes start at 1.
        int firstPlayerPortrait = 0;
        int firstBossPortrait = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            const int index = static_cast<int>(i) + 1;
            ASSERT_GE(line.size(), 2u) << "line " << index;
            // Such a line takes no cell and gives no portrait, but it still counts in the line
            // index.
            if (line[1] == "NOTHING")
                continue;
            ASSERT_GE(line.size(), 9u) << "line " << index << " shows a balloon and needs nine columns";
            for (int column = 4; column <= 8; ++column) {
                EXPECT_TRUE(isInteger(line[column])) << "line " << index << ", column " << column << ": " << line[column];
            }
            // Any speaker other than PLAYER is taken as the boss, so a misspelt name shows up as
            // an unknown boss portrait.
            if (line[0] == "PLAYER") {
                EXPECT_TRUE(players.count(line[1])) << "line " << index << ": no such player portrait " << line[1];
                putCell(sheets, talk.playerSheet, playerBalloons, line);
                // The comparison uses the cell before it is raised: with start 2 and 3 cells the
                // first balloon tests 2 < 3 and the second 3 < 3, which fails. putCell has to come
                // first, since it needs the cell not yet raised.
                EXPECT_LT(playerBalloons++, talk.playerCells) << "line " << index << ": the player's sheet has no cell left";
                if (!firstPlayerPortrait)
                    firstPlayerPortrait = index;
            } else {
                EXPECT_TRUE(talk.bossPortraits.count(line[1])) << "line " << index << ": no such boss portrait " << line[1];
                putCell(sheets, talk.bossSheet, bossBalloons, line);
                EXPECT_LT(bossBalloons++, talk.bossCells) << "line " << index << ": the boss's sheet has no cell left";
                if (!firstBossPortrait)
                    firstBossPortrait = index;
            }
        }
        for (int by : talk.playerPortraitBy) {
            EXPECT_TRUE(firstPlayerPortrait && firstPlayerPortrait <= by) << "the player's stand at line " << by << " has no portrait";
        }
        for (int by : talk.bossPortraitBy) {
            EXPECT_TRUE(firstBossPortrait && firstBossPortrait <= by) << "the boss's stand at line " << by << " has no portrait";
        }
    }

    // The text sheets the manifest makes carry exactly these words.
    std::vector<datagen::ManifestRow> rows;
    std::string error;
    ASSERT_TRUE(datagen::readManifest(std::string(ORVALE_DATA_DIR) + "/manifest.csv", rows, error)) << error;
    for (const auto& row : rows) {
        auto sheet = sheets.find(row.path);
        if (sheet == sheets.end())
            continue;
        const auto cells = datagen::splitList(row.text);
        // Together with the bound on cell below, this keeps cells[cell] in range. Cells that no
        // talk uses are not compared.
        ASSERT_EQ(static_cast<int>(cells.size()), row.rows) << row.path;
        for (const auto& [cell, text] : sheet->second) {
            ASSERT_LT(cell, row.rows) << row.path;
            EXPECT_EQ(cells[cell], text) << row.path << " cell " << cell;
        }
        // What remains in the map after the loop is then just the sheets that no manifest row
        // names, and each is reported below.
        sheets.erase(sheet);
    }
    for (const auto& [sheet, cells] : sheets) {
        ADD_FAILURE() << sheet << " is not in the manifest";
    }
}

TEST(HandData, MusicRoomListsFourPlayableTracks)
{
    expectPlainLines("music_room.csv");
    const auto lines = readScript("music_room.csv", 1);
    ASSERT_EQ(lines.size(), 4u);

    std::vector<datagen::ManifestRow> rows;
    std::string error;
    ASSERT_TRUE(datagen::readManifest(std::string(ORVALE_DATA_DIR) + "/manifest.csv", rows, error)) << error;
    // The pointers refer to elements of rows, so rows must not grow or be reordered while this map
    // is in use.
    std::map<std::string, const datagen::ManifestRow*> music;
    std::vector<std::vector<std::string>> titleSheets;
    for (const auto& row : rows) {
        if (row.kind == "ogg")
            music[row.path] = &row;
        if (row.path == "GAMEDATA\\img\\title\\music_title.png" || row.path == "GAMEDATA\\img\\title\\music_title_y.png")
            titleSheets.push_back(datagen::splitList(row.text));
    }
    // If a title sheet were absent from the manifest, the title loop below would check less and
    // still pass.
    EXPECT_EQ(titleSheets.size(), 2u);

    for (std::size_t track = 0; track < lines.size(); ++track) {
        const Line& line = lines[track];
        SCOPED_TRACE("track " + std::to_string(track));
        ASSERT_GE(line.size(), 7u);
        // Needed before music[line[1]] below: operator[] would add a null pointer for an unknown
        // file, and that would be dereferenced.
        ASSERT_TRUE(music.count(line[1])) << line[1] << " is no music file of the game";
        for (int column = 2; column <= 6; ++column) {
            EXPECT_TRUE(isNumber(line[column])) << "column " << column << ": " << line[column];
        }
        const datagen::ManifestRow& piece = *music[line[1]];
        EXPECT_DOUBLE_EQ(std::stod(line[2]), piece.loop) << "the loop point the game plays the piece with";
        EXPECT_GT(std::stod(line[3]), 0.0);
        EXPECT_GT(std::stod(line[4]), 0.0);
        // The list shows the track's title from the title sheets.
        for (const auto& titles : titleSheets) {
            // There are four tracks as well, so track is a valid index into titles.
            ASSERT_EQ(titles.size(), 4u);
            EXPECT_EQ(titles[track], line[0]);
        }
    }
}

// Slots of the spell cards in the history (each card: its base plus the
// difficulty index) and the rows of the stage's spell-name sheets.
constexpr int kSheetCells[] = {0, 9, 13, 21};
// Valid slots run from 0 to 67.
constexpr int kSpellSlots = 68;

TEST(HandData, SpellCardHistoriesListEachDifficulty)
{
    const char* const difficulties[] = {"EASY", "NORMAL", "HARD", "LUNATIC"};
    for (const char* file : {"spell_card_history_f.csv", "spell_card_history_h.csv", "spell_card_history_p.csv"}) {
        SCOPED_TRACE(file);
        expectPlainLines(file);
        // The loose copy is read from its second byte on: the first line is
        // never a marker.
        const auto lines = readScript(file, 0);
        ASSERT_FALSE(lines.empty());
        for (const char* difficulty : difficulties) {
            EXPECT_NE(lines.front().front(), difficulty);
        }

        for (int d = 0; d < 4; ++d) {
            SCOPED_TRACE(difficulties[d]);
            // Takes the first line whose first field is the difficulty; the fields after it are
            // not looked at.
            auto marker = std::find_if(lines.begin(), lines.end(),
                                       [&](const Line& line) { return line.front() == difficulties[d]; });
            ASSERT_NE(marker, lines.end());
            int rows = 0;
            std::set<int> slots;
            // A block ends at END, at the end of the file or after ten rows. The next difficulty's
            // marker does not end it: read as a row, it fails the checks below, so a shorter block
            // followed by another needs its END.
            for (auto it = marker + 1; it != lines.end() && it->front() != "END" && rows < 10; ++it, ++rows) {
                const Line& row = *it;
                ASSERT_GE(row.size(), 4u) << "row " << rows;
                for (int column = 0; column < 4; ++column) {
                    // Stops the test before std::stoi, which throws on a field that is no number.
                    ASSERT_TRUE(isInteger(row[column])) << "row " << rows << ", column " << column << ": " << row[column];
                }
                const int sheet = std::stoi(row[1]);
                const int cell = std::stoi(row[2]);
                const int slot = std::stoi(row[3]);
                // Sheets are numbered from 1, and entry 0 of kSheetCells is only a filler. This
                // has to hold before the table is indexed: sheet 2, for instance, allows cells 0
                // to 12.
                ASSERT_TRUE(sheet >= 1 && sheet <= 3) << "row " << rows;
                EXPECT_TRUE(cell >= 0 && cell < kSheetCells[sheet]) << "row " << rows;
                EXPECT_TRUE(slot >= 0 && slot < kSpellSlots) << "row " << rows;
                // The set is new for each difficulty, so a slot is looked for twice within one
                // block, not across blocks.
                EXPECT_TRUE(slots.insert(slot).second) << "row " << rows << ": slot " << slot << " listed twice";
            }
            EXPECT_GT(rows, 0);
            if (rows == 10) {
                // A full block needs no END; a longer one would be cut.
                auto next = marker + 11;
                // The ten rows lie at marker + 1 to marker + 10, so next is the line after them
                // and at most lines.end(). That case is tested first, because next->front() may
                // not be read there.
                EXPECT_TRUE(next == lines.end() || next->front() == "END"
                            || std::find(std::begin(difficulties), std::end(difficulties), next->front()) != std::end(difficulties));
            }
        }
    }
}

} // namespace
