/*
 * Runs the configuration page frame by frame. update() reads keys once the opening frames are
 * over, readKeys() moves the cursor, steps a volume or passes a decision to decideRow(), and a
 * closing page counts down before the owner changes page. The saved record is the only copy of the
 * volumes: a step reads it, writes it back and passes the result to the audio object, and the rows
 * read it again when drawn.
 */
#include "game/menu/config_page.h"

#include <algorithm>
#include <climits>

#include "game/framework/application.h"
#include "game/framework/globals.h"
#include "game/framework/save_data.h"
#include "game/framework/sprite_drawing.h"
#include "game/menu/title_effects.h"

namespace {

// Applies to moving the cursor up and down; left and right go through pressed() instead.
constexpr int REPEAT_PERIOD = 8;
constexpr int VOLUME_STEP = 5;

// One column of rows, a line apart.
constexpr ConfigRowLayout ROWS[ConfigPage::ROW_COUNT] = {
    {SCREEN_CENTER_X - 85.0, configRowY(0)},
    {SCREEN_CENTER_X - 85.0, configRowY(1)},
    {SCREEN_CENTER_X - 85.0, configRowY(2)},
    {SCREEN_CENTER_X - 85.0, configRowY(3)},
    {SCREEN_CENTER_X - 85.0, configRowY(4)},
};

// Both volumes to the audio object, as fractions.
void applyVolumes(int music, int sound)
{
    // Stored percentages become fractions: 50 is passed as 0.5.
    g_audio->changeMasterVolumeBGM(static_cast<float>(music) * 0.01f);
    g_audio->changeVolumeSE(static_cast<float>(sound) * 0.01f);
}

} // namespace

void ConfigPage::enter(int* currentPageIndex, int cursor)
{
    *currentPageIndex = PAGE_NUMBER;
    addPageHeader(this, 8, true);
    closing = false;
    decisionFrames = 0;
    this->cursor = cursor;
}

void ConfigPage::update()
{
    // The rows live for the whole run and fade with the page.
    if (frame == 0)
        addConfigRows<EF_config_menu>(ROWS, "CONFIG_MENU", this);
    // Counting from frame 0, the first 31 updates ignore the keys.
    if (frame > 30) {
        if (closing) {
            // The equality holds on one update only, so changePage is called once even if updates
            // continue. Keys are not read while closing, so the cursor still names the row that
            // chose the destination.
            if (++decisionFrames == 30)
                owner->changePage(cursor == KEY_CONFIG_ROW ? TitleScene::KEY_CONFIG_PAGE : TitleScene::MAIN_MENU_PAGE);
        } else {
            readKeys();
        }
    }
    ++frame;
    g_effectManager->update();

    // The sound-effect volume is heard once a second while its row is
    // selected.
    if (cursor == SOUND_ROW && previewCounter % 60 == 0)
        title_input::playSE("MISS");
    // Starting again at 0 avoids signed overflow.
    previewCounter = previewCounter == INT_MAX ? 0 : previewCounter + 1;
}

void ConfigPage::readKeys()
{
    using namespace title_input;
    const bool volumeRow = cursor == MUSIC_ROW || cursor == SOUND_ROW;
    if (keyFires(UP, REPEAT_PERIOD)) {
        --cursor;
        playSE("SELECT");
    } else if (keyFires(DOWN, REPEAT_PERIOD)) {
        ++cursor;
        playSE("SELECT");
    } else if (volumeRow && pressed(LEFT)) {
        reportWriteFailure(volumeDown());
    } else if (volumeRow && pressed(RIGHT)) {
        reportWriteFailure(volumeUp());
    } else if (pressed(DECIDE) || (enterDown() && !enterLatch)) {
        // A held Enter decides once: the latch blocks it until the key is seen released below.
        decideRow();
        enterLatch = true;
    } else if (cancel()) {
        playSE("CANCEL");
        // The first cancel only moves to the back row; a second one there closes the page.
        if (cursor == BACK_ROW)
            closing = true;
        else
            cursor = BACK_ROW;
    }
    if (!enterDown())
        enterLatch = false;
    // In C++ the remainder of a negative number is negative, so ROW_COUNT is added before the
    // second %: -1 becomes 4, and 5 becomes 0.
    cursor = ((cursor % ROW_COUNT) + ROW_COUNT) % ROW_COUNT;
}

void ConfigPage::decideRow()
{
    using title_input::playSE;
    switch (cursor) {
    case KEY_CONFIG_ROW:
        playSE("DECIDE");
        closing = true;
        break;
    case RESET_ROW:
        reportWriteFailure(resetVolumes());
        playSE("DECIDE");
        break;
    case BACK_ROW:
        playSE("CANCEL");
        closing = true;
        break;
    default:
        break;
    }
}

bool ConfigPage::volumeUp()
{
    return stepVolume(VOLUME_STEP);
}

bool ConfigPage::volumeDown()
{
    return stepVolume(-VOLUME_STEP);
}

bool ConfigPage::stepVolume(int step)
{
    // Nothing was to be written, so this counts as success and no error message appears.
    if (cursor != MUSIC_ROW && cursor != SOUND_ROW)
        return true;
    const SaveDataRecord stored = readSaveDataRecord();
    int music = stored.bgmVolume;
    int sound = stored.seVolume;
    // A reference, so the clamp below changes music or sound itself. A stored 98 stepped up
    // becomes 100, and the next step down gives 95.
    int& changed = cursor == MUSIC_ROW ? music : sound;
    changed = std::clamp(changed + step, 0, 100);
    // Both values go back in place; the play records after them stay.
    const bool written = saveBgmVolume(music) && saveSeVolume(sound);
    applyVolumes(music, sound);
    return written;
}

bool ConfigPage::resetVolumes()
{
    // && skips the second save when the first fails; the audio object still gets both defaults.
    const bool written = saveBgmVolume(DEFAULT_VOLUME) && saveSeVolume(DEFAULT_VOLUME);
    applyVolumes(DEFAULT_VOLUME, DEFAULT_VOLUME);
    return written;
}

void ConfigPage::reportWriteFailure(bool written)
{
    if (!written)
        showErrorMessage("音量の設定を保存できません。");
}

// --- Rows ---------------------------------------------------------------------

void EF_config_menu::drawDetails()
{
    if (row != ConfigPage::MUSIC_ROW && row != ConfigPage::SOUND_ROW)
        return;
    // Always the stored value.
    const SaveDataRecord stored = readSaveDataRecord();
    drawConfigNumber(row == ConfigPage::MUSIC_ROW ? stored.bgmVolume : stored.seVolume, SCREEN_CENTER_X + 50.0, y);
    // The matrix must be placed before the draw that uses it. The sign measures 25.6 by 30.4 after
    // scaling.
    placeSprite2D(SCREEN_CENTER_X + 75.0, y, 16.0, 19.0, 1.6, 1.6, 0.0);
    drawSprite(
        1, "2D", "SIMPLE_COLOR_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA", "CONFIG_NUMBER_VB_10", "CONFIG_NUMBER");
}
