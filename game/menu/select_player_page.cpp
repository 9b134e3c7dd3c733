/*
 * Runs the character choice and the animation of its portrait and board. The page waits 20 frames,
 * then reads keys: a move sends the old pair away and makes a new one, while a decision or cancel
 * sets closing, after which decisionFrames times what follows. The effect manager updates and
 * draws the pair; the effects hold the page by raw pointer and leave when its goingBack is set.
 * The page keeps weak pointers to the current pair, so an effect that is gone is simply skipped.
 */
#include "game/menu/select_player_page.h"

#include <cmath>
#include <utility>

#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"
#include "game/menu/title_effects.h"

namespace {

constexpr double DEGREE = 3.14159265358979323846 / 180.0;
constexpr int REPEAT_PERIOD = 20;

struct Character {
    const char* name;
    const char* portrait;
    const char* board;
};

constexpr Character CHARACTERS[SelectPlayerPage::CHARACTER_COUNT] = {
    {"FERRIN", "FERRIN01", "FERRIN_BOARD"},
    {"HALDE", "HALDE01", "HALDE_BOARD"},
    {"POMELIN", "POMELIN01", "POMELIN_BOARD"},
};

int wrapCharacter(int value)
{
    // % keeps the sign in C++, hence the second step: -1 becomes 2, and 3 becomes 0. The literal 3
    // must match the size of CHARACTERS.
    return ((value % 3) + 3) % 3;
}

} // namespace

const char* playerNameOf(int cursor)
{
    return CHARACTERS[wrapCharacter(cursor)].name;
}

// --- Page ---------------------------------------------------------------------

void SelectPlayerPage::enter(int* currentPageIndex, int /*cursor*/)
{
    *currentPageIndex = PAGE_NUMBER;
    addPageHeader(this, 1, false);
    // The first board of a visit comes from above.
    showCharacter(false, true);
    // With the default moveInterval of 20, the first five key reads see 15 to 19 and refuse a
    // move; deciding and cancelling work from the first read.
    moveCooldown = 15;
}

void SelectPlayerPage::showCharacter(bool towardsPrevious, bool entering)
{
    const Character& character = CHARACTERS[wrapCharacter(cursor)];
    auto board = std::make_shared<EF_player_board>(character.board, entering || !towardsPrevious, this);
    auto portrait = std::make_shared<EF_player>(character.portrait, !entering && towardsPrevious, this);
    // Entering puts the board first; a move puts the portrait first.
    if (entering) {
        g_effectManager->add(board, 4);
        g_effectManager->add(portrait, 4);
    } else {
        g_effectManager->add(portrait, 4);
        g_effectManager->add(board, 4);
    }
    board_ = board;
    portrait_ = portrait;
}

void SelectPlayerPage::update()
{
    if (!closing) {
        if (frame < 20) {
            ++frame;
        } else {
            readKeys();
            ++moveCooldown;
            ++frame;
        }
    }
    // A separate test, not an else: the key read above can set closing, and the count then starts
    // in the same update.
    if (closing) {
        ++decisionFrames;
        if (goingBack) {
            // The state is reset so that the page can be entered again. By now the effects have
            // had 29 updates with closing set, enough for the header's 15 closing steps.
            if (decisionFrames == 30) {
                frame = 0;
                goingBack = false;
                closing = false;
                decisionFrames = 0;
                owner->changePage(TitleScene::DIFFICULTY_PAGE);
            }
        } else {
            // Repeated in each update of the transition, which receives the counts 1, 2, 3 and so
            // on. Null playSettings are skipped.
            if (owner->owner->playSettings)
                owner->owner->playSettings->playerName = playerNameOf(cursor);
            owner->startGameTransition(decisionFrames);
        }
    }
    g_effectManager->commit();
    g_effectManager->update();
}

