/*
 * Runs the menu shown when a game is lost, where the player may continue, restart or return to the
 * title. readInput turns keys into a cursor or one of the flags goingBack, restartKey and
 * titleKey; update then stops reading input and counts decisionFrames to carry the choice out. The
 * continue line is cursor 0 and is closed off when no continues are left. A separate effect draws
 * the number of continues while the scene is paused.
 */
#include "game/menu/game_over_page.h"

#include <memory>
#include <string>

#include "game/framework/effect_manager.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/menu/pause_menu_page.h"
#include "game/stg/stg_scene.h"

namespace {

using namespace pause_menu;

bool noContinuesLeft()
{
    // Without a scene this is false, so the continue line stays open to the cursor.
    return g_stgScene && g_stgScene->continues <= 0;
}

void stopGameOverMusic()
{
    if (g_audio)
        g_audio->stopBGM("PAUSE");
}

} // namespace

void GameOverMenuPage::enter(int cursorArg, int frameArg)
{
    // A lost game without continues opens on the title line.
    cursor = cursorArg == 0 && noContinuesLeft() ? 1 : cursorArg;
    // Effects are made at frame 0, so a caller that passes a later frame enters without creating
    // them.
    frame = frameArg;
    goingBack = false;
    closing = false;
    decisionFrames = 0;
    clearControllerFlags();
}

void GameOverMenuPage::createEffects()
{
    if (!g_effectManager)
        return;
    g_effectManager->addOverlay(std::make_shared<EF_pause_menu_stone>(this, this), 0);
    // These row numbers are not cursor values: the cursor uses 0, 1, 3 and 4.
    for (int row : {0, 2, 3, 5})
        g_effectManager->addOverlay(
            std::make_shared<EF_pause_menu>(row, this, this, STG_LEFT + 140, STG_CENTER_Y + 11, "PAUSE_MENU"), 0);
    g_effectManager->addOverlay(std::make_shared<EF_pause_title>(STG_LEFT + 75, STG_CENTER_Y - 54, 1, this, this), 0);
}

void GameOverMenuPage::update()
{
    if (frame == 0) {
        createEffects();
    } else if (frame <= 8) {
        // The effects enter; input waits.
    } else if (closing || restartKey || titleKey) {
        ++decisionFrames;
        if (goingBack) {
            // Continuing waits 8 frames, then unpauses the scene before calling continueGame.
            if (decisionFrames == 8 && g_stgScene) {
                g_stgScene->paused = false;
                g_stgScene->continueGame();
            }
        } else if (restartKey) {
            restartStep(decisionFrames);
        } else if (titleKey) {
            quitToTitleStep(decisionFrames);
        }
    } else {
        readInput();
    }
    ++frame;
}

void GameOverMenuPage::readInput()
{
    const bool noContinues = noContinuesLeft();
    if (directionActs(0)) {
        --cursor;
        // No line belongs to cursor 2, so it is stepped over in both directions: 3 goes up to 1,
        // and 1 goes down to 3.
        if (cursor == 2)
            cursor = 1;
        // Going up from 1 would land on the closed continue line; -1 lies outside the range and is
        // left to wrapIndex below.
        if (noContinues && cursor == 0)
            cursor = -1;
        playMenuSE("SELECT");
    } else if (directionActs(1)) {
        ++cursor;
        if (cursor == 2)
            cursor = 3;
        if (noContinues && cursor == 0)
            cursor = 1;
        playMenuSE("SELECT");
    } else if (decidePressed()) {
        // The manual line has no page behind it here (the manual returns to
        // the pause menu, which would resume a lost game): it takes no
        // decision, so the menu never locks up.
        if (cursor != 3)
            playMenuSE("DECIDE");
        if (cursor == 0) {
            // The game over music stops before the stage music resumes.
            stopGameOverMusic();
            resumeStageMusic();
            goingBack = true;
            closing = true;
        } else if (cursor == 1) {
            stopGameOverMusic();
            titleKey = true;
        } else if (cursor == 4) {
            stopGameOverMusic();
            restartKey = true;
        }
    } else if (keyDown(KEY_R)) {
        playMenuSE("DECIDE");
        stopGameOverMusic();
        restartKey = true;
        // The shortcuts also move the cursor, so the line shown as selected agrees with what was
        // chosen.
        cursor = 4;
    } else if (keyDown(KEY_Q)) {
        playMenuSE("DECIDE");
        stopGameOverMusic();
        titleKey = true;
        cursor = 1;
    }
    cursor = wrapIndex(cursor, 0, 4);
    // Has to follow wrapIndex, because bringing the cursor back into 0 to 4 can put it on the
    // closed line.
    if (noContinues && cursor == 0)
        cursor = 1;
}

void EF_credit::update()
{
    // Depends on the scene's pause and not on a page, so it also goes when play resumes some other
    // way.
    if (!g_stgScene || !g_stgScene->paused)
        dead = true;
}

void EF_credit::draw()
{
    const int continues = g_stgScene ? g_stgScene->continues : 0;
    beginDraw();
    drawQuad(STG_CENTER_X - 12, 453.0, 50.0, 20.0, static_cast<double>(0.8f), static_cast<double>(0.8f), "SIMPLE", "",
        "PAUSE_CREDIT_VB", "PAUSE_CREDIT");
    // The whole count picks one buffer by name, so it is drawn as a single sprite and not split
    // into digits.
    drawQuad(STG_CENTER_X + 30, 454.0, 13.0, 16.0, static_cast<double>(0.8f), static_cast<double>(0.8f), "SIMPLE", "",
        "NORMAL_NUMBER_VB_" + std::to_string(continues), "NORMAL_NUMBER");
    endDraw();
}
