/*
 * Draws the speech balloons, portraits and name display of a conversation. Balloons and portraits
 * hold shared pointers to values changed from outside: a balloon dies when the line counter isn't
 * at its line, and a portrait slides out once the counter reaches endLine and until then steps
 * forward or back as its side's flag says. The name display runs on its own 330-frame clock, but
 * also ends when the scene is gone or its talkActive is false.
 */
#include "game/boss/talk_effects.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/boss/boss_draw.h"
#include "game/stg/stg_scene.h"

using namespace boss_draw;

namespace {

void beginTalkPass()
{
    beginPass();
    blend("ALPHA");
}

} // namespace

// --- EF_talk_balloon ------------------------------------------------------

EF_talk_balloon::EF_talk_balloon(bool isPlayer, bool big, bool needle, int lineCount, double x, double y,
    std::shared_ptr<int> lineIndex, double width, double textX, double textY)
    : x(x)
    , y(y)
    , isPlayer(isPlayer)
    , lineIndex(std::move(lineIndex))
    , big(big)
    , needle(needle)
    , kind(needle ? "NEEDLE" : "BALLOON")
    , size(big ? "BIG" : "SMALL")
    , lineCount(lineCount)
    , textX(textX)
    , textY(textY)
{
    if (!needle) {
        capWidth = big ? 27.0 : 22.0;
        tailHeight = big ? 65.0 : 48.0;
        bodyHeight = big ? 47.0 : 30.0;
        pieceWidth = 16.0;
        endOffset_ = 9.0;
    } else {
        capWidth = big ? 40.0 : 31.0;
        bodyHeight = big ? 88.0 : 68.0;
        pieceWidth = 11.0;
        endOffset_ = big ? 0.0 : -6.0;
    }
    // Each cap counts 2 less than its width, for the overlap. A small round balloon of width 200
    // has caps of 22, so inner is 200 - 40 = 160, which takes ten pieces of 16.
    const double inner = width - 2.0 * (capWidth - 2.0);
    halfInner = inner / 2.0;
    // Far more pieces than the screen is wide would only be drawn off it.
    const double pieces = std::floor(inner / pieceWidth);
    // Clamped before the cast, since converting a double outside the range of int is undefined. A
    // width too small for the caps gives a negative count, which draw() takes as 0.
    pieceCount = static_cast<int>(std::clamp(pieces, -1000.0, 1000.0));
    // Stores the counter's next value: the counter has to go up by one between construction and
    // the first update, or the balloon dies there. this-> is needed because the parameter has been
    // moved from.
    lineNumber = (this->lineIndex ? *this->lineIndex : 0) + 1;
}

void EF_talk_balloon::update()
{
    if (!lineIndex || *lineIndex != lineNumber)
        dead = true;
}

void EF_talk_balloon::draw()
{
    beginTalkPass();
    const std::string prefix = kind + "_" + size + "_";
    const double c = capWidth;
    const double p = pieceWidth;
    const double d = endOffset_;
    auto piece = [](double px, double py, double width, double height, const std::string& texture,
                     const std::string& vertexBuffer) {
        quad(px, py, width, height, 1.0, 1.0, 0.0, "SIMPLE", "", vertexBuffer, texture);
    };

    const double leftX = x - c / 2.0 - halfInner;
    // In the round style the taller cap goes on the left for the player and on the right
    // otherwise; needle caps don't depend on the speaker.
    if (!needle && isPlayer)
        piece(leftX, y - d, c, tailHeight, prefix + "LAST_R", prefix + "LAST_VB");
    else if (!needle)
        piece(leftX, y, c, bodyHeight, prefix + "FIRST", prefix + "FIRST_VB");
    else
        piece(leftX, y - d, c, bodyHeight, prefix + "FIRST", prefix + "FIRST_VB");

    const int pieces = std::max(pieceCount, 0);
    const double m0 = needle ? c / 2.0 + 2.0 : p / 2.0 + c / 2.0 - 2.0;
    // Offsets from leftX. A small round balloon of width 200 has its first middle piece at 8 + 11
    // - 2 = 17, mEnd at 177 and the right cap at 176.
    const double mEnd = m0 + pieces * p;
    double r = mEnd - 1.0;
    if (needle)
        r = big ? mEnd + 1.0 + p : mEnd + 1.0 + 0.7f * p;

    if (!needle && isPlayer)
        piece(leftX + r, y, c, bodyHeight, prefix + "FIRST_R", prefix + "FIRST_VB");
    else if (!needle)
        piece(leftX + r, y - d, c, tailHeight, prefix + "LAST", prefix + "LAST_VB");
    else
        piece(leftX + r, y - d, c, bodyHeight, prefix + "LAST", prefix + "LAST_VB");

    // Drawn after the caps so that the middle covers their overlapping edges; the text follows, on
    // top of everything.
    for (int k = 0; k < pieces; ++k)
        piece(leftX + m0 + k * p, y + (big ? 0.0 : 1.0), p, bodyHeight, prefix + "MID", prefix + "MID_VB");

    const std::string sheet = isPlayer ? "TALK_PLAYER" : "TALK_ENEMY";
    quad(textX, textY, 512.0, 512.0f / 7.0f, 0.75, 0.75, 0.0, "SIMPLE", "", digitCell(sheet.c_str(), lineCount - 1),
        sheet);
    blend("NOTHING");
}

// --- EF_talk_stand --------------------------------------------------------