// A move comes first, so a move and a decision in one frame choose the new
// character.
void SelectPlayerPage::readKeys()
{
    using namespace title_input;
    if (moveCooldown >= moveInterval) {
        int step = 0;
        if (keyFires(LEFT, REPEAT_PERIOD) || keyFires(UP, REPEAT_PERIOD))
            step = -1;
        else if (keyFires(RIGHT, REPEAT_PERIOD) || keyFires(DOWN, REPEAT_PERIOD))
            step = 1;
        if (step != 0) {
            cursor = wrapCharacter(cursor + step);
            playSE("SELECT");
            // The old portrait and board leave the way the choice moved.
            if (auto portrait = portrait_.lock())
                portrait->leave(step < 0);
            if (auto board = board_.lock())
                board->leave(step < 0);
            // Comes after the leave calls because it replaces portrait_ and board_; done first,
            // the new pair would be sent away.
            showCharacter(step < 0, false);
            // With the default interval the next move is possible 20 updates later, when the new
            // board has finished its slide and shake.
            moveCooldown = 0;
        }
    }
    if (decide()) {
        closing = true;
        playSE("DECIDE");
    } else if (cancel()) {
        closing = true;
        goingBack = true;
        playSE("CANCEL");
    }
}

void SelectPlayerPage::draw()
{
    // Layer 4 comes before layer 2, so the header is drawn over the portrait and the board.
    for (int layer : {0, 4, 2, 7, 1})
        g_effectManager->drawLayer(layer);
}

// --- Portrait -------------------------------------------------------------------

EF_player::EF_player(std::string texture, bool backwards, TitlePage* page)
    : page(page)
    , texture(std::move(texture))
    , backwards(backwards)
{
}

void EF_player::leave(bool towardsPrevious)
{
    if (leaving)
        return;
    frame = 0;
    leaving = true;
    backwards = towardsPrevious;
}

void EF_player::update()
{
    // A cancel right after a move takes effect when frame reaches 20, which still falls within the
    // time the page keeps goingBack set.
    if (!leaving && frame >= 20 && page->goingBack) {
        frame = 0;
        leaving = true;
    }
    if (leaving && frame == 15) {
        dead = true;
        return;
    }
    ++frame;
}

void EF_player::draw()
{
    if (!titleSceneIsCurrent(page->owner))
        return;
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->setBlendState("ALPHA");
    placeSprite2D(x, y, 512.0, 512.0, 0.75, 0.75, 0.0);
    // The wipe runs 15 frames; its side follows the way the choice moved.
    const double progress = frame * static_cast<double>(0.066f);
    // In one move the old and the new portrait get the same parameter but opposite shaders: going
    // to the previous character, both have 0.33 at frame 5, the old one through "DL_RIGHT" and the
    // new one through "DL_LEFT".
    const char* shader = (backwards != leaving) ? "DL_LEFT" : "DL_RIGHT";
    const double parameter = backwards ? progress : 1.0 - progress;
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", parameter);
    drawSprite(1, "2D", shader, "CB_VERTEX_2D", "CB_PIXEL_ALPHA", "STAND_VB", texture);
    g_graphics->setBlendState("NOTHING");
}

// --- Board ------------------------------------------------------------------------

EF_player_board::EF_player_board(std::string texture, bool movingDown, TitlePage* page)
    : y(movingDown ? -static_cast<double>(123.6f) : 480.0 + static_cast<double>(123.6f))
    , page(page)
    , texture(std::move(texture))
    , movingDown(movingDown)
{
}

void EF_player_board::leave(bool towardsPrevious)
{
    if (leaving)
        return;
    frame = 0;
    leaving = true;
    // showCharacter gives the new board the same direction, so the old and the new one slide
    // together.
    movingDown = !towardsPrevious;
}

void EF_player_board::update()
{
    if (!leaving && frame >= 20 && page->goingBack) {
        frame = 0;
        leaving = true;
    }
    // Ten steps of 36.36 make 363.6, which brings the board from -123.6 or 603.6 to 240. A leaving
    // board takes ten steps too, and the test for frame 10 below removes it after the last.
    if (frame < 10) {
        y += movingDown ? static_cast<double>(36.36f) : -static_cast<double>(36.36f);
    } else if (!leaving && frame < 20) {
        // A short shake on arrival.
        const double s = 5.0 * std::sin((frame - 20) * 100.0 * DEGREE);
        x = 467.0 + s;
        y = movingDown ? 240.0 + s : 240.0 - s;
    }
    if (leaving && frame == 10) {
        dead = true;
        return;
    }
    ++frame;
}

void EF_player_board::draw()
{
    if (!titleSceneIsCurrent(page->owner))
        return;
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    placeSprite2D(x, y, 413.0, 309.0, 1.0, 1.0, 0.0);
    g_graphics->setBlendState("ALPHA");
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", "BOARD_VB", texture);
    g_graphics->setBlendState("NOTHING");
}
