// The scene of everything outside play: the title pages (loading, main menu,
// difficulty and character selection, player data, music room, manual,
// configuration, name entry), one of which is current at a time, and the
// background drawn behind them.
#pragma once

#include <array>
#include <memory>

#include "game/framework/scene_manager.h"

class TitleScene;

// Base of the title pages. A page's enter reads the number of the page it
// came from, then writes its own number there.
class TitlePage {
public:
    explicit TitlePage(TitleScene* owner)
        : owner(owner)
    {
    }
    virtual ~TitlePage() = default;
    TitlePage(const TitlePage&) = delete;
    TitlePage& operator=(const TitlePage&) = delete;

    virtual void enter(int* currentPageIndex, int cursor) = 0;
    virtual void update() = 0;
    // Effect layers 0, 2 and 1, in this order.
    virtual void draw();

    TitleScene* owner;
    int frame = 0;
    bool initialized = false;
    int cursor = 0;
    bool goingBack = false;
    bool closing = false;
    int decisionFrames = 0;
    bool enterLatch = false;
};

class TitleScene : public GameScene {
public:
    static constexpr int PAGE_COUNT = 14;
    static constexpr int LOAD_PAGE = 0;

    explicit TitleScene(SceneManager* owner);
    ~TitleScene() override;

    void enter() override;
    // The current page's update, then the sound-effect bookkeeping.
    void update() override;
    // The background of the current page, then the page.
    void draw() override;

    // Makes pages[index] current and enters it with cursor 0.
    void changePage(int index);
    void drawBackground();

    // The page table, indexed by page number; 4, 5, 7 and 9 hold no page.
    std::array<std::unique_ptr<TitlePage>, PAGE_COUNT> pages;
    TitlePage* currentPage = nullptr;
    int currentPageIndex = 0;
    double backScrollX = 0.0;
    int backFrame = 0;
    double blurAlpha = 1.0;
    int blurSteps = 60;

private:
    void drawLoadingScreen();
};
