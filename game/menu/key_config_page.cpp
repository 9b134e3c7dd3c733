/*
 * Lets the player exchange pad inputs between the ten game keys. Each frame update passes at most
 * one fresh key press to act, which moves the cursor, works a command row or, with a pad in use,
 * exchanges two table entries through assign and swapAssignment. An exchange reaches the page's
 * table and the input object at once, while the file is written only when the closing delay has
 * run out. The row effects read the page's table each time they draw.
 */
#include "game/menu/key_config_page.h"

#include <utility>

#include "game/framework/application.h"
#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"
#include "game/menu/title_effects.h"

namespace {

// The order in which the keys are tested; the first at its first frame acts.
constexpr int KEY_ORDER[KeyConfigPage::KEY_COUNT] = {0, 1, 3, 2, 4, 5, 6, 7, 8, 9};

bool padInUse()
{
    return g_input->getPadUsedFlag();
}

// Game keys 0-4 on the left, 5-9 on the right, then the two command rows;
// the keys that also serve the menus and the conversations carry a note.
constexpr double LEFT_COLUMN = SCREEN_CENTER_X - 175.0;
constexpr double RIGHT_COLUMN = SCREEN_CENTER_X + 145.0;
// The index is the row number, which is also the cursor value and, for the first ten, the game
// key. Reordering entries would put a key's code and note beside the wrong row.
constexpr ConfigRowLayout ROWS[KeyConfigPage::ROW_COUNT] = {
    {LEFT_COLUMN, configRowY(0)},
    {LEFT_COLUMN, configRowY(1)},
    {LEFT_COLUMN, configRowY(2)},
    {LEFT_COLUMN, configRowY(3)},
    {LEFT_COLUMN, configRowY(4), 0},
    {RIGHT_COLUMN, configRowY(0), 1},
    {RIGHT_COLUMN, configRowY(1), 2},
    {RIGHT_COLUMN, configRowY(2)},
    {RIGHT_COLUMN, configRowY(3)},
    {RIGHT_COLUMN, configRowY(4), 3},
    {LEFT_COLUMN, 392.8},
    {LEFT_COLUMN, 431.0},
};

} // namespace

void KeyConfigPage::enter(int* currentPageIndex, int cursor)
{
    *currentPageIndex = PAGE_NUMBER;
    addPageHeader(this, 9, false);
    // Leaving ends with closing set and decisionFrames at 30. Without this reset a second visit
    // would ignore the keys, and its count would never equal 30 again.
    closing = false;
    decisionFrames = 0;
    this->cursor = cursor;
    if (padInUse()) {
        for (int key = 0; key < KEY_COUNT; ++key)
            assignments[static_cast<std::size_t>(key)] = g_input->getControllerTable(key);
    }
}

void KeyConfigPage::update()
{
    using namespace title_input;
    if (frame == 0)
        addConfigRows<EF_keyconfig_menu>(ROWS, "KEYCONFIG_MENU", this);
    // Once closing is set the key branch is skipped, so nothing can change the table between the
    // decision and the save 30 updates later.
    if (frame > 30 && closing) {
        if (++decisionFrames == 30) {
            if (padInUse())
                saveKeyConfig(g_input->getDirectInputFlag() ? DIRECT_INPUT_FILE : XINPUT_FILE);
            owner->changePage(TitleScene::CONFIG_PAGE);
        }
    } else if (frame > 30) {
        // The break lets one key act per frame, so two directions pressed together on a pad row
        // cannot cause two exchanges.
        bool anyPressed = false;
        for (int key : KEY_ORDER) {
            if (g_input->checkInput(key) == 1) {
                anyPressed = true;
                act(key);
                break;
            }
        }
        if (!anyPressed)
            assignmentGuard = 0;
        // Enter serves the two command rows, once per press.
        if (!closing && (cursor == DEFAULTS_ROW || cursor == BACK_ROW) && enterDown()
            && !enterLatch) {
            act(DECIDE);
            enterLatch = true;
        }
        // A step may leave the cursor one outside the rows: 12 becomes 0, and -1 becomes (-1 + 12)
        // % 12 = 11. The inner addition is needed because % keeps the sign of a negative cursor.
        cursor = ((cursor % ROW_COUNT) + ROW_COUNT) % ROW_COUNT;
    }
    // The latch opens only on release, so Enter held on the defaults row does not also trigger the
    // back row when the cursor moves there.
    if (!enterDown())
        enterLatch = false;
    ++frame;
    g_effectManager->update();
}

