/*
 * Shows four difficulty plates on a turning carousel and hands the chosen one to the character
 * page. The page moves the cursor and sets closing and goingBack; the plates and the stone hold a
 * pointer to it and work out their own motion from those values. Each update reads keys first,
 * then runs the effects, then sorts layer 3 by depth, so a key press shows in the same frame. A
 * decision or cancel is carried out by leave on the 30th update of closing, while the effects
 * fade.
 */
#include "game/menu/difficulty_page.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"
#include "game/menu/title_effects.h"

namespace {

constexpr double DEGREE = 3.14159265358979323846 / 180.0;
constexpr int REPEAT_PERIOD = 30;
// Length of a turn, and also of the plates' fade-in, during which they do not turn.
constexpr int TURN_FRAMES = 30;

struct Colour {
    float red, green, blue;
};

constexpr Colour STONE_COLOURS[SelectDifficultyPage::DIFFICULTY_COUNT] = {
    {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 1.0f}};

int wrapDifficulty(int value)
{
    // The remainder of a negative number is negative in C++, hence the added 4: -1 gives 3 and 4
    // gives 0.
    return ((value % 4) + 4) % 4;
}

// The camera that looks at the carousel and at the chosen plate.
void prepareCarouselCamera(double x, double y, double z, double scaleX, double scaleY, double aspect)
{
    D3DXMATRIX world;
    D3DXMATRIX view;
    D3DXMATRIX projection;
    g_graphics->createWorldMatrix3D(&world, x, y, z, scaleX, scaleY, 1.0, 0.0, 0.0, 0.0);
    // The eye stands 1.25 in front of the origin, so the front plate at z 0 is 1.25 away and the
    // back one at z 2 is 3.25 away and looks smaller.
    g_graphics->createViewMatrix(
        &view, D3DXVECTOR3(0.0f, 0.0f, -1.25f), D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    Kestrix::Direct3D11Wrapper::createProjectionMatrix(&projection, static_cast<double>(1.5707963705062866f),
        aspect, static_cast<double>(0.1f), 100.0);
    g_graphics->prepareCBVertex3D("CB_VERTEX_3D", &world, &view, &projection);
}

double windowAspect()
{
    // A window height of 0 gives a square aspect instead of a division by zero.
    return g_windowHeight != 0.0 ? g_windowWidth / g_windowHeight : 1.0;
}

float stepToward(float value, float target)
{
    // Fifteen steps of 0.066 cover 0.99 of a full channel. The step is not clamped to the target,
    // so the caller sets the exact colour at the end of the fade.
    if (value < target)
        return value + 0.066f;
    if (value > target)
        return value - 0.066f;
    return value;
}

} // namespace

const char* difficultyNameOf(int cursor)
{
    static const char* const NAMES[] = {"EASY", "NORMAL", "HARD", "LUNATIC"};
    // Wrapping keeps the index in the table for any cursor: 5 gives "NORMAL" and -1 gives
    // "LUNATIC".
    return NAMES[wrapDifficulty(cursor)];
}

// --- Page --------------------------------------------------------------------

void SelectDifficultyPage::enter(int* currentPageIndex, int /*cursor*/)
{
    *currentPageIndex = PAGE_NUMBER;
    addPageHeader(this, 0, true);
    // The first visit opens on "NORMAL"; later visits keep the last cursor and ignore the
    // argument. This must come before the effects are made, because their constructors read the
    // cursor.
    if (!initialized) {
        cursor = 1;
        initialized = true;
    }
    for (int plate = 0; plate < DIFFICULTY_COUNT; ++plate)
        g_effectManager->add(std::make_shared<EF_difficulty>(owner, this, plate), 3);
    g_effectManager->add(std::make_shared<EF_title_stone>(this), 3);
    // A fresh record for the coming game; the previous one is released.
    owner->owner->playSettings = std::make_shared<ReplayData>();
}

void SelectDifficultyPage::update()
{
    if (!closing) {
        // The test is strict: keys are first read when frame is 31.
        if (frame > INPUT_FRAME)
            readKeys();
        ++frame;
    }
    // This follows readKeys, so the update that takes the decision already counts as 1. When leave
    // runs here, the effect update below works on what the next page has set up.
    if (closing && ++decisionFrames == 30)
        leave();
    g_effectManager->update();
    // The plates and the stone are drawn from back to front.
    auto& layer = g_effectManager->layers[3];
    // The stable sort keeps plates of equal depth in their order, such as the two side plates at z
    // 1, so they do not swap from frame to frame.
    std::stable_sort(layer.begin(), layer.end(), compareEffectDepth);
}

void SelectDifficultyPage::readKeys()
{
    using namespace title_input;
    if (keyFires(LEFT, REPEAT_PERIOD)) {
        cursor = wrapDifficulty(cursor - 1);
        playSE("SELECT");
    } else if (keyFires(RIGHT, REPEAT_PERIOD)) {
        cursor = wrapDifficulty(cursor + 1);
        playSE("SELECT");
    } else if (decide()) {
        closing = true;
        playSE("DECIDE");
    } else if (cancel()) {
        closing = true;
        goingBack = true;
        playSE("CANCEL");
    }
}

void SelectDifficultyPage::leave()
{
    // Saved before the reset below clears it. The reset belongs here because enter does not touch
    // frame, closing or the counter; the cursor is left alone for the next visit.
    const bool back = goingBack;
    frame = 0;
    decisionFrames = 0;
    goingBack = false;
    closing = false;
    // Removes the plates and the stone. The chosen plate lives in layer 2 and so carries over to
    // the character page.
    g_effectManager->clearLayer(3);
    if (back) {
        owner->owner->releasePlaySettings();
        owner->changePage(TitleScene::MAIN_MENU_PAGE);
        return;
    }
    owner->changePage(TitleScene::SELECT_PLAYER_PAGE);
    if (owner->owner->playSettings)
        owner->owner->playSettings->difficultyName = difficultyNameOf(cursor);
}

void SelectDifficultyPage::draw()
{
    // Layer 1 comes last and covers the plates; the chosen plate in layer 2 lies under layer 3.
    g_effectManager->drawLayer(0);
    g_effectManager->drawLayer(2);
    g_effectManager->drawLayer(3);
    g_effectManager->drawLayer(1);
}

// --- Carousel plates -------------------------------------------------------------

EF_difficulty::EF_difficulty(TitleScene* scene, TitlePage* page, int plate)
    : plate(plate)
    , scene(scene)
    , page(page)
    , base(-90.0 * page->cursor)
    , target(-90.0 * page->cursor)
    , shownCursor_(page->cursor)
{
    place();
}

void EF_difficulty::update()
{
    if (!page->closing) {
        // The wrapped difference finds the short way round: from 0 to 3 it is 3, a left turn, and
        // from 3 to 0 it is 1, a right turn.
        if (frame >= TURN_FRAMES && page->cursor != shownCursor_) {
            const int change = wrapDifficulty(page->cursor - shownCursor_);
            if (change == 3)
                startTurn(-1);
            else if (change == 1)
                startTurn(1);
            else
                jumpHalfway();
            shownCursor_ = page->cursor;
        }
        advanceTurn();
        if (frame < TURN_FRAMES)
            ++frame;
    } else if (!page->goingBack && plate == page->cursor) {
        // The front plate goes on to the character page.
        dead = true;
        // The new effect is tied to the character page rather than this one, because it stays
        // after this page has closed and must follow that page's cancel.
        TitlePage* next = scene ? scene->pages[TitleScene::SELECT_PLAYER_PAGE].get() : nullptr;
        if (next)
            g_effectManager->addLater(std::make_shared<EF_selected_difficulty>(next, plate), 2);
    } else {
        // The other plates fade by counting frame back down, since draw takes alpha from it; 30
        // frames match the page's own closing time.
        --frame;
        if (frame <= 0)
            dead = true;
    }
    depth = z;
}

// A new turn first completes a running one at once. An opposite turn on the
// frame right after a turn began drops both: nothing had moved yet.
void EF_difficulty::startTurn(int direction)
{
    const bool leftRunning = leftSteps > 0;
    const bool rightRunning = rightSteps > 0;
    // A run of 1 means that just the first step was taken, and its offset is 90 * sin(0) = 0. The
    // cursor is back where it was, so base is still the right angle.
    if ((direction > 0 && leftRunning && leftRun == 1) || (direction < 0 && rightRunning && rightRun == 1)) {
        leftSteps = rightSteps = 0;
        leftRun = rightRun = 0;
        offset = 0.0;
        target = base;
        place();
        return;
    }
    if (leftRunning || rightRunning)
        base = target;
    offset = 0.0;
    leftRun = rightRun = 0;
    if (direction < 0) {
        // Turning left adds 90: with cursor 2, plate 1 stands at 90 - 180 = -90 and arrives at 0,
        // the front. The angles are never wrapped; four right turns end 360 lower, which is the
        // same place for the sine.
        target = base + 90.0;
        leftSteps = TURN_FRAMES;
        rightSteps = 0;
    } else {
        target = base - 90.0;
        rightSteps = TURN_FRAMES;
        leftSteps = 0;
    }
}

// A cursor two apart from the shown one (never one move): no turn, the
// carousel stands at once where the cursor's plate is in front.
void EF_difficulty::jumpHalfway()
{
    leftSteps = rightSteps = 0;
    leftRun = rightRun = 0;
    offset = 0.0;
    // target is already the end of a running turn, so this is right in mid-turn too. Adding 180
    // would give the same place.
    target -= 180.0;
    base = target;
}

// Each turn eases out over 30 frames, 3 degrees of the sine per frame.
void EF_difficulty::advanceTurn()
{
    if (leftSteps > 0) {
        // Offsets run 0, about 4.7 and so on up to about 89.9 degrees. The last step then drops
        // its offset and takes target as base, so the turn ends on exactly 90 and no rounding
        // builds up.
        offset = 90.0 * std::sin((TURN_FRAMES - leftSteps) * 3.0 * DEGREE);
        --leftSteps;
        ++leftRun;
        if (leftSteps == 0) {
            leftRun = 0;
            offset = 0.0;
            base = target;
        }
    } else if (rightSteps > 0) {
        offset = -90.0 * std::sin((TURN_FRAMES - rightSteps) * 3.0 * DEGREE);
        --rightSteps;
        ++rightRun;
        if (rightSteps == 0) {
            rightRun = 0;
            offset = 0.0;
            base = target;
        }
    }
    place();
}

// The cursor's plate stands in front (x 0, z 0), its neighbours at the
// sides and the fourth at the back.
void EF_difficulty::place()
{
    // Theta 0 gives x 0 and z 0; 90 degrees gives x 2.25 (before the screen scale) and z 1; 180
    // gives x 0 and z 2.
    const double theta = (90.0 * plate + base + offset) * DEGREE;
    x = 2.25 * std::sin(theta) / g_screenScaleX;
    z = 1.0 - std::sin(theta + 90.0 * DEGREE);
}

void EF_difficulty::draw()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("DEPTH_ONLY");
    g_graphics->setBlendState("ALPHA");
    prepareCarouselCamera(x, 0.0, z, 1.0, 1.0, g_aspectRatio);
    // The back plates are dimmer.
    const double alpha = frame * static_cast<double>(0.033f) * (1.0 - static_cast<double>(0.4f) * z);
    // Once faded in, alpha is about 0.99 for the front plate, 0.59 at the sides and 0.20 at the
    // back.
    g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
    drawSprite(1, "3D", "SIMPLE_ALPHA", "CB_VERTEX_3D", "CB_PIXEL_ALPHA", "DIFFICULTY_VB_" + std::to_string(plate),
        "DIFFICULTY");
    g_graphics->setBlendState("NOTHING");
}

