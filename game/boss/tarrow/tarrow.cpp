/*
 * Holds what the phases of this boss share: sprite drawing and animation, the spell card table,
 * the closing steps of an update, and the drops and effects of a break. The phases set the facing,
 * landing and attackPose flags; animate() advances animFrame from them, and draw() picks the
 * sprite row from the same flags and limits the cell to it. The tails spawn the aura or hold the
 * talk timer around the common boss update. The piece-dropping helpers return a ring size, which
 * the caller passes on to dropRainRing().
 */
#include "game/boss/tarrow/tarrow.h"

#include <cmath>
#include <string>

#include <kestrix/direct3d11_wrapper.h>

#include "game/boss/boss_helpers.h"
#include "game/boss/spell_backs.h"
#include "game/boss/spell_card.h"
#include "game/boss/spell_cutins.h"
#include "game/framework/bullet_base.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/fade_effects.h"
#include "game/framework/globals.h"
#include "game/framework/sprite_drawing.h"
#include "game/stg/items.h"
#include "game/stg/stg_scene.h"
#include "game/stg/stg_services.h"

namespace {

constexpr double DEGREE = 0.017453293;

// Rows of the sprite sheet and their cell counts.
struct SpriteRow {
    const char* prefix;
    // Limits the cell in draw(). animate() has the same counts written out as % 6, % 4 and < 2, so
    // a row that changes length must be changed there too.
    int cells;
};
constexpr SpriteRow NORMAL_ROW{"TARROW_DOT_NORMAL_VB_", 4};
constexpr SpriteRow ATTACK_ROW{"TARROW_DOT_ATTACK_VB_", 6};
constexpr SpriteRow LEFT_ROW{"TARROW_DOT_LEFT_VB_", 3};
constexpr SpriteRow RIGHT_ROW{"TARROW_DOT_RIGHT_VB_", 3};

constexpr SpellCardLook LOOK{0, 0.0f, 0.0f, 1.0f, &makeCardPicture<SpellBack_Tarrow, SpellBackBase>,
    &makeCardPicture<EF_cutin_tarrow, Effect>};

// In the order of TarrowCard. The rain of the stage-1 mid-boss runs from
// HARD only: its slots are 0 to 2.
constexpr SpellCard CARDS[] = {
    {.look = &LOOK, .slotBase = -2, .nameRows = {0, 0, 0, 0, 1}, .unknownRow = 0, .bonusStage = 1, .hp = 900,
        .seconds = 30, .firstActiveFrameIsOne = true},
    {.look = &LOOK, .slotBase = 13, .nameRows = {0, 0, 1, 2, 3}, .bonusStage = 2, .hp = 1000, .seconds = 40,
        .firstActiveFrameIsOne = true},
    {.look = &LOOK, .slotBase = 3, .nameRows = {2, 2, 3, 4, 5}, .bonusStage = 1, .hp = 1100, .seconds = 50, .stars = 1},
    {.look = &LOOK, .slotBase = 8, .nameRows = {6, 6, 6, 7, 8}, .bonusStage = 1, .hp = 900, .seconds = 55,
        .declareFrame = 240, .historyFrame = 340, .activateFrame = 420},
};

} // namespace

const SpellCard& tarrowCard(TarrowCard card)
{
    // The enumerator is the row number, with no range check. With slots counted as slotBase plus
    // difficulty, the rows take 0 to 2, 13 to 17, 3 to 7 and 8 to 12, so a new card must not
    // overlap these.
    return CARDS[static_cast<int>(card)];
}

void Tarrow::draw()
{
    if (!g_graphics)
        return;
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    // Two degrees per count: one bob of 7.5 up and down takes 180 counts.
    const double bob = static_cast<double>(static_cast<float>(bobCounter) * 2.0f) * DEGREE;
    placeSprite2D(x, y + 7.5 * std::sin(bob), 100.0, 100.0, static_cast<double>(0.88f),
        static_cast<double>(0.88f), 0.0);
    g_graphics->setBlendState("ALPHA");
    // The order decides when several flags are set: a move hides the attack pose, and left wins
    // over right.
    const SpriteRow& row = facingLeft ? LEFT_ROW : facingRight ? RIGHT_ROW : attackPose ? ATTACK_ROW : NORMAL_ROW;
    // A move can begin on a standing cell the moving rows lack (a talk
    // entrance does not reset the cell): show the nearest one instead.
    int cell = animFrame;
    if (cell < 0)
        cell = 0;
    // Standing cell 3, for example, becomes 2 in the three-cell moving rows.
    if (cell >= row.cells)
        cell = row.cells - 1;
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", row.prefix + std::to_string(cell), "TARROW_DOT");
    g_graphics->setBlendState("NOTHING");
}

