/*
 * Shows the running state of a boss phase: time left, hit points, time circle and stars. Each
 * update reads the phase through watchOwner, which flags the effect dead once the phase has ended,
 * and leaves scale, fill or alpha in fields. The draw methods turn those fields into quads and
 * change no effect state; the timer and the circle fetch the phase again and draw nothing without
 * it.
 */
#include "game/boss/boss_hud_effects.h"

#include <cmath>

#include "game/boss/boss_draw.h"

using namespace boss_draw;

// --- EF_boss_timer --------------------------------------------------------

EF_boss_timer::EF_boss_timer(Boss* owner)
    : BossEffect(owner)
{
}

void EF_boss_timer::update()
{
    if (scale > 1.1f)
        scale -= 0.04f;
    else
        scale = 1.1f;
    const Boss* boss = watchOwner();
    if (!boss)
        return;
    if (boss->secondsShown < 10) {
        if (pulseCounter % 60 == 0)
            scale = 1.5;
        ++pulseCounter;
    }
}

void EF_boss_timer::draw()
{
    const Boss* boss = liveBoss();
    if (!boss)
        return;
    const double t = boss->timeLeft;
    // The casts cut off, they don't round: 9.25 gives whole 9 and hundredths 25.
    const int whole = static_cast<int>(t);
    const int hundredths = static_cast<int>((t - whole) * 100.0);

    beginPass();
    blend("ALPHA");
    const double a = playerY() < 125.0 ? 0.5 : 1.0;
    const int s = boss->secondsShown;
    if (s >= 10)
        colourAlpha(1.0f, 1.0f, 1.0f, 0.0f, a);
    else if (s >= 5)
        colourAlpha(1.0f, 0.5f, 0.5f, 0.5f, a);
    else
        colourAlpha(1.0f, 0.0f, 0.0f, 0.5f, a);

    auto digit = [](double x, double y, double glyphScale, int value) {
        quad(x, y, 13.0, 16.0, glyphScale, glyphScale, 0.0, "NUMBER_COLOR_ALPHA", "CB_PIXEL_COLOR_ALPHA",
            digitCell("NORMAL_NUMBER", value), "NORMAL_NUMBER");
    };
    // The offset of 36 is the place of i = 1 in the loop below, so 9 is shown as 09.
    if (whole < 10)
        digit(STG_RIGHT - 36.0, 26.0, scale, 0);
    forEachDigit(whole, [&](int i, int d) { digit(STG_RIGHT - 24.0 - 12.0 * i, 26.0, scale, d); });
    quad(STG_RIGHT - 16.0, 26.0, 9.0, 16.0, 1.1f, 1.1f, 0.0, "NUMBER_COLOR_ALPHA", "CB_PIXEL_COLOR_ALPHA",
        "NORMAL_SIGN_VB_0", "NORMAL_SIGN");
    if (hundredths < 10)
        digit(STG_RIGHT - 9.0, 29.0, 0.6f, 0);
    forEachDigit(hundredths, [&](int i, int d) { digit(STG_RIGHT - 3.0 - 6.0 * i, 29.0, 0.6f, d); });
}

// --- EF_life_gauge --------------------------------------------------------

EF_life_gauge::EF_life_gauge(Boss* owner, int kind, bool attackPart)
    : BossEffect(owner)
    , attackPart(attackPart)
    , kind(kind)
{
}

void EF_life_gauge::update()
{
    const Boss* boss = watchOwner();
    if (!boss)
        return;
    // Only the attack part opens: 30 steps of 0.033 bring fill to 0.99, and the return keeps the
    // hit points from overwriting it meanwhile.
    if (stepOpening(!attackPart, 30)) {
        fill += 0.033f;
        return;
    }
    // Scales the hit points to this part's share of the bar. With kind 2 and half the hit points
    // left, the attack part gets 0.4 and the spell part 0.1. A maximum of zero gives an empty bar
    // instead of a division by zero.
    fill = boss->maxHp != 0 ? static_cast<double>(boss->hp) / static_cast<double>(boss->maxHp) : 0.0;
    if (kind == 2)
        fill *= attackPart ? 0.8f : 0.2f;
    else if (kind == 3)
        fill *= 0.5;
    alpha = playerY() < 150.0 ? 0.5 : 1.0;
}