// --- Chosen plate ------------------------------------------------------------------

EF_selected_difficulty::EF_selected_difficulty(TitlePage* page, int plate)
    : plate(plate)
    , page(page)
{
}

void EF_selected_difficulty::update()
{
    if (!page->closing) {
        if (frame < 45) {
            // The plate waits 30 frames, then moves for 15: the sine runs from 0 to 84 degrees,
            // taking y almost to -0.975 before the screen scale, while the size shrinks from 1.0
            // to 0.4.
            if (frame >= 30) {
                y = static_cast<double>(-0.975f) * std::sin(step * 6.0 * DEGREE) / g_screenScaleY;
                ++step;
                scale -= 0.04f;
            }
            ++frame;
        }
    } else if (page->goingBack) {
        if (leaveSteps < 15) {
            ++leaveSteps;
            y += static_cast<double>(0.0675f) / g_screenScaleY;
            // The fade starts at the seventh of 15 rising steps and reaches 0 at the fourteenth.
            if (leaveSteps >= 7)
                alpha -= 0.125;
        } else {
            dead = true;
        }
    }
}

void EF_selected_difficulty::draw()
{
    if (!page || !titleSceneIsCurrent(page->owner))
        return;
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->setBlendState("ALPHA");
    prepareCarouselCamera(x, y, 0.0, scale, scale, windowAspect());
    const std::string vertexBuffer = "DIFFICULTY_VB_" + std::to_string(plate);
    // A cycle of six frames, three at 1.0 and three at 0.5, gives five blinks.
    if (frame < 30) {
        // Blinks while the character page opens.
        const float c = frame % 6 < 3 ? 1.0f : 0.5f;
        g_graphics->prepareCBPixelColor("CB_PIXEL_COLOR", D3DXVECTOR4(0.0f, 0.0f, 0.0f, c));
        drawSprite(1, "3D", "SIMPLE_COLOR", "CB_VERTEX_3D", "CB_PIXEL_COLOR", vertexBuffer, "DIFFICULTY");
    } else {
        g_graphics->prepareCBPixelAlpha("CB_PIXEL_ALPHA", alpha);
        drawSprite(1, "3D", "SIMPLE_ALPHA", "CB_VERTEX_3D", "CB_PIXEL_ALPHA", vertexBuffer, "DIFFICULTY");
    }
    g_graphics->setBlendState("NOTHING");
}

