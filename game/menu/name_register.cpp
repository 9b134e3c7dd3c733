/*
 * Runs the name entry for a new score: the first frame builds the ranking rows and the glyph grid,
 * the next eight wait, and later ones edit the new row until END pads and saves it. The two pages
 * lend their frame, cursor, closing flag and decision counter through reference accessors, and
 * choose where effects go and which page follows. Ranking rows receive pointers into names and
 * length, so the entry must outlive them. resetEntry has to run before the first step, because
 * frame 0 is what triggers the building.
 */
#include "game/menu/name_register.h"

#include <string>

#include "game/framework/application.h"
#include "game/framework/effect_manager.h"
#include "game/framework/fade_effects.h"
#include "game/framework/globals.h"
#include "game/framework/scene_manager.h"
#include "game/menu/ranking_display.h"
#include "game/stg/stg_scene.h"

namespace {

using namespace pause_menu;

// An entry that could not be read from the file: every byte zero.
bool unreadEntry(const ScoreRecord& record)
{
    // A zero score alone is not enough: a record with score 0 but a year or stage was read from
    // the file.
    if (record.score != 0 || !record.year.empty() || !record.stage.empty())
        return false;
    for (std::uint16_t code : record.name)
        if (code != 0)
            return false;
    return true;
}

} // namespace

// --- Grid moves ---------------------------------------------------------------

int nameGridUp(int cell)
{
    // The grid is 13 * 7 = 91 cells, so adding 91 to a negative result lands in the same column of
    // the bottom row: 5 goes to -8, then 83. All four moves expect a cell in 0..90.
    cell -= NAME_GRID_COLUMNS;
    return cell < 0 ? cell + NAME_GRID_CELLS : cell;
}

int nameGridDown(int cell)
{
    cell += NAME_GRID_COLUMNS;
    // The reverse wrap: 83 goes to 96, then 5.
    return cell >= NAME_GRID_CELLS ? cell - NAME_GRID_CELLS : cell;
}

int nameGridLeft(int cell)
{
    // Wraps inside the row: 26 is a first column, so it goes to 38.
    return cell % NAME_GRID_COLUMNS == 0 ? cell + 12 : cell - 1;
}

int nameGridRight(int cell)
{
    // Column 12 is the last, so 38 goes back to 26.
    return cell % NAME_GRID_COLUMNS == 12 ? cell - 12 : cell + 1;
}

// --- The entry ------------------------------------------------------------------

NameEntry::NameEntry(double offsetX)
    : offsetX(offsetX)
{
}

// Setting frame to 0 makes the next stepEntry rebuild everything. The row index 0 is provisional;
// loadScoreRanking replaces it before input is read.
void NameEntry::resetEntry()
{
    frameRef() = 0;
    cursorRef() = 0;
    closingRef() = false;
    decisionRef() = 0;
    for (auto& row : names)
        row.fill(0);
    length = 0;
    entryRow = 0;
}

void NameEntry::loadScoreRanking()
{
    const std::string player = g_stgScene ? g_stgScene->playerName() : std::string();
    // Both indices are kept, so that saveRegisteredName writes to the same block that was read
    // here.
    characterIndex_ = characterIndex(player);
    difficultyIndex_ = getDifficultyIndex();
    const std::uint64_t current = g_stgScene ? g_stgScene->score : 0;

    std::array<ScoreRecord, 10> records = readScoreBlock(characterIndex_, difficultyIndex_);
    entryRow = -1;
    for (int i = 0; i < 10; ++i) {
        ScoreRecord& record = records[static_cast<std::size_t>(i)];
        // Must be tested before the placeholders are filled in, as they would make the entry look
        // like a read one.
        const bool unread = unreadEntry(record);
        if (unread) {
            // Shown as an unset entry.
            record.name.fill(NAME_PLACEHOLDER);
            record.year = "----";
            record.stage.assign(1, '-');
        }
        // The new row is found by its score alone, and the first match wins, so of two equal
        // scores the higher rank is edited. Excluding unread entries keeps a current score of 0
        // from matching an empty row.
        const bool isNew = entryRow < 0 && !unread && record.score == current;
        if (isNew)
            entryRow = i;
        names[static_cast<std::size_t>(i)] = record.name;
        const double rowY = 101.0 + static_cast<double>(static_cast<float>(i) * 18.0f);
        // The name row and length are passed by address, not copied, which ties this effect to the
        // live edit state.
        addEffect(std::make_shared<EF_score_ranking_list>(this, i, &names[static_cast<std::size_t>(i)], record.score,
            isNew, &length, STG_CENTER_X + offsetX, rowY, record.year, record.month, record.day, record.stage));
    }
}

