// Lisket's sprite, her animation steps and the ends of her fighting phases.
#include "game/boss/lisket/lisket.h"

#include <cmath>
#include <memory>
#include <string>

#include <kestrix/direct3d11_wrapper.h>
#include <kestrix/xaudio2_wrapper.h>

#include "game/boss/boss_helpers.h"
#include "game/boss/spell_backs.h"
#include "game/boss/spell_card.h"
#include "game/boss/spell_cutins.h"
#include "game/framework/bullet_manager.h"
#include "game/framework/globals.h"
#include "game/framework/random.h"
#include "game/framework/save_data.h"
#include "game/framework/sprite_drawing.h"
#include "game/stg/items.h"
#include "game/stg/stg_services.h"

namespace {

// Radians in one degree; the angles here stay in degrees until they reach sin or cos.
constexpr double DEGREE = 0.017453293;

template <class Item>
void dropItem(double x, double y)
{
    if (g_items)
        g_items->push_back(std::make_shared<Item>(x, y));
}

// A ring of rain items 60 pixels around the boss, starting at base degrees.
void dropRainRing(double x, double y, int count, int base)
{
    // The items share the full circle evenly: a count of 20 puts them 18 degrees apart, and base
    // only turns the whole ring.
    const float step = 360.0f / static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
        const double a = (i * static_cast<double>(step) + base) * DEGREE;
        dropItem<ItemRain>(x + 60.0 * std::cos(a), y + 60.0 * std::sin(a));
    }
}

struct Colour {
    float r, g, b;
};

// The charge colours by difficulty index.
constexpr Colour CHARGE_COLOURS[] = {
    {0.5f, 0.5f, 1.0f}, {0.5f, 0.25f, 1.0f}, {0.25f, 0.25f, 1.0f}, {0.25f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}};

struct AttackStart {
    int hp;
    int seconds;
    bool continued;
    int stars;
    bool lastStarBursts;
    bool starsFadeIn;
};

// One row per attack, in the order of Lisket::Attack: hit points, seconds,
// continued; star count, last star bursts, stars fade in. Both attacks have
// the cyan aura and the growing gauge of kind 2.
constexpr AttackStart ATTACK_STARTS[] = {
    {700, 45, false, 2, false, true},
    {1000, 40, true, 2, true, false},
};

constexpr SpellCardLook LOOK{1, 0.5f, 0.5f, 1.0f, &makeCardPicture<SpellBack_Lisket, SpellBackBase>,
    &makeCardPicture<EF_cutin_lisket, Effect>};

// In the order of LisketCard.
constexpr SpellCard CARDS[] = {
    {.look = &LOOK, .slotBase = 18, .nameRows = {4, 4, 5, 5, 6}, .bonusStage = 2, .hp = 1500, .seconds = 50,
        .stars = 2},
    {.look = &LOOK, .slotBase = 23, .nameRows = {7, 7, 8, 8, 9}, .bonusStage = 2, .hp = 1750, .seconds = 50,
        .stars = 1},
    {.look = &LOOK, .slotBase = 28, .nameRows = {10, 11, 11, 11, 12}, .bonusStage = 2, .hp = 2000, .seconds = 60,
        .stars = 1, .lastStarBursts = true, .gaugeKind = 1, .gaugeGrows = true, .clearFrame = 2,
        .declareFrame = 380, .historyFrame = 480, .activateFrame = 570},
};

} // namespace

// The card's enum value is used as the row index with no range check, so a new card needs its row
// at the same position. The reference points into a constant table and stays valid for the whole
// run.
const SpellCard& lisketCard(LisketCard card)
{
    return CARDS[static_cast<int>(card)];
}

Lisket::Lisket(double x, double y, int bobCounter)
    : Boss(x, y, bobCounter)
{
    idleFrame = 0;
    animPeriod = 12;
}

// The attack picks its row of ATTACK_STARTS; aura colour, star layer and gauge are the same for
// both. Called from the constructors of the two attack phases.
void Lisket::startAttack(Attack attack, int circleCounter)
{
    const AttackStart& start = ATTACK_STARTS[static_cast<int>(attack)];
    startPhase(start.hp, start.seconds, 1, start.continued, 0.0f, 1.0f, 1.0f, circleCounter);
    addStgEffect(std::make_shared<EF_spell_star>(this, start.stars, start.lastStarBursts, start.starsFadeIn), 4);
    addStgEffect(std::make_shared<EF_life_gauge>(this, 2, true), 4);
}

void Lisket::flyIn()
{
    animPeriod = 7;
    // She faces the side she has to travel to: right of the centre she flies left, otherwise
    // right, which includes standing exactly on the centre. The flag stays set until the card's
    // declare() clears it on arrival.
    if (x > STG_CENTER_X)
        facingLeft = true;
    else
        facingRight = true;
}

void Lisket::shortCharge(int level)
{
    // The level indexes a five-row table unchecked, so it must be 0 to 4; callers test for a
    // negative difficulty index first.
    const Colour c = CHARGE_COLOURS[level];
    playStgSE("SHORTPOWER");
    addStgEffect(std::make_shared<EF_power_charge>(this, 0.0f, 1.0f, 1.0f), 11);
    addStgEffect(std::make_shared<EF_power_creator>(this, c.r, c.g, c.b, true, 30), 11);
}

void Lisket::longCharge(int level, double meetX, double meetY)
{
    playStgSE("LONGPOWER");
    // A negative level still gets the sound but no particles, so the final card can call this
    // without checking its difficulty index.
    if (level >= 0) {
        const Colour c = CHARGE_COLOURS[level];
        addStgEffect(std::make_shared<EF_power_creator>(this, c.r, c.g, c.b, true, 90, meetX, meetY), 11);
    }
}

