/*
 * Animates and draws the title screen's clouds, main-menu pieces and page header. The updates run
 * counters one way while the page is open and back while it is closing, and position, alpha or
 * scale follow those counters. The main-menu pieces stay alive after fading out, so they can come
 * back when the page opens again; clouds and header parts mark themselves dead. Each draw sets the
 * view, depth and blend states it needs and puts the blend state back to "NOTHING" at the end.
 */
#include "game/menu/title_effects.h"

#include <climits>
#include <cmath>
#include <memory>

#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/sprite_drawing.h"
#include "game/menu/title_scene.h"

namespace {

constexpr double DEGREE = 3.14159265358979323846 / 180.0;

double sinDegrees(double degrees)
{
    return std::sin(degrees * DEGREE);
}

// The five main-menu pieces stay in layer 1 while a game runs; they keep
// off its screen.
bool onTitleScreen(const TitlePage* page)
{
    return page && titleSceneIsCurrent(page->owner);
}

// One quad of the common title recipe: views "DEF_SEC", no depth test, the
// alpha in "CB_PIXEL_ALPHA", the given blend state.
void drawAlphaQuad(double x, double y, double width, double height, double scale, double alpha,
    const std::string& vertexBuffer, const std::string& texture, const char* blend = "ALPHA")
{
    // The blend state stays set on return, so callers can draw several quads in a row and reset it
    // after the last.
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    placeSprite2D(x, y, width, height, scale, scale, 0.0);
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    g_graphics->setBlendState(blend);
    drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", vertexBuffer, texture);
}

} // namespace

// --- Clouds ----------------------------------------------------------------

EF_cloud::EF_cloud(TitleScene* owner, double x)
    : x(x)
    , owner(owner)
{
    // Three draws, in this order: the picture, the height, the opacity.
    texture = "CLOUD_0" + std::to_string(getRandomInt(1, 8));
    y = static_cast<double>(getRandomInt(1, 150));
    alpha = static_cast<double>(static_cast<float>(getRandomInt(50, 100)) * 0.01f);
    // Higher clouds drift faster.
    speed = static_cast<double>(0.3f) - y * static_cast<double>(0.0006666666f);
}

void EF_cloud::update()
{
    // For y from 1 to 150 the speed lies between about 0.3 and 0.2, so a cloud keeps moving right
    // until it passes 896.
    x += speed;
    if (x > 896.0)
        dead = true;
}

