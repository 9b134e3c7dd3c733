/*
 * Runs the title menu page that lists four tracks, plays the chosen one and shows its explanation
 * picture. Each update either counts 30 closing frames or, once the opening frames have passed,
 * reads input, and then steps the effect manager. The list rows and the picture hold a pointer to
 * the page and poll its cursor and closing flag, so the page never calls them directly. Rows live
 * on layer 2, the music fade-out on layer 4 and the explanation on layer 5, which lets a new
 * decision clear the last two without touching the list.
 */
#include "game/menu/music_room_page.h"

#include <cstdlib>
#include <fstream>
#include <vector>

#include <kestrix/file_manager.h>
#include <platform/data_path.h>
#include <platform/win32.h>

#include "game/framework/application.h"
#include "game/framework/effect_manager.h"
#include "game/framework/fade_effects.h"
#include "game/framework/globals.h"
#include "game/framework/save_data.h"
#include "game/menu/pause_pages.h"
#include "game/menu/title_effects.h"

namespace {

using namespace pause_menu;

// A decimal number filling the whole field (a trailing carriage return or
// spaces allowed).
bool parseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so an unmoved end means no number at all.
    // "17.778\r" passes because the carriage return is skipped below, while "12abc" fails at the
    // 'a'.
    if (end == text.c_str())
        return false;
    while (*end == ' ' || *end == '\r' || *end == '\t')
        ++end;
    // NaN is the one value unequal to itself, and strtod accepts the text "nan". On a failed parse
    // value keeps what it held.
    if (*end != '\0' || parsed != parsed)
        return false;
    value = parsed;
    return true;
}

void addEffect(std::shared_ptr<Effect> effect, int layer)
{
    if (g_effectManager)
        g_effectManager->add(std::move(effect), layer);
}

void clearLayer(int layer)
{
    if (g_effectManager)
        g_effectManager->clearLayer(layer);
}

// Stops the old music before loading under the same name, "MAIN", since every track of this page
// shares that one slot. Without an audio object nothing happens.
void playLooping(const std::string& path, double loopPoint)
{
    if (!g_audio)
        return;
    g_audio->stopBGM("MAIN");
    g_audio->loadBGM("MAIN", path.c_str());
    g_audio->playBGM("MAIN", true, loopPoint);
}

} // namespace

// Fills a local record and copies it to out at the very end, so a failed read leaves the caller's
// record untouched. The packed archive is tried first, then the loose file.
bool readMusicRoomTrack(int track, MusicRoomTrack& out)
{
    std::vector<std::string> columns;
    if (auto entry = Kestrix::FileManager::getMemInStream(MUSIC_ROOM_CSV_PATH)) {
        Kestrix::FileManager::readLineByCSV(entry, &columns, track + 1);
    } else {
        std::ifstream loose(platform::loosePath(MUSIC_ROOM_CSV_PATH));
        if (!loose) {
            showErrorMessage(MUSIC_ROOM_READ_FAILED_MESSAGE);
            return false;
        }
        Kestrix::FileManager::readLineByCSV(loose, &columns, track + 1);
    }

    MusicRoomTrack parsed;
    // The size test must come first, because the later terms index columns up to 6. Column 1 is
    // the path, 2 the loop point, 3 and 4 the picture's size, 5 and 6 its offset; column 0 is not
    // used here.
    if (columns.size() < 7 || columns[1].empty() || !parseNumber(columns[2], parsed.loopPoint)
        || !parseNumber(columns[3], parsed.explainWidth) || !parseNumber(columns[4], parsed.explainHeight)
        || !parseNumber(columns[5], parsed.explainX) || !parseNumber(columns[6], parsed.explainY)
        || parsed.loopPoint < 0.0) {
        showErrorMessage(MUSIC_ROOM_BAD_LINE_MESSAGE);
        return false;
    }
    // The track's file is opened only inside the game's folder.
    if (!platform::isGameFolderPath(columns[1])) {
        showErrorMessage(MUSIC_ROOM_READ_FAILED_MESSAGE);
        return false;
    }
    parsed.path = columns[1];
    out = parsed;
    return true;
}

// --- The page -------------------------------------------------------------

void MusicRoomPage::enter(int* currentPageIndex, int)
{
    if (currentPageIndex)
        *currentPageIndex = PAGE_NUMBER;
    addPageHeader(this, 5, true);
    cursor = 0;
    // Rows are 21 pixels apart, so track 3 sits at 130 + 63 = 193. The track number is also passed
    // as the delay, which makes the rows appear one after another. Locked tracks share one
    // placeholder string instead of their title.
    for (int t = 0; t < TRACK_COUNT; ++t) {
        const double y = 130.0 + static_cast<double>(static_cast<float>(t) * 21.0f);
        if (readMusicFlag(t))
            addEffect(std::make_shared<EF_music_title_list>(320.0 - 150.0, y, "MUSIC_TITLE",
                          "MUSIC_TITLE_VB_" + std::to_string(t), t, t, this),
                2);
        else
            addEffect(std::make_shared<EF_music_title_list>(320.0 - 150.0, y, "BASIC_STRING", "BASIC_STRING_VB_1", t,
                          t, this),
                2);
    }
}

