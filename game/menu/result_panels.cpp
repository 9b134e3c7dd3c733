/*
 * Animates and draws the panels around the records lists. Each effect counts from 0 to 5 while the
 * page is open, adding 0.2 to alpha a step, and counts back once the page is closing, marking
 * itself dead at 0. The character, difficulty and statistics panels open in width and fold in
 * height, so they keep two separate scales. Drawing fills a constant buffer before the quads or
 * glyphs that use it. The page is a raw pointer read in every update, so it must outlive these
 * effects.
 */
#include "game/menu/result_panels.h"

#include <cmath>
#include <string>

#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"
#include "game/menu/pause_pages.h"
#include "game/menu/player_data_page.h"
#include "game/menu/ranking_display.h"

namespace {

using namespace pause_menu;

// The guide's and arrows' pulse: a sine of 12 degrees a frame.
float pulse(int frame)
{
    // Repeats every 30 frames and goes below zero too: frame 5 is 60 degrees and gives about
    // 0.217.
    return static_cast<float>(std::sin(12.0 * frame * 0.017453293) * 0.251);
}

} // namespace

// --- Character and difficulty panels --------------------------------------------

EF_result_character::EF_result_character(double x, double y, int kind, PlayerDataPage* page)
    : EF_result_character(x, y, kind, page, 0.5, page->characterIndex, 0.1)
{
}

// The derived class passes its watched value in, because a virtual call from this constructor
// would reach the base currentValue. scaleY is five times step, so the width grown in five updates
// equals it and the fold ends at 0: 5 * 0.1 = 0.5 and 5 * 0.2 = 1.0.
EF_result_character::EF_result_character(double x, double y, int kind, PlayerDataPage* page, double scaleY,
    int watchedValue, double step)
    : x(x)
    , y(y)
    , page(page)
    , kind(kind)
    , scaleY(scaleY)
    , watchedValue(watchedValue)
    , step(step)
{
}

// Must read the same field that watchedValue was taken from, or the panel may leave on its second
// update.
int EF_result_character::currentValue() const
{
    return page->characterIndex;
}

void EF_result_character::update()
{
    if (!page->closing && !leaving) {
        if (frame > 0 && currentValue() != watchedValue) {
            // The page shows another selection: fold away at the width reached.
            leaving = true;
            // The full five steps are restored even if the panel was still opening: changed at
            // frame 2, it keeps scaleX at 2 * step, jumps to alpha 1 and folds in the next five
            // updates.
            alpha = 1.0;
            frame = 5;
            return;
        }
        if (frame < 5) {
            ++frame;
            alpha += 0.2;
            scaleX += step;
        }
    } else {
        // A page that closes during the opening folds from the frame reached: from frame 3, alpha
        // falls from 0.6 to 0 in three updates. At frame 0 the panel dies at once.
        if (frame > 0) {
            --frame;
            alpha -= 0.2;
            scaleY -= step;
        }
        if (frame <= 0)
            dead = true;
    }
}

void EF_result_character::draw()
{
    beginDraw();
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    drawQuad(x, y, 222.0, 46.666, scaleX, scaleY, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA",
        "RESULT_CHARACTER_VB_" + std::to_string(kind), "RESULT_CHARACTER");
    endDraw();
}

EF_result_difficulty::EF_result_difficulty(double x, double y, int kind, PlayerDataPage* page)
    : EF_result_character(x, y, kind, page, 1.0, page->cursor, 0.2)
{
}

int EF_result_difficulty::currentValue() const
{
    return page->cursor;
}

void EF_result_difficulty::draw()
{
    const double offset = kind == 0 ? 1.0 : (kind == 3 ? -1.0 : 0.0);
    beginDraw();
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    drawQuad(x, y + offset, 120.0, 23.0, scaleX, scaleY, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA",
        "RESULT_DIFFICULTY_VB_" + std::to_string(kind), "RESULT_DIFFICULTY");
    endDraw();
}

// --- Key guide ----------------------------------------------------------------------

EF_result_guide::EF_result_guide(double x, double y, PlayerDataPage* page)
    : x(x)
    , y(y)
    , page(page)
{
}

void EF_result_guide::update()
{
    if (!page->closing) {
        if (fadeCounter < 5) {
            ++fadeCounter;
            alpha += 0.2;
        }
    } else {
        if (fadeCounter > 0) {
            --fadeCounter;
            alpha -= 0.2;
            scaleY -= 0.1;
        }
        if (fadeCounter <= 0)
            dead = true;
    }
    // frame runs on during the closing because it drives the pulse; the fade has its own
    // fadeCounter.
    ++frame;
}

void EF_result_guide::draw()
{
    beginDraw();
    g_graphics->prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", D3DXVECTOR4(0.0f, 0.0f, 0.0f, pulse(frame)), alpha);
    drawQuad(x, y, 480.0, 45.0, 0.5, scaleY, "SIMPLE_COLOR_ALPHA", "CB_PIXEL_COLOR_ALPHA", "RESULT_GUIDE_VB",
        "RESULT_GUIDE");
    endDraw();
}

