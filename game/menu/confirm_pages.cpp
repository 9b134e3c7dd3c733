/*
 * Runs a two-line yes or no page of the pause menu and the overlay effects that draw it. The page
 * makes the effects at frame 0, ignores input through frame 8, then reads keys until one sets
 * closing; from there decisionFrames times the way out. goingBack and resumeGame tell update which
 * way that is, and with neither set the subclass's sequence runs. The effects hold a pointer to
 * the page and follow its flags, so the page must outlive them.
 */
#include "game/menu/confirm_pages.h"

#include <climits>
#include <cmath>
#include <memory>

#include "game/framework/effect_manager.h"
#include "game/framework/globals.h"
#include "game/stg/stg_scene.h"

namespace {

using namespace pause_menu;

// The single-precision 0.15 widened to double, which is slightly more than the double 0.15.
const double FADE_STEP = static_cast<double>(0.15f);

} // namespace

// --- The pages --------------------------------------------------------------

void ConfirmPageBase::enter(int, int)
{
    // Clears what an earlier visit left behind. A stale closing would skip the input, and a
    // decisionFrames already past 20 would never meet the == 20 tests in update.
    cursor = 1;
    frame = 0;
    goingBack = false;
    closing = false;
    decisionFrames = 0;
    resumeGame = false;
}

void ConfirmPageBase::createEffects()
{
    // Without an effect manager the page still takes input and decisions; it just has nothing to
    // draw.
    if (!g_effectManager)
        return;
    g_effectManager->addOverlay(std::make_shared<EF_pause_confirm_stone>(this), 0);
    for (int row : {0, 1})
        g_effectManager->addOverlay(std::make_shared<EF_confirm_menu>(STG_CENTER_X + 105, STG_CENTER_Y + 50, row, this), 0);
    g_effectManager->addOverlay(std::make_shared<EF_confirm_title>(STG_CENTER_X + 120, STG_CENTER_Y - 15, 2, this), 0);
}

void ConfirmPageBase::update()
{
    // The effects are made here rather than in enter, so they appear with the first update. Input
    // is first read when frame is 9, one frame after the 8-step entrance of the stone and title.
    if (frame == 0) {
        createEffects();
    } else if (frame <= 8) {
        // The effects enter; input waits.
    } else if (closing) {
        ++decisionFrames;
        // resumeGame is tested first and the yes sequence is what remains, so a key that closes
        // the page has to set the right flag in the same step.
        if (resumeGame) {
            if (decisionFrames == 20 && g_stgScene)
                g_stgScene->paused = false;
        } else if (goingBack) {
            if (decisionFrames == 20)
                owner->changePage(PausePageTable::PAUSE_MENU, menuLine(), 1);
        } else {
            // The count is 1 on the first update after the decision and grows by one per frame.
            // The base does nothing else on this path, so the sequence itself has to lead away
            // from the page.
            sequenceStep(decisionFrames);
        }
    } else {
        readInput();
    }
    ++frame;
}

void ConfirmPageBase::readInput()
{
    // With two lines both directions do the same: 1 - cursor turns 0 into 1 and 1 into 0.
    if (directionActs(0) || directionActs(1)) {
        cursor = 1 - cursor;
        playMenuSE("SELECT");
    } else if (decidePressed()) {
        // Yes sets closing alone; no adds goingBack.
        closing = true;
        if (cursor == 0) {
            playMenuSE("DECIDE");
        } else {
            playMenuSE("CANCEL");
            goingBack = true;
        }
    } else if (firstFrame(5)) {
        // From yes this key first moves to no and the page stays open; a second press then goes
        // back.
        playMenuSE("CANCEL");
        if (cursor == 1) {
            goingBack = true;
            closing = true;
        } else {
            cursor = 1;
        }
    } else if (pausePressed()) {
        playMenuSE("CANCEL");
        // The stage music comes back at once, while the scene stays paused until decisionFrames
        // reaches 20.
        resumeStageMusic();
        closing = true;
        resumeGame = true;
    }
}

void GameEndConfirmPage::sequenceStep(int count)
{
    quitToTitleStep(count);
}

void GameRestartConfirmPage::sequenceStep(int count)
{
    restartStep(count);
}

// --- Effects ------------------------------------------------------------------

ConfirmEffectBase::ConfirmEffectBase(double x, double y, PausePage* page, double alpha)
    : x(x)
    , y(y)
    , alpha(alpha)
    , page(page)
{
}

