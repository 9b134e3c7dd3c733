// The ranking shown during name entry: a header and one row per rank with
// the rank, the name, the score, the date and the stage, drawn glyph by
// glyph from the sheet "NAME_REGISTER". The new entry's row is tinted and
// shows the name being typed with its caret.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/framework/effect.h"

class NameRegisterInterface;

// Glyph cells of the sheet with a fixed meaning.
inline constexpr int GLYPH_DIGIT_ZERO = 52;
inline constexpr int GLYPH_PLACEHOLDER = 63;
inline constexpr int GLYPH_CARET = 76;
inline constexpr int GLYPH_DATE_SEPARATOR = 77;

// One glyph of "NAME_REGISTER" centred on (x, y) at scale 0.75, through
// the colour constants the caller filled.
void drawNameGlyph(int cell, double x, double y, const std::string& pixelShader, const std::string& pixelConstantBuffer);

class EF_score_ranking : public Effect {
public:
    EF_score_ranking(NameRegisterInterface* page, double x, double y);
    void update() override;
    void draw() override;

    double x;
    double y;
    int fadeCounter = 0;
    double alpha = 0.0;
    NameRegisterInterface* page;
};

class EF_score_ranking_list : public Effect {
public:
    EF_score_ranking_list(NameRegisterInterface* page, int rank, const std::array<std::uint16_t, 8>* name,
        std::uint64_t score, bool isNew, const int* length, double x, double y, std::string year, std::string month,
        std::string day, std::string stage);
    void update() override;
    void draw() override;

    void drawZero();
    void drawSeparator();
    void drawNumber(int n);
    void drawName();

    double x;
    double y;
    int fadeCounter = 0;
    double alpha = 0.0;
    NameRegisterInterface* page;
    int rank;
    const std::array<std::uint16_t, 8>* name;
    std::uint64_t score;
    std::string year;
    std::string month;
    std::string day;
    std::string stage;
    double penX = 0.0;
    double glyphWidth = 31.0;
    double glyphHeight = static_cast<double>(27.1428f);
    double glyphScale = 0.75;
    float colour[4] = {0.0f, 0.0f, 0.0f, 0.4f};
    bool isNew;
    const int* length;

private:
    void drawGlyph(int cell, double gx, double gy);
    void drawDate();
};

// Parses a short decimal text; false when it is empty, too long or not
// all digits.
bool parseSmallNumber(const std::string& text, int& value);
