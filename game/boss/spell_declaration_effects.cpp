/*
 * Runs the four on-screen parts of a declaration, each stepping through phases by its frame
 * counter. The two plates and the bonus panel are linked to the boss: once liveOwner() gives
 * nothing they set leaving for good, slide right from wherever they are and die past a limit. The
 * lettering has no owner and ends by time. The plates stay lined up only when created on the same
 * frame, because their rises are timed alike.
 */
#include "game/boss/spell_declaration_effects.h"

#include <cmath>
#include <string>

#include "game/boss/boss_draw.h"
#include "game/stg/stg_scene.h"

using namespace boss_draw;

namespace {

void beginPlate(double alpha)
{
    beginPass();
    blend("ALPHA");
    boss_draw::alpha(alpha);
}

} // namespace

// --- EF_spellframe --------------------------------------------------------

EF_spellframe::EF_spellframe(Boss* owner)
    : owner(owner)
{
}

void EF_spellframe::update()
{
    if (!leaving && !liveOwner(owner))
        leaving = true;
    const int t = frame;
    if (leaving) {
        x += 12.8f;
        if (x >= STG_RIGHT + 256.0)
            dead = true;
    } else if (t < 45) {
        // 45 steps bring x from 34 to 287.98, y from 433 to 400.15, scale from 3 to 1.02 and alpha
        // to 0.99; the next phase then sets the exact values.
        x += 5.644f;
        y -= 0.73f;
        scale -= 0.044f;
        alpha += 0.022f;
    } else if (t < 60) {
        x = 288.0;
        y = 400.0;
        scale = 1.0;
        alpha = 1.0;
    } else if (t < 110) {
        // An eased rise: riseCounter 0 gives 90 degrees and y = 400, and 49 gives 266.4 degrees
        // and y of about 55.3, close to the 55 set afterwards.
        y = 227.5 + 172.5 * std::sin((riseCounter * 3.6 + 90.0) * DEGREE);
        ++riseCounter;
    } else {
        y = 55.0;
        alpha = playerY() < 150.0 ? 0.5 : 1.0;
    }
    ++frame;
}

void EF_spellframe::draw()
{
    beginPlate(alpha);
    quad(x, y, 256.0, 75.0, scale, scale, 0.0, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "SPELL_FRAME_VB", "SPELL_FRAME");
    blend("NOTHING");
}

// --- EF_spellname ---------------------------------------------------------

EF_spellname::EF_spellname(Boss* owner, int row)
    : owner(owner)
    , row(row)
{
}

void EF_spellname::update()
{
    if (!leaving && !liveOwner(owner))
        leaving = true;
    const int t = frame;
    if (leaving) {
        x += 12.8f;
        if (x >= STG_RIGHT + 273.0)
            dead = true;
    } else if (t < 20) {
        x += 12.05f;
        scale -= 0.1f;
        alpha += 0.05f;
    } else if (t < 60) {
        x = 275.0;
        scale = 1.0;
        alpha = 1.0;
    } else if (t < 110) {
        // Same counter, phase and swing as the frame plate, around 220 instead of 227.5, which
        // keeps the name 7.5 above the plate's centre. Change both together.
        y = 220.0 + 172.5 * std::sin((riseCounter * 3.6 + 90.0) * DEGREE);
        ++riseCounter;
    } else {
        y = 47.5;
        alpha = playerY() < 150.0 ? 0.5 : 1.0;
    }
    ++frame;
}

void EF_spellname::draw()
{
    static const double widths[] = {273.0, 250.0, 274.0};
    static const double heights[] = {20.55, 20.92, 21.05};
    const int stage = g_stgScene ? g_stgScene->stageIndex : 0;
    // Without a scene, or for a stage outside 0 to 2, the first entry is used, so the index stays
    // inside both tables.
    const int i = stage >= 0 && stage <= 2 ? stage : 0;
    beginPlate(alpha);
    quad(x, y, widths[i], heights[i], scale, scale, 0.0, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA",
        "SPELL_NAME_VB_" + std::to_string(row), "SPELL_NAME");
    blend("NOTHING");
}

// --- EF_spell_string ------------------------------------------------------

void EF_spell_string::update()
{
    const int t = frame;
    // Fifteen steps raise alpha to about 0.625, its peak.
    if (t < 15)
        alpha += 0.04166f;
    if (t > 140)
        alpha -= 0.04166f;
    if (++frame >= 150)
        dead = true;
}

