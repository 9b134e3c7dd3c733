// The menu pages of the shooting scene (pause menu, confirmations, game
// over, manual, name entry) and the table that owns them. The scene
// updates the current page once per frame while it is paused. Pages draw
// nothing themselves: their effects on the overlay layers follow them
// through a pointer.
#pragma once

#include <array>
#include <memory>
#include <string>

class PausePageTable;

class PausePage {
public:
    explicit PausePage(PausePageTable* owner = nullptr)
        : owner(owner)
    {
    }
    virtual ~PausePage() = default;
    PausePage(const PausePage&) = delete;
    PausePage& operator=(const PausePage&) = delete;

    // Opens the page at a cursor row and frame, clearing its other state.
    virtual void enter(int cursor, int frame) = 0;
    virtual void update() = 0;

    PausePageTable* owner;
    // Frames since the page was entered; advanced at the end of an update.
    int frame = 0;
    int cursor = 0;
    // Left backwards: play resumes, the pause menu returns, the game goes on.
    bool goingBack = false;
    bool closing = false;
    // Frames since a decision, a close or a hot key.
    int decisionFrames = 0;
};

// Second base of the two menu pages; their effects read these flags.
struct PauseEffectController {
    // A confirmation page covers the menu: its effects dim.
    bool toConfirm = false;
    // The manual covers the menu: its effects hide.
    bool toManual = false;
    // A row that opens another page was decided.
    bool decided = false;
    bool restartKey = false;
    bool titleKey = false;

    void clearControllerFlags() { toConfirm = toManual = decided = restartKey = titleKey = false; }
};

class PausePageTable {
public:
    static constexpr int PAGE_COUNT = 8;
    static constexpr int PAUSE_MENU = 0;
    static constexpr int END_CONFIRM = 1;
    static constexpr int MANUAL = 4;
    static constexpr int RESTART_CONFIRM = 5;
    static constexpr int GAME_OVER_MENU = 6;
    static constexpr int NAME_REGISTER = 7;

    // Makes the pages of slots 0, 1, 5, 6, 4 and 7, in that order.
    PausePageTable();
    ~PausePageTable();
    PausePageTable(const PausePageTable&) = delete;
    PausePageTable& operator=(const PausePageTable&) = delete;

    // Makes page index current and enters it. False, and nothing changes,
    // when the slot holds no page.
    bool changePage(int index, int cursor, int frame);

    // 0 pause menu, 1 end confirmation, 4 manual, 5 restart confirmation,
    // 6 game-over menu, 7 name entry; 2 and 3 stay empty.
    std::array<std::unique_ptr<PausePage>, PAGE_COUNT> pages;
    // Empty until the scene first opens a page.
    PausePage* current = nullptr;
};

// --- Shared by the pause pages and their effects ------------------------

namespace pause_menu {

// DirectInput codes of the keys read straight from the keyboard.
inline constexpr int KEY_RETURN = 0x1C;
inline constexpr int KEY_R = 0x13;
inline constexpr int KEY_Q = 0x10;

// A direction acts on its first held frame and then every 8th frame
// after 30 held.
bool directionActs(int gameKey);
bool firstFrame(int gameKey);
// Decide: game key 4 on its first frame, or Return down.
bool decidePressed();
bool pausePressed();
bool keyDown(int keyCode);

// "SELECT", "DECIDE", "CANCEL" at full volume without reverb.
void playMenuSE(const std::string& name);

// Resumes the stage music that the pause stopped.
void resumeStageMusic();

// One step of the quit-to-title and restart sequences, by the frames
// counted since the trigger.
void quitToTitleStep(int count);
void restartStep(int count);

// The colour of a menu line and its English twin, by selection and flash.
struct LineColours {
    float japanese[4];
    float english[4];
};
LineColours lineColours(bool selected, int holdCounter, int pulseCounter);

// Views "DEF_SEC", depth "NOTHING", blend "ALPHA".
void beginDraw();
// One quad of the logical screen with the "2D" vertex stage.
void drawQuad(double x, double y, double width, double height, double scaleX, double scaleY,
    const std::string& pixelShader, const std::string& pixelConstantBuffer, const std::string& vertexBuffer,
    const std::string& texture);
void endDraw();
// One falling drop of the pause pages at its opacity.
void drawDrop(double x, double y, double alpha);

} // namespace pause_menu