void NameEntry::createNameGrid()
{
    for (int column = 0; column < NAME_GRID_COLUMNS; ++column) {
        for (int row = 0; row < 7; ++row) {
            // Cells are numbered along the rows: row 6, column 11 gives 78 + 11 = 89, the delete
            // cell, which is drawn narrower.
            const int cell = NAME_GRID_COLUMNS * row + column;
            const double x = STG_LEFT + offsetX + 90.0 + static_cast<double>(static_cast<float>(column) * 17.0f);
            const double y = 326.0 + 16.0 * row;
            addEffect(std::make_shared<EF_name_register>(x, y, cell, cell == NAME_CELL_DELETE ? 0.5 : 0.75, 0.75, this));
        }
    }
}

// Characters past maxLength are dropped, and maxLength must not exceed the 8 slots of a name. The
// eighth one fills slot 7 and moves the cursor to END, so the next decision finishes the entry.
void NameEntry::addNameChar(std::uint16_t code)
{
    if (entryRow < 0 || length >= maxLength)
        return;
    names[static_cast<std::size_t>(entryRow)][static_cast<std::size_t>(length)] = code;
    length += 1;
    if (length == maxLength)
        cursorRef() = NAME_CELL_END;
}

void NameEntry::deleteNameChar()
{
    if (entryRow < 0 || length <= 0)
        return;
    // Length steps back first because it points one past the last character: with length 3, slot 2
    // is cleared.
    length -= 1;
    names[static_cast<std::size_t>(entryRow)][static_cast<std::size_t>(length)] = NAME_PLACEHOLDER;
}

void NameEntry::padName()
{
    if (entryRow < 0)
        return;
    // Replaces the placeholders still in the unused slots, so a three-letter name gets spaces in
    // slots 3 to 7. Length itself does not change.
    for (int i = length; i < 8; ++i)
        names[static_cast<std::size_t>(entryRow)][static_cast<std::size_t>(i)] = NAME_SPACE;
}

bool NameEntry::saveRegisteredName()
{
    // With no row to edit there is nothing to write, which counts as success and shows no message.
    if (entryRow < 0)
        return true;
    if (writeScoreName(characterIndex_, difficultyIndex_, entryRow, names[static_cast<std::size_t>(entryRow)]))
        return true;
    showErrorMessage(NAME_SAVE_FAILED_MESSAGE);
    return false;
}

void NameEntry::readInput()
{
    // A reference to the page's own cursor, so the cells see each move through getCursor, and
    // addNameChar can move it as well.
    int& cursor = cursorRef();
    if (directionActs(0)) {
        cursor = nameGridUp(cursor);
        playMenuSE("SELECT");
    } else if (directionActs(1)) {
        cursor = nameGridDown(cursor);
        playMenuSE("SELECT");
    } else if (directionActs(2)) {
        cursor = nameGridLeft(cursor);
        playMenuSE("SELECT");
    } else if (directionActs(3)) {
        cursor = nameGridRight(cursor);
        playMenuSE("SELECT");
    } else if (decidePressed()) {
        playMenuSE("DECIDE");
        if (cursor == NAME_CELL_SPACE) {
            addNameChar(NAME_SPACE);
        } else if (cursor == NAME_CELL_DELETE) {
            deleteNameChar();
        } else if (cursor == NAME_CELL_END) {
            // Padding comes before saving so that the file gets spaces, not placeholders. The
            // entry closes even if the save fails, after its message.
            padName();
            saveRegisteredName();
            closingRef() = true;
        } else {
            // For ordinary cells the cell number itself is the character code.
            addNameChar(static_cast<std::uint16_t>(cursor));
        }
    } else if (firstFrame(5) || firstFrame(8)) {
        // Cancel deletes a character instead of leaving; the way out is END.
        playMenuSE("CANCEL");
        deleteNameChar();
    }
}

