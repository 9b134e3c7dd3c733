/*
 * Switches between the pause pages and gives menu code shared helpers for input, sound, timed
 * sequences and drawing. The sequence functions keep no count of their own: the caller passes the
 * frames since its trigger, and they act only at fixed values. Drawing is a bracket of beginDraw,
 * a constant buffer, drawQuad and endDraw, as drawDrop shows. Input, sound and sequence helpers do
 * nothing while their global is null, but drawing needs g_graphics to be set.
 */
#include "game/menu/pause_pages.h"

#include <cmath>

#include "game/framework/effect_manager.h"
#include "game/framework/fade_effects.h"
#include "game/framework/globals.h"
#include "game/framework/scene_change_effects.h"
#include "game/framework/scene_manager.h"
#include "game/framework/sprite_drawing.h"
#include "game/menu/confirm_pages.h"
#include "game/menu/game_over_page.h"
#include "game/menu/manual_pages.h"
#include "game/menu/name_register.h"
#include "game/menu/pause_menu_page.h"
#include "game/stg/stg_scene.h"

PausePageTable::PausePageTable()
{
    pages[PAUSE_MENU] = std::make_unique<PauseMenuPage>(this);
    pages[END_CONFIRM] = std::make_unique<GameEndConfirmPage>(this);
    pages[RESTART_CONFIRM] = std::make_unique<GameRestartConfirmPage>(this);
    pages[GAME_OVER_MENU] = std::make_unique<GameOverMenuPage>(this);
    pages[MANUAL] = std::make_unique<PauseManualPage>(this);
    pages[NAME_REGISTER] = std::make_unique<PauseNameRegisterPage>(this);
}

PausePageTable::~PausePageTable() = default;

bool PausePageTable::changePage(int index, int cursor, int frame)
{
    // The range test comes first because the index is used as an array subscript right after it.
    // Index 2, an empty slot, returns false and leaves the current page running.
    if (index < 0 || index >= PAGE_COUNT || !pages[static_cast<std::size_t>(index)])
        return false;
    // The page is already current while its enter runs.
    current = pages[static_cast<std::size_t>(index)].get();
    current->enter(cursor, frame);
    return true;
}

