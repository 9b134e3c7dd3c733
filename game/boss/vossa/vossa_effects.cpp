/*
 * Advances and draws the overlays of the boss fight as flat, alpha-blended sprites. A phase passes
 * itself in as owner, and update sets dead once that phase is gone or finished; the circle around
 * the player has no owner and follows the stage script instead. Drawing goes through
 * beginAlphaDraw, placement, pixel parameters, drawSprite and endAlphaDraw, and is skipped without
 * g_graphics. The war areas store no geometry: they read the line ratios from the phase on every
 * draw, so they move with the lines.
 */
#include "game/boss/vossa/vossa_effects.h"

#include <cmath>
#include <string>
#include <utility>

#include <kestrix/direct3d11_wrapper.h>

#include "game/boss/vossa/vossa.h"
#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"
#include "game/player/player.h"
#include "game/stage/stage.h"

namespace {

constexpr double DEGREE = 0.017453293;

// Dereferences g_graphics unchecked, so callers test it first. Pair with endAlphaDraw, or the
// blend state stays on ALPHA for whatever is drawn next.
void beginAlphaDraw()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->setBlendState("ALPHA");
}

void endAlphaDraw()
{
    g_graphics->setBlendState("NOTHING");
}

// A phase that no longer exists or has ended.
template <class T>
bool phaseEnded(const EnemyLink<T>& link)
{
    const T* phase = link.get();
    return !phase || phase->dead;
}

} // namespace

// ---- Information panel ----

EF_information::EF_information(Boss* owner, double x, double y, double textOffsetX, double slideDistance,
    double textWidth, double revealWidth, double scrollStep, std::string text)
    : x(x)
    , y(y)
    , textX(x + textOffsetX)
    , textY(y + 11.0)
    , textStartX(x + textOffsetX)
    , slideDistance(slideDistance)
    , textWidth(textWidth)
    , owner(owner)
    , text(std::move(text))
    , revealWidth(revealWidth)
    , scrollStep(scrollStep)
{
}

void EF_information::update()
{
    // No return here: the rest of the step still runs on the frame in which the phase ends.
    if (phaseEnded(owner))
        dead = true;
    const int f = frame;
    if (f < 15) {
        // Fifteen steps bring alpha to 0.999.
        alpha += 0.0666;
    } else if (f < 45) {
        // A quarter sine: f from 15 to 44 gives 0 to 87 degrees, so the slide starts fast and
        // settles at about 0.9986 of its distance. The right edge uses the same s, which uncovers
        // the text as it moves.
        const double s = std::sin((f - 15) * 3.0 * DEGREE);
        textX = textStartX - slideDistance * s;
        right = revealWidth * s;
    } else if (f >= 225) {
        // The strip runs left while the window keeps still on the screen.
        textX -= 0.5;
        // The text is drawn at half scale, so half a pixel is 1 / textWidth of its drawn width,
        // and scrollStep has to match that: at width 600, 0.5 / 300 = 0.00167 against the 0.00166
        // passed in. Otherwise the window would drift across the screen.
        left += scrollStep;
        right += scrollStep;
    }
    // By now the text has moved by its whole drawn width (600 frames at 0.5 make 300 pixels), so
    // the window has run past it and the plate can fade.
    if (f - 225 >= textWidth) {
        // Tested before the increment: thirty steps of 0.03333 take alpha to about zero and the
        // next update ends the effect.
        if (fadeFrames == 30)
            dead = true;
        alpha -= 0.03333;
        fadeFrames += 1;
    }
    frame += 1;
}

void EF_information::draw()
{
    if (!g_graphics)
        return;
    beginAlphaDraw();
    placeSprite2D(x, y, 288.0, 64.0, static_cast<double>(0.7f), static_cast<double>(0.7f), 0.0);
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "INFORMATION_VB", "INFORMATION");
    placeSprite2D(textX, textY, textWidth, 26.0, 0.5, 0.5, 0.0);
    // The text gets the window edges but no alpha, so the fades act on the plate alone.
    g_graphics->prepareCBPixel2Param("CB_PIXEL_2PARAM", left, right);
    drawSprite(1, "2D", "DL_LEFT_RIGHT", "CB_VERTEX_2D", "CB_PIXEL_2PARAM", text + "_VB", text);
    endAlphaDraw();
}

// ---- War areas ----

EF_war_back::EF_war_back(Vossa_spell1* owner)
    : owner(owner)
{
}

void EF_war_back::update()
{
    if (phaseEnded(owner)) {
        dead = true;
        return;
    }
    frame += 1;
}

void EF_war_back::draw()
{
    const Vossa_spell1* spell = owner.get();
    if (!g_graphics || !spell)
        return;
    const double ratio = spell->lineRatio;
    beginAlphaDraw();
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.25);
    // The centre moves by half the height, which keeps the top edge at 16 and puts the bottom on
    // the front line: ratio 0.75 gives centre 184, height 336 and bottom 352.
    placeSprite2D(224.0, 16.0 + 224.0 * ratio, 384.0, 448.0, 1.0, ratio, 0.0);
    drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "WAR_AREA_VB", "WAR_AREA");
    endAlphaDraw();
}

