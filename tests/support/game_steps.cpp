/*
 * Plays a headless game through its keys, checking scene and page state between steps. The waiting
 * helpers take a condition and a step limit, so a state that never comes ends in false instead of
 * a hang. startGameAs chains them from the main menu through the difficulty and character pages
 * into the game, and fills why only when it fails.
 */
#include "tests/support/game_steps.h"

#include <memory>

#include <platform/dinput.h>

#include "game/framework/globals.h"
#include "game/framework/scene_manager.h"
#include "game/stg/stg_scene.h"
#include "game/menu/difficulty_page.h"
#include "game/menu/pause_pages.h"
#include "game/menu/select_player_page.h"
#include "game/menu/title_scene.h"

namespace testing_support {

// Takes two steps, one with the key down and one with it up, so that a following tap of the same
// key is a new press.
void tap(HeadlessGame& game, BYTE key)
{
    game.pressKey(key);
    game.step();
    game.releaseKey(key);
    game.step();
}

bool stepUntil(HeadlessGame& game, const std::function<bool()>& done, int limit)
{
    for (int i = 0; i < limit; ++i) {
        if (done())
            return true;
        if (!game.step())
            return false;
    }
    // The last step may have met the condition, so it is checked once more.
    return done();
}

bool tapUntil(HeadlessGame& game, BYTE key, const std::function<bool()>& done, int limit)
{
    // A pass takes at most 6 steps, 2 for the tap and 4 waiting, so a limit of 12 allows two taps.
    for (int passes = 0; passes < limit; passes += 6) {
        if (done())
            return true;
        tap(game, key);
        for (int i = 0; i < 4 && !done(); ++i)
            game.step();
    }
    return done();
}

bool stgCurrent(const HeadlessGame& game)
{
    return game.sceneManager().current == g_stgScene;
}

bool titleOnPage(const HeadlessGame& game, int page)
{
    return game.sceneManager().current == g_titleScene && g_titleScene->currentPageIndex == page;
}

bool pausePageCurrent(int page)
{
    // The checks run left to right, so the pages are reached only once the scene and its pause
    // pages exist; page must be a valid index.
    return g_stgScene && g_stgScene->paused && g_stgScene->pausePages &&
        g_stgScene->pausePages->current == g_stgScene->pausePages->pages[static_cast<std::size_t>(page)].get();
}

bool startGameAs(HeadlessGame& game, const std::string& character, const std::string& difficulty, std::string& why)
{
    if (!tapUntil(game, DIK_RETURN, [&] { return titleOnPage(game, TitleScene::DIFFICULTY_PAGE); })) {
        why = "the main menu did not open the difficulty page";
        return false;
    }
    // The pages read keys after their opening, and keep their cursors
    // between games.
    game.stepFrames(40);
    const TitlePage& difficultyPage = *g_titleScene->pages[TitleScene::DIFFICULTY_PAGE];
    // Stops after four moves even without a match, which is not a failure here: the name is
    // written into the settings further down.
    for (int moves = 0; moves < 4 && difficulty != difficultyNameOf(difficultyPage.cursor); ++moves) {
        tap(game, DIK_RIGHT);
        game.stepFrames(20);
    }
    if (!tapUntil(game, DIK_RETURN, [&] { return titleOnPage(game, TitleScene::SELECT_PLAYER_PAGE); })) {
        why = "the difficulty page did not open the character page";
        return false;
    }
    // A difficulty no menu offers goes in where the page wrote its choice.
    if (const auto& settings = game.sceneManager().playSettings)
        settings->difficultyName = difficulty;
    game.stepFrames(40);
    const TitlePage& playerPage = *g_titleScene->pages[TitleScene::SELECT_PLAYER_PAGE];
    for (int moves = 0; moves < 3 && character != playerNameOf(playerPage.cursor); ++moves) {
        tap(game, DIK_RIGHT);
        game.stepFrames(20);
    }
    // The loop also ends when its three moves run out, so the cursor is checked again; unlike the
    // difficulty, a character that is not found stops the start.
    if (character != playerNameOf(playerPage.cursor)) {
        why = "the character page never showed " + character;
        return false;
    }
    // One press: the page then plays its closing into the game.
    tap(game, DIK_RETURN);
    if (!stepUntil(game, [&] { return stgCurrent(game); }, PAGE_LIMIT)) {
        why = "no game started";
        return false;
    }
    return true;
}

} // namespace testing_support
