// A spell card's result in the middle of the field: on a capture the bonus
// banner and the bonus itself in bouncing digits, otherwise the failed
// banner; in both cases the time the card took, in game and in real seconds.
// All on layer 4; none refers to the phase, each ends on its own clock.
#pragma once

#include <bitset>
#include <utility>
#include <vector>

#include "game/framework/effect.h"

class EF_spell_bonus_string : public Effect {
public:
    EF_spell_bonus_string() = default;
    void update() override;
    void draw() override;

    double yScale = 1.0;
    float colour[3] = {0.0f, 0.0f, 0.0f};
    bool flash = false;
};

class EF_spell_bonus_failed : public Effect {
public:
    EF_spell_bonus_failed() = default;
    void update() override;
    void draw() override;

    double alpha = 0.0;
};

class EF_spell_bonus_score : public Effect {
public:
    static constexpr int SEPARATOR = -99;
    static constexpr std::size_t MAX_ENTRIES = 15;

    explicit EF_spell_bonus_score(int bonus);
    void update() override;
    void draw() override;

    int delay = 0;
    double yScale = 1.1f;
    float colour[3] = {0.0f, 0.0f, 0.0f};
    // (glyph 0..9 or SEPARATOR, frames drawn), the last digit first.
    std::vector<std::pair<int, int>> entries;
    std::bitset<MAX_ENTRIES> flashBits;
    double width = 0.0;
    double rightX = 0.0;
};

class EF_break_time : public Effect {
public:
    EF_break_time(double gameSeconds, double realSeconds);
    void update() override;
    void draw() override;

    int delay = 0;
    double gameSeconds = 0.0;
    double realSeconds = 0.0;
    double alpha = 0.0;
};
