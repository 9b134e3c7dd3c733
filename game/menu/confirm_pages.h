// Pause pages 1 and 5: a yes or no before returning to the title or
// restarting from the first stage, over the dimmed pause menu; and the
// effects that draw them.
#pragma once

#include "game/framework/effect.h"
#include "game/menu/pause_pages.h"

// What the two confirmation pages share: layout, input and timing. They
// differ in what yes does and in the pause-menu line that no returns to.
class ConfirmPageBase : public PausePage {
public:
    explicit ConfirmPageBase(PausePageTable* owner)
        : PausePage(owner)
    {
    }
    // Always opens on the no row at frame 0, whatever the caller passes.
    void enter(int cursor, int frame) override;
    void update() override;

    // The pause key was pressed here: play resumes when the page closes.
    bool resumeGame = false;

protected:
    // The pause-menu line that opened this page.
    virtual int menuLine() const = 0;
    // One step of the sequence that yes starts.
    virtual void sequenceStep(int count) = 0;

private:
    void createEffects();
    void readInput();
};

class GameEndConfirmPage : public ConfirmPageBase {
public:
    using ConfirmPageBase::ConfirmPageBase;

protected:
    int menuLine() const override { return 1; }
    void sequenceStep(int count) override;
};

class GameRestartConfirmPage : public ConfirmPageBase {
public:
    using ConfirmPageBase::ConfirmPageBase;

protected:
    int menuLine() const override { return 4; }
    void sequenceStep(int count) override;
};

// Shared state of the confirmation effects.
class ConfirmEffectBase : public Effect {
public:
    ConfirmEffectBase(double x, double y, PausePage* page, double alpha);

    double x;
    double y;
    double alpha;
    PausePage* page;
    int holdCounter = 20;
    bool leaving = false;

protected:
    // The page was decided or stepped back: the effect leaves 20 frames
    // later. Read from the page rather than the keys, so the effects never
    // leave while the page stays open.
    bool decisionSeen() const;
    // The pause key closed the page: the effect leaves at once.
    bool pauseSeen() const;
};

class EF_pause_confirm_stone : public ConfirmEffectBase {
public:
    explicit EF_pause_confirm_stone(PausePage* page);
    void update() override;
    void draw() override;

    int spawnCounter = 0;
};

class EF_pause_confirm_drop : public ConfirmEffectBase {
public:
    EF_pause_confirm_drop(double x, double y, PausePage* page);
    void update() override;
    void draw() override;

    double speed = 0.0;
};

class EF_confirm_menu : public ConfirmEffectBase {
public:
    EF_confirm_menu(double x, double y, int row, PausePage* page);
    void update() override;
    void draw() override;

    int row;
    double bumpOffset = 0.0;
    int pulseCounter = 0;
    int bumpStep = 8;
    bool wasSelected = false;

private:
    void selectionStep();
};

class EF_confirm_title : public ConfirmEffectBase {
public:
    EF_confirm_title(double x, double y, int kind, PausePage* page);
    void update() override;
    void draw() override;

    int kind;
};
