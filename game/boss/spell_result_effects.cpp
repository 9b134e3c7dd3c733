/*
 * Times and draws two banners, a row of digits and a two-line time display. Each update() marks
 * its effect dead after a fixed count; score and time first use up a delay in which draw() shows
 * nothing. The bonus banner, the score (15 + 150) and the time (30 + 135) thus last 165 updates
 * each and end together when created together. The score's flicker also depends on draw(), which
 * advances the ages that update() reads.
 */
#include "game/boss/spell_result_effects.h"

#include <cmath>
#include <string>

#include "game/boss/boss_draw.h"
#include "game/stg/stg_services.h"

using namespace boss_draw;

namespace {

void beginResult()
{
    beginPass();
    blend("ALPHA");
}

void pixelColour(const float colour[3], bool flash)
{
    // flash only switches the fourth component between 0.5 and 0; the colour itself stays.
    g_graphics->prepareCBPixelColor("CB_PIXEL_COLOR", D3DXVECTOR4(colour[0], colour[1], colour[2], flash ? 0.5f : 0.0f));
}

} // namespace

// --- EF_spell_bonus_string ------------------------------------------------

void EF_spell_bonus_string::update()
{
    const int t = frame;
    // Flips on the even frames from 0 to 30, 16 times, so flash ends as it started, off.
    if (t <= 30 && t % 2 == 0)
        flash = !flash;
    else if (t > 150)
        yScale -= 0.066f;
    if (++frame >= 165)
        dead = true;
}

void EF_spell_bonus_string::draw()
{
    beginResult();
    pixelColour(colour, flash);
    quad(STG_CENTER_X, STG_CENTER_Y - 97.0, 248.0, 30.66f, 1.0, yScale, 0.0, "SIMPLE_COLOR", "CB_PIXEL_COLOR",
        "BONUS_EXTEND_VB_0", "BONUS_EXTEND");
    blend("NOTHING");
}

// --- EF_spell_bonus_failed ------------------------------------------------

void EF_spell_bonus_failed::update()
{
    const int t = frame;
    if (t < 15)
        alpha += 0.066f;
    if (t >= 120)
        alpha -= 0.066f;
    if (++frame >= 135)
        dead = true;
}

void EF_spell_bonus_failed::draw()
{
    beginResult();
    boss_draw::alpha(alpha);
    quad(STG_CENTER_X, STG_CENTER_Y - 82.0, 248.0, 30.66f, 1.0, 1.0, 0.0, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA",
        "BONUS_EXTEND_VB_2", "BONUS_EXTEND");
    blend("NOTHING");
}

// --- EF_spell_bonus_score -------------------------------------------------

EF_spell_bonus_score::EF_spell_bonus_score(int bonus)
{
    entries.reserve(10);
    long long b = bonus;
    int d = 0;
    // Fills entries from the last digit up: 1234567 gives 7 6 5, separator, 4 3 2, separator, 1. A
    // bonus of 0 gives a single 0.
    for (;;) {
        flashBits.reset(entries.size());
        entries.emplace_back(static_cast<int>(b % 10), 0);
        b /= 10;
        // Leaving before the separator is added keeps one from standing in front of a full group:
        // 123456 ends on its 1. The size limit keeps the index inside flashBits, whose reset()
        // throws beyond its last bit.
        if (b == 0 || entries.size() >= MAX_ENTRIES)
            break;
        if (d % 3 == 2 && entries.size() < MAX_ENTRIES) {
            flashBits.reset(entries.size());
            entries.emplace_back(SEPARATOR, 0);
        }
        ++d;
    }
    const int n = static_cast<int>(entries.size());
    const int s = n / 3 - 1;
    width = static_cast<float>((n - s) * 12.0f + s * 5.0f);
    rightX = width * 0.5 + STG_CENTER_X - 6.0;
}

void EF_spell_bonus_score::update()
{
    if (delay < 15) {
        ++delay;
        return;
    }
    const int t = frame;
    if (t > 135)
        yScale -= 0.0733f;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int age = entries[i].second;
        // An entry flips only after its turn to appear. With one draw per update it does so at the
        // even ages 2 to 28, 14 times, and so ends with its bit off.
        if (4 * static_cast<int>(i) < t && age < 30 && age % 2 == 0)
            flashBits.flip(i);
    }
    if (++frame >= 150)
        dead = true;
}

