#include "game/menu/key_config_page.h"

#include <memory>
#include <utility>

#include "game/framework/application.h"
#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"
#include "game/menu/config_page.h"
#include "game/menu/title_effects.h"

namespace {

// The order in which the keys are tested; the first at its first frame acts.
constexpr int KEY_ORDER[KeyConfigPage::KEY_COUNT] = {0, 1, 3, 2, 4, 5, 6, 7, 8, 9};

bool padInUse()
{
    return g_input->getPadUsedFlag();
}

// Rows 0-4 on the left, 5-9 on the right, then the two command rows.
std::pair<double, double> rowPosition(int row)
{
    const auto rowY = [](int line) { return 163.6 + static_cast<double>(38.2f * static_cast<float>(line)); };
    if (row < 5)
        return {SCREEN_CENTER_X - 175.0, rowY(row)};
    if (row < 10)
        return {SCREEN_CENTER_X + 145.0, rowY(row - 5)};
    return {SCREEN_CENTER_X - 175.0, row == KeyConfigPage::DEFAULTS_ROW ? 392.8 : 431.0};
}

} // namespace

void KeyConfigPage::enter(int* currentPageIndex, int cursor)
{
    *currentPageIndex = PAGE_NUMBER;
    addPageHeader(this, 9, false);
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
    if (frame == 0) {
        for (int row = 0; row < ROW_COUNT; ++row) {
            const auto [x, y] = rowPosition(row);
            g_effectManager->add(std::make_shared<EF_keyconfig_menu>(x, y, "KEYCONFIG_MENU", row, this), 1);
        }
    }
    if (frame > 30 && closing) {
        if (++decisionFrames == 30) {
            if (padInUse())
                saveKeyConfig(g_input->getDirectInputFlag() ? DIRECT_INPUT_FILE : XINPUT_FILE);
            owner->changePage(TitleScene::CONFIG_PAGE);
        }
    } else if (frame > 30) {
        bool anyPressed = false;
        for (int key : KEY_ORDER) {
            if (g_input->checkInput(key) == 1) {
                anyPressed = true;
                if (padInUse())
                    actWithPad(key);
                else
                    actWithoutPad(key);
                break;
            }
        }
        if (!anyPressed)
            assignmentGuard = 0;
        // Enter serves the two command rows, once per press.
        if (!closing && (cursor == DEFAULTS_ROW || cursor == BACK_ROW) && enterDown()
            && !enterLatch) {
            if (padInUse())
                actWithPad(DECIDE);
            else
                actWithoutPad(DECIDE);
            enterLatch = true;
        }
        cursor = ((cursor % ROW_COUNT) + ROW_COUNT) % ROW_COUNT;
    }
    if (!enterDown())
        enterLatch = false;
    ++frame;
    g_effectManager->update();
}

void KeyConfigPage::assign(int gameKey)
{
    if (assignmentGuard != 0)
        return;
    swapAssignment(gameKey);
    ++cursor;
    assignmentGuard = 1;
}

bool KeyConfigPage::actWithPad(int gameKey)
{
    using title_input::playSE;
    if (cursor < 4) {
        // The direction rows take the stick and the buttons of keys 0-3.
        if (gameKey <= 3) {
            assign(gameKey);
            return true;
        }
        return false;
    }
    if (cursor < 10) {
        if (gameKey == title_input::UP) {
            --cursor;
            playSE("SELECT");
        } else if (gameKey == title_input::DOWN) {
            if (cursor == 4) {
                cursor = DEFAULTS_ROW;
            } else {
                ++cursor;
                playSE("SELECT");
            }
        } else if (gameKey >= 4) {
            assign(gameKey);
        } else {
            return false;
        }
        return true;
    }
    switch (gameKey) {
    case title_input::UP:
        cursor = cursor == DEFAULTS_ROW ? 4 : cursor - 1;
        playSE("SELECT");
        return true;
    case title_input::DOWN:
        ++cursor;
        playSE("SELECT");
        return true;
    case title_input::DECIDE:
        if (cursor == DEFAULTS_ROW) {
            playSE("DECIDE");
            resetDefaults();
        } else {
            playSE("CANCEL");
            closing = true;
        }
        return true;
    case title_input::CANCEL:
    case title_input::PAUSE:
        playSE("CANCEL");
        if (cursor == DEFAULTS_ROW)
            cursor = BACK_ROW;
        else
            closing = true;
        return true;
    default:
        return false;
    }
}

bool KeyConfigPage::actWithoutPad(int gameKey)
{
    using title_input::playSE;
    switch (gameKey) {
    case title_input::UP:
        cursor = cursor == DEFAULTS_ROW ? 4 : cursor - 1;
        playSE("SELECT");
        return true;
    case title_input::DOWN:
        ++cursor;
        playSE("SELECT");
        return true;
    case title_input::LEFT:
    case title_input::RIGHT:
        if (cursor >= 10)
            return false;
        cursor = cursor < 5 ? cursor + 5 : cursor - 5;
        playSE("SELECT");
        return true;
    case title_input::DECIDE:
        if (cursor == DEFAULTS_ROW) {
            playSE("DECIDE");
        } else if (cursor == BACK_ROW) {
            playSE("CANCEL");
            closing = true;
        } else {
            return false;
        }
        return true;
    case title_input::CANCEL:
    case title_input::PAUSE:
        if (cursor < 10)
            return false;
        playSE("CANCEL");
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
    : x(x)
    , y(y)
    , row(row)
    , textureName(std::move(textureName))
    , vertexBufferName(this->textureName + "_VB_" + std::to_string(row))
    , page(page)
{
}

void EF_keyconfig_menu::update()
{
    fadeWithPage(*this, alpha, *page);
}

void EF_keyconfig_menu::draw()
{
    if (alpha <= 0.0)
        return;
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", configRowColour(*page, row), alpha);
    g_graphics->setBlendState("ALPHA");
    placeSprite2D(x, y, 170.0, 38.2, 0.8, 0.8, 0.0);
    drawSprite(1, "2D", "SIMPLE_COLOR_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA", vertexBufferName, textureName);

    // Notes on the keys that also serve the menus and the conversations.
    int help = -1;
    switch (row) {
    case 4:
        help = 0;
        break;
    case 5:
        help = 1;
        break;
    case 6:
        help = 2;
        break;
    case 9:
        help = 3;
        break;
    default:
        break;
    }
    if (help >= 0) {
        placeSprite2D(x + 30.0, y + 5.0, 186.0, 42.5, 0.4, 0.4, 0.0);
        drawSprite(1, "2D", "SIMPLE_COLOR_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA",
            "KEYCONFIG_MENU_HELP_VB_" + std::to_string(help), "KEYCONFIG_MENU_HELP");
    }
    if (row < KeyConfigPage::KEY_COUNT)
        drawConfigNumber(page->assignments[static_cast<std::size_t>(row)], x + 100.0, y);
    g_graphics->setBlendState("NOTHING");
}
