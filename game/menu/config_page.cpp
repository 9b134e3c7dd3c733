#include "game/menu/config_page.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "game/framework/application.h"
#include "game/framework/globals.h"
#include "game/framework/save_data.h"
#include "game/framework/sprite_drawing.h"
#include "game/menu/title_effects.h"

namespace {

constexpr int REPEAT_PERIOD = 8;
constexpr int VOLUME_STEP = 5;

// Both volumes to the audio object, as fractions.
void applyVolumes(int music, int sound)
{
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
    if (frame == 0) {
        for (int row = 0; row < ROW_COUNT; ++row) {
            const double y = 163.6 + static_cast<double>(38.2f * static_cast<float>(row));
            g_effectManager->add(
                std::make_shared<EF_config_menu>(SCREEN_CENTER_X - 85.0, y, "CONFIG_MENU", row, this), 1);
        }
    }
    if (frame > 30) {
        if (closing) {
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
        decideRow();
        enterLatch = true;
    } else if (cancel()) {
        playSE("CANCEL");
        if (cursor == BACK_ROW)
            closing = true;
        else
            cursor = BACK_ROW;
    }
    if (!enterDown())
        enterLatch = false;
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
    if (cursor != MUSIC_ROW && cursor != SOUND_ROW)
        return true;
    const SaveDataRecord stored = readSaveDataRecord();
    int music = stored.bgmVolume;
    int sound = stored.seVolume;
    int& changed = cursor == MUSIC_ROW ? music : sound;
    changed = std::clamp(changed + step, 0, 100);
    // Both values go back in place; the play records after them stay.
    const bool written = saveBgmVolume(music) && saveSeVolume(sound);
    applyVolumes(music, sound);
    return written;
}

bool ConfigPage::resetVolumes()
{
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

void fadeWithPage(Effect& effect, double& alpha, const TitlePage& page)
{
    if (!page.closing && effect.frame < 30) {
        ++effect.frame;
        alpha += 0.033f;
    } else if (page.closing && effect.frame > 0) {
        --effect.frame;
        alpha -= 0.033f;
    }
}

D3DXVECTOR4 configRowColour(const TitlePage& page, int row)
{
    return D3DXVECTOR4(0.0f, 0.0f, 0.0f, page.cursor == row ? 0.0f : 0.75f);
}

void drawConfigNumber(int value, double rightX, double y)
{
    value = std::max(value, 0);
    int k = 0;
    do {
        placeSprite2D(rightX - 16.0 * k, y, 16.0, 19.0, 1.6, 1.6, 0.0);
        drawSprite(1, "2D", "SIMPLE_COLOR_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA",
            "CONFIG_NUMBER_VB_" + std::to_string(value % 10), "CONFIG_NUMBER");
        value /= 10;
        ++k;
    } while (value > 0);
}

EF_config_menu::EF_config_menu(double x, double y, std::string textureName, int row, TitlePage* page)
    : x(x)
    , y(y)
    , row(row)
    , textureName(std::move(textureName))
    , vertexBufferName(this->textureName + "_VB_" + std::to_string(row))
    , page(page)
{
}

void EF_config_menu::update()
{
    fadeWithPage(*this, alpha, *page);
}

void EF_config_menu::draw()
{
    if (alpha <= 0.0)
        return;
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", configRowColour(*page, row), alpha);
    g_graphics->setBlendState("ALPHA");
    placeSprite2D(x, y, 170.0, 38.2, 0.8, 0.8, 0.0);
    drawSprite(1, "2D", "SIMPLE_COLOR_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA", vertexBufferName, textureName);
    if (row == ConfigPage::MUSIC_ROW || row == ConfigPage::SOUND_ROW) {
        // Always the stored value.
        const SaveDataRecord stored = readSaveDataRecord();
        drawConfigNumber(row == ConfigPage::MUSIC_ROW ? stored.bgmVolume : stored.seVolume, SCREEN_CENTER_X + 50.0, y);
        placeSprite2D(SCREEN_CENTER_X + 75.0, y, 16.0, 19.0, 1.6, 1.6, 0.0);
        drawSprite(1, "2D", "SIMPLE_COLOR_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA", "CONFIG_NUMBER_VB_10",
            "CONFIG_NUMBER");
    }
    g_graphics->setBlendState("NOTHING");
}
