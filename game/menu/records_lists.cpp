/*
 * Draws the rows of the records page and removes them when they are out of date. A row copies its
 * data and the page's cursor, character and view when it is made; update compares those three with
 * the page's current values and marks the row dead once one differs. Drawing fills the shared
 * pixel colour constants once, and the glyphs and quads that follow use them. Numbers are laid out
 * with penX, which the number helpers leave at the next free column. The page is held by raw
 * pointer and must outlive its rows.
 */
#include "game/menu/records_lists.h"

#include <utility>

#include "game/framework/globals.h"
#include "game/menu/pause_pages.h"
#include "game/menu/ranking_display.h"

namespace {

using namespace pause_menu;

bool showsOtherThan(const PlayerDataPage* page, int difficulty, int character, int view)
{
    return page->cursor != difficulty || page->characterIndex != character || page->viewIndex != view;
}

// A 16-bit number text of the file; false for anything else.
bool parseShort(const std::string& text, int& value)
{
    // The && order matters: value is compared after a successful parse.
    return parseSmallNumber(text, value) && value <= 32767;
}

} // namespace

// --- Score row -----------------------------------------------------------------

EF_player_data_list::EF_player_data_list(PlayerDataPage* page, int row, const std::array<std::uint16_t, 8>& name,
    std::uint64_t score, std::string year, std::string month, std::string day, std::string hour, std::string minute,
    std::string stage, std::string slowDown, double x, double y)
    : x(x)
    , y(y)
    , row(row)
    , name(name)
    , score(score)
    , year(std::move(year))
    , month(std::move(month))
    , day(std::move(day))
    , hour(std::move(hour))
    , minute(std::move(minute))
    , stage(std::move(stage))
    , slowDown(std::move(slowDown))
    , page(page)
    , shownDifficulty(page->cursor)
    , shownCharacter(page->characterIndex)
    , shownView(page->viewIndex)
{
}

void EF_player_data_list::update()
{
    // The tests start with the second update, so a condition that holds in the frame the row was
    // made in does not remove it at once.
    if (frame != 0
        && (showsOtherThan(page, shownDifficulty, shownCharacter, shownView) || firstFrame(5) || firstFrame(8)))
        dead = true;
    ++frame;
}

void EF_player_data_list::glyph(int cell, double gx, double gy)
{
    drawNameGlyph(cell, gx, gy, "SIMPLE_COLOR", "CB_PIXEL_COLOR");
}

void EF_player_data_list::penNumber(int value)
{
    // Negative values draw as 0. Digits go left to right, so 2024 from x + 45 leaves the pen at x
    // + 81.
    for (char digit : std::to_string(value < 0 ? 0 : value)) {
        glyph(GLYPH_DIGIT_ZERO + (digit - '0'), penX, y);
        penX += 9.0;
    }
}

void EF_player_data_list::drawDateTime()
{
    int values[5] = {};
    const std::string* texts[5] = {&year, &month, &day, &hour, &minute};
    bool readable = year != "----";
    // One unreadable part turns the whole date and time into placeholders, so real and missing
    // parts are not mixed.
    for (int i = 0; readable && i < 5; ++i)
        readable = parseShort(*texts[i], values[i]);
    if (!readable) {
        // Placeholders in the layout of the date and time.
        static constexpr int CELLS[16] = {63, 63, 63, 63, 77, 63, 63, 77, 63, 63, 88, 63, 63, 70, 63, 63};
        // Cell 88 is this table's mark for the blank between day and hour: it takes up column k =
        // 10 but draws nothing.
        for (int k = 0; k < 16; ++k)
            if (CELLS[k] != 88)
                glyph(CELLS[k], x + 45.0 + 9.0 * k, y - 1.0);
        return;
    }
    penX = x + 45.0;
    penNumber(values[0]);
    for (int i = 1; i < 5; ++i) {
        if (i == 1 || i == 2) {
            glyph(GLYPH_DATE_SEPARATOR, penX, y);
            penX += 9.0;
        } else if (i == 3) {
            penX += 9.0;
        } else {
            glyph(70, penX, y);
            penX += 9.0;
        }
        // Padding to two digits keeps the columns of the placeholder layout: after a four-digit
        // year the month starts at x + 90, the day at x + 117 and the hour at x + 144.
        if (values[i] < 10) {
            glyph(GLYPH_DIGIT_ZERO, penX, y);
            penX += 9.0;
        }
        penNumber(values[i]);
    }
}

void EF_player_data_list::drawSlowDown()
{
    penX = x + 300.0;
    int value = 0;
    if (slowDown == "---" || !parseSmallNumber(slowDown, value)) {
        for (int i = 0; i < 3; ++i) {
            glyph(GLYPH_PLACEHOLDER, penX, y - 1.0);
            penX += 9.0;
        }
    } else {
        // Right-aligns the value in three columns: 7 skips two and lands at x + 318, so glyph 85
        // follows at x + 327, as it does after three placeholders.
        if (value < 10)
            penX += 9.0;
        if (value < 100)
            penX += 9.0;
        penNumber(value);
    }
    glyph(85, penX, y);
}

