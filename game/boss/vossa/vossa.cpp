/*
 * Gives the boss's phases their shared sprite, animation, flight and break steps, plus thin
 * wrappers around the audio, bullet, item and player globals that do nothing when the global is
 * absent. An attack phase calls attackEntrance first in its update, runs its own pattern once that
 * returns false, and finishes with attackTail, which must also run during the entrance so that the
 * frame counter moves. The steps communicate through inherited members: flight and attack code
 * sets the facing, landing and attackPose flags, animate turns them into a cell number, and draw
 * picks the sheet from them. Breaks drop items, clear bullets and mark the phase dead; creating
 * the successor is left to the phase.
 */
#include "game/boss/vossa/vossa.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include <kestrix/direct3d11_wrapper.h>
#include <kestrix/xaudio2_wrapper.h>

#include "game/boss/boss_helpers.h"
#include "game/boss/spell_card.h"
#include "game/boss/spell_cutins.h"
#include "game/framework/fade_effects.h"
#include "game/boss/vossa/vossa_common.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/game_math.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/sprite_drawing.h"
#include "game/player/player.h"
#include "game/stage/stage3.h"
#include "game/stg/items.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace vossa_detail {

int difficultyIndex()
{
    return getDifficultyIndex();
}

void playSE(const std::string& name, float volume)
{
    if (g_audio)
        g_audio->playSE(name, volume, false);
}

void playSEOverwrite(const std::string& name)
{
    playStgSE(name);
}

void addEffect(std::shared_ptr<Effect> effect, int layer)
{
    addStgEffect(std::move(effect), layer);
}

float masterBGM()
{
    return g_audio ? g_audio->getMasterVolumeBGM() : 1.0f;
}

void setBGM(const std::string& key, float volume)
{
    if (g_audio)
        g_audio->setVolumeBGM(key, volume);
}

void cancelAllBullets()
{
    if (g_bulletManager)
        g_bulletManager->cancelAll();
}

void placePlayer(double x, double y)
{
    if (!g_player)
        return;
    g_player->x = x;
    g_player->y = y;
}

} // namespace vossa_detail

using namespace vossa_detail;

namespace {

// Null when there is no stage or the running stage is of another type, so callers test the result
// before using it.
Stage3* stage3()
{
    return dynamic_cast<Stage3*>(g_stage.get());
}

void dropItem(std::shared_ptr<ItemBase> item)
{
    if (g_items)
        g_items->push_back(std::move(item));
}

// Vossa's cards show the cut-in without a background.
constexpr SpellCardLook LOOK{3, 0.5f, 0.5f, 0.5f, nullptr, &makeCardPicture<EF_cutin_vossa, Effect>};

// In the order of VossaCard.
constexpr SpellCard CARDS[] = {
    {.look = &LOOK, .slotBase = 43, .nameRows = {6, 6, 6, 6, 7}, .bonusStage = 3, .hp = 9999, .seconds = 80,
        .stars = 2, .clearFrame = 2, .firstActiveFrameIsOne = true},
    {.look = &LOOK, .slotBase = 53, .nameRows = {11, 11, 12, 13, 14}, .bonusStage = 3, .hp = 9999, .seconds = 99,
        .clearFrame = 2, .firstActiveFrameIsOne = true},
    {.look = &LOOK, .slotBase = 58, .nameRows = {15, 15, 16, 16, 17}, .bonusStage = 3, .hp = 1000, .seconds = 99,
        .clearFrame = 2, .firstActiveFrameIsOne = true},
    {.look = &LOOK, .slotBase = 63, .nameRows = {18, 18, 19, 19, 20}, .bonusStage = 3, .hp = 1000, .seconds = 99,
        .clearFrame = 2, .firstActiveFrameIsOne = true},
};

// n rain items on a ring of radius 60 starting at r degrees.
void dropRainRing(double x, double y, int n, int r)
{
    // The items divide the full circle evenly: n = 20 gives steps of 18 degrees, so with r = 30
    // they sit at 30, 48, 66 and so on. n must be above 0.
    const float step = 360.0f / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        const double b = (i * static_cast<double>(step) + r) * DEGREE;
        dropItem(std::make_shared<ItemRain>(x + 60.0 * std::cos(b), y + 60.0 * std::sin(b)));
    }
}

} // namespace

// The enum value is used directly as the array index, so a new card needs its enumerator and its
// row at the same position.
const SpellCard& vossaCard(VossaCard card)
{
    return CARDS[static_cast<int>(card)];
}

Vossa::Vossa(double x, double y, int bobCounter)
    : Boss(x, y, bobCounter)
{
    silhouette = false;
    animPeriod = 10;
}

