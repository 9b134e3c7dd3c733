/*
 * Runs the manual for both the title and the pause page through one shared routine, stepManual,
 * which works on references to the page's fields and on a set of positions for each side. While
 * pageOpen is false it drives the index, otherwise a single image; in both states frame 0 adds the
 * effects and keys count only after INPUT_FRAME. Opening, turning or closing an image sets frame
 * back to TURN_WAIT. The page never removes old effects: index entries watch its flags, images
 * read the keys themselves, and both fade out and mark themselves dead.
 */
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

namespace {

// What differs between the title and the pause side of the manual.
struct ManualSide {
    double indexRestX;
    double indexTopY;
    double imageX;
    double imageY;
    // Decides where new effects go: effect layer 1 for the title, overlay layer 0 for the pause
    // side.
    void (*addEffect)(std::shared_ptr<Effect> effect);
};

void addToTitleLayer(std::shared_ptr<Effect> effect)
{
    g_effectManager->add(std::move(effect), 1);
}

void addToPauseOverlay(std::shared_ptr<Effect> effect)
{
    g_effectManager->addOverlay(std::move(effect), 0);
}

// EF_manual_page adds 100 to the image x and never slides it back, so 250 is shown at 350 and the
// pause side's 142 at 242. The index x is the true rest position.
constexpr ManualSide TITLE_SIDE{SCREEN_CENTER_X, 140.0, 250.0, 325.0, &addToTitleLayer};
constexpr ManualSide PAUSE_SIDE{STG_LEFT + 170.0, STG_CENTER_Y - 150.0, 142.0, 275.0, &addToPauseOverlay};

// The page state both sides share; the fields live in each side's base.
struct ManualState {
    // These are references, so stepManual changes the page itself. The struct is built afresh for
    // each call and must not outlive the page.
    ManualInterface& manual;
    int& frame;
    int& cursor;
    bool& closing;
    int& decisionFrames;
};

// One update of either side. True on the frame the page should be left.
bool stepManual(const ManualState& page, const ManualSide& side)
{
    using namespace title_input;
    bool leave = false;
    if (!page.manual.pageOpen) {
        // The index is added only on the update where frame is exactly 0, so a page has to be
        // entered with frame at 0 or below.
        if (page.frame == 0) {
            for (int row = 0; row < ManualInterface::PAGE_COUNT; ++row) {
                side.addEffect(std::make_shared<EF_manual_index>(side.indexRestX, side.indexTopY + 25.0 * row,
                    "MANUAL_INDEX", row, &page.manual));
            }
        }
        if (page.frame > INPUT_FRAME && page.closing) {
            // Fifteen updates match the 15 steps in which the index entries fall away.
            if (++page.decisionFrames == 15)
                leave = true;
        } else if (page.frame > INPUT_FRAME) {
            if (keyFires(UP, REPEAT_PERIOD)) {
                --page.cursor;
                playSE("SELECT");
            } else if (keyFires(DOWN, REPEAT_PERIOD)) {
                ++page.cursor;
                playSE("SELECT");
            } else if (decide()) {
                playSE("DECIDE");
                // The index entries see this flag through ManualInterface and begin to fall; the
                // image follows when frame has climbed back to 0.
                page.manual.pageOpen = true;
                page.frame = TURN_WAIT;
            } else if (cancel()) {
                playSE("CANCEL");
                page.closing = true;
            }
        }
    } else {
        if (page.frame == 0)
            side.addEffect(std::make_shared<EF_manual_page>(side.imageX, side.imageY, page.cursor));
        // Turning has no repeat, no wrap and no Enter key.
        if (page.frame > INPUT_FRAME) {
            // EF_manual_page tests for the same turns and the same end limits to send the old
            // image away. A change to the keys or limits here has to be made there too.
            if (page.cursor > 0 && pressed(UP)) {
                --page.cursor;
                playSE("SELECT");
                page.frame = TURN_WAIT;
            } else if (page.cursor < ManualInterface::PAGE_COUNT - 1 && pressed(DOWN)) {
                ++page.cursor;
                playSE("SELECT");
                page.frame = TURN_WAIT;
            } else if (cancel()) {
                playSE("CANCEL");
                // The cursor is kept, so the index comes back with the entry of the last image
                // selected.
                page.manual.pageOpen = false;
                page.frame = TURN_WAIT;
            }
        }
    }
    // Wraps the index cursor: up from 0 gives -1 and then 12, down from 12 gives 13 and then 0. An
    // open image is already held within 0 to 12 by the tests above.
    page.cursor = ((page.cursor % ManualInterface::PAGE_COUNT) + ManualInterface::PAGE_COUNT) % ManualInterface::PAGE_COUNT;
    ++page.frame;
    return leave;
}

} // namespace