bool NameEntry::stepEntry()
{
    int& frame = frameRef();
    bool leave = false;
    if (frame == 0) {
        addEffect(std::make_shared<EF_score_ranking>(this, STG_CENTER_X + offsetX, 66.0));
        loadScoreRanking();
        createNameGrid();
    } else if (frame <= 8) {
        // The ranking fades in; input waits.
    } else if (closingRef()) {
        // Counting starts on the update after END, and the exact test returns true on a single
        // frame. The grid cells need ten updates to fade, so they are gone by then.
        if (++decisionRef() == 20)
            leave = true;
    } else {
        readInput();
    }
    ++frame;
    return leave;
}

// --- Title page 13 ------------------------------------------------------------------

void NameRegisterPage::enter(int* currentPageIndex, int)
{
    if (currentPageIndex)
        *currentPageIndex = PAGE_NUMBER;
    resetEntry();
    if (g_effectManager)
        g_effectManager->add(std::make_shared<EF_fadeIO>(30, 0, 0), 1);
}

void NameRegisterPage::addEffect(std::shared_ptr<Effect> effect)
{
    if (g_effectManager)
        g_effectManager->add(std::move(effect), 2);
}

void NameRegisterPage::update()
{
    if (stepEntry()) {
        if (g_audio) {
            g_audio->loadBGM("MAIN", "GAMEDATA\\music\\title.ogg");
            g_audio->playBGM("MAIN", true, 17.778);
        }
        if (owner && owner->owner)
            owner->owner->releasePlaySettings();
        if (owner)
            owner->changePage(1);
    }
    // Runs after the step, so effects made this frame are already with the manager.
    if (g_effectManager)
        g_effectManager->update();
}

// --- Pause page 7 ---------------------------------------------------------------------

void PauseNameRegisterPage::enter(int, int)
{
    resetEntry();
}

void PauseNameRegisterPage::addEffect(std::shared_ptr<Effect> effect)
{
    // Goes to the overlay, and this page's update does not step the manager, whereas
    // NameRegisterPage steps it itself.
    if (g_effectManager)
        g_effectManager->addOverlay(std::move(effect), 0);
}

void PauseNameRegisterPage::update()
{
    // The game-over music keeps playing into the menu.
    if (stepEntry() && owner)
        owner->changePage(PausePageTable::GAME_OVER_MENU, 0, 0);
}

// --- Grid cell ----------------------------------------------------------------------

EF_name_register::EF_name_register(double x, double y, int cell, double scaleX, double scaleY,
    NameRegisterInterface* page)
    : x(x)
    , y(y)
    , scaleX(scaleX)
    , scaleY(scaleY)
    , cell(cell)
    , page(page)
{
}

void EF_name_register::update()
{
    if (page->isClosing()) {
        // The counter, not alpha, decides when the cell is finished, so rounding in the 0.1 steps
        // cannot leave it behind.
        if (fadeCounter > 0) {
            --fadeCounter;
            alpha -= static_cast<double>(0.1f);
        }
        if (fadeCounter <= 0)
            dead = true;
    } else if (fadeCounter < 10) {
        ++fadeCounter;
        alpha += static_cast<double>(0.1f);
    }
}

void EF_name_register::draw()
{
    const bool selected = page->getCursor() == cell;
    beginDraw();
    // Yellow marks the selected cell and black the rest; the fade is passed separately, so it does
    // not alter the colour.
    g_graphics->prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA",
        selected ? D3DXVECTOR4(1.0f, 1.0f, 0.0f, 0.4f) : D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.4f), alpha);
    drawQuad(x, y, 31.0, static_cast<double>(27.1428f), scaleX, scaleY, "SIMPLE_COLOR_ALPHA", "CB_PIXEL_COLOR_ALPHA",
        "NAME_REGISTER_VB_" + std::to_string(cell), "NAME_REGISTER");
    endDraw();
}
