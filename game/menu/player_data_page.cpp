/*
 * Runs the records page as a small state machine over character, difficulty (cursor) and view. The
 * first update after enter builds the panels, later ones read input, and a cancel starts a
 * countdown back to page 1. Each change of selection goes through reloadList, which reads the data
 * again and adds new row effects for it. Old rows are not removed here: the effects hold a pointer
 * to the page and have to notice the change themselves.
 */
#include "game/menu/player_data_page.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

#include <kestrix/file_manager.h>
#include <platform/win32.h>

#include "game/framework/application.h"
#include "game/framework/effect_manager.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/save_data.h"
#include "game/menu/pause_pages.h"
#include "game/menu/title_effects.h"
#include "game/menu/records_lists.h"
#include "game/menu/result_panels.h"

namespace {

using namespace pause_menu;

void addEffect(std::shared_ptr<Effect> effect)
{
    if (g_effectManager)
        g_effectManager->add(std::move(effect), 2);
}

// The whole script, from the archive or else the loose file; false when
// neither can be read.
bool readScript(const std::string& path, std::string& text)
{
    if (auto entry = Kestrix::FileManager::getMemInStream(path)) {
        text = entry->str();
        return true;
    }
    // Binary mode keeps carriage returns in the text, so loadSpellHistory strips them line by
    // line.
    std::ifstream loose(platform::loosePath(path), std::ios::binary);
    if (!loose)
        return false;
    text.assign(std::istreambuf_iterator<char>(loose), std::istreambuf_iterator<char>());
    return true;
}

std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    // An empty line gives no fields at all, and a trailing comma adds no empty last field. An
    // empty field in the middle is kept, so "1,,3" gives three fields and the second later fails
    // parseInteger.
    while (std::getline(in, field, ','))
        fields.push_back(field);
    return fields;
}

// An optional sign, then digits only.
bool parseInteger(const std::string& text, int& value)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    // Rejects empty text and a lone sign. Nine digits at most keep the value within an int, since
    // 999999999 is below 2147483647. On failure the caller's value is left untouched.
    if (i == text.size() || text.size() - i > 9)
        return false;
    for (std::size_t j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9')
            return false;
    value = std::atoi(text.c_str());
    return true;
}

} // namespace

std::string spellHistoryPath(int character)
{
    static const char LETTERS[] = {'f', 'h', 'p'};
    // An index outside 0 to 2 falls back to the first letter, so the path is always well formed.
    // Index 1 gives the file ending in "_h.csv".
    const char letter = character >= 0 && character < 3 ? LETTERS[character] : 'f';
    return std::string("GAMEDATA\\scenario\\spell_card_history_") + letter + ".csv";
}

// Opens with the second difficulty and the first character in the score view, whatever cursor the
// caller passes. The panels wait for the first update, which recognises a fresh entry by frame
// being 0.
void PlayerDataPage::enter(int* currentPageIndex, int)
{
    if (currentPageIndex)
        *currentPageIndex = PAGE_NUMBER;
    addPageHeader(this, 4, true);
    cursor = 1;
    characterIndex = 0;
    viewIndex = 0;
    frame = 0;
    closing = false;
    decisionFrames = 0;
}

void PlayerDataPage::createEffects()
{
    addEffect(std::make_shared<EF_tri_icon>(65.0, 80.0, 2, this));
    addEffect(std::make_shared<EF_tri_icon>(195.0, 80.0, 3, this));
    addEffect(std::make_shared<EF_tri_icon>(320.0, 100.0, 0, this));
    addEffect(std::make_shared<EF_tri_icon>(320.0, 135.0, 1, this));
    // The 0 here and the 1 for the difficulty below repeat the characterIndex and cursor set by
    // enter; change them together.
    addEffect(std::make_shared<EF_result_character>(STG_LEFT + 98, 80.0, 0, this));
    addEffect(std::make_shared<EF_result_difficulty>(SCREEN_CENTER_X, 117.0, 1, this));
    // The play statistics do not depend on the selection, so they are loaded once here and not by
    // reloadList.
    loadPlayData();
    addEffect(std::make_shared<EF_result_guide>(SCREEN_CENTER_X, 445.0, this));
    loadScoreSummary();
}

void PlayerDataPage::reloadList()
{
    if (viewIndex == 0)
        loadScoreSummary();
    else
        loadSpellHistory();
}