void EF_cloud::draw()
{
    // A null owner counts as a visible backdrop.
    const bool hidden = owner && owner->backFrame < TitleScene::BACKDROP_HIDDEN_FRAMES;
    g_graphics->setViews(hidden ? "THIRD" : "DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    placeSprite2D(x, y, 256.0, 256.0, 1.0, 1.0, 0.0);
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    g_graphics->setBlendState("ALPHA");
    drawSprite(1, "2D", "SIMPLE_ALPHA", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "CLOUD_VB", texture);
    g_graphics->setBlendState("NOTHING");
}

// --- Logo ------------------------------------------------------------------

EF_title_logo::EF_title_logo(TitlePage* page)
    : page(page)
{
}

void EF_title_logo::update()
{
    if (frame < 20) {
        // Falls from -110 to 80.
        y += static_cast<double>(frame);
        ++frame;
    } else if (frame < 30) {
        // The ten shake steps start at 0 degrees and end at 900, where the sine is 0 as well, so
        // the logo leaves and reaches its home without a jump.
        const double s = sinDegrees((frame - 20) * 100.0);
        x = homeX + 5.0 * s;
        y = homeY + 10.0 * s;
        ++frame;
    } else {
        x = homeX;
        y = homeY;
    }

    // The counter limits the fade, not alpha: the full 60 takes 30 updates and changes alpha by
    // about 1.98. A close partway turns back from the count reached.
    if (!page->closing && fadeCounter > 0) {
        fadeCounter -= 2;
        alpha += 0.066f;
    } else if (page->closing && fadeCounter < 60) {
        fadeCounter += 2;
        alpha -= 0.066f;
    }
}

void EF_title_logo::draw()
{
    if (alpha <= 0.0 || !onTitleScreen(page))
        return;
    drawAlphaQuad(x, y, 512.0, 134.0, 0.75, alpha, "TITLE_LOGO_VB", "TITLE_LOGO");
    g_graphics->setBlendState("NOTHING");
}

EF_subtitle_logo::EF_subtitle_logo(TitlePage* page)
    : page(page)
{
}

void EF_subtitle_logo::update()
{
    // Opening and closing share frame, so a close at frame 10 takes ten updates to undo 5 units of
    // y and 0.33 of alpha.
    if (!page->closing && frame < 30) {
        ++frame;
        y -= 0.5;
        alpha += 0.033f;
    } else if (page->closing && frame > 0) {
        --frame;
        y += 0.5;
        alpha -= 0.033f;
    }
}

void EF_subtitle_logo::draw()
{
    if (alpha <= 0.0 || !onTitleScreen(page))
        return;
    drawAlphaQuad(x, y, 568.0, 36.0, 0.75, alpha, "SUBTITLE_LOGO_VB", "SUBTITLE_LOGO");
    g_graphics->setBlendState("NOTHING");
}

// --- Portrait --------------------------------------------------------------

EF_title_ferrin::EF_title_ferrin(TitlePage* page)
    : page(page)
{
}

void EF_title_ferrin::update()
{
    if (frame < 90) {
        y = baseY - 337.0 * sinDegrees(frame);
    } else {
        // A slow bob around where the rise ended.
        if (frame == 90)
            baseY = y;
        // At frame 90 this is the sine of 180 degrees, 0, so the bob starts without a jump. One
        // bob takes 360 updates.
        y = baseY - 5.0 * sinDegrees(frame + 90.0);
    }
    // Goes back to 90, not 0: the rise is not repeated, the int cannot overflow, and baseY is
    // taken again from the current y.
    frame = frame == INT_MAX - 1 ? 90 : frame + 1;

    // Opening from 60 starts at sin 270, baseX - 150, and ends at sin 444 with count 2, about
    // baseX + 149. Closing starts at sin 90 with count 0 and ends at sin 264 with count 58, so a
    // finished slide can be reversed with no visible jump.
    if (!page->closing && slideCounter > 0) {
        x = baseX + 150.0 * sinDegrees(3.0 * (150 - slideCounter));
        slideCounter -= 2;
    } else if (page->closing && slideCounter < 60) {
        x = baseX + 150.0 * sinDegrees(3.0 * (slideCounter + 30));
        slideCounter += 2;
    }
}

void EF_title_ferrin::draw()
{
    if (x <= -120.0 || !onTitleScreen(page))
        return;
    drawAlphaQuad(x, y, 420.0, 675.0, 0.5, 1.0, "TITLE_FERRIN_VB", "TITLE_FERRIN");
    g_graphics->setBlendState("NOTHING");
}

// --- Trial caption and version ----------------------------------------------

EF_taiken_logo::EF_taiken_logo(TitlePage* page)
    : page(page)
{
}

void EF_taiken_logo::update()
{
    // One frame and one alpha serve both quads; the caption stays in place while the version moves
    // 15 units.
    if (!page->closing && frame < 30) {
        ++frame;
        secondY += 0.5;
        alpha += 0.033f;
    } else if (page->closing && frame > 0) {
        --frame;
        secondY -= 0.5;
        alpha -= 0.033f;
    }
}

void EF_taiken_logo::draw()
{
    if (alpha <= 0.0 || !onTitleScreen(page))
        return;
    drawAlphaQuad(x, y, 170.0, 42.0, 0.75, alpha, "DOUSATAIKEN_VB", "DOUSATAIKEN");
    drawAlphaQuad(x, secondY, 74.0, 19.0, 0.75, alpha, "VERSION_VB", "VERSION");
    g_graphics->setBlendState("NOTHING");
}

// --- Menu rows ---------------------------------------------------------------

EF_title_menu::EF_title_menu(int row, TitlePage* page)
    : homeX(static_cast<double>(static_cast<float>(row) * 16.0f + 420.0f))
    , homeY(static_cast<double>(static_cast<float>(row) * 25.0f + 205.0f))
    , row(row)
    , vertexBuffer("MENU_VB_" + std::to_string(row))
    , page(page)
{
}

void EF_title_menu::update()
{
    if (!page->closing) {
        // The highlight waits for the fade-in to end. From 0 it rises in sixes to 48, the first
        // value not below 45, and returns to exactly 0. Closing leaves it unchanged, so the chosen
        // row stays drawn out while it fades.
        if (frame < 90) {
            frame += 3;
            alpha += 0.033f;
        } else if (page->cursor == row) {
            if (highlight < 45.0)
                highlight += 6.0;
        } else if (highlight > 0.0) {
            highlight -= 6.0;
        }
    } else if (frame > 0) {
        frame -= 3;
        alpha -= 0.033f;
    }
}

void EF_title_menu::draw()
{
    if (alpha <= 0.0 || !onTitleScreen(page))
        return;
    const bool selected = page->cursor == row;
    const double c = static_cast<double>(sway);
    if (selected) {
        // The shadow sways 36 degrees behind the row and 15 to its right, and is drawn first so
        // that the row covers it.
        const double shadowX = homeX + 5.0 * sinDegrees(c + 72.0 * row - 36.0) + 15.0 - highlight;
        drawAlphaQuad(shadowX, homeY + 5.0, 188.0, 32.0, 0.9, alpha, vertexBuffer, "TITLE_MENU_C", "SUB");
    }
    // Rows are 72 degrees apart in the sway: row 2 at sway 0 has 144 degrees and stands about 2.9
    // right of its homeX of 452.
    const double rowX = homeX + 5.0 * sinDegrees(c + 72.0 * row) - highlight;
    drawAlphaQuad(rowX, homeY, 188.0, 32.0, 0.8, alpha, vertexBuffer, selected ? "TITLE_MENU_W" : "TITLE_MENU_C");
    g_graphics->setBlendState("NOTHING");
    // Counted in draw, so the sway rests while the row is not drawn. The return to 0 avoids signed
    // overflow.
    sway = sway == INT_MAX ? 0 : sway + 1;
}

// --- Page header ---------------------------------------------------------------

EF_topic::EF_topic(int cell, bool tilt, TitlePage* page)
    : page(page)
    , tilt(tilt)
    , cell(cell)
{
}

void EF_topic::update()
{
    // closing is not looked at until the 15 opening frames are over, so the fold starts from a
    // full stretch and takes 15 updates, the last of which sets dead.
    if (frame < 15) {
        ++stretch;
        ++frame;
    } else if (page->closing) {
        if (stretch > 0)
            --stretch;
        if (stretch <= 0)
            dead = true;
    }
}

void EF_topic::draw()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    const double scaleX = static_cast<double>(static_cast<float>(stretch) * 0.066f);
    placeSprite2D(SCREEN_CENTER_X, 64.0, 164.0, 64.0, scaleX, 1.0, tilt ? 5.0 : -5.0);
    g_graphics->setBlendState("ALPHA");
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "TOPIC_VB_" + std::to_string(cell), "TOPIC");
    g_graphics->setBlendState("NOTHING");
}

