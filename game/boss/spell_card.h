// A row of a boss's spell-card table: what the opening every card shares
// takes from the card (Boss::openSpellCard, Boss::stepSpellDeclaration), and
// the history slot its end records.
#pragma once

#include <memory>

class Effect;
class SpellBackBase;

// What all the cards of one boss share: the name plate, the aura and the
// pictures of the declaration.
struct SpellCardLook {
    int bossIndex;
    float auraR, auraG, auraB;
    // The background of the declaration; none when null.
    std::shared_ptr<SpellBackBase> (*makeBack)();
    std::shared_ptr<Effect> (*makeCutin)();
};

struct SpellCard {
    const SpellCardLook* look;
    // History slot on EASY; the difficulty index is added, and a slot outside
    // the history (or an unknown difficulty) records nothing.
    int slotBase;
    // Name-plate row by difficulty index, and for an unknown difficulty.
    int nameRows[5];
    int unknownRow = -1;
    // The stage number that sets the capture bonus.
    int bonusStage;
    int hp;
    // Hit points on ABYSS where they differ (0: the same).
    int abyssHp = 0;
    int seconds;
    // Whether the phase continues the boss's magic circle and aura.
    bool continued = true;
    // Star row of the cards left (none for 0), its last star bursting away.
    int stars = 0;
    bool lastStarBursts = false;
    int gaugeKind = 2;
    bool gaugeGrows = false;
    // The frame that cancels the bullets left from before the card (none
    // for -1), then those of the declaration, the history and the
    // activation.
    int clearFrame = -1;
    int declareFrame = 90;
    int historyFrame = 190;
    int activateFrame = 270;
    // The activation sets the frame to 0 rather than -1: the first active
    // update runs frame 1.
    bool firstActiveFrameIsOne = false;
};

// The maker of a SpellCardLook picture: a new T as its base B.
template <class T, class B>
std::shared_ptr<B> makeCardPicture()
{
    return std::make_shared<T>();
}