void EF_player_data_list::draw()
{
    beginDraw();
    g_graphics->prepareCBPixelColor("CB_PIXEL_COLOR", D3DXVECTOR4(1.0f, 1.0f, 1.0f, 0.0f));

    if (row < 9) {
        // Cell 53 is the digit 1, so row 0 shows 1 and row 8 shows 9. From row 9 on, the two
        // glyphs of 10 are drawn.
        glyph(53 + row, x - 164.0, y);
    } else {
        glyph(GLYPH_DIGIT_ZERO, x - 164.0, y);
        glyph(53, x - 173.0, y);
    }
    for (int k = 0; k < 8; ++k)
        glyph(name[static_cast<std::size_t>(k)], x - 143.0 + 11.0 * k, y + 2.0);

    std::uint64_t rest = score;
    int k = 0;
    // Units come first, moving left from x + 27. The do-while makes a score of 0 draw one 0.
    do {
        glyph(GLYPH_DIGIT_ZERO + static_cast<int>(rest % 10), x + 27.0 - 9.0 * k, y);
        rest /= 10;
        ++k;
    } while (rest > 0);

    drawDateTime();

    const double labelScale = static_cast<double>(0.4f);
    drawQuad(x + 240.0, y + 2.0, 88.0, 45.0, labelScale, labelScale, "SIMPLE_COLOR", "CB_PIXEL_COLOR", "SCORE_STAGE_VB",
        "SCORE_STAGE");
    int stageNumber = 0;
    // There is room for one digit, so a stage above 9 gets the placeholder, like "-" or unreadable
    // text.
    if (stage != "-" && parseSmallNumber(stage, stageNumber) && stageNumber <= 9)
        glyph(GLYPH_DIGIT_ZERO + stageNumber, x + 270.0, y);
    else
        glyph(GLYPH_PLACEHOLDER, x + 270.0, y - 1.0);

    drawSlowDown();
    endDraw();
}

// --- Spell-card history row ------------------------------------------------------

EF_spell_history_list::EF_spell_history_list(PlayerDataPage* page, std::shared_ptr<SpellInformation> info, double x,
    double y)
    : x(x)
    , y(y)
    , page(page)
    , info(std::move(info))
    , shownDifficulty(page->cursor)
    , shownCharacter(page->characterIndex)
    , shownView(page->viewIndex)
{
}

void EF_spell_history_list::update()
{
    if (frame == 0)
        frame = 1;
    else if (showsOtherThan(page, shownDifficulty, shownCharacter, shownView))
        dead = true;
    // frame stays at 1 while the page is open and then counts the fold: five updates take scaleY
    // from 1 to about 0, and the sixth removes the row.
    if (page->closing) {
        if (frame < 6) {
            ++frame;
            scaleY -= 0.2;
        } else {
            dead = true;
        }
    }
}

void EF_spell_history_list::drawNumber(int value, double rightX, const std::string& suffix)
{
    penX = rightX;
    const std::string digits = std::to_string(value < 0 ? 0 : value);
    // Units come first: 12 at x + 400 puts the 2 there and the 1 at x + 385.
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        drawQuad(penX, y, static_cast<double>(15.1f), 17.0, 1.0, scaleY, "SIMPLE_COLOR", "CB_PIXEL_COLOR",
            "BASIC_NUMBER_VB_" + std::string(1, *it), "BASIC_NUMBER" + suffix);
        penX -= 15.0;
    }
}

void EF_spell_history_list::draw()
{
    const std::string suffix = info->captures > 0 ? "_B" : "";
    beginDraw();
    g_graphics->prepareCBPixelColor("CB_PIXEL_COLOR",
        info->attempts == 0 ? D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.4f) : D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f));
    drawQuad(x, y, 175.0, 22.0, 1.0, scaleY, "SIMPLE_COLOR", "CB_PIXEL_COLOR", "BASIC_STRING_VB_0",
        "BASIC_STRING" + suffix);
    drawNumber(info->number, x - 20.0, suffix);

    double width = 276.0;
    double height = 21.33;
    if (info->sheet == 2) {
        width = 252.0;
        height = 21.23;
    } else if (info->sheet == 3) {
        height = 21.19;
    }
    // Without an attempt the name stays hidden: a plain "BASIC_STRING" quad takes its place, in
    // the size chosen for the sheet. A sheet number outside 1..3 goes the same way, so no texture
    // name is built from it.
    if (info->attempts == 0 || info->sheet < 1 || info->sheet > 3) {
        drawQuad(x + 120.0, y, width, height, 1.0, scaleY, "SIMPLE_COLOR", "CB_PIXEL_COLOR", "BASIC_STRING_VB_1",
            "BASIC_STRING");
    } else {
        const std::string sheet = std::to_string(info->sheet);
        drawQuad(x + 120.0, y, width, height, 1.0, scaleY, "SIMPLE_COLOR", "CB_PIXEL_COLOR",
            "SPELL_NAME_" + sheet + "_VB_" + std::to_string(info->cell), "SPELL_NAME_" + sheet + suffix);
    }
    drawNumber(info->captures, x + 350.0, suffix);
    drawQuad(x + 360.0, y, 13.0, 20.0, 1.0, scaleY, "SIMPLE_COLOR", "CB_PIXEL_COLOR", "BASIC_SLASH_VB",
        "BASIC_SLASH" + suffix);
    drawNumber(info->attempts, x + 400.0, suffix);
    endDraw();
}
