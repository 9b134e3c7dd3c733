// The menu pages of the shooting scene (pause menu, confirmations, game
// over, manual, name entry) and the table that owns them. The scene
// updates the current page once per frame while it is paused.
#pragma once

#include <array>
#include <memory>

class PausePage {
public:
    PausePage() = default;
    virtual ~PausePage() = default;
    PausePage(const PausePage&) = delete;
    PausePage& operator=(const PausePage&) = delete;

    // Opens the page at a cursor row and frame, clearing its other state.
    virtual void enter(int cursor, int frame) = 0;
    virtual void update() = 0;
};

class PausePageTable {
public:
    static constexpr int PAGE_COUNT = 8;

    PausePageTable() = default;
    PausePageTable(const PausePageTable&) = delete;
    PausePageTable& operator=(const PausePageTable&) = delete;

    // 0 pause menu, 1 end confirmation, 4 manual, 5 restart confirmation,
    // 6 game-over menu, 7 name entry; 2 and 3 stay empty.
    std::array<std::unique_ptr<PausePage>, PAGE_COUNT> pages;
    // Empty until the scene first opens a page.
    PausePage* current = nullptr;
};
