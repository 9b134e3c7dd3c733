// Name entry for a score that ranks: a 13 x 7 grid of glyphs under the
// ranking of the character and difficulty, the new entry's row edited in
// place, the name written into SAVEDATA\scores.svd at END. Title page 13
// and pause page 7 run the same entry; they differ in where their effects
// live and where they go afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "game/framework/effect.h"
#include "game/framework/save_data.h"
#include "game/menu/pause_pages.h"
#include "game/menu/title_scene.h"

// What the grid cells and the ranking rows see of their page.
class NameRegisterInterface {
public:
    NameRegisterInterface() = default;
    virtual ~NameRegisterInterface() = default;
    NameRegisterInterface(const NameRegisterInterface&) = delete;
    NameRegisterInterface& operator=(const NameRegisterInterface&) = delete;

    // True once END was chosen.
    virtual bool isClosing() const = 0;
    // The grid cell under the cursor, 0..90.
    virtual int getCursor() const = 0;
};

// Grid cells with a meaning of their own.
inline constexpr int NAME_GRID_COLUMNS = 13;
inline constexpr int NAME_GRID_CELLS = 91;
inline constexpr int NAME_CELL_SPACE = 88;
inline constexpr int NAME_CELL_DELETE = 89;
inline constexpr int NAME_CELL_END = 90;
inline constexpr std::uint16_t NAME_PLACEHOLDER = 63;
inline constexpr std::uint16_t NAME_SPACE = 0xFFFF;

// The message shown when the name cannot be written.
inline constexpr char NAME_SAVE_FAILED_MESSAGE[] = "スコアファイルに名前を書き込めません。";

// The entry itself, shared by both pages: the rows as shown, the row being
// edited and the editing steps. The page supplies its frame, cursor,
// closing flag and decision counter and where its effects go.
class NameEntry : public NameRegisterInterface {
public:
    explicit NameEntry(double offsetX);

    bool isClosing() const override { return closingFlag(); }
    int getCursor() const override { return cursorValue(); }

    // Reads the ranking of the current character and difficulty and makes
    // one row effect per rank; marks the row of the current score as new.
    void loadScoreRanking();
    void createNameGrid();
    void addNameChar(std::uint16_t code);
    void deleteNameChar();
    void padName();
    // Writes the entry row's name; false (and a message) when the file
    // cannot be written.
    bool saveRegisteredName();

    std::array<std::array<std::uint16_t, 8>, 10> names{};
    // Rank of the new entry; -1 when no row holds the current score (the
    // registration did not reach the file), and nothing is edited.
    int entryRow = 0;
    int maxLength = 8;
    int length = 0;
    double offsetX;

protected:
    // Back to the state of a new visit.
    void resetEntry();
    // One frame of the entry; true on the frame the page must be left.
    bool stepEntry();

    virtual int& frameRef() = 0;
    virtual int& cursorRef() = 0;
    virtual bool& closingRef() = 0;
    virtual int& decisionRef() = 0;
    virtual bool closingFlag() const = 0;
    virtual int cursorValue() const = 0;
    // Puts a made effect where the page keeps its effects.
    virtual void addEffect(std::shared_ptr<Effect> effect) = 0;

private:
    void readInput();
    int characterIndex_ = -1;
    int difficultyIndex_ = -1;
};

// Title page 13, after a finished game whose score ranks.
class NameRegisterPage : public TitlePage, public NameEntry {
public:
    static constexpr int PAGE_NUMBER = 13;

    explicit NameRegisterPage(TitleScene* owner)
        : TitlePage(owner)
        , NameEntry(100.0)
    {
    }
    void enter(int* currentPageIndex, int cursor) override;
    void update() override;

protected:
    int& frameRef() override { return frame; }
    int& cursorRef() override { return cursor; }
    bool& closingRef() override { return closing; }
    int& decisionRef() override { return decisionFrames; }
    bool closingFlag() const override { return closing; }
    int cursorValue() const override { return cursor; }
    void addEffect(std::shared_ptr<Effect> effect) override;
};

// Pause page 7, at game over when the score ranks; goes on to the
// game-over menu.
class PauseNameRegisterPage : public PausePage, public NameEntry {
public:
    explicit PauseNameRegisterPage(PausePageTable* owner)
        : PausePage(owner)
        , NameEntry(0.0)
    {
    }
    // Resets itself; the arguments are ignored.
    void enter(int cursor, int frame) override;
    void update() override;

protected:
    int& frameRef() override { return frame; }
    int& cursorRef() override { return cursor; }
    bool& closingRef() override { return closing; }
    int& decisionRef() override { return decisionFrames; }
    bool closingFlag() const override { return closing; }
    int cursorValue() const override { return cursor; }
    void addEffect(std::shared_ptr<Effect> effect) override;
};

// One cell of the name grid.
class EF_name_register : public Effect {
public:
    EF_name_register(double x, double y, int cell, double scaleX, double scaleY, NameRegisterInterface* page);
    void update() override;
    void draw() override;

    double x;
    double y;
    int fadeCounter = 0;
    double alpha = 0.0;
    double scaleX;
    double scaleY;
    int cell;
    NameRegisterInterface* page;
};

// Where the cursor goes from cell on each direction of the grid.
int nameGridUp(int cell);
int nameGridDown(int cell);
int nameGridLeft(int cell);
int nameGridRight(int cell);
