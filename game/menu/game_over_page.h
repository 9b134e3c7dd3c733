// Pause page 6, after the last life: continue while continues remain,
// return to the title or restart; and the continues-left readout.
#pragma once

#include "game/framework/effect.h"
#include "game/menu/pause_pages.h"

class GameOverMenuPage : public PausePage, public PauseEffectController {
public:
    explicit GameOverMenuPage(PausePageTable* owner)
        : PausePage(owner)
    {
    }
    // As the pause menu's enter; cursor 0 becomes 1 without continues.
    void enter(int cursor, int frame) override;
    void update() override;

private:
    void createEffects();
    void readInput();
};

// "Credit" and the continues left, under the field while the scene is
// paused at game over.
class EF_credit : public Effect {
public:
    EF_credit() = default;
    void update() override;
    void draw() override;
};