EF_talk_stand::EF_talk_stand(bool isPlayer, int endLine, std::shared_ptr<int> lineIndex,
    std::shared_ptr<bool> playerSpeaking, std::shared_ptr<bool> bossSpeaking, std::shared_ptr<std::string> portraitKey)
    : isPlayer(isPlayer)
    , endLine(endLine)
    , lineIndex(std::move(lineIndex))
    , playerSpeaking(std::move(playerSpeaking))
    , bossSpeaking(std::move(bossSpeaking))
    , portraitKey(std::move(portraitKey))
{
    // Both sides travel 80 in all, 50 from start to silent and 30 more to speaking, the player's
    // portrait to the right and the other to the left.
    if (isPlayer) {
        startX = STG_LEFT;
        silentX = STG_LEFT + 50.0;
        speakingX = STG_LEFT + 80.0;
    } else {
        startX = STG_RIGHT + 80.0;
        silentX = STG_RIGHT + 30.0;
        speakingX = STG_RIGHT;
    }
    x = startX;
    y = startY;
}

void EF_talk_stand::update()
{
    if (lineIndex && *lineIndex >= endLine)
        leaving = true;
    if (leaving) {
        // The first leaving update keeps the current position, so the way out starts there
        // whatever the portrait was doing.
        if (leaveCounter == 0) {
            leaveFromX = x;
            leaveFromY = y;
        }
        // From full alpha, ten updates fade it and the eleventh marks it dead, with u at 1 and the
        // portrait back at its start.
        if (alpha > 0.0) {
            alpha -= 0.1f;
        } else {
            alpha = 0.0;
            dead = true;
        }
        const double u = static_cast<float>(leaveCounter * 0.1f);
        ++leaveCounter;
        x = leaveFromX * (1.0 - u) + startX * u;
        y = leaveFromY * (1.0 - u) + startY * u;
        return;
    }

    // frame isn't a clock here: it climbs to 10 while the side speaks and falls back to 0 while it
    // is silent, so t moves the portrait between two places and can turn round halfway.
    const double t = static_cast<float>(frame * 0.1f);
    if (alpha < 1.0) {
        alpha += 0.1f;
        x = startX * (1.0 - t) + speakingX * t;
        y = startY * (1.0 - t) + speakingY * t;
    } else {
        alpha = 1.0;
        x = silentX * (1.0 - t) + speakingX * t;
        y = silentY * (1.0 - t) + speakingY * t;
    }

    const std::shared_ptr<bool>& side = isPlayer ? playerSpeaking : bossSpeaking;
    const bool speaking = side && *side;
    if (speaking) {
        if (dim > 0.0f)
            dim -= 0.1f;
        else
            dim = 0.0f;
        if (frame < 10)
            ++frame;
    } else {
        if (dim < 0.5f)
            dim += 0.1f;
        else
            dim = 0.5f;
        if (frame > 0)
            --frame;
    }
}

void EF_talk_stand::draw()
{
    // The key is read at each draw, so changing the shared string changes the portrait.
    if ((g_stgScene && g_stgScene->paused) || !portraitKey || portraitKey->empty())
        return;
    beginTalkPass();
    colourAlpha(0.0f, 0.0f, 0.0f, dim, alpha);
    quad(x, y, 512.0, 512.0, 0.75, 0.75, 0.0, "SIMPLE_COLOR_ALPHA", "CB_PIXEL_COLOR_ALPHA", "STAND_VB", *portraitKey);
    blend("NOTHING");
}

// --- EF_talk_name ---------------------------------------------------------

EF_talk_name::EF_talk_name(double x, double y, double nameWidth, double nameHeight, std::string textureKey)
    : x(x)
    , y(y)
    , nameX(x)
    , textureKey(std::move(textureKey))
    , nameWidth(nameWidth)
    , nameHeight(nameHeight)
{
}

void EF_talk_name::update()
{
    const int f = frame;
    if (f < 30) {
        alpha += 0.033f;
        // s rises from 0 to almost 1, easing the plate in from 24 to the left and the name from 36
        // above.
        const double s = std::sin(3.0 * f * DEGREE);
        plateX = (x - 24.0) + 24.0 * s;
        nameY = (y - 36.0) + 36.0 * s;
    } else if (f <= 270) {
        alpha = 1.0;
        plateX = x;
        nameY = y;
    } else {
        // Starts at 1 so that nothing jumps, then falls: at frame 329 exitCounter is 58, the angle
        // 177 degrees and c about 0.05, which puts the name some 34 below y.
        const double c = std::sin((90.0 + 1.5 * exitCounter) * DEGREE);
        ++exitCounter;
        nameY = (y + 36.0) - 36.0 * c;
        plateX = (x + 24.0) - 24.0 * c;
        alpha -= 0.0166f;
    }
    ++frame;
    if (frame >= 330 || !g_stgScene || !g_stgScene->talkActive)
        dead = true;
}

void EF_talk_name::draw()
{
    beginTalkPass();
    boss_draw::alpha(alpha * 0.7f);
    quad(plateX, y, 169.0, 100.0, 1.0, 1.0, 0.0, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "TALK_NAMEBACK_VB",
        "TALK_NAMEBACK");
    const double nameScale = g_stgScene && g_stgScene->stageIndex == 0 ? 0.375 : 0.5;
    boss_draw::alpha(alpha);
    quad(nameX, nameY, nameWidth, nameHeight, nameScale, nameScale, 0.0, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA",
        "ENEMY_TALK_NAME_VB", textureKey);
    blend("NOTHING");
}