// --- Stone --------------------------------------------------------------------------

EF_title_stone::EF_title_stone(TitlePage* page)
    : page(page)
    , shown(wrapDifficulty(page->cursor))
{
    const Colour& colour = STONE_COLOURS[shown];
    red = colour.red;
    green = colour.green;
    blue = colour.blue;
    // Lies between the front plate at 0 and the side plates at 1, so sorting puts the stone behind
    // the one and before the others.
    depth = 0.5;
}

void EF_title_stone::update()
{
    if (!page->closing) {
        if (frame < 30)
            ++frame;
    } else if (--frame <= 0) {
        dead = true;
    }

    const int cursor = wrapDifficulty(page->cursor);
    // shown is the last colour fully reached; fadeStep above 0 means a fade away from it is under
    // way.
    if (shown == cursor && fadeStep == 0)
        return;
    const Colour& goal = STONE_COLOURS[cursor];
    // Counted from shown, not from the current mix. If the cursor returns in mid-fade the
    // difference is 0, and if it moves on to a second neighbour it is 2; both skip the fade and
    // set the colour at once.
    const int apart = wrapDifficulty(cursor - shown);
    if (apart == 1 || apart == 3) {
        // A neighbour fades over 15 frames.
        red = stepToward(red, goal.red);
        green = stepToward(green, goal.green);
        blue = stepToward(blue, goal.blue);
        if (++fadeStep < 15)
            return;
    }
    red = goal.red;
    green = goal.green;
    blue = goal.blue;
    shown = cursor;
    fadeStep = 0;
}

void EF_title_stone::draw()
{
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("DEPTH_ONLY");
    g_graphics->setBlendState("ADD");
    prepareCarouselCamera(0.0, static_cast<double>(-0.02f), 0.5, 1.0, 1.0, windowAspect());
    // The last factor rises to 30 * 0.025 = 0.75, so the glow stays below full strength.
    g_graphics->prepareCBPixelColorAlpha("CB_PIXEL_COLOR_ALPHA", D3DXVECTOR4(red, green, blue, 0.5f), frame * 0.025);
    drawSprite(1, "3D", "SIMPLE_COLOR_ALPHA", "CB_VERTEX_3D", "CB_PIXEL_COLOR_ALPHA", "TITLE_STONE_VB", "TITLE_STONE");
    g_graphics->setBlendState("NOTHING");
}
