/*
 * Plays a timed opening and then runs the six-row main menu, both driven by the frame counter.
 * playOpening adds effects at fixed frames, and keys are read only once the counter has passed
 * INPUT_FRAME. readKeys merely sets closing or quitRequested; update then counts out a short delay
 * before it changes the page or destroys the window. The cursor holds a sheet cell, not a row
 * number, so steps are translated through ROWS.
 */
#include "game/menu/main_menu_page.h"

#include <memory>

#include "game/framework/application.h"
#include "game/framework/fade_effects.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/save_data.h"
#include "game/menu/title_effects.h"

namespace {

constexpr int REPEAT_PERIOD = 8;
constexpr double RADIANS_PER_DEGREE = 0.017453293;

// Finds the position of a cell in ROWS, for example 3 for CONFIG (cell 8). An unknown cell counts
// as row 0.
int rowIndexOf(int cell)
{
    for (int i = 0; i < MainMenuPage::ROW_COUNT; ++i)
        if (MainMenuPage::ROWS[i] == cell)
            return i;
    return 0;
}

} // namespace

int mainMenuTarget(int cell)
{
    switch (cell) {
    case MainMenuPage::START:
        return TitleScene::DIFFICULTY_PAGE;
    case MainMenuPage::PLAYER_DATA:
        return TitleScene::PLAYER_DATA_PAGE;
    case MainMenuPage::MUSIC_ROOM:
        return TitleScene::MUSIC_ROOM_PAGE;
    case MainMenuPage::CONFIG:
        return TitleScene::CONFIG_PAGE;
    case MainMenuPage::MANUAL:
        return TitleScene::MANUAL_PAGE;
    default:
        return -1;
    }
}

void MainMenuPage::enter(int* currentPageIndex, int /*cursor*/)
{
    // The index has to be tested before it is overwritten below, since it still names the page
    // being left. RESUME_FRAME lies one past the last opening step at 270, so playOpening adds
    // nothing and keys are read again after 30 updates.
    if (*currentPageIndex != TitleScene::LOAD_PAGE)
        frame = RESUME_FRAME;
    *currentPageIndex = PAGE_NUMBER;
    closing = false;
    decisionFrames = 0;
    // The clouds, the fade, the music start and the track unlock belong to the first visit only; a
    // return resets just the state above.
    if (initialized)
        return;

    for (int i = 0; i < 20; ++i)
        g_effectManager->add(std::make_shared<EF_cloud>(owner, static_cast<double>(getRandomInt(0, 640))), 0);
    // Black for 180 frames, then clearing over 30.
    g_effectManager->add(std::make_shared<EF_fadeIO>(30, 0, 180), 1);
    g_audio->playBGM("MAIN", true, 17.778);
    unlockMusicTrack(0);
    initialized = true;
}

void MainMenuPage::update()
{
    playOpening();
    if (frame > INPUT_FRAME) {
        if (quitRequested) {
            if (++quitFrames == 15) {
                // Destroying the window ends the main loop.
                Application* application = owner && owner->owner ? owner->owner->owner : nullptr;
                if (application && application->window)
                    DestroyWindow(application->window);
            }
        } else if (closing) {
            if (++decisionFrames == 30) {
                const int target = mainMenuTarget(cursor);
                // The sign test must come first: -1 converted to size_t would index far outside
                // the pages.
                if (target >= 0 && owner->pages[static_cast<std::size_t>(target)]) {
                    owner->changePage(target);
                } else {
                    // A row whose page is missing leaves the menu open.
                    closing = false;
                    // Without this reset the count would already be past 30 at the next decision,
                    // and the menu would never leave.
                    decisionFrames = 0;
                }
            }
        } else {
            readKeys();
        }
    }
    ++frame;
    g_effectManager->update();
}

// Smoke falls into the top of the screen, then the logo, the portrait and
// the rows arrive.
void MainMenuPage::playOpening()
{
    if (frame < 60) {
        for (int i = 0; i < 2; ++i) {
            // Draws of 0 to 20 give 80 to 100 degrees in radians; a draw of 10 gives 90 degrees,
            // or about 1.571. The speed below runs from 1.5 to 5.0.
            const double angle = (getRandomInt(0, 20) + 80) * RADIANS_PER_DEGREE;
            const double speed = (getRandomInt(0, 35) + 15) * 0.1;
            const double x = getRandomInt(0, 640);
            g_effectManager->add(std::make_shared<EF_smoke>(x, -85.0, speed, angle, 30), 1);
        }
    } else if (frame == 90) {
        g_effectManager->add(std::make_shared<EF_title_logo>(this), 1);
    } else if (frame == 210) {
        g_effectManager->add(std::make_shared<EF_title_ferrin>(this), 1);
    } else if (frame == 270) {
        g_effectManager->add(std::make_shared<EF_taiken_logo>(this), 1);
        g_effectManager->add(std::make_shared<EF_subtitle_logo>(this), 1);
        for (int cell : ROWS)
            g_effectManager->add(std::make_shared<EF_title_menu>(cell, this), 1);
    }
}

void MainMenuPage::readKeys()
{
    using namespace title_input;
    // The chain allows one action per update, with up taking precedence over down and both over
    // decide and cancel.
    if (keyFires(UP, REPEAT_PERIOD)) {
        moveCursor(-1);
        playSE("SELECT");
    } else if (keyFires(DOWN, REPEAT_PERIOD)) {
        moveCursor(1);
        playSE("SELECT");
    } else if (decide()) {
        playSE("DECIDE");
        if (cursor == QUIT)
            quitRequested = true;
        else
            closing = true;
    } else if (cancel()) {
        playSE("CANCEL");
        // The first cancel only moves the cursor to Quit; a cancel made there quits.
        if (cursor == QUIT)
            quitRequested = true;
        else
            cursor = QUIT;
    }
}

void MainMenuPage::moveCursor(int step)
{
    // Adding ROW_COUNT keeps the sum from going negative: up from START gives (0 - 1 + 6) % 6 = 5,
    // which is QUIT.
    const int row = (rowIndexOf(cursor) + step + ROW_COUNT) % ROW_COUNT;
    cursor = ROWS[row];
}

void MainMenuPage::draw()
{
    g_effectManager->drawLayer(0);
    g_effectManager->drawLayer(1);
}