void ManualPage::enter(int* currentPageIndex, int cursor)
{
    *currentPageIndex = PAGE_NUMBER;
    addPageHeader(this, 7, true);
    // pageOpen needs no reset here, because stepManual reports a leave only while the index is
    // shown.
    closing = false;
    decisionFrames = 0;
    frame = 0;
    this->cursor = cursor;
}

void ManualPage::update()
{
    if (stepManual(ManualState{*this, frame, cursor, closing, decisionFrames}, TITLE_SIDE))
        owner->changePage(TitleScene::MAIN_MENU_PAGE);
    // Runs after stepManual, so entries or an image added in this call get their first update in
    // the same frame.
    g_effectManager->update();
}

void PauseManualPage::enter(int cursorArg, int frameArg)
{
    cursor = cursorArg;
    frame = frameArg;
    goingBack = false;
    closing = false;
    decisionFrames = 0;
}

void PauseManualPage::update()
{
    // Back to the pause menu on its manual line; its hidden effects show again.
    if (stepManual(ManualState{*this, frame, cursor, closing, decisionFrames}, PAUSE_SIDE))
        owner->changePage(PausePageTable::PAUSE_MENU, 3, 1);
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
    // The page is held by a plain pointer and read on every update and visible draw, so it must
    // outlive its entries.
    if (manual->isClosing() || manual->isPageOpen()) {
        // Falls away while fading.
        if (frame > 0) {
            alpha -= 0.066f;
            // The target is taken from the current y, so it moves down along with the entry and is
            // no fixed end point.
            moveTowardEased(x, y, 15 - frame, 15, x, y + 60.0);
            --frame;
        }
        // An entry that has not begun to slide in is at frame 0 and dies at once.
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
    // Entries off the cursor stay at 0.75. The pulsing one swings between 0 and that value: pulse
    // 10 is 90 degrees and gives 0.75, pulse 30 is 270 degrees and gives 0.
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
        // Fifteen steps of 0.066 bring alpha to about 0.99; until then the image ignores the keys.
        if (frame < 15) {
            ++frame;
            alpha += 0.066f;
        } else if (g_input->checkInput(1) == 1 && pageNumber != ManualInterface::PAGE_COUNT - 1) {
            forward = true;
        } else if (g_input->checkInput(0) == 1 && pageNumber != 0) {
            backward = true;
        } else if (g_input->checkInput(5) == 1 || g_input->checkInput(8) == 1) {
            // Cancel has no page limit, so the first image, which ignores the previous-page key,
            // can still be dismissed.
            backward = true;
        }
        return;
    }
    // The next page pushes the image up, the previous page or a cancel down.
    if (frame > 0) {
        // The fade takes 15 updates, shorter than the 22 of TURN_WAIT, so the old image is gone
        // before the next one is added.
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
    // Image textures are numbered from 1 while pages count from 0: page 0 uses MANUAL_PAGE_1 and
    // page 12 MANUAL_PAGE_13.
    drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "MANUAL_PAGE_VB",
        "MANUAL_PAGE_" + std::to_string(pageNumber + 1));
    g_graphics->setBlendState("NOTHING");
}