bool ConfirmEffectBase::decisionSeen() const
{
    // The cast gives null for a page that is not a confirmation page. Then closing alone counts as
    // a decision here, and pauseSeen is false.
    const auto* confirm = dynamic_cast<const ConfirmPageBase*>(page);
    return page->closing && !(confirm && confirm->resumeGame);
}

bool ConfirmEffectBase::pauseSeen() const
{
    const auto* confirm = dynamic_cast<const ConfirmPageBase*>(page);
    return confirm && confirm->resumeGame;
}

EF_pause_confirm_stone::EF_pause_confirm_stone(PausePage* page)
    : ConfirmEffectBase(STG_CENTER_X + 90, STG_CENTER_Y + 74, page, 0.0)
{
}

void EF_pause_confirm_stone::update()
{
    // Leaving undoes the entrance: frame falls from 8 to 0 while alpha loses 0.125 a step, which
    // is exact in binary and ends at 0.
    if (leaving) {
        if (frame > 0) {
            alpha -= 0.125;
            --frame;
        }
        if (frame == 0)
            dead = true;
        return;
    }
    // A holdCounter of 20 means idle. A decision sets it to 0, the next 20 updates count it up,
    // and reaching 20 again starts the leave. The page is not read while it counts, so a page that
    // has meanwhile been entered anew cannot stop the effect.
    if (holdCounter < 20) {
        if (++holdCounter == 20)
            leaving = true;
    } else if (frame < 8) {
        ++frame;
        alpha += 0.125;
    } else if (decisionSeen()) {
        holdCounter = 0;
    } else if (pauseSeen()) {
        leaving = true;
    }
    if (leaving)
        return;

    // The drops of the pause menu's stone, moved with the stone.
    if (g_effectManager) {
        // All three tests hold at counter 0, so three drops fall together at first; after that
        // they come at 30, 37, 45, 60 and so on.
        if (spawnCounter % 30 == 0)
            g_effectManager->addOverlayLater(
                std::make_shared<EF_pause_confirm_drop>(STG_LEFT + 77 + 237, STG_CENTER_Y + 130 + 44, page), 2);
        if (spawnCounter % 37 == 0)
            g_effectManager->addOverlayLater(
                std::make_shared<EF_pause_confirm_drop>(STG_LEFT + 96 + 237, STG_CENTER_Y + 45 + 44, page), 2);
        if (spawnCounter % 45 == 0)
            g_effectManager->addOverlayLater(
                std::make_shared<EF_pause_confirm_drop>(STG_LEFT + 27 + 237, STG_CENTER_Y + 33 + 44, page), 2);
    }
    // Restarting at 0 avoids signed overflow.
    spawnCounter = spawnCounter == INT_MAX ? 0 : spawnCounter + 1;
}

void EF_pause_confirm_stone::draw()
{
    if (alpha <= 0.0)
        return;
    beginDraw();
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    drawQuad(x, y, 127.0, 235.0, 1.0, 1.0, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "PAUSE_STONE_VB", "PAUSE_STONE");
    endDraw();
}

EF_pause_confirm_drop::EF_pause_confirm_drop(double x, double y, PausePage* page)
    : ConfirmEffectBase(x, y, page, 1.0)
{
}

void EF_pause_confirm_drop::update()
{
    if (!page->closing && !leaving) {
        if (holdCounter == 20) {
            alpha = std::min(alpha + FADE_STEP, 1.0);
            if (decisionSeen())
                holdCounter = 0;
            else if (pauseSeen())
                leaving = true;
        } else if (++holdCounter == 20) {
            leaving = true;
        }
    }
    // The drop moves by its old speed before gaining 0.98, so it falls 0, then 0.98, then 1.96
    // pixels. It dies below 466 whatever the page does by then.
    y += speed;
    speed += static_cast<double>(0.98f);
    if (y > 466.0)
        dead = true;
}

void EF_pause_confirm_drop::draw()
{
    drawDrop(x, y, alpha);
}

// Row 1 stands 33 pixels below row 0. The rows start opaque, unlike the stone and the title.
EF_confirm_menu::EF_confirm_menu(double x, double y, int row, PausePage* page)
    : ConfirmEffectBase(x, y + static_cast<double>(static_cast<float>(row) * 33.0f), page, 1.0)
    , row(row)
{
}