// The file holds one byte per track at the track's own offset, zero meaning locked. It is opened
// anew on each call, so nothing is cached. An index outside the table counts as locked, unlike an
// unreadable flag.
bool MusicRoomPage::readMusicFlag(int track) const
{
    if (track < 0 || track >= MusicUnlockFile::TRACK_COUNT)
        return false;
    std::ifstream in(platform::loosePath(MUSIC_SVD_PATH), std::ios::binary);
    if (!in)
        return true;
    in.seekg(track);
    char flag = 1;
    if (!in.read(&flag, 1))
        return true;
    return flag != 0;
}

// The table is read before anything else changes, so a bad line leaves the current music and the
// stored path as they were. The picture's offsets are relative to (320, 240), and its texture
// names count from 1.
void MusicRoomPage::playMusicRoomTrack()
{
    MusicRoomTrack track;
    if (!readMusicRoomTrack(cursor, track))
        return;
    const std::string number = std::to_string(cursor + 1);
    addEffect(std::make_shared<EF_music_explain>(320.0 + track.explainX, 240.0 + track.explainY,
                  "MUSIC_EXPLAIN_" + number, "MUSIC_EXPLAIN_VB_" + number, track.explainWidth, track.explainHeight,
                  this),
        5);
    // Kept in the page so that the R key can start the same track again.
    bgmPath = track.path;
    loopPoint = track.loopPoint;
    playLooping(bgmPath, loopPoint);
}

void MusicRoomPage::stopMusicRoomTrack()
{
    addEffect(std::make_shared<EF_music_explain>(320.0, 380.0, "MUSIC_EXPLAIN_SECRET", "MUSIC_EXPLAIN_VB_SECRET", 414.0,
                  154.0, this),
        5);
    if (g_audio)
        g_audio->stopBGM("MAIN");
    secretTrack = cursor;
}

// For locked track 2, the first decision sets secretShown to 1 and secretTrack to 2, the second
// plays it and clears secretShown, and a third shows the locked picture again. Layer 4 is cleared
// so that a fade begun on the old music does not carry on into the new one.
void MusicRoomPage::decide()
{
    fadeStarted = 0;
    clearLayer(4);
    clearLayer(5);
    // A track not yet heard in play first shows the locked-track
    // explanation and stops the music; deciding on it again plays it.
    if (readMusicFlag(cursor) || (secretShown != 0 && secretTrack == cursor)) {
        playMusicRoomTrack();
        secretShown = 0;
    } else {
        stopMusicRoomTrack();
        secretShown = 1;
    }
    // Held until Return is released, so one long press decides once.
    enterLatch = true;
}

void MusicRoomPage::readInput()
{
    if (directionActs(0)) {
        --cursor;
        playMenuSE("SELECT");
    } else if (directionActs(1)) {
        ++cursor;
        playMenuSE("SELECT");
    } else if (firstFrame(4) || (keyDown(KEY_RETURN) && !enterLatch)) {
        decide();
    } else if (firstFrame(5) || firstFrame(8)) {
        closing = true;
        playMenuSE("CANCEL");
    } else if (firstFrame(9) && fadeStarted == 0) {
        addEffect(std::make_shared<EF_bgm_fadeout>("MAIN", 480), 4);
        fadeStarted = 1;
    }

    // Tested apart from the chain above, so it works in the same frame as a cursor move. The latch
    // allows one restart per press, and while the locked-track picture is up there is no music to
    // restart.
    if (keyDown(KEY_R)) {
        if (secretShown == 0 && restartLatch == 0) {
            fadeStarted = 0;
            clearLayer(4);
            playLooping(bgmPath, loopPoint);
            restartLatch = 1;
        }
    } else {
        restartLatch = 0;
    }
    if (!keyDown(KEY_RETURN))
        enterLatch = false;
    // Moves can leave -1 or 4, which become 3 and 0. Moving and deciding are separate branches, so
    // decide sees a cursor already wrapped by an earlier frame.
    if (cursor < 0)
        cursor = TRACK_COUNT - 1;
    else if (cursor >= TRACK_COUNT)
        cursor = 0;
}

// The counters and flags are reset here because enter sets only the cursor; a later visit relies
// on frame being 0 again.
void MusicRoomPage::leave()
{
    frame = 0;
    goingBack = false;
    closing = false;
    decisionFrames = 0;
    if (owner)
        owner->changePage(1);
    clearLayer(4);
    playLooping("GAMEDATA\\music\\title.ogg", 17.778);
}

