// Pause page 0: resume, return to the title, the manual and restart, with
// the R and Q hot keys; and the effects that draw it, which the game-over
// menu uses too in their game-over variants.
#pragma once

#include <string>

#include "game/framework/effect.h"
#include "game/menu/pause_pages.h"

class PauseMenuPage : public PausePage, public PauseEffectController {
public:
    explicit PauseMenuPage(PausePageTable* owner)
        : PausePage(owner)
    {
    }
    void enter(int cursor, int frame) override;
    void update() override;

private:
    void createEffects();
    void readInput();
    void resume();
};

// State shared by the menu effects: where they stand, how visible they
// are, whose menu they belong to.
class PauseMenuEffectBase : public Effect {
public:
    PauseMenuEffectBase(double x, double y, PausePage* page, PauseEffectController* controller);

    double x;
    double y;
    double alpha = 0.0;
    PausePage* page;
    PauseEffectController* controller;
    int holdCounter = 20;
    bool leaving = false;
    // The effect belongs to the pause menu (not the game-over menu).
    bool onPauseMenu;

protected:
    // The dimmed, hidden and idle states; true when one of them applied.
    void dimHideOrIdle();
    // The confirmation page over the menu closed on the pause key.
    bool confirmationResumes() const;
    // Set by the idle state when the hold counter is 20 this frame.
    bool idleAtRest = false;
};

class EF_pause_menu : public PauseMenuEffectBase {
public:
    EF_pause_menu(int row, PausePage* page, PauseEffectController* controller, double x, double y,
        const std::string& key);
    void update() override;
    void draw() override;

    int row;
    int line;
    std::string texture;
    std::string textureEn;
    std::string vertexBuffer;
    std::string vertexBufferEn;
    int pulseCounter = 0;
};

class EF_pause_title : public PauseMenuEffectBase {
public:
    EF_pause_title(double x, double y, int kind, PausePage* page, PauseEffectController* controller);
    void update() override;
    void draw() override;

    int kind;
};

class EF_pause_menu_stone : public PauseMenuEffectBase {
public:
    EF_pause_menu_stone(PausePage* page, PauseEffectController* controller);
    void update() override;
    void draw() override;

    int spawnCounter = 0;
};

class EF_pause_menu_drop : public PauseMenuEffectBase {
public:
    EF_pause_menu_drop(double x, double y, PausePage* page, PauseEffectController* controller);
    void update() override;
    void draw() override;

    double speed = 0.0;
};
