// Title page 2: the four difficulties as plates on a carousel turning in 3D,
// with a glowing stone in the colour of the front plate. Entering makes the
// play settings of the coming game; a decision stores the difficulty in them
// and goes on to the character selection, a cancel drops them.
#pragma once

#include <cstdint>
#include <string>

#include "game/framework/effect.h"
#include "game/menu/title_scene.h"

class SelectDifficultyPage : public TitlePage {
public:
    static constexpr int PAGE_NUMBER = 2;
    static constexpr int DIFFICULTY_COUNT = 4;
    // From this frame on the page reads its keys.
    static constexpr int INPUT_FRAME = 30;

    explicit SelectDifficultyPage(TitleScene* owner)
        : TitlePage(owner)
    {
    }

    void enter(int* currentPageIndex, int cursor) override;
    void update() override;
    // Effect layers 0, 2, 3 and 1.
    void draw() override;

private:
    void readKeys();
    void leave();
};

// The difficulty name stored for a cursor value (0 "EASY" .. 3 "LUNATIC").
const char* difficultyNameOf(int cursor);

// One plate of the carousel. The plates follow the page's cursor: a move to
// the previous difficulty turns the carousel left, to the next one right.
class EF_difficulty : public Effect {
public:
    EF_difficulty(TitleScene* scene, TitlePage* page, int plate);
    void update() override;
    void draw() override;

    double x = 0.0;
    double z = 0.0;
    std::int32_t plate;
    TitleScene* scene;
    TitlePage* page;
    std::int32_t leftSteps = 0;
    std::int32_t rightSteps = 0;
    // Degrees turned so far in the running turn.
    double offset = 0.0;
    double base;
    double target;
    std::int32_t leftRun = 0;
    std::int32_t rightRun = 0;

private:
    // direction -1 turns left (towards the previous difficulty), +1 right.
    void startTurn(int direction);
    void advanceTurn();
    void jumpHalfway();
    void place();

    int shownCursor_;
};

// The chosen plate on the character page: it blinks, then shrinks and
// slides down to the lower edge; it rises and fades away when the character
// page is cancelled.
class EF_selected_difficulty : public Effect {
public:
    EF_selected_difficulty(TitlePage* page, int plate);
    void update() override;
    void draw() override;

    double x = 0.0;
    double y = 0.0;
    std::int32_t plate;
    TitlePage* page;
    std::int32_t step = 0;
    double scale = 1.0;
    std::int32_t leaveSteps = 0;
    double alpha = 1.0;
};

// The stone behind the front plate, glowing in the colour of the
// difficulty under the cursor.
class EF_title_stone : public Effect {
public:
    explicit EF_title_stone(TitlePage* page);
    void update() override;
    void draw() override;

    TitlePage* page;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    std::int32_t shown;
    std::int32_t fadeStep = 0;
};