void MusicRoomPage::update()
{
    if (closing) {
        // Testing for exactly 30 makes leave run once, after the rows and the picture have had
        // time to fade.
        if (++decisionFrames == 30)
            leave();
    } else {
        if (frame == 10)
            addEffect(std::make_shared<EF_music_explain>(325.0, 380.0, "MUSIC_EXPLAIN_1", "MUSIC_EXPLAIN_VB_1", 479.0,
                          176.0, this),
                5);
        if (frame > 30)
            readInput();
        ++frame;
    }
    if (g_effectManager)
        g_effectManager->update();
}

void MusicRoomPage::draw()
{
    if (!g_effectManager)
        return;
    for (int layer : {0, 2, 3, 4, 5, 1})
        g_effectManager->drawLayer(layer);
}

// --- Effects -----------------------------------------------------------------

EF_music_title_list::EF_music_title_list(double x, double y, std::string texture, std::string vertexBuffer, int index,
    int delay, MusicRoomPage* page)
    : x(x)
    , y(y)
    , index(index)
    , texture(std::move(texture))
    , vertexBuffer(std::move(vertexBuffer))
    , page(page)
    , delay(delay)
{
}

void EF_music_title_list::update()
{
    // Row n waits n + 1 updates before it starts, and does not react to closing until that wait is
    // over.
    if (delayCounter <= delay) {
        ++delayCounter;
        return;
    }
    if (!page->closing) {
        if (frame < 5) {
            ++frame;
            // Five steps of 0.2 bring the row to full opacity. Only then can the highlight slide
            // it, by up to 5 * 0.8 = 4 pixels to the left, and back again when the cursor moves
            // on.
            alpha += static_cast<double>(0.2f);
        } else if (page->cursor == index) {
            if (highlightCounter < 5) {
                ++highlightCounter;
                highlightOffset -= static_cast<double>(0.8f);
            }
        } else if (highlightCounter > 0) {
            --highlightCounter;
            highlightOffset += static_cast<double>(0.8f);
        }
    } else {
        if (frame > 0) {
            --frame;
            alpha -= static_cast<double>(0.0666f);
        }
        if (frame <= 0)
            dead = true;
    }
}

void EF_music_title_list::draw()
{
    if (alpha <= 0.0)
        return;
    // The cursor is compared on each draw, so the highlighted textures follow it without any
    // message from the page.
    const std::string suffix = page->cursor == index ? "_Y" : "";
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    g_graphics->setBlendState("ALPHA");
    const double left = x + highlightOffset;
    drawQuad(left, y, 175.0, 22.0, 1.0, 1.0, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", "BASIC_STRING_VB_0",
        "BASIC_STRING" + suffix);
    drawQuad(left - 52.5, y, static_cast<double>(15.1f), 17.0, 1.0, 1.0, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA",
        "BASIC_NUMBER_VB_" + std::to_string(index + 1), "BASIC_NUMBER" + suffix);
    drawQuad(left + 70.0, y, 199.0, 21.75, 1.0, 1.0, "SIMPLE_ALPHA", "CB_PIXEL_ALPHA", vertexBuffer, texture + suffix);
    endDraw();
}

EF_music_explain::EF_music_explain(double x, double y, std::string texture, std::string vertexBuffer, double width,
    double height, MusicRoomPage* page)
    : x(x)
    , y(y)
    , width(width)
    , height(height)
    , texture(std::move(texture))
    , vertexBuffer(std::move(vertexBuffer))
    , page(page)
{
}

void EF_music_explain::update()
{
    if (!page->closing) {
        // Invisible for five updates, then 15 steps of 0.066 reach 0.99. A decide press ends the
        // picture only after that, so one just created by the same press survives it.
        if (frame < 20) {
            if (frame >= 5)
                alpha += static_cast<double>(0.066f);
            ++frame;
        } else if (firstFrame(4)) {
            dead = true;
        }
    } else {
        closingSeen = 1;
        if (frame > 0) {
            // Two frames per update make the exit twice as quick as the entry. An odd count passes
            // from 1 to -1, hence the test for zero or less.
            frame -= 2;
            alpha -= static_cast<double>(0.066f);
        }
        if (frame <= 0)
            dead = true;
    }
}

void EF_music_explain::draw()
{
    if (alpha <= 0.0)
        return;
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    g_graphics->setBlendState("ALPHA");
    drawQuad(x, y, width, height, 1.0, 1.0, page->closing ? "SIMPLE_ALPHA" : "DL_BOTTOM", "CB_PIXEL_ALPHA", vertexBuffer,
        texture);
    endDraw();
}