void Tarrow::animate()
{
    if (!facingLeft && !facingRight) {
        ++animFrame;
        if (attackPose) {
            // The second modulo keeps the cell in range for a negative animFrame too: -2 gives -2,
            // then 4.
            animFrame = ((animFrame % 6) + 6) % 6;
            return;
        }
        animFrame = ((animFrame % 4) + 4) % 4;
        // After the opening cell 0 the standing loop runs 1, 2, 1, 2, as cell 3 is turned back to
        // 1.
        if (animFrame == 3)
            animFrame = 1;
        if (animFrame == 1) {
            // Cell 3 is shown in place of cell 1 when poseCounter stands at 16. The next step then
            // wraps to 0 (4 % 4) and the loop resumes at 1.
            if (poseCounter == 16)
                animFrame = 3;
            ++poseCounter;
        }
        return;
    }
    // A move climbs to cell 2 and holds it; landing walks back to 0. A larger cell left over from
    // standing is not lowered here until landing, which is why draw() limits it.
    if (!landing) {
        if (animFrame < 2)
            ++animFrame;
    } else if (animFrame > 0) {
        --animFrame;
    }
}

void Tarrow::auraAndTail()
{
    spawnAura(0.5f, 0.5f, 1.0f, 0.0f, 1.0f, 1.0f);
    updateCommon();
}

void Tarrow::auraAndSpellTail()
{
    // Same aura as auraAndTail(); the difference is that updateSpellCard() follows in place of
    // updateCommon().
    spawnAura(0.5f, 0.5f, 1.0f, 0.0f, 1.0f, 1.0f);
    updateSpellCard();
}

void Tarrow::openAttackPose()
{
    // The facing flags must go, since draw() and animate() test them before attackPose and would
    // keep showing the move.
    facingLeft = false;
    facingRight = false;
    landing = false;
    attackPose = true;
    animFrame = 0;
}

void Tarrow::closeAttackPose()
{
    attackPose = false;
    attackPoseEnding = false;
    animFrame = 0;
}

void Tarrow::setTalkState()
{
    hp = 1;
    maxHp = 1;
    totalTime = 99.0;
    timeLeft = 99.0;
    secondsShown = 99;
    intangible = true;
}

void Tarrow::talkTail()
{
    // Has to run first: the two assignments after it undo whatever it takes off the timer.
    updateCommon();
    timeLeft = 99.0;
    secondsShown = 99;
}

namespace tarrow {

bool inRainArea(double x)
{
    if (!g_stgScene || !g_stgScene->raining)
        return false;
    const double half = g_stgScene->rainWidth * 0.5;
    return x >= g_stgScene->rainCenterX - half && x <= g_stgScene->rainCenterX + half;
}

void dropRainRing(double x, double y, int count, int startAngle)
{
    // Also keeps a count of 0 out of the division below.
    if (!g_items || count <= 0)
        return;
    const float step = 360.0f / static_cast<float>(count);
    for (int k = 0; k < count; ++k) {
        const double a = (static_cast<double>(static_cast<float>(k) * step) + startAngle) * DEGREE;
        g_items->push_back(std::make_shared<ItemRain>(x + 60.0 * std::cos(a), y + 60.0 * std::sin(a)));
    }
}

int dropBombPieces(double x, double y)
{
    // The ring size is returned even without an item list, because the caller still needs it.
    if (!g_items)
        return inRainArea(x) ? 20 : 10;
    if (inRainArea(x)) {
        // Rows of one, two and three pieces, forming a triangle that points up.
        const double at[6][2] = {{x, y - 30}, {x - 15, y}, {x + 15, y}, {x, y + 30}, {x - 30, y + 30}, {x + 30, y + 30}};
        for (const auto& p : at)
            g_items->push_back(std::make_shared<ItemBombPiece>(p[0], p[1]));
        return 20;
    }
    const double at[3][2] = {{x, y - 20}, {x - 20, y + 20}, {x + 20, y + 20}};
    for (const auto& p : at)
        g_items->push_back(std::make_shared<ItemBombPiece>(p[0], p[1]));
    return 10;
}

int dropLifePieces(double x, double y)
{
    const bool rain = inRainArea(x);
    if (g_items) {
        if (rain) {
            // The corners of a square with sides of 40, centred on the boss.
            const double at[4][2] = {{x - 20, y - 20}, {x + 20, y - 20}, {x - 20, y + 20}, {x + 20, y + 20}};
            for (const auto& p : at)
                g_items->push_back(std::make_shared<ItemLifePiece>(p[0], p[1]));
        } else {
            g_items->push_back(std::make_shared<ItemLifePiece>(x - 20.0, y));
            g_items->push_back(std::make_shared<ItemLifePiece>(x + 20.0, y));
        }
    }
    return rain ? 40 : 20;
}

void defeatBurst(double x, double y, bool inverse)
{
    // Without a scene the water look is used, as for stageIndex 0 to 2.
    const bool water = !g_stgScene || g_stgScene->stageIndex < 3;
    for (int i = 0; i < 30; ++i)
        addStgEffect(std::make_shared<EF_release_particle>(x, y, 0.0f, 0.0f, 1.0f, water), 4);
    if (inverse)
        addStgEffect(std::make_shared<EF_inverse_parent>(x, y), 10);
    addStgEffect(std::make_shared<EF_fill_color>(0.0f, 0.0f, 0.0f, 1.0f, 30), 10);
    addStgEffect(std::make_shared<EF_shake>(10.0f, 20.0f, 75, 30), 10);
}

void addShot(std::shared_ptr<BulletBase> bullet, int layer)
{
    // Without a manager the bullet is simply released when the pointer goes out of scope.
    if (g_bulletManager)
        g_bulletManager->add(std::move(bullet), layer);
}

} // namespace tarrow
