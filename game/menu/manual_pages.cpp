#include "game/menu/manual_pages.h"

#include <cmath>
#include <memory>

#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"
#include "game/menu/title_effects.h"

namespace {

constexpr int REPEAT_PERIOD = 8;
// After an index or image change the page waits 22 frames before the next
// index or image appears and 38 before it reads keys again.
constexpr int TURN_WAIT = -22;
constexpr int INPUT_FRAME = 15;

} // namespace

void ManualPage::enter(int* currentPageIndex, int cursor)
{
    *currentPageIndex = PAGE_NUMBER;
    addPageHeader(this, 7, true);
    closing = false;
    decisionFrames = 0;
    frame = 0;
    this->cursor = cursor;
}

void ManualPage::update()
{
    using namespace title_input;
    if (!pageOpen) {
        if (frame == 0) {
            for (int row = 0; row < PAGE_COUNT; ++row) {
                g_effectManager->add(
                    std::make_shared<EF_manual_index>(SCREEN_CENTER_X, 140.0 + 25.0 * row, "MANUAL_INDEX", row, this),
                    1);
            }
        }
        if (frame > INPUT_FRAME && closing) {
            if (++decisionFrames == 15)
                owner->changePage(TitleScene::MAIN_MENU_PAGE);
        } else if (frame > INPUT_FRAME) {
            if (keyFires(UP, REPEAT_PERIOD)) {
                --cursor;
                playSE("SELECT");
            } else if (keyFires(DOWN, REPEAT_PERIOD)) {
                ++cursor;
                playSE("SELECT");
            } else if (decide()) {
                playSE("DECIDE");
                pageOpen = true;
                frame = TURN_WAIT;
            } else if (cancel()) {
                playSE("CANCEL");
                closing = true;
            }
        }
    } else {
        if (frame == 0)
            g_effectManager->add(std::make_shared<EF_manual_page>(250.0, 325.0, cursor), 1);
        // Turning has no repeat, no wrap and no Enter key.
        if (frame > INPUT_FRAME) {
            if (cursor > 0 && pressed(UP)) {
                --cursor;
                playSE("SELECT");
                frame = TURN_WAIT;
            } else if (cursor < PAGE_COUNT - 1 && pressed(DOWN)) {
                ++cursor;
                playSE("SELECT");
                frame = TURN_WAIT;
            } else if (cancel()) {
                playSE("CANCEL");
                pageOpen = false;
                frame = TURN_WAIT;
            }
        }
    }
    cursor = ((cursor % PAGE_COUNT) + PAGE_COUNT) % PAGE_COUNT;
    ++frame;
    g_effectManager->update();
}

// --- Index entries ---------------------------------------------------------------

EF_manual_index::EF_manual_index(double restX, double y, std::string textureName, int row,
    const ManualInterface* manual)
    : x(restX + 100.0)
    , y(y)
    , restX(restX)
    , row(row)
    , textureName(std::move(textureName))
    , vertexBufferName(this->textureName + "_VB_" + std::to_string(row))
    , manual(manual)
{
}

void EF_manual_index::update()
{
    if (manual->isClosing() || manual->isPageOpen()) {
        // Falls away while fading.
        if (frame > 0) {
            alpha -= 0.066f;
            moveTowardEased(x, y, 15 - frame, 15, x, y + 60.0);
            --frame;
        }
        if (frame <= 0)
            dead = true;
    } else if (frame < 15) {
        alpha += 0.066f;
        moveTowardEased(x, y, frame, 15, restX, y);
        ++frame;
    }
    ++pulse;
}

void EF_manual_index::draw()
{
    if (alpha <= 0.0)
        return;
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    float weight = 0.75f;
    if (manual->getCursor() == row) {
        // The entry under the cursor pulses with a period of 40 frames.
        weight = 0.375f + 0.375f * std::sin(static_cast<float>(pulse) * 9.0f * 0.017453293f);
    }
    g_graphics->prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", D3DXVECTOR4(0.0f, 0.0f, 0.0f, weight), alpha);
    g_graphics->setBlendState("ALPHA");
    placeSprite2D(x, y, 430.0, 42.153, 0.6, 0.6, 0.0);
    drawSprite(1, "2D", "SIMPLE_COLOR_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA", vertexBufferName, textureName);
    g_graphics->setBlendState("NOTHING");
}

// --- Manual images ------------------------------------------------------------------

EF_manual_page::EF_manual_page(double x, double y, int pageNumber)
    : x(x + 100.0)
    , y(y)
    , pageNumber(pageNumber)
{
}

void EF_manual_page::update()
{
    if (!forward && !backward) {
        if (frame < 15) {
            ++frame;
            alpha += 0.066f;
        } else if (g_input->checkInput(1) == 1 && pageNumber != ManualInterface::PAGE_COUNT - 1) {
            forward = true;
        } else if (g_input->checkInput(0) == 1 && pageNumber != 0) {
            backward = true;
        } else if (g_input->checkInput(5) == 1 || g_input->checkInput(8) == 1) {
            backward = true;
        }
        return;
    }
    // The next page pushes the image up, the previous page or a cancel down.
    if (frame > 0) {
        alpha -= 0.066f;
        moveTowardEased(x, y, 15 - frame, 15, x, forward ? y - 60.0 : y + 60.0);
        --frame;
    }
    if (frame <= 0)
        dead = true;
}

void EF_manual_page::draw()
{
    if (alpha <= 0.0)
        return;
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    g_graphics->setBlendState("ALPHA");
    placeSprite2D(x, y, 512.0, 512.0, 0.8, 0.8, 0.0);
    drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "MANUAL_PAGE_VB",
        "MANUAL_PAGE_" + std::to_string(pageNumber + 1));
    g_graphics->setBlendState("NOTHING");
}
