/*
 * Runs the pause menu over a stopped stage. The page builds its effects on frame 0, waits eight
 * frames, then reads input; a choice starts a counter that ends in resuming play, restarting,
 * returning to the title or opening another page. Stone, rows and title share a base that polls
 * the page's closing flag and the controller's toConfirm and toManual flags to decide whether to
 * leave, dim, hide or idle. They stay alive while a confirmation or the manual is open, so coming
 * back need not create them again.
 */
#include "game/menu/pause_menu_page.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "game/framework/effect_manager.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/menu/confirm_pages.h"
#include "game/stg/stg_scene.h"

namespace {

using namespace pause_menu;

// The fade step of the dimmed and idle states, a single-precision 0.15.
const double FADE_STEP = static_cast<double>(0.15f);

void addToOverlay(std::shared_ptr<Effect> effect, int layer)
{
    if (g_effectManager)
        g_effectManager->addOverlay(std::move(effect), layer);
}

} // namespace

// --- The page -----------------------------------------------------------

void PauseMenuPage::enter(int cursorArg, int frameArg)
{
    // A caller passing a non-zero frame skips createEffects in update, which runs on frame 0
    // alone, and a frame above 8 also skips the wait before input.
    cursor = cursorArg;
    frame = frameArg;
    goingBack = false;
    closing = false;
    decisionFrames = 0;
    clearControllerFlags();
}

void PauseMenuPage::createEffects()
{
    // The page is passed twice because it serves both as the page and as the effect controller.
    addToOverlay(std::make_shared<EF_pause_menu_stone>(this, this), 0);
    for (int row : {0, 2, 3, 4})
        addToOverlay(std::make_shared<EF_pause_menu>(row, this, this, STG_LEFT + 140, STG_CENTER_Y + 11, "PAUSE_MENU"), 0);
    addToOverlay(std::make_shared<EF_pause_title>(STG_LEFT + 75, STG_CENTER_Y - 54, 0, this, this), 0);
}

void PauseMenuPage::update()
{
    if (frame == 0) {
        createEffects();
    } else if (frame <= 8) {
        // The effects enter; input waits.
    } else if (closing || restartKey || titleKey) {
        ++decisionFrames;
        // Resuming is tested first. Play restarts on the eighth count, which matches the eight
        // fade steps of the effects, and the exact test clears paused once.
        if (goingBack) {
            if (decisionFrames == 8 && g_stgScene)
                g_stgScene->paused = false;
        } else if (restartKey) {
            restartStep(decisionFrames);
        } else if (titleKey) {
            quitToTitleStep(decisionFrames);
        }
    } else if (decided) {
        ++decisionFrames;
        if (decisionFrames == 20) {
            if (cursor == 1) {
                toConfirm = true;
                owner->changePage(PausePageTable::END_CONFIRM, 0, 0);
            } else if (cursor == 3) {
                toManual = true;
                owner->changePage(PausePageTable::MANUAL, 0, 0);
            } else if (cursor == 4) {
                toConfirm = true;
                owner->changePage(PausePageTable::RESTART_CONFIRM, 0, 0);
            }
        }
    } else {
        readInput();
    }
    ++frame;
}

// The music returns at once, while the stage stays paused until update has counted eight frames.
// goingBack selects that countdown, and closing sends the effects away.
void PauseMenuPage::resume()
{
    resumeStageMusic();
    goingBack = true;
    closing = true;
}

void PauseMenuPage::readInput()
{
    if (directionActs(0)) {
        --cursor;
        if (cursor == 2)
            cursor = 1;
        playMenuSE("SELECT");
    } else if (directionActs(1)) {
        ++cursor;
        if (cursor == 2)
            cursor = 3;
        playMenuSE("SELECT");
    } else if (decidePressed()) {
        playMenuSE("DECIDE");
        if (cursor == 0)
            resume();
        else
            decided = true;
    } else if (pausePressed()) {
        resume();
    } else if (keyDown(KEY_R)) {
        playMenuSE("DECIDE");
        // The R and Q keys go straight to their steps without a confirmation page. The cursor
        // moves to the matching line so that the highlight agrees with the key.
        restartKey = true;
        cursor = 4;
    } else if (keyDown(KEY_Q)) {
        playMenuSE("DECIDE");
        titleKey = true;
        cursor = 1;
    }
    // Moves can leave -1 or 5, which is brought back into 0..4 before anything else uses the
    // cursor.
    cursor = wrapIndex(cursor, 0, 4);
}

// --- Effects --------------------------------------------------------------

PauseMenuEffectBase::PauseMenuEffectBase(double x, double y, PausePage* page, PauseEffectController* controller)
    : x(x)
    , y(y)
    , page(page)
    , controller(controller)
    , onPauseMenu(dynamic_cast<PauseMenuPage*>(page) != nullptr)
{
}