// One call is one step of the sprite, made every animPeriod frames. Movement wins over the attack
// pose, and the attack pose over standing. Code that changes pose sets animFrame to 0, so each
// strip starts at its first cell.
void Lisket::animate()
{
    const bool moving = facingLeft || facingRight;
    // In flight the cells run 0, 1, 2, 1, 2 and so on; cell 3, which can be left over from another
    // strip, goes back to 0.
    if (moving && !landing) {
        switch (animFrame) {
        case 0: animFrame = 1; break;
        case 1: animFrame = 2; break;
        case 2: animFrame = 1; break;
        case 3: animFrame = 0; break;
        default: break;
        }
    } else if (moving) {
        // While landing the cells count back to 0 and stay there, which levels her out before the
        // facing flag is cleared.
        if (animFrame > 0)
            --animFrame;
    } else if (!attackPose) {
        // Adding 4 before the second remainder keeps the result in 0 to 3 even if animFrame were
        // negative.
        animFrame = ((animFrame + 1) % 4 + 4) % 4;
        idleFrame = animFrame;
        if (animFrame == 3) {
            // The fourth step shows cell 1 while poseCounter is 0 or 1 and cell 3 when it is 2, so
            // the idle strip plays 0, 1, 2, 1 twice and then 0, 1, 2, 3 once.
            idleFrame = poseCounter > 1 ? 3 : 1;
            if (++poseCounter == 3)
                poseCounter = 0;
        }
    } else if (!attackPoseEnding) {
        // The pose rises 0, 1, 2 and then swings between 3 and 2 until attackPoseEnding is set;
        // after that the cells count down to 0.
        if (animFrame < 2)
            ++animFrame;
        else if (animFrame == 2)
            animFrame = 3;
        else if (animFrame == 3)
            animFrame = 2;
    } else if (animFrame > 0) {
        --animFrame;
    }
}

std::string Lisket::spriteBuffer() const
{
    // The strips are drawn facing the way she comes from.
    if (facingLeft)
        return "LISKET_DOT_RIGHT_VB_" + std::to_string(animFrame);
    if (facingRight)
        return "LISKET_DOT_LEFT_VB_" + std::to_string(animFrame);
    // Movement and attack strips use animFrame directly; only the standing strip uses idleFrame,
    // because its fourth step may repeat cell 1.
    if (attackPose)
        return "LISKET_DOT_ATTACK_VB_" + std::to_string(animFrame);
    return "LISKET_DOT_NORMAL_VB_" + std::to_string(idleFrame);
}

void Lisket::draw()
{
    if (!g_graphics)
        return;
    g_graphics->setViews("DEF_SEC");
    g_graphics->setDepthStencilState("NOTHING");
    // Two degrees for each count of bobCounter, so one full bob takes 180 counts and moves the
    // picture 7.5 pixels up and down. Only the drawn position changes, not x and y.
    const double bob = static_cast<double>(2.0f * static_cast<float>(bobCounter)) * DEGREE;
    D3DXMATRIX world;
    g_graphics->createWorldMatrix2D(&world, x, y + 7.5 * std::sin(bob), 96.0, 104.0, 0.88, 0.88, 0.0);
    g_graphics->prepareCBVertex2D("CB_VERTEX_2D", &world);
    g_graphics->setBlendState("ALPHA");
    drawSprite(1, "2D", "SIMPLE", "CB_VERTEX_2D", "", spriteBuffer(), "LISKET_DOT");
    g_graphics->setBlendState("NOTHING");
}

// Drops the items, cancels the bullets and sets dead; the caller then hands over to the next
// phase.
void Lisket::attackBreak()
{
    playStgSE("BOSS_BREAK_MID");
    const int base = getRandomInt(0, 360);
    int count = 10;
    // The rain area doubles the reward: 20 rain items and six bomb pieces instead of 10 and three.
    // With 20 the ring spacing is 18 degrees, with 10 it is 36.
    if (isInRainArea()) {
        count = 20;
        dropItem<ItemBombPiece>(x, y - 30.0);
        dropItem<ItemBombPiece>(x - 15.0, y);
        dropItem<ItemBombPiece>(x + 15.0, y);
        dropItem<ItemBombPiece>(x, y + 30.0);
        dropItem<ItemBombPiece>(x - 30.0, y + 30.0);
        dropItem<ItemBombPiece>(x + 30.0, y + 30.0);
    } else {
        dropItem<ItemBombPiece>(x, y - 20.0);
        dropItem<ItemBombPiece>(x - 20.0, y + 20.0);
        dropItem<ItemBombPiece>(x + 20.0, y + 20.0);
    }
    dropRainRing(x, y, count, base);
    if (g_bulletManager)
        g_bulletManager->cancelAll();
    dead = true;
}

// Used by the first two cards. The final card calls dropSpellItems and endSpellCard itself,
// because its items come later and with another sound.
void Lisket::spellBreak()
{
    dropSpellItems();
    playStgSE("BOSS_BREAK_MID");
    endSpellCard();
}

void Lisket::dropSpellItems()
{
    const int base = getRandomInt(0, 360);
    int count = 20;
    // Here too the rain area doubles both rewards, from 20 rain items and two life pieces to 40
    // and four.
    if (isInRainArea()) {
        count = 40;
        dropItem<ItemLifePiece>(x - 20.0, y - 20.0);
        dropItem<ItemLifePiece>(x + 20.0, y - 20.0);
        dropItem<ItemLifePiece>(x - 20.0, y + 20.0);
        dropItem<ItemLifePiece>(x + 20.0, y + 20.0);
    } else {
        dropItem<ItemLifePiece>(x - 20.0, y);
        dropItem<ItemLifePiece>(x + 20.0, y);
    }
    dropRainRing(x, y, count, base);
}