void EF_life_gauge::draw()
{
    beginPass();
    placeSprite2D(STG_LEFT + 166.0, 24.0, 317.0, 2.0);
    if (kind == 0 || kind == 1) {
        g_graphics->prepareCBPixel2Param("CB_PIXEL_2PARAM", fill, alpha);
        drawSprite(1, "2D", "LIFE_GAUGE1", "CB_VERTEX_2D", "CB_PIXEL_2PARAM", "LIFE_GAUGE_VB",
            kind == 0 ? "LIFE_GAUGE" : "LIFE_GAUGE_RED");
    } else if (kind == 2 || kind == 3) {
        // The split has to match the shares used in update: 0.2 beside 0.8, or 0.5 for two halves.
        const double split = kind == 2 ? 0.2f : 0.5;
        const D3DXVECTOR3 segment = kind == 2 ? D3DXVECTOR3(1.0f, 0.0f, 0.0f) : D3DXVECTOR3(0.5f, 0.5f, 1.0f);
        double shown = fill;
        // The attack part lies above the other part's share, so a fill of 0.4 with kind 2 is shown
        // up to 0.6. During the opening fill already runs over the whole bar and is taken as it
        // is.
        if (!(attackPart && frame < 30) && attackPart)
            shown = fill + split;
        g_graphics->prepareCBPixelLifeGauge("CB_PIXEL_LIFE_GAUGE", alpha, shown, split, segment);
        drawSprite(1, "2D", "LIFE_GAUGE2", "CB_VERTEX_2D", "CB_PIXEL_LIFE_GAUGE", "LIFE_GAUGE_VB", "LIFE_GAUGE");
    }
}

// --- EF_time_circle -------------------------------------------------------

EF_time_circle::EF_time_circle(Boss* owner)
    : BossEffect(owner)
{
}

void EF_time_circle::update()
{
    const Boss* boss = watchOwner();
    // The sine swells to 3 near frame 53 and is back at about 1.4 by frame 89, close to the 1.5
    // from which the time left takes over. Half the time left then gives 0.75.
    if (frame < 90)
        scale = 3.0 * std::sin(static_cast<float>(frame * 1.7f) * DEGREE);
    else if (boss && boss->totalTime > 0.0)
        scale = boss->timeLeft * 1.5 / boss->totalTime;
    ++frame;
}

void EF_time_circle::draw()
{
    const Boss* boss = liveBoss();
    if (!boss)
        return;
    beginPass();
    blend("ADD");
    boss_draw::alpha(0.375);
    quad(boss->x, boss->y, 256.0, 256.0, scale, scale, static_cast<float>(frame * -5.0f), "SIMPLE_ALPHA",
        "CB_PIXEL_ALPHA", "TIME_CIRCLE_VB", "TIME_CIRCLE");
    blend("NOTHING");
}

// --- EF_spell_star --------------------------------------------------------

EF_spell_star::EF_spell_star(Boss* owner, int starCount, bool lastStarBursts, bool fadeIn)
    : BossEffect(owner)
    , starCount(starCount)
    , fadeIn(fadeIn)
    , lastStarBursts(lastStarBursts)
{
}

void EF_spell_star::update()
{
    if (stepOpening(lastStarBursts || !fadeIn, 60))
        alpha += 0.0166f;
    else
        alpha = playerY() < 150.0 ? 0.5 : 1.0;
    // The burst lasts 15 updates and then holds its end value.
    if (lastStarBursts && burst < 15.0)
        burst += 1.0;
    watchOwner();
}

void EF_spell_star::draw()
{
    beginPass();
    blend("ALPHA");
    for (int i = 0; i < starCount; ++i) {
        double starScale = 0.4f;
        double starAlpha = alpha;
        // Only the last star bursts: at burst 15 its scale has grown from 0.4 to about 0.9 and its
        // alpha has dropped from 1 to about 0.001.
        if (i == starCount - 1 && lastStarBursts) {
            starScale = 0.4 + burst * 0.0333f;
            starAlpha = 1.0 - burst * 0.0666f;
        }
        boss_draw::alpha(starAlpha);
        quad(STG_LEFT + 11.0 + static_cast<float>(8.0f * i), 43.0, 20.0, 20.0, starScale, starScale, 0.0,
            "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "SPELL_STAR_VB", "SPELL_STAR");
    }
    blend("NOTHING");
}