bool PauseMenuEffectBase::confirmationResumes() const
{
    // Looks at the table's current page, not at the page this effect belongs to, because the
    // confirmation is a different page. The cast gives null for other kinds of page, which counts
    // as no.
    const auto* confirm = page->owner ? dynamic_cast<const ConfirmPageBase*>(page->owner->current) : nullptr;
    return confirm && confirm->resumeGame;
}

void PauseMenuEffectBase::dimHideOrIdle()
{
    idleAtRest = false;
    if (controller->toConfirm) {
        // From full opacity this takes five steps: 0.85, 0.7, 0.55, 0.4, 0.25. The clamp makes the
        // dimmed level exact, which the slower leaving fade depends on.
        if (alpha > 0.25)
            alpha = std::max(alpha - FADE_STEP, 0.25);
        // The confirmation page resumes play on the pause key: leave with it.
        if (alpha <= 0.25 && confirmationResumes())
            leaving = true;
    } else if (controller->toManual) {
        // Hidden at once but not removed, so the idle branch can fade it in again after the manual
        // closes.
        alpha = 0.0;
    } else {
        alpha = std::min(alpha + FADE_STEP, 1.0);
        // At 20 the hold is over and the effect is at rest. A decide press starts the hold again
        // from 0; the frame test ignores presses made while the menu is still entering.
        if (holdCounter == 20) {
            idleAtRest = true;
            if (page->frame > 9 && decidePressed())
                holdCounter = 0;
        } else {
            ++holdCounter;
        }
    }
}

EF_pause_menu::EF_pause_menu(int row, PausePage* page, PauseEffectController* controller, double x, double y,
    const std::string& key)
    : PauseMenuEffectBase(x, y, page, controller)
    , row(row)
    , texture(key)
    , textureEn(key + "_EN")
    , vertexBuffer(key + "_VB_" + std::to_string(row))
    , vertexBufferEn(key + "_EN_VB_" + std::to_string(row))
{
    const int lastRow = onPauseMenu ? 4 : 5;
    line = row == lastRow ? 0 : row + 1;
    // The parameter hides the member of the same name, so this-> is needed to store the moved
    // position.
    this->y = y + static_cast<double>(static_cast<float>(line) * 33.0f);
}

void EF_pause_menu::update()
{
    if (page->closing || leaving) {
        if (frame > 0) {
            x += 2.5;
            // Leaving starts from the dimmed 0.25, and eight steps of 0.03125 bring exactly that
            // to zero. A normal close starts from 1 and needs 0.125 per step.
            alpha -= leaving ? 0.03125 : 0.125;
            --frame;
        }
        if (frame == 0)
            dead = true;
    } else if (frame < 8) {
        ++frame;
        // The entry slides 20 pixels left over eight steps, and the exit above undoes it step by
        // step.
        x -= 2.5;
        alpha += 0.125;
    } else {
        dimHideOrIdle();
        // Advances only at rest, and returns to 0 at INT_MAX because signed overflow is undefined.
        if (idleAtRest)
            pulseCounter = pulseCounter == INT_MAX ? 0 : pulseCounter + 1;
    }
}

void EF_pause_menu::draw()
{
    if (alpha <= 0.0)
        return;
    static constexpr double PAUSE_OFFSETS[5] = {49, 10, 10, 32, 57};
    static constexpr double GAME_OVER_OFFSETS[5] = {46, 10, 10, 32, 57};
    const int index = line < 0 ? 0 : (line > 4 ? 4 : line);
    const double offset = onPauseMenu ? PAUSE_OFFSETS[index] : GAME_OVER_OFFSETS[index];
    const LineColours colours = lineColours(line == page->cursor, holdCounter, pulseCounter);

    beginDraw();
    g_graphics->prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA",
        D3DXVECTOR4(colours.japanese[0], colours.japanese[1], colours.japanese[2], colours.japanese[3]), alpha);
    drawQuad(x, y, 265.0, static_cast<double>(42.33f), static_cast<double>(0.6f), static_cast<double>(0.6f),
        "SIMPLE_COLOR_ALPHA", "CB_PIXEL_COLOR_ALPHA", vertexBuffer, texture);
    // Both texts use the same constant buffer, so the second colour has to be set after the first
    // quad is drawn.
    g_graphics->prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA",
        D3DXVECTOR4(colours.english[0], colours.english[1], colours.english[2], colours.english[3]), alpha);
    drawQuad(x + offset, y + 15.0, 455.0, 38.5, static_cast<double>(0.3f), static_cast<double>(0.3f),
        "SIMPLE_COLOR_ALPHA", "CB_PIXEL_COLOR_ALPHA", vertexBufferEn, textureEn);
    endDraw();
}