EF_topic_back::EF_topic_back(TitlePage* page)
    : page(page)
{
}

void EF_topic_back::update()
{
    if (frame < 15) {
        sweep += 6;
        ++frame;
    } else if (page->closing) {
        if (sweep > 0)
            sweep -= 6;
        if (sweep <= 0)
            dead = true;
    }
}

void EF_topic_back::draw()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    placeSprite2D(SCREEN_CENTER_X, 64.0, 144.0, 110.0, 1.0, 1.0, 0.0);
    // The shaders take an angle in radians in the alpha slot: the part of the
    // backing it admits.
    const bool open = !page->closing;
    // Fifteen steps of 6 take sweep to 90. While closing, the angle grows from 0 again as sweep
    // falls, now under the other shader: sweep 60 gives 30 degrees, about 0.524.
    const double angle = (open ? sweep : 90 - sweep) * 0.017453293;
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", angle);
    g_graphics->setBlendState("ALPHA");
    drawSprite(1, "2D", open ? "DL_ANGLE_LOW" : "DL_ANGLE_HIGH", "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "TOPIC_BACK_VB",
        "TOPIC_BACK");
    g_graphics->setBlendState("NOTHING");
}

// Both parts hold the raw page pointer and wait for its closing flag, so the page must stay alive,
// and closing, until they are dead.
void addPageHeader(TitlePage* page, int cell, bool tilt)
{
    g_effectManager->add(std::make_shared<EF_topic_back>(page), 2);
    g_effectManager->add(std::make_shared<EF_topic>(cell, tilt, page), 2);
}
