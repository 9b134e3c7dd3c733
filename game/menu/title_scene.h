// The scene of everything outside play: the title pages (loading, main menu,
// difficulty and character selection, player data, music room, manual,
// configuration, name entry), one of which is current at a time, and the
// background drawn behind them.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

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
    static constexpr int MAIN_MENU_PAGE = 1;
    static constexpr int DIFFICULTY_PAGE = 2;
    static constexpr int SELECT_PLAYER_PAGE = 3;
    static constexpr int PLAYER_DATA_PAGE = 6;
    static constexpr int MUSIC_ROOM_PAGE = 8;
    static constexpr int MANUAL_PAGE = 10;
    static constexpr int CONFIG_PAGE = 11;
    static constexpr int KEY_CONFIG_PAGE = 12;
    static constexpr int NAME_REGISTER_PAGE = 13;
    // Until the backdrop has been drawn this many frames, the clouds, glow
    // and caption go to the unseen view "THIRD".
    static constexpr int BACKDROP_HIDDEN_FRAMES = 180;

    explicit TitleScene(SceneManager* owner);
    ~TitleScene() override;

    // The first call builds the pages and opens the loading page; every
    // later call is the return from a finished game.
    void enter() override;
    // The current page's update, then the sound-effect bookkeeping.
    void update() override;
    // The background of the current page, then the page.
    void draw() override;

    // Makes pages[index] current and enters it with cursor 0.
    void changePage(int index);
    void drawBackground();
    // The scene change into the game, one call per frame after the
    // decision on the character page (frame 1, 2, 3, ...).
    void startGameTransition(int frame);

    // The page table, indexed by page number; 4, 5, 7 and 9 hold no page.
    std::array<std::unique_ptr<TitlePage>, PAGE_COUNT> pages;
    TitlePage* currentPage = nullptr;
    int currentPageIndex = 0;
    double backScrollX = 0.0;
    int backFrame = 0;
    double blurAlpha = 1.0;
    int blurSteps = 60;

private:
    void buildPages();
    void returnFromGame();
    void drawLoadingScreen();
    void drawBackdrop();
    void drawGlow();
    void drawCaption();
};

// The title pages' key rules. Game keys: 0 up, 1 down, 2 left, 3 right,
// 4 decide, 5 and 8 cancel.
namespace title_input {

inline constexpr int UP = 0;
inline constexpr int DOWN = 1;
inline constexpr int LEFT = 2;
inline constexpr int RIGHT = 3;
inline constexpr int DECIDE = 4;
inline constexpr int CANCEL = 5;
inline constexpr int PAUSE = 8;
// DIK_RETURN.
inline constexpr int ENTER_KEY_CODE = 0x1C;

// A key fires on the first frame it is held, then at every multiple of the
// repeat period above 30 frames.
bool fires(int heldFrames, int period);
bool keyFires(int key, int period);
// Held exactly one frame.
bool pressed(int key);
bool enterDown();
// Decide: key 4 pressed, or Enter down (no latch).
bool decide();
// Cancel: key 5 or key 8 pressed.
bool cancel();
// Menu sounds ("SELECT", "DECIDE", "CANCEL") at full volume, no reverb.
void playSE(const std::string& name);

// Hears every menu sound as it is played (a test listens here); empty in
// the game.
std::function<void(const std::string&)>& soundListener();

} // namespace title_input

// True while the scene controller's current scene is the title scene.
bool titleSceneIsCurrent(const TitleScene* scene);