void EF_confirm_menu::selectionStep()
{
    if (page->cursor == row) {
        // A row that becomes selected bumps 8 pixels to the left and back.
        if (!wasSelected) {
            // bumpStep starts at 8 with wasSelected false, so the line selected when the page
            // opens bumps too.
            bumpStep = 0;
            wasSelected = true;
        }
        pulseCounter = pulseCounter == INT_MAX ? 0 : pulseCounter + 1;
    } else {
        pulseCounter = 0;
        wasSelected = false;
    }
    // Advances outside the selection test, so a bump under way finishes even if the cursor moves
    // off. Steps of 22.5 degrees give about 3.1 pixels at step 1, 8 at step 4 and 0 at step 8.
    if (bumpStep < 8)
        ++bumpStep;
    bumpOffset = std::sin(bumpStep * 22.5 * 0.017453293) * 8.0;
}

void EF_confirm_menu::update()
{
    if (leaving) {
        // Here frame counts up: in 8 steps the row slides 20 pixels to the right and fades from 1
        // to 0.
        if (frame < 8) {
            ++frame;
            x += 2.5;
            alpha -= 0.125;
        }
        if (frame >= 8)
            dead = true;
    } else if (holdCounter == 20) {
        // Runs only while idle, so bump and pulse stand still during the 20 frames after a
        // decision.
        selectionStep();
        if (decisionSeen())
            holdCounter = 0;
        else if (pauseSeen())
            leaving = true;
    } else if (++holdCounter == 20) {
        leaving = true;
    }
}

void EF_confirm_menu::draw()
{
    if (alpha <= 0.0)
        return;
    const LineColours colours = lineColours(page->cursor == row, holdCounter, pulseCounter);
    const std::string index = std::to_string(row);
    beginDraw();
    g_graphics->prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA",
        D3DXVECTOR4(colours.japanese[0], colours.japanese[1], colours.japanese[2], colours.japanese[3]), alpha);
    // Both texts subtract the same bumpOffset, so they move together.
    drawQuad(x - bumpOffset, y, 75.0, 43.0, static_cast<double>(0.6f), static_cast<double>(0.6f), "SIMPLE_COLOR_ALPHA",
        "CB_PIXEL_COLOR_ALPHA", "CONFIRM_MENU_VB_" + index, "CONFIRM_MENU");
    g_graphics->prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA",
        D3DXVECTOR4(colours.english[0], colours.english[1], colours.english[2], colours.english[3]), alpha);
    drawQuad(x - bumpOffset + (row == 0 ? 58.0 : 66.0), y + 15.0, 455.0, 38.5, static_cast<double>(0.3f),
        static_cast<double>(0.3f), "SIMPLE_COLOR_ALPHA", "CB_PIXEL_COLOR_ALPHA", "CONFIRM_MENU_EN_VB_" + index,
        "CONFIRM_MENU_EN");
    endDraw();
}

EF_confirm_title::EF_confirm_title(double x, double y, int kind, PausePage* page)
    : ConfirmEffectBase(x, y, page, 0.0)
    , kind(kind)
{
}

void EF_confirm_title::update()
{
    if (leaving) {
        if (frame > 0) {
            y -= 2.5;
            alpha -= 0.125;
            --frame;
        }
        if (frame == 0)
            dead = true;
    } else if (holdCounter == 20) {
        // The title sinks 20 pixels while fading in; leaving reverses both by the same steps, so
        // it ends where it started.
        if (frame < 8) {
            ++frame;
            y += 2.5;
            alpha += 0.125;
        }
        if (decisionSeen())
            holdCounter = 0;
        else if (pauseSeen())
            leaving = true;
    } else if (++holdCounter == 20) {
        leaving = true;
    }
}

void EF_confirm_title::draw()
{
    if (alpha <= 0.0)
        return;
    const std::string index = std::to_string(kind);
    beginDraw();
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    drawQuad(x, y, 213.0, static_cast<double>(42.66f), static_cast<double>(0.6f), static_cast<double>(0.6f),
        "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "PAUSE_TITLE_VB_" + index, "PAUSE_TITLE");
    drawQuad(x + 55.0, y + 16.0, 169.0, 41.0, static_cast<double>(0.3f), static_cast<double>(0.3f), "SIMPLE_ALPHA",
        "CB_PIXEL_ALPHA", "PAUSE_SUBTITLE_VB_" + index, "PAUSE_SUBTITLE");
    endDraw();
}