EF_war_back2::EF_war_back2(Vossa_spell2* owner)
    : owner(owner)
{
}

void EF_war_back2::update()
{
    const Vossa_spell2* spell = owner.get();
    // The ending flag counts too, so the areas vanish when the final ending starts and not when
    // the phase is finally dead.
    if (!spell || spell->dead || spell->ending) {
        dead = true;
        return;
    }
    frame += 1;
}

void EF_war_back2::draw()
{
    const Vossa_spell2* spell = owner.get();
    if (!g_graphics || !spell)
        return;
    beginAlphaDraw();
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.25);
    for (int i = 0; i < 5; ++i) {
        const double ratio = spell->columnRatio[i];
        // Columns are 76.8 wide, a fifth of the 384 field, with centres from 70.4 to 377.6. This
        // must agree with columnCentre and addColumnLine, or areas and lines come apart.
        const double cx = 32.0 + static_cast<double>(38.4f) + static_cast<double>(static_cast<float>(i) * 76.8f);
        placeSprite2D(cx, 16.0 + 192.0 * ratio, 384.0, 384.0, static_cast<double>(0.2f), ratio, 0.0);
        drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "WAR_AREA3_VB", "WAR_AREA3");
    }
    placeSprite2D(224.0, 432.0, 384.0, 64.0, 1.0, 1.0, 0.0);
    drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "WAR_AREA2_VB", "WAR_AREA2");
    endAlphaDraw();
}

// ---- War phrases ----

EF_war_talk::EF_war_talk(EnemyBase* owner, int phrase, double x, double y)
    : owner(owner)
    , x(x)
    , y(y)
    , phrase(phrase)
    , ownerY(owner ? owner->y : y - 60.0)
{
}

void EF_war_talk::update()
{
    if (phaseEnded(owner))
        dead = true;
    else
        ownerY = owner.get()->y;
    frame += 1;
    if (frame == 180)
        dead = true;
}

void EF_war_talk::draw()
{
    static constexpr double WIDTHS[6] = {88.0, 88.0, 80.0, 88.0, 96.0, 80.0};
    if (!g_graphics || phrase < 1 || phrase > 6)
        return;
    // Read again here so that the frame keeps up with a speaker that moved after this effect's
    // update; with the speaker gone, the last height stands.
    if (const EnemyBase* speaker = owner.get())
        ownerY = speaker->y;
    beginAlphaDraw();
    placeSprite2D(x + 50.0, ownerY + 60.0, 406.0, 120.0, static_cast<double>(0.2586f),
        static_cast<double>(0.2586f), 0.0);
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "WAR_TALK_FRAME_VB", "WAR_TALK_FRAME");
    const std::string key = "WAR_TALK" + std::to_string(phrase);
    placeSprite2D(x + 50.0, ownerY + 62.5, WIDTHS[phrase - 1], 13.0, 1.0, 1.0, 0.0);
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", key + "_VB", key);
    endAlphaDraw();
}

// ---- Torches ----

EF_torch::EF_torch(Vossa_spell3* owner, double x, double y, int number)
    : x(x)
    , y(y)
    , number(number)
    , owner(owner)
{
}

void EF_torch::update()
{
    if (phaseEnded(owner)) {
        dead = true;
        return;
    }
    frame += 1;
}

void EF_torch::draw()
{
    if (!g_graphics)
        return;
    beginAlphaDraw();
    placeSprite2D(x, y, 32.0, 96.0, 1.0, 1.0, 0.0);
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "TORCH_VB", "TORCH");
    // A number of -1, which pickUnusedRandom returns when it has none left, gives a torch without
    // a digit sprite.
    if (number >= 0 && number <= 8) {
        placeSprite2D(x, y, 13.0, 16.0, 1.1, 1.1, 0.0);
        drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "NORMAL_NUMBER_VB_" + std::to_string(number + 1),
            "NORMAL_NUMBER");
    }
    endAlphaDraw();
}

// ---- Circle around the player ----

void EF_pome_circle::update()
{
    // Grows in over 15 frames; once the script is past the boss fight (or
    // the stage is gone) it shrinks away as fast.
    if (g_stage && g_stage->scriptFrame <= 2520) {
        if (frame < 15) {
            frame += 1;
            scale += 0.0666;
        } else {
            scale = 1.0;
        }
    } else if (frame > 0) {
        // Retraces the growth step by step: a circle caught at frame 6 takes six frames to shrink,
        // a full one fifteen.
        frame -= 1;
        scale -= 0.0666;
    } else {
        dead = true;
    }
}

void EF_pome_circle::draw()
{
    if (!g_graphics || !g_player)
        return;
    beginAlphaDraw();
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", 0.5);
    placeSprite2D(g_player->x, g_player->y, 128.0, 128.0, scale, scale, 0.0);
    drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "POME_CIRCLE_VB", "POME_CIRCLE");
    endAlphaDraw();
}
