// Title page 6, the player's records: the score ranking or the spell-card
// history of one character and difficulty, beside the play statistics. The
// page only reads input and loads; every row and panel is an effect on
// layer 2 that watches the page and leaves when it no longer matches.
#pragma once

#include <cstdint>
#include <string>

#include "game/menu/title_scene.h"

// One row of the spell-card history.
struct SpellInformation {
    std::int32_t number = -1;
    std::int32_t sheet = -1;
    std::int32_t cell = -1;
    std::int32_t captures = 0;
    std::int32_t attempts = 0;
};

inline constexpr char SPELL_HISTORY_READ_FAILED_MESSAGE[] = "ファイルの読み込みに失敗しました。";

// The history script of a character index (0..2).
std::string spellHistoryPath(int character);

class PlayerDataPage : public TitlePage {
public:
    static constexpr int PAGE_NUMBER = 6;

    explicit PlayerDataPage(TitleScene* owner)
        : TitlePage(owner)
    {
    }
    void enter(int* currentPageIndex, int cursor) override;
    void update() override;

    void loadPlayData();
    void loadScoreSummary();
    void loadSpellHistory();

    std::int32_t spellRowLimit = 10;
    std::int32_t characterIndex = 0;
    std::int32_t viewIndex = 0;

private:
    void createEffects();
    void readInput();
    void reloadList();
};
