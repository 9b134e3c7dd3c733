// The rows of the player data page: one score-ranking entry, or one spell
// card of the history with its captures and attempts. A row shows what it
// was made with and removes itself once the page shows something else.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "game/framework/effect.h"
#include "game/menu/player_data_page.h"

class EF_player_data_list : public Effect {
public:
    EF_player_data_list(PlayerDataPage* page, int row, const std::array<std::uint16_t, 8>& name, std::uint64_t score,
        std::string year, std::string month, std::string day, std::string hour, std::string minute, std::string stage,
        std::string slowDown, double x, double y);
    void update() override;
    void draw() override;

    double x;
    double y;
    int row;
    std::array<std::uint16_t, 8> name;
    std::uint64_t score;
    std::string year;
    std::string month;
    std::string day;
    std::string hour;
    std::string minute;
    std::string stage;
    std::string slowDown;
    PlayerDataPage* page;
    double penX = 0.0;
    double glyphWidth = 31.0;
    double glyphHeight = static_cast<double>(27.1428f);
    double glyphScale = 0.75;
    int shownDifficulty;
    int shownCharacter;
    int shownView;

private:
    void glyph(int cell, double gx, double gy);
    // Draws the digits of value at the pen, moving it.
    void penNumber(int value);
    void drawDateTime();
    void drawSlowDown();
};

class EF_spell_history_list : public Effect {
public:
    EF_spell_history_list(PlayerDataPage* page, std::shared_ptr<SpellInformation> info, double x, double y);
    void update() override;
    void draw() override;

    // value right-aligned on centre x rightX, digits 15 apart.
    void drawNumber(int value, double rightX, const std::string& suffix);

    double x;
    double y;
    PlayerDataPage* page;
    double scaleY = 1.0;
    double penX = 0.0;
    std::shared_ptr<SpellInformation> info;
    int shownDifficulty;
    int shownCharacter;
    int shownView;
};