void EF_spell_bonus_score::draw()
{
    if (delay < 15)
        return;
    beginResult();
    double separatorOffset = 0.0;
    int digitsDrawn = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Entry i shows once frame passes 4 * i, the last digit first; entry 6, for example, comes
        // at frame 25.
        if (4 * static_cast<int>(i) >= frame)
            break;
        auto& [glyph, age] = entries[i];
        // Starts 7.5 above the line, climbs to 15 near age 7 and lands at age 20, where the angle
        // reaches 270 degrees.
        const double yOffset = age < 20 ? -7.5 - 7.5 * std::sin(age * 13.5 * DEGREE) : 0.0;
        pixelColour(colour, flashBits.test(i));
        const double y = STG_CENTER_Y - 67.0 + yOffset;
        // Matches the places where the constructor puts separators: 3, 7 and 11. The first is
        // drawn 33.5 left of rightX, between the digits at 24 and 41.
        if (i != 0 && i % 4 == 3) {
            separatorOffset += 5.0;
            const double x = rightX - static_cast<float>(12.0f * (digitsDrawn - 1)) - separatorOffset - 4.5;
            quad(x, y, 9.0, 16.0, 1.1f, yScale, 0.0, "NUMBER_COLOR", "CB_PIXEL_COLOR", "NORMAL_SIGN_VB_1",
                "NORMAL_SIGN");
        } else {
            const double x = rightX - static_cast<float>(12.0f * digitsDrawn) - separatorOffset;
            // A negative bonus leaves negative remainders; they aren't drawn but still take up
            // their place.
            if (glyph >= 0)
                quad(x, y, 13.0, 16.0, 1.1f, yScale, 0.0, "NUMBER_COLOR", "CB_PIXEL_COLOR",
                    digitCell("NORMAL_NUMBER", glyph), "NORMAL_NUMBER");
            ++digitsDrawn;
        }
        // The digits age with every draw, paused or not.
        ++age;
        fieldMovedInDraw();
    }
    blend("NOTHING");
}

// --- EF_break_time --------------------------------------------------------

EF_break_time::EF_break_time(double gameSeconds, double realSeconds)
    : gameSeconds(gameSeconds)
    , realSeconds(realSeconds)
{
}

void EF_break_time::update()
{
    if (delay < 30) {
        ++delay;
        return;
    }
    const int t = frame;
    if (t < 15)
        alpha += 0.066f;
    if (t >= 120)
        alpha -= 0.066f;
    if (++frame >= 135)
        dead = true;
}

void EF_break_time::draw()
{
    if (delay < 30)
        return;
    beginResult();
    const double baseX = STG_CENTER_X + 10.0;
    const double baseY = STG_CENTER_Y + 15.0;

    boss_draw::alpha(alpha);
    quad(baseX - 50.5, baseY - 27.0, 101.0, 54.0, 0.6f, 0.6f, 0.0, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "BREAK_TIME_VB",
        "BREAK_TIME");

    // One line of seconds and hundredths; the game line on alpha alone, the
    // real line through the colour shaders.
    auto line = [&](double value, double bigY, double smallY, bool coloured) {
        const std::string numberShader = coloured ? "NUMBER_COLOR_ALPHA" : "NUMBER_ALPHA";
        const std::string markShader = coloured ? "SIMPLE_COLOR_ALPHA" : "SIMPLE_ALPHA";
        const std::string buffer = coloured ? "CB_PIXEL_COLOR_ALPHA" : "CB_PIXEL_ALPHA";
        auto glyph = [&](double x, double y, double s, int digit) {
            if (!coloured)
                boss_draw::alpha(alpha);
            if (digit >= 0)
                quad(x, y, 13.0, 16.0, s, s, 0.0, numberShader, buffer, digitCell("NORMAL_NUMBER", digit),
                    "NORMAL_NUMBER");
        };
        // Cut off, not rounded: 7.999 shows as 07 and 99.
        const long long whole = static_cast<long long>(value);
        const int hundredths = static_cast<int>((value - static_cast<double>(whole)) * 100.0);
        // The last digit goes at 24 and the others 12 further left each, so this padding zero sits
        // where the tens would be.
        if (whole < 10)
            glyph(baseX + 12.0, bigY, 1.1f, 0);
        forEachDigit(whole, [&](int i, int d) { glyph(baseX + 24.0 - 12.0 * i, bigY, 1.1f, d); });
        if (!coloured)
            boss_draw::alpha(alpha);
        quad(baseX + 32.0, bigY, 9.0, 16.0, 1.1f, 1.1f, 0.0, numberShader, buffer, "NORMAL_SIGN_VB_0", "NORMAL_SIGN");
        if (hundredths < 10)
            glyph(baseX + 39.0, smallY, 0.6f, 0);
        forEachDigit(hundredths, [&](int i, int d) { glyph(baseX + 45.0 - 6.0 * i, smallY, 0.6f, d); });
        if (!coloured)
            boss_draw::alpha(alpha);
        quad(baseX + 50.0, smallY, 11.0, 14.0, 0.6f, 0.6f, 0.0, markShader, buffer, "NORMAL_SECOND_VB",
            "NORMAL_SECOND");
    };
    line(gameSeconds, baseY - 35.8f, baseY - 32.8f, false);
    // The second line's glyphs don't fill their buffer themselves, so it has to be done here,
    // before that line is drawn.
    colourAlpha(0.0f, 0.0f, 0.0f, 0.375f, alpha);
    line(realSeconds, baseY - 18.2f, baseY - 15.2f, true);
    blend("NOTHING");
}