// Besides drawing, this ends the attack pose, so part of the animation state changes here and not
// in animate().
void Vossa::draw()
{
    if (!g_graphics)
        return;
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    g_graphics->setBlendState("ALPHA");
    const std::string cell = std::to_string(animFrame);
    if (silhouette) {
        placeSprite2D(x, y, 88.0, 88.0, 0.88, 0.88, 0.0);
        g_graphics->prepareCBPixelColor("CB_PIXEL_COLOR", D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
        drawSprite(1, "2D", "SIMPLE_COLOR", "CB_VERTEX_2D", "CB_PIXEL_COLOR", "VOSSA_DOT_NORMAL_VB_" + cell,
            "VOSSA_DOT");
    } else {
        // The sine takes twice the counter in degrees, so one bob lasts 180 counts and peaks 7.5
        // below y at count 45. Only the drawn position shifts; y itself is untouched.
        const double bob = 7.5 * std::sin(static_cast<float>(2 * bobCounter) * DEGREE);
        placeSprite2D(x, y + bob, 88.0, 88.0, 0.88, 0.88, 0.0);
        // The sheet named RIGHT faces the way the boss flies when it moves
        // left, and LEFT when it moves right.
        std::string sheet = "VOSSA_DOT_NORMAL_VB_";
        // Remembers that the attack sheet was really chosen. Facing flags win over attackPose, so
        // the reset below must not fire on a flight cell.
        bool attackCell = false;
        if (facingLeft) {
            sheet = "VOSSA_DOT_RIGHT_VB_";
        } else if (facingRight) {
            sheet = "VOSSA_DOT_LEFT_VB_";
        } else if (attackPose) {
            sheet = "VOSSA_DOT_ATTACK_VB_";
            attackCell = true;
        }
        drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", sheet + cell, "VOSSA_DOT");
        // The last attack cell shows for one frame, then the idle cycle.
        if (attackCell && animFrame == 7) {
            attackPose = false;
            animFrame = 0;
        }
    }
    g_graphics->setBlendState("NOTHING");
}

// Moves animFrame one cell on. Standing, flying and landing each have their own sequence.
void Vossa::animate()
{
    if (!facingLeft && !facingRight) {
        ++animFrame;
        // Attack cells simply count up from 0; draw() takes the pose back to idle after cell 7, so
        // no wrapping happens here.
        if (attackPose)
            return;
        // Cells 6 and 7 follow the jump to 5 and lie outside the idle range, so they skip the wrap
        // that would cut the flourish short.
        if (animFrame != 6 && animFrame != 7)
            animFrame = wrapIndex(animFrame, 0, 4);
        // Every other idle loop passes the flourish cells 5, 6 and 7.
        if (animFrame == 3) {
            // poseCounter cycles through 0, 1 and 2, and only 0 jumps to cell 5: of three arrivals
            // at cell 3, the first plays the flourish and the next two go on as plain idle.
            if (poseCounter == 0)
                animFrame = 5;
            poseCounter += 1;
            if (poseCounter == 3)
                poseCounter = 0;
        }
    } else if (!landing) {
        // In flight the cells run 0, 1, 2 and then swing between 1 and 2 until landing is set.
        switch (animFrame) {
        case 0:
            animFrame = 1;
            break;
        case 1:
            animFrame = 2;
            break;
        case 2:
            animFrame = 1;
            break;
        case 3:
            animFrame = 0;
            break;
        default:
            break;
        }
    } else if (animFrame > 0) {
        // Landing plays the flight cells backwards and holds at 0, which is why landing is set
        // some frames ahead of arrival.
        --animFrame;
    }
}

void Vossa::attackTail()
{
    spawnAura(0.75f, 0.75f, 0.75f, 1.0f, 1.0f, 1.0f);
    updateCommon();
}

void Vossa::quietTail()
{
    // The timer is written after updateCommon, so whatever that call takes off is restored on the
    // same frame.
    updateCommon();
    timeLeft = 99.0;
    secondsShown = 99;
}

// Covers a fraction sin(k * 0.2 degrees) of the distance still left, measured afresh from the
// current position. k = 0 does not move, k = 60 gives sin(12 degrees), about 21 percent. For k
// from 0 to 450 the fraction stays within 0 and 1, so the boss cannot overshoot.
void Vossa::easeToward(double tx, double ty, double k)
{
    const double dx = tx - x;
    const double dy = ty - y;
    const double d = std::sqrt(dx * dx + dy * dy);
    const double a = std::atan2(dy, dx);
    const double s = d * std::sin(k * static_cast<double>(0.2f) * DEGREE);
    x += std::cos(a) * s;
    y += std::sin(a) * s;
}

// Runs on frames 0 to 90 and then sets frame back to 0, so the pattern that follows counts from
// its own start.
bool Vossa::attackEntrance(bool& entering)
{
    if (!entering)
        return false;
    const float f = static_cast<float>(frame);
    const float v = masterBGM();
    // The two layers always add up to the master volume v: at frame 45 each plays at half of it.
    setBGM("NEREL", v - f * (v / 90.0f));
    setBGM("VOSSA", f * (v / 90.0f));
    if (Stage3* stage = stage3()) {
        stage->cameraHeight += static_cast<double>(0.0133f);
        stage->fogRising = false;
    }
    if (frame < 90) {
        if (frame == 90 - landingLead)
            landing = true;
        easeToward(224.0, 136.0, frame * 90.0 / 120.0);
    }
    if (frame == 90) {
        entering = false;
        frame = 0;
        // Sets the exact end volumes, leaving no rounding remainder from the fade.
        setBGM("NEREL", 0.0f);
        setBGM("VOSSA", v);
        if (Stage3* stage = stage3())
            stage->cameraHeight = 0.0;
    }
    return true;
}

// Sets dead but leaves the object usable, so the caller can still pass *this to handOver
// afterwards.
void Vossa::attackBreak()
{
    playSEOverwrite("BOSS_BREAK_MID");
    const int r = getRandomInt(0, 360);
    int n = 10;
    // The rain area doubles the reward: six bomb pieces and 20 rain items instead of three and 10.
    if (isInRainArea()) {
        n = 20;
        dropItem(std::make_shared<ItemBombPiece>(x, y - 30.0));
        dropItem(std::make_shared<ItemBombPiece>(x - 15.0, y));
        dropItem(std::make_shared<ItemBombPiece>(x + 15.0, y));
        dropItem(std::make_shared<ItemBombPiece>(x, y + 30.0));
        dropItem(std::make_shared<ItemBombPiece>(x - 30.0, y + 30.0));
        dropItem(std::make_shared<ItemBombPiece>(x + 30.0, y + 30.0));
    } else {
        dropItem(std::make_shared<ItemBombPiece>(x, y - 20.0));
        dropItem(std::make_shared<ItemBombPiece>(x - 20.0, y + 20.0));
        dropItem(std::make_shared<ItemBombPiece>(x + 20.0, y + 20.0));
    }
    dropRainRing(x, y, n, r);
    cancelAllBullets();
    dead = true;
}

// Four life pieces and 40 rain items in the rain area, otherwise two and 20. It neither clears
// bullets nor sets dead.
void Vossa::spellBreakItems()
{
    const int r = getRandomInt(0, 360);
    int n = 20;
    if (isInRainArea()) {
        n = 40;
        dropItem(std::make_shared<ItemLifePiece>(x - 20.0, y - 20.0));
        dropItem(std::make_shared<ItemLifePiece>(x + 20.0, y - 20.0));
        dropItem(std::make_shared<ItemLifePiece>(x - 20.0, y + 20.0));
        dropItem(std::make_shared<ItemLifePiece>(x + 20.0, y + 20.0));
    } else {
        dropItem(std::make_shared<ItemLifePiece>(x - 20.0, y));
        dropItem(std::make_shared<ItemLifePiece>(x + 20.0, y));
    }
    dropRainRing(x, y, n, r);
}

void Vossa::beginFinalEnding(bool& ending)
{
    // The caller's flag acts as a latch, so a time-out and a break arriving together play the
    // sound only once.
    if (ending)
        return;
    playSEOverwrite("BOSS_BREAK_FINAL");
    cancelAllBullets();
    ending = true;
}

void Vossa::burstParticles()
{
    // A missing scene counts as an early stage and gets the water look.
    const bool water = !g_stgScene || g_stgScene->stageIndex < 3;
    for (int i = 0; i < 30; ++i)
        addEffect(std::make_shared<EF_release_particle>(x, y, 0.0f, 0.0f, 1.0f, water), 4);
}

void Vossa::stepFinalEnding(int& endingFrames)
{
    // Tested for equality while the counter keeps rising, so the drops and the card's result
    // happen on a single update.
    if (endingFrames == 75) {
        playSEOverwrite("BOSS_BREAK_FINAL");
        spellBreakItems();
        burstParticles();
        addEffect(std::make_shared<EF_inverse_parent>(x, y), 10);
        addEffect(std::make_shared<EF_fill_color>(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f, 30), 10);
        addEffect(std::make_shared<EF_shake>(10.0f, 20.0f, 75, 30), 10);
        endSpellCard();
    }
    ++endingFrames;
    // Steps the animation on every seventh frame and advances frame itself, work the tails
    // otherwise do; running a tail as well would count twice.
    if (frame % 7 == 6)
        animate();
    ++frame;
}
