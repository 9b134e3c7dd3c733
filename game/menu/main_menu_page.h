// Title page 1, the title screen proper: the opening on the first visit,
// then the hub from which the player starts a game, opens the player data,
// the music room, the configuration and the manual, or quits.
#pragma once

#include "game/menu/title_scene.h"

class MainMenuPage : public TitlePage {
public:
    static constexpr int PAGE_NUMBER = 1;
    // Cursor values: the cell of each row in the menu sheet, in row order.
    static constexpr int START = 0;
    static constexpr int PLAYER_DATA = 5;
    static constexpr int MUSIC_ROOM = 6;
    static constexpr int CONFIG = 8;
    static constexpr int MANUAL = 9;
    static constexpr int QUIT = 10;
    static constexpr int ROWS[] = {START, PLAYER_DATA, MUSIC_ROOM, CONFIG, MANUAL, QUIT};
    static constexpr int ROW_COUNT = 6;
    // Entered from anywhere but the loading page, the opening is skipped.
    static constexpr int RESUME_FRAME = 271;
    static constexpr int INPUT_FRAME = 300;

    explicit MainMenuPage(TitleScene* owner)
        : TitlePage(owner)
    {
    }

    void enter(int* currentPageIndex, int cursor) override;
    void update() override;
    // Effect layers 0 and 1.
    void draw() override;

    bool quitRequested = false;
    int quitFrames = 0;

private:
    void playOpening();
    void readKeys();
    void moveCursor(int step);
};

// The page a main-menu row leads to; -1 for Quit or an unknown cell.
int mainMenuTarget(int cell);