void EF_spell_string::draw()
{
    const int t = frame;
    beginPlate(alpha);
    auto piece = [](double x, double y, double angle) {
        quad(x, y, 92.0, 14.0, 1.0, 1.0, angle, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "SPELL_STRING_VB", "SPELL_STRING");
    };
    struct Ring {
        double cx, cy, r;
        int turn;
    };
    static const Ring rings[] = {{102.0, 86.0, 80.0, 1}, {346.0, 394.0, 110.0, -1}, {346.0, 394.0, 140.0, 1},
        {346.0, 394.0, 170.0, 1}};
    for (int k = 0; k < 8; ++k) {
        for (const Ring& ring : rings) {
            // The eight pieces of a ring are 45 degrees apart and turn one degree a frame: at t =
            // 10, piece 1 is at 55 degrees, or at 35 where turn is -1. The extra 90 lays it along
            // the circle.
            const double theta = 45.0 * k + ring.turn * t;
            piece(ring.cx + ring.r * std::cos(theta * DEGREE), ring.cy + ring.r * std::sin(theta * DEGREE),
                theta + 90.0);
        }
    }
    const double drift = static_cast<float>(0.65f * static_cast<float>(t));
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 6; ++i) {
            const double across = static_cast<float>(100.0f * i);
            const double down = static_cast<float>(65.0f * i);
            const double band = static_cast<float>(60.0f * j);
            // Neighbours in a row are 100 across and 65 up from each other, and the motion of 1
            // across to 0.65 down has the same slope, so the row slides along its own line. The
            // second set slides the opposite way.
            piece(across + STG_LEFT - t, 464.0 - down - band + drift, 326.25);
            const float secondY = 181.0f + static_cast<float>(down) - static_cast<float>(band) - static_cast<float>(drift);
            piece(STG_RIGHT - across + t, secondY, 326.25);
        }
    }
    blend("NOTHING");
}

// --- EF_history_bonus -----------------------------------------------------

EF_history_bonus::EF_history_bonus(Boss* owner, int attempts, int captures)
    : owner(owner)
    , attempts(attempts)
    , captures(captures)
{
    // Read here so that a draw before the first update already has the right label; without a live
    // boss the default true stays.
    if (const Boss* boss = liveOwner(this->owner))
        captured = boss->captured;
}

void EF_history_bonus::update()
{
    if (frame < 15)
        alpha += 0.066f;
    else
        alpha = playerY() < 150.0 ? 0.5 : 1.0;
    // Once leaving, the boss isn't asked again, so bonus and captured keep their last values while
    // the panel slides out.
    const Boss* boss = leaving ? nullptr : liveOwner(owner);
    if (!boss)
        leaving = true;
    if (leaving) {
        slideX += 12.8f;
        if (slideX >= 273.0)
            dead = true;
    } else {
        bonus = boss->spellBonus;
        captured = boss->captured;
    }
    ++frame;
}

void EF_history_bonus::draw()
{
    constexpr double Y = 66.0;
    constexpr double DIGIT_W = 7.909f;
    constexpr double DIGIT_H = 9.0;
    constexpr double DIGIT_SCALE = 0.9f;
    beginPlate(alpha);
    auto label = [this](double x, double w, double h, double s, const char* name) {
        quad(x + slideX, Y, w, h, s, s, 0.0, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", std::string(name) + "_VB", name);
    };
    auto digit = [this](double x, int value) {
        if (value < 0)
            return; // no cell for the remainders of a negative number
        quad(x + slideX, Y, DIGIT_W, DIGIT_H, DIGIT_SCALE, DIGIT_SCALE, 0.0, "NUMBER_ALPHA", "CB_PIXEL_ALPHA",
            digitCell("SPELL_FONT", value), "SPELL_FONT");
    };
    auto number = [&digit](double start, int value) {
        forEachDigit(value, [&](int i, int d) { digit(start - 6.5 * i, d); });
    };

    label(255.0, 27.0, 8.0, 1.0, "BONUS");
    if (captured)
        number(323.5, bonus);
    else
        label(301.0, 29.0, 10.0, 0.9f, "FAILED");
    label(346.0, 29.0, 9.0, 1.0, "HISTORY");
    // Above 99 captures one label replaces both numbers, and this early return has to reset the
    // blend itself.
    if (captures > 99) {
        label(383.5, 43.0, 9.0, 0.875, "MASTER");
        blend("NOTHING");
        return;
    }
    // Pads to two digits: 7 captures in 12 attempts draw 0 at 369, 7 at 375.5, cell 10 of the font
    // at 381, then 12 with its last digit at 394.
    if (captures < 10)
        digit(369.0, 0);
    number(375.5, captures);
    digit(381.0, 10);
    if (attempts > 99) {
        label(394.0, 22.0, 9.0, 0.875, "PLUS");
    } else {
        if (attempts < 10)
            digit(387.5, 0);
        number(394.0, attempts);
    }
    blend("NOTHING");
}