EF_pause_title::EF_pause_title(double x, double y, int kind, PausePage* page, PauseEffectController* controller)
    : PauseMenuEffectBase(x, y, page, controller)
    , kind(kind)
{
}

void EF_pause_title::update()
{
    if (page->closing || leaving) {
        if (frame > 0) {
            // The same steps as the menu rows, but vertical: 20 pixels down on entry and back up
            // on exit.
            y -= 2.5;
            alpha -= leaving ? 0.03125 : 0.125;
            --frame;
        }
        if (frame == 0)
            dead = true;
    } else if (frame < 8) {
        ++frame;
        y += 2.5;
        alpha += 0.125;
    } else {
        dimHideOrIdle();
    }
}

void EF_pause_title::draw()
{
    if (alpha <= 0.0)
        return;
    const std::string index = std::to_string(kind);
    beginDraw();
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    drawQuad(x, y, 213.0, static_cast<double>(42.66f), static_cast<double>(0.6f), static_cast<double>(0.6f),
        "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "PAUSE_TITLE_VB_" + index, "PAUSE_TITLE");
    drawQuad(x - (onPauseMenu ? 12.0 : 23.0), y - 14.0, 169.0, 41.0, static_cast<double>(0.3f),
        static_cast<double>(0.3f), "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "PAUSE_SUBTITLE_VB_" + index, "PAUSE_SUBTITLE");
    endDraw();
}

EF_pause_menu_stone::EF_pause_menu_stone(PausePage* page, PauseEffectController* controller)
    : PauseMenuEffectBase(STG_LEFT + 45, STG_CENTER_Y + 30, page, controller)
{
}

void EF_pause_menu_stone::update()
{
    // Taken before dimHideOrIdle can set leaving, so a departure decided in this update starts
    // with the next one.
    const bool exiting = page->closing || leaving;
    if (exiting) {
        if (frame > 0) {
            alpha -= leaving ? 0.03125 : 0.125;
            --frame;
        }
        if (frame == 0)
            dead = true;
    } else if (frame < 8) {
        ++frame;
        alpha += 0.125;
    } else {
        dimHideOrIdle();
    }

    // The counter stops together with the drops, so their rhythm continues where it broke off once
    // the manual closes. While merely dimmed, the stone goes on dripping.
    if (exiting || controller->toManual)
        return;
    // Three drops fall from the stone, each at its own rhythm.
    const int p1 = onPauseMenu ? 60 : 30;
    const int p2 = onPauseMenu ? 75 : 37;
    const int p3 = onPauseMenu ? 90 : 45;
    // With periods 60, 75 and 90 the three drops coincide every 900 updates. This runs inside an
    // effect's own update, so new drops go through addOverlayLater, unlike the effects the page
    // creates.
    if (g_effectManager) {
        if (spawnCounter % p1 == 0)
            g_effectManager->addOverlayLater(
                std::make_shared<EF_pause_menu_drop>(STG_LEFT + 77, STG_CENTER_Y + 130, page, controller), 2);
        if (spawnCounter % p2 == 0)
            g_effectManager->addOverlayLater(
                std::make_shared<EF_pause_menu_drop>(STG_LEFT + 96, STG_CENTER_Y + 45, page, controller), 2);
        if (spawnCounter % p3 == 0)
            g_effectManager->addOverlayLater(
                std::make_shared<EF_pause_menu_drop>(STG_LEFT + 27, STG_CENTER_Y + 33, page, controller), 2);
    }
    spawnCounter = spawnCounter == INT_MAX ? 0 : spawnCounter + 1;
}

void EF_pause_menu_stone::draw()
{
    if (alpha <= 0.0)
        return;
    beginDraw();
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    drawQuad(x, y, 127.0, 235.0, 1.0, 1.0, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "PAUSE_STONE_VB", "PAUSE_STONE");
    endDraw();
}

EF_pause_menu_drop::EF_pause_menu_drop(double x, double y, PausePage* page, PauseEffectController* controller)
    : PauseMenuEffectBase(x, y, page, controller)
{
    // A drop has no entry phase, so it starts fully visible.
    alpha = 1.0;
}

void EF_pause_menu_drop::update()
{
    // Once the menu is going away the opacity is left alone and the drop simply keeps falling.
    if (!page->closing && !leaving)
        dimHideOrIdle();
    // Speed grows after the move, so each update falls 0.98 further than the one before. Passing y
    // 466 is what removes a drop, even one hidden by the manual.
    y += speed;
    speed += static_cast<double>(0.98f);
    if (y > 466.0)
        dead = true;
}

void EF_pause_menu_drop::draw()
{
    drawDrop(x, y, alpha);
}
