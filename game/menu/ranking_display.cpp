/*
 * Draws the score ranking: a heading and one effect per entry, both fading in and out with the
 * page that owns them. Text is built from cells of the name-entry texture, one quad per glyph.
 * Each draw of an entry loads its colour and opacity once, and the glyphs and stage label that
 * follow share them. In the date, the helpers pass a running x position along in penX, so it must
 * be set before the first of them is called.
 */
#include "game/menu/ranking_display.h"

#include <utility>

#include "game/framework/globals.h"
#include "game/menu/name_register.h"
#include "game/menu/pause_pages.h"

using namespace pause_menu;

void drawNameGlyph(int cell, double x, double y, const std::string& pixelShader, const std::string& pixelConstantBuffer)
{
    // Codes without a cell (the space among them) leave a gap.
    if (cell < 0 || cell >= NAME_GRID_CELLS)
        return;
    // Each cell has its own vertex buffer, chosen by number, while the texture is the same for
    // them all.
    drawQuad(x, y, 31.0, static_cast<double>(27.1428f), 0.75, 0.75, pixelShader, pixelConstantBuffer,
        "NAME_REGISTER_VB_" + std::to_string(cell), "NAME_REGISTER");
}

// Accepts one to four digits and no sign, so the result is at most 9999. The output is written
// only on success.
bool parseSmallNumber(const std::string& text, int& value)
{
    if (text.empty() || text.size() > 4)
        return false;
    int result = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
    }
    value = result;
    return true;
}

namespace {

// The fade of both ranking effects: in over 10 frames, out over 10 once
// the page has chosen END.
void fadeWithPage(const NameRegisterInterface* page, int& counter, double& alpha, bool& dead)
{
    // The counter and the opacity move together, but the counter decides when the effect ends,
    // because repeated steps of 0.1f need not add up to an exact 0. A page that closes after 4
    // frames of fade-in fades out in 4, and one that closes at 0 ends the effect at once.
    if (page->isClosing()) {
        if (counter > 0) {
            --counter;
            alpha -= static_cast<double>(0.1f);
        }
        if (counter <= 0)
            dead = true;
    } else if (counter < 10) {
        ++counter;
        alpha += static_cast<double>(0.1f);
    }
}

} // namespace

EF_score_ranking::EF_score_ranking(NameRegisterInterface* page, double x, double y)
    : x(x)
    , y(y)
    , page(page)
{
}

void EF_score_ranking::update()
{
    fadeWithPage(page, fadeCounter, alpha, dead);
}

void EF_score_ranking::draw()
{
    beginDraw();
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    drawQuad(x, y, 252.0, 45.0, 0.4, 0.4, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "SCORE_RANKING_VB", "SCORE_RANKING");
    endDraw();
}

// The page, name and length are kept as pointers and read while the effect lives, so they must
// outlive it. That is also how a name still being typed shows up without a new effect. Length may
// be null, which counts as nothing typed.
EF_score_ranking_list::EF_score_ranking_list(NameRegisterInterface* page, int rank,
    const std::array<std::uint16_t, 8>* name, std::uint64_t score, bool isNew, const int* length, double x, double y,
    std::string year, std::string month, std::string day, std::string stage)
    : x(x)
    , y(y)
    , page(page)
    , rank(rank)
    , name(name)
    , score(score)
    , year(std::move(year))
    , month(std::move(month))
    , day(std::move(day))
    , stage(std::move(stage))
    , isNew(isNew)
    , length(length)
{
    if (isNew) {
        colour[0] = 1.0f;
        colour[1] = 1.0f;
    }
}

void EF_score_ranking_list::update()
{
    fadeWithPage(page, fadeCounter, alpha, dead);
}

void EF_score_ranking_list::drawGlyph(int cell, double gx, double gy)
{
    drawNameGlyph(cell, gx, gy, "SIMPLE_COLOR_ALPHA", "CB_PIXEL_COLOR_ALPHA");
}

void EF_score_ranking_list::drawZero()
{
    drawGlyph(GLYPH_DIGIT_ZERO, penX, y);
    penX += 9.0;
}

void EF_score_ranking_list::drawSeparator()
{
    drawGlyph(GLYPH_DATE_SEPARATOR, penX, y);
    penX += 9.0;
}