void PlayerDataPage::readInput()
{
    const bool up = directionActs(0);
    const bool down = directionActs(1);
    const bool left = directionActs(2);
    const bool right = directionActs(3);
    if (up || down) {
        // Up wins when both directions act in one frame. Going up from 0 lands on 3, and going
        // down is wrapped to the same 0 to 3 range.
        cursor = up ? (cursor == 0 ? 3 : cursor - 1) : wrapIndex(cursor + 1, 0, 3);
        playMenuSE("SELECT");
        addEffect(std::make_shared<EF_result_difficulty>(SCREEN_CENTER_X, 117.0, cursor, this));
        reloadList();
    }
    if (left || right) {
        characterIndex = left ? (characterIndex == 0 ? 2 : characterIndex - 1) : wrapIndex(characterIndex + 1, 0, 2);
        playMenuSE("SELECT");
        addEffect(std::make_shared<EF_result_character>(STG_LEFT + 98, 80.0, characterIndex, this));
        // If a vertical and a horizontal direction act in the same frame, the list is loaded
        // twice, and this second load has both changes.
        reloadList();
    }
    // The latch makes a held Return switch the view once rather than on every frame. It is
    // released below on the first frame that Return is up.
    if (firstFrame(4) || (!enterLatch && keyDown(KEY_RETURN))) {
        playMenuSE("DECIDE");
        viewIndex = (viewIndex + 1) % 2;
        reloadList();
        enterLatch = true;
    } else if (firstFrame(5) || firstFrame(8)) {
        playMenuSE("CANCEL");
        // Nothing in the page clears this again before the next enter, and update stops reading
        // input once it is set.
        closing = true;
    }
    if (!keyDown(KEY_RETURN))
        enterLatch = false;
}

void PlayerDataPage::update()
{
    if (frame == 0) {
        createEffects();
    } else if (closing) {
        // The equality makes the page change happen once, on the 30th update after the cancel.
        if (++decisionFrames == 30 && owner)
            owner->changePage(1);
    } else if (frame > 30) {
        readInput();
    }
    ++frame;
    // Runs after the page's own step, so the effects see this frame's cursor, view and closing
    // values.
    if (g_effectManager)
        g_effectManager->update();
}

void PlayerDataPage::loadPlayData()
{
    const SaveDataRecord record = readSaveDataRecord();
    addEffect(std::make_shared<EF_result_info>(SCREEN_CENTER_X - 70, 380.0, this, record.playCount, record.clearCount,
        record.playHours, record.playMinutes, record.playSeconds));
}

void PlayerDataPage::loadScoreSummary()
{
    const std::array<ScoreRecord, 10> records = readScoreBlock(characterIndex, cursor);
    for (int r = 0; r < 10; ++r) {
        const ScoreRecord& entry = records[static_cast<std::size_t>(r)];
        // Rows stand 18 apart, from y 176 for the first to 338 for the tenth.
        addEffect(std::make_shared<EF_player_data_list>(this, r, entry.name, entry.score, entry.year, entry.month,
            entry.day, entry.hour, entry.minute, entry.stage, entry.slowdown, STG_CENTER_X + 10, 176.0 + 18.0 * r));
    }
}

// Scans the character's script for the line whose first field names the difficulty, then turns the
// rows below it into effects until "END", the row limit or the end of the text. If the script
// cannot be read, it shows an error and adds no rows.
void PlayerDataPage::loadSpellHistory()
{
    std::string text;
    if (!readScript(spellHistoryPath(characterIndex), text)) {
        showErrorMessage(SPELL_HISTORY_READ_FAILED_MESSAGE);
        return;
    }
    // A byte-order mark is not part of the first line.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);

    static const char* const MARKERS[] = {"EASY", "NORMAL", "HARD", "LUNATIC"};
    const std::string marker = MARKERS[wrapIndex(cursor, 0, 3)];
    std::istringstream lines(text);
    std::string line;
    bool inBlock = false;
    int rows = 0;
    // The limit counts rows shown, not lines read, so skipped lines do not use it up.
    while (rows < spellRowLimit && std::getline(lines, line)) {
        // Without this, a bare "END" or marker line from a file with Windows line endings would
        // not match.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> fields = splitFields(line);
        const std::string first = fields.empty() ? std::string() : fields[0];
        if (!inBlock) {
            // The marker line itself is consumed here and is never parsed as a row.
            inBlock = first == marker;
            continue;
        }
        if (first == "END")
            break;
        int values[4] = {};
        bool valid = fields.size() >= 4;
        for (int i = 0; valid && i < 4; ++i)
            valid = parseInteger(fields[static_cast<std::size_t>(i)], values[i]);
        // A row that is not four numbers shows nothing.
        if (!valid)
            continue;
        auto info = std::make_shared<SpellInformation>();
        info->number = values[0];
        info->sheet = values[1];
        info->cell = values[2];
        // The fourth number is not displayed as such; it is the index under which this character's
        // attempts and captures are looked up.
        const SpellStatsRecord stats = readSpellStats(characterIndex, values[3]);
        info->attempts = stats.attempts;
        info->captures = stats.captures;
        addEffect(std::make_shared<EF_spell_history_list>(this, info, SCREEN_CENTER_X - 163, 165.0 + 21.0 * rows));
        // Advanced only for valid rows, so a bad line leaves no gap in the list. The tenth row
        // stands at 165 + 21 * 9 = 354.
        ++rows;
    }
}