// --- Play statistics ------------------------------------------------------------------

EF_result_info::EF_result_info(double x, double y, PlayerDataPage* page, int playCount, int clearCount, int hours,
    int minutes, int seconds)
    : x(x)
    , y(y)
    , page(page)
    , playCount(playCount)
    , clearCount(clearCount)
    , hours(hours)
    , minutes(minutes)
    , seconds(seconds)
{
}

void EF_result_info::update()
{
    if (!page->closing) {
        if (frame < 5) {
            ++frame;
            alpha += 0.2;
            scaleX += 0.08;
        }
    } else {
        if (frame > 0) {
            --frame;
            alpha -= 0.2;
            scaleY -= 0.08;
        }
        if (frame <= 0)
            dead = true;
    }
}

void EF_result_info::drawValue(int value, double lineY)
{
    const std::string digits = std::to_string(value < 0 ? 0 : value);
    // The pen ends one column left of the leading digit, which lets draw chain the parts of the
    // time on one line.
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        drawNameGlyph(GLYPH_DIGIT_ZERO + (*it - '0'), penX, lineY, "SIMPLE_COLOR", "CB_PIXEL_COLOR");
        penX -= 9.0;
    }
}

void EF_result_info::draw()
{
    beginDraw();
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    for (int i = 0; i < 3; ++i)
        drawQuad(x, y + 15.0 * i, 180.0, 40.0, scaleX, scaleY, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA",
            "RESULT_INFO_VB_" + std::to_string(i), "RESULT_INFO");

    // The values, right-aligned, at full size from the first frame.
    g_graphics->prepareCBPixelColor("CB_PIXEL_COLOR", D3DXVECTOR4(1.0f, 1.0f, 1.0f, 0.0f));
    // The values stand at a fixed distance from the screen centre, whatever x is. penX is set
    // again for each line because drawValue moves it.
    penX = SCREEN_CENTER_X + 90;
    drawValue(playCount, y);
    penX = SCREEN_CENTER_X + 90;
    const int times[3] = {seconds, minutes, hours};
    // The time is built from the right: for 12, 34 and 56 the digits 6 and 5 stand at +90 and +81,
    // glyph 70 at +72, 4 and 3 at +63 and +54, glyph 70 at +45, then 2 and 1 at +36 and +27.
    for (int i = 0; i < 3; ++i) {
        drawValue(times[i], y + 15.0);
        if (i < 2) {
            drawNameGlyph(70, penX, y + 15.0, "SIMPLE_COLOR", "CB_PIXEL_COLOR");
            penX -= 9.0;
        }
    }
    penX = SCREEN_CENTER_X + 90;
    drawValue(clearCount, y + 30.0);
    endDraw();
}

// --- Selection arrows ---------------------------------------------------------------------

EF_tri_icon::EF_tri_icon(double x, double y, int direction, PlayerDataPage* page)
    : x(x)
    , y(y)
    , page(page)
    , direction(direction)
{
}

void EF_tri_icon::update()
{
    // Returns before the firstFrame test, so a folding arrow cannot pop.
    if (page->closing) {
        if (fadeCounter > 0) {
            --fadeCounter;
            alpha -= 0.2;
            foldScale -= 0.2;
        }
        if (fadeCounter <= 0)
            dead = true;
        ++frame;
        return;
    }
    if (fadeCounter < 5) {
        ++fadeCounter;
        alpha += 0.2;
    }
    // direction is both the argument here and the index of the angle in draw. The pop loses 0.05
    // in this same update, so it leaves at 1.45 and is back at 1 after about ten updates; the
    // clamp keeps rounding from ending below 1.
    if (firstFrame(direction))
        popScale = 1.5;
    if (popScale > 1.0) {
        popScale -= 0.05;
        if (popScale < 1.0)
            popScale = 1.0;
    }
    ++frame;
}

void EF_tri_icon::draw()
{
    static constexpr double ANGLES[4] = {270.0, 90.0, 180.0, 0.0};
    const int index = direction < 0 ? 0 : (direction > 3 ? 3 : direction);
    double scaleX = popScale;
    double scaleY = popScale;
    // While closing, foldScale replaces popScale on one axis: x for indices 0 and 1, y for 2 and
    // 3.
    if (page->closing) {
        const bool vertical = index <= 1;
        scaleX = vertical ? foldScale : 1.0;
        scaleY = vertical ? 1.0 : foldScale;
    }
    beginDraw();
    g_graphics->prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", D3DXVECTOR4(0.0f, 0.0f, 0.0f, pulse(frame)), alpha);
    placeSprite2D(x, y, 16.0, 15.0, scaleX, scaleY, ANGLES[index]);
    drawSprite(1, "2D", "SIMPLE_COLOR_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_COLOR_ALPHA", "TRI_ICON_VB", "TRI_ICON");
    endDraw();
}