void EF_score_ranking_list::drawNumber(int n)
{
    // Negative numbers are drawn as 0. There is no padding here; drawDate puts the leading zero in
    // front.
    const std::string digits = std::to_string(n < 0 ? 0 : n);
    for (char digit : digits) {
        drawGlyph(GLYPH_DIGIT_ZERO + (digit - '0'), penX, y);
        penX += 9.0;
    }
}

void EF_score_ranking_list::drawName()
{
    const int typed = length ? *length : 0;
    for (int j = 0; j < 8; ++j) {
        const double gx = x - 143.0 + 11.0 * j;
        const int code = (*name)[static_cast<std::size_t>(j)];
        // With 3 characters typed, cells 0 to 2 show them, cell 3 shows the caret and placeholders
        // in cells 4 to 7 stay hidden. With all 8 typed, no cell matches and there is no caret.
        if (j == typed)
            drawGlyph(GLYPH_CARET, gx, y + 2.0);
        else if (code == GLYPH_PLACEHOLDER && j > typed)
            continue;
        else
            drawGlyph(code, gx, y + 2.0);
    }
}

void EF_score_ranking_list::drawDate()
{
    int yearNumber = 0;
    int monthNumber = 0;
    int dayNumber = 0;
    // Unset entries, and texts that do not read as a date, show the
    // placeholder pattern.
    const bool readable = year != "----" && year.size() >= 4 && parseSmallNumber(year.substr(2, 2), yearNumber)
        && parseSmallNumber(month, monthNumber) && parseSmallNumber(day, dayNumber);
    if (!readable) {
        // Eight cells with separators at 2 and 5, the same layout as a readable date of three
        // two-digit parts.
        for (int k = 0; k < 8; ++k)
            drawGlyph(k % 3 == 2 ? GLYPH_DATE_SEPARATOR : GLYPH_PLACEHOLDER, x + 45.0 + 9.0 * k, y - 1.0);
        return;
    }
    penX = x + 45.0;
    const int parts[3] = {yearNumber, monthNumber, dayNumber};
    for (int i = 0; i < 3; ++i) {
        if (parts[i] < 10)
            drawZero();
        drawNumber(parts[i]);
        if (i < 2)
            drawSeparator();
    }
}

void EF_score_ranking_list::draw()
{
    beginDraw();
    g_graphics->prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA",
        D3DXVECTOR4(colour[0], colour[1], colour[2], colour[3]), alpha);

    // Rank counts from 0. Ranks 0 to 8 draw one cell, and rank 9 draws two, with the extra digit 9
    // to the left so that the last digits line up.
    if (rank < 9) {
        drawGlyph(53 + rank, x - 164.0, y);
    } else {
        drawGlyph(GLYPH_DIGIT_ZERO, x - 164.0, y);
        drawGlyph(53, x - 173.0, y);
    }

    if (isNew) {
        drawName();
    } else {
        // A finished entry shows all eight cells, placeholders included, and has no caret.
        for (int j = 0; j < 8; ++j)
            drawGlyph((*name)[static_cast<std::size_t>(j)], x - 143.0 + 11.0 * j, y + 2.0);
    }

    // The score, right-aligned on x + 27.
    std::uint64_t rest = score;
    int k = 0;
    // Digits come out lowest first and are placed leftwards: for 120, the 0 goes to x + 27, the 2
    // to x + 18 and the 1 to x + 9. Testing at the end of the loop lets a score of 0 still draw
    // one digit.
    do {
        drawGlyph(GLYPH_DIGIT_ZERO + static_cast<int>(rest % 10), x + 27.0 - 9.0 * k, y);
        rest /= 10;
        ++k;
    } while (rest > 0);

    drawDate();

    drawQuad(x + 140.0, y + 2.0, 88.0, 45.0, 0.4, 0.4, "SIMPLE_COLOR_ALPHA", "CB_PIXEL_COLOR_ALPHA", "SCORE_STAGE_VB",
        "SCORE_STAGE");
    int stageNumber = 0;
    // There is room for one digit only, so a stage such as "10" parses but is shown as the
    // placeholder.
    if (stage != "-" && parseSmallNumber(stage, stageNumber) && stageNumber <= 9)
        drawGlyph(GLYPH_DIGIT_ZERO + stageNumber, x + 170.0, y);
    else
        drawGlyph(GLYPH_PLACEHOLDER, x + 170.0, y - 1.0);
    endDraw();
}