void KeyConfigPage::assign(int gameKey)
{
    // After an exchange further presses are swallowed until a frame brings no fresh one. Inputs
    // arriving on successive frames therefore fill one row, not several.
    if (assignmentGuard != 0)
        return;
    swapAssignment(gameKey);
    // Moves on to the next row, so the keys can be set in sequence; after row 9 the cursor stands
    // on the defaults row.
    ++cursor;
    assignmentGuard = 1;
}

bool KeyConfigPage::act(int gameKey)
{
    using namespace title_input;
    const bool pad = padInUse();
    // With a pad the key rows take the input pressed on them: the direction
    // rows only the directions, the other key rows all but the directions.
    if (pad && cursor < 4) {
        if (gameKey > 3)
            return false;
        assign(gameKey);
        return true;
    }
    // Directions fall through to the switch here, so on rows 4 to 9 they still move the cursor
    // even with a pad.
    if (pad && cursor < KEY_COUNT && gameKey >= 4) {
        assign(gameKey);
        return true;
    }
    switch (gameKey) {
    case UP:
        // Jumps from the defaults row to row 4, the bottom of the left column, instead of stepping
        // to row 9 in the right one.
        cursor = cursor == DEFAULTS_ROW ? 4 : cursor - 1;
        playSE("SELECT");
        return true;
    case DOWN:
        if (pad && cursor == 4) {
            cursor = DEFAULTS_ROW;
            return true;
        }
        ++cursor;
        playSE("SELECT");
        return true;
    case LEFT:
    case RIGHT:
        if (pad || cursor >= KEY_COUNT)
            return false;
        // Crosses to the same height in the other column: row 2 goes to 7, and 7 back to 2.
        cursor = cursor < 5 ? cursor + 5 : cursor - 5;
        playSE("SELECT");
        return true;
    case DECIDE:
        if (cursor == DEFAULTS_ROW) {
            playSE("DECIDE");
            if (pad)
                resetDefaults();
        } else if (cursor == BACK_ROW) {
            playSE("CANCEL");
            closing = true;
        } else {
            return false;
        }
        return true;
    case CANCEL:
    case PAUSE:
        if (cursor < KEY_COUNT)
            return false;
        playSE("CANCEL");
        // Leaving from the defaults row takes two presses: the first moves to the back row, the
        // second closes.
        if (cursor == DEFAULTS_ROW)
            cursor = BACK_ROW;
        else
            closing = true;
        return true;
    default:
        return false;
    }
}

void KeyConfigPage::swapAssignment(int gameKey)
{
    if (cursor < 0 || cursor >= KEY_COUNT || gameKey < 0 || gameKey >= KEY_COUNT)
        return;
    // Swapping keeps every code in the table exactly once. From the default table, pressing key 6
    // on row 4 gives row 4 code 2 and row 6 code 0. Pressing the row's own key changes nothing.
    std::swap(assignments[static_cast<std::size_t>(cursor)], assignments[static_cast<std::size_t>(gameKey)]);
    g_input->setControllerTable(cursor, assignments[static_cast<std::size_t>(cursor)]);
    g_input->setControllerTable(gameKey, assignments[static_cast<std::size_t>(gameKey)]);
}

void KeyConfigPage::resetDefaults()
{
    assignments = DEFAULT_TABLE;
}

bool KeyConfigPage::saveKeyConfig(const std::string& path)
{
    int table[KEY_COUNT];
    for (int key = 0; key < KEY_COUNT; ++key)
        table[key] = assignments[static_cast<std::size_t>(key)];
    if (Kestrix::DirectInput8Wrapper::writeControllerTable(path, table))
        return true;
    showErrorMessage("キーコンフィグファイルを開けません。");
    return false;
}

// --- Rows -----------------------------------------------------------------------

EF_keyconfig_menu::EF_keyconfig_menu(double x, double y, std::string textureName, int row, KeyConfigPage* page)
    : ConfigRowEffect(x, y, std::move(textureName), row, page)
{
}

void EF_keyconfig_menu::drawDetails()
{
    // Notes on the keys that also serve the menus and the conversations.
    const int help = ROWS[static_cast<std::size_t>(row)].helpCell;
    if (help >= 0) {
        placeSprite2D(x + 30.0, y + 5.0, 186.0, 42.5, 0.4, 0.4, 0.0);
        drawSprite(1, "2D", "SIMPLE_COLOR_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA",
            "KEYCONFIG_MENU_HELP_VB_" + std::to_string(help), "KEYCONFIG_MENU_HELP");
    }
    // The command rows 10 and 11 have no entry in assignments, so they must not reach the lookup.
    if (row < KeyConfigPage::KEY_COUNT) {
        // The cast holds because the constructor accepts only a KeyConfigPage.
        const auto& keys = static_cast<const KeyConfigPage&>(*page);
        drawConfigNumber(keys.assignments[static_cast<std::size_t>(row)], x + 100.0, y);
    }
}