namespace pause_menu {

bool directionActs(int gameKey)
{
    if (!g_input)
        return false;
    const int held = g_input->checkInput(gameKey);
    // The first repeat comes at 32 held frames, the first multiple of 8 above 30, then at 40, 48
    // and so on.
    return held == 1 || (held > 30 && held % 8 == 0);
}

bool firstFrame(int gameKey)
{
    return g_input && g_input->checkInput(gameKey) == 1;
}

bool decidePressed()
{
    // Only game key 4 is limited to its first frame here. Return counts for as long as keyDown
    // reports it, so a caller that wants one decision per press needs a latch of its own.
    return firstFrame(4) || keyDown(KEY_RETURN);
}

bool pausePressed()
{
    return firstFrame(8);
}

bool keyDown(int keyCode)
{
    return g_input && g_input->checkInputByKeyCode(keyCode);
}

void playMenuSE(const std::string& name)
{
    if (g_audio)
        g_audio->playSE_Overwrite(name, 1.0f, false);
}

void resumeStageMusic()
{
    if (g_audio)
        g_audio->pauseBGM("MAIN", false);
    // The stage with index 2 has a separate boss track, which must be resumed along with "MAIN".
    if (g_stgScene && g_stgScene->stageIndex == 2)
        pauseBossBGM(false);
}

// Each step matches one exact count, so the caller must pass every value in turn; a skipped 155
// would never reach the title. Without an effect manager the scene change is left out too.
void quitToTitleStep(int count)
{
    if (!g_effectManager)
        return;
    switch (count) {
    case 20:
        g_effectManager->addOverlay(std::make_shared<EF_fadeIO>(16, 1, 0), 1);
        break;
    case 35:
        // Counts 35 to 155 inclusive are 121 steps, the number given to both overlays.
        g_effectManager->addOverlay(std::make_shared<EF_fill_color>(0.0f, 0.0f, 0.0f, 1.0f, 121, true), 1);
        g_effectManager->addOverlay(std::make_shared<EF_load_string>(121, false), 1);
        break;
    case 155: {
        // A cleared score keeps the abandoned game out of the ranking that
        // the title scene's enter updates.
        if (g_stgScene)
            g_stgScene->score = 0;
        SceneManager* manager = g_stgScene ? g_stgScene->owner : nullptr;
        if (manager && manager->scenes[SceneManager::TITLE_SCENE]) {
            manager->current = manager->scenes[SceneManager::TITLE_SCENE].get();
            manager->current->enter();
        }
        g_effectManager->add(std::make_shared<EF_fadeIO>(30, 0, 0), 1);
        break;
    }
    default:
        break;
    }
}

void restartStep(int count)
{
    if (!g_effectManager)
        return;
    if (count == 20) {
        g_effectManager->addOverlay(std::make_shared<EF_fadeIO>(8, 1, 0), 1);
    } else if (count == 27) {
        if (g_stgScene) {
            g_stgScene->startGame();
            // Set after startGame returns, so nothing the start resets can undo it.
            g_stgScene->restarted = true;
        }
        g_effectManager->add(std::make_shared<EF_fadeIO>(30, 0, 0), 1);
    }
}

// A hold counter of 20 or more means no decision is flashing. The Japanese line flashes in a cycle
// of 4 counts and the English one in a cycle of 6, so the two drift in and out of step.
LineColours lineColours(bool selected, int holdCounter, int pulseCounter)
{
    LineColours colours{};
    auto set = [](float* target, float r, float g, float b, float a) {
        target[0] = r;
        target[1] = g;
        target[2] = b;
        target[3] = a;
    };
    if (selected && holdCounter < 20) {
        // Flashes for the 20 frames after a decision.
        set(colours.japanese, 1.0f, 1.0f, 1.0f, holdCounter % 4 < 2 ? 1.0f : 0.5f);
        set(colours.english, 0.0f, 1.0f, 1.0f, holdCounter % 6 < 3 ? 1.0f : 0.5f);
    } else if (selected) {
        // The factor 0.017453293 turns degrees into radians, at 4.75 degrees per count. Opacity
        // swings between 0 and 0.5, starts at 0.25, peaks near count 19 and repeats after about 76
        // counts.
        const auto pulse = static_cast<float>(0.25 + 0.25 * std::sin(pulseCounter * 4.75 * 0.017453293));
        set(colours.japanese, 1.0f, 0.5f, 0.5f, pulse);
        set(colours.english, 0.0f, 1.0f, 1.0f, pulse);
    } else {
        set(colours.japanese, 0.0f, 0.0f, 0.0f, 0.5f);
        set(colours.english, 0.0f, 0.0f, 0.0f, 0.5f);
    }
    return colours;
}

void beginDraw()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->setBlendState("ALPHA");
}

void drawQuad(double x, double y, double width, double height, double scaleX, double scaleY,
    const std::string& pixelShader, const std::string& pixelConstantBuffer, const std::string& vertexBuffer,
    const std::string& texture)
{
    placeSprite2D(x, y, width, height, scaleX, scaleY, 0.0);
    drawSprite(1, "2D", pixelShader, "CB_VERTEX_2D", pixelConstantBuffer, vertexBuffer, texture);
}

void endDraw()
{
    // Only the blend state is put back; the views and depth state from beginDraw stay set.
    g_graphics->setBlendState("NOTHING");
}

void drawDrop(double x, double y, double alpha)
{
    // An invisible drop returns before any graphics state is touched.
    if (alpha <= 0.0)
        return;
    beginDraw();
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    drawQuad(x, y, 8.0, 8.0, 0.5, 0.5, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "BREAK_LIGHT_VB", "DROP");
    endDraw();
}

} // namespace pause_menu
