// Title page 3: the choice of the player character. The portrait and the
// information board of the character under the cursor wipe and slide in,
// and out again when the choice changes; a decision stores the character in
// the play settings and runs the title scene's game-start transition.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/framework/effect.h"
#include "game/menu/title_scene.h"

class EF_player;
class EF_player_board;

class SelectPlayerPage : public TitlePage {
public:
    static constexpr int PAGE_NUMBER = 3;
    static constexpr int CHARACTER_COUNT = 3;

    explicit SelectPlayerPage(TitleScene* owner)
        : TitlePage(owner)
    {
    }

    void enter(int* currentPageIndex, int cursor) override;
    void update() override;
    // Effect layers 0, 4, 2, 7 and 1.
    void draw() override;

    int moveInterval = 20;
    int moveCooldown = 0;

private:
    void readKeys();
    // towardsPrevious: the cursor went to the previous character.
    void showCharacter(bool towardsPrevious, bool entering);

    std::weak_ptr<EF_player> portrait_;
    std::weak_ptr<EF_player_board> board_;
};

// "FERRIN", "HALDE" or "POMELIN" for a cursor value.
const char* playerNameOf(int cursor);

// The character's portrait, wiped in and out sideways.
class EF_player : public Effect {
public:
    EF_player(std::string texture, bool backwards, TitlePage* page);
    void update() override;
    void draw() override;
    // Starts the wipe out; towardsPrevious when the cursor went back.
    void leave(bool towardsPrevious);

    double x = 130.0;
    double y = 285.0;
    TitlePage* page;
    std::string texture;
    bool leaving = false;
    bool backwards;
};

// The character's information board, sliding in from above or below.
class EF_player_board : public Effect {
public:
    EF_player_board(std::string texture, bool movingDown, TitlePage* page);
    void update() override;
    void draw() override;
    void leave(bool towardsPrevious);

    double x = 467.0;
    double y;
    TitlePage* page;
    std::string texture;
    bool leaving = false;
    bool movingDown;
};
