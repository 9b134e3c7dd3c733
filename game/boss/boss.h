// Base of every boss phase: an opening conversation, an attack, a spell
// card, an escape, a support phase or a defeat conversation. Each phase is
// one enemy of the enemy list; the boss character classes add the sprite,
// the phase classes the pattern and the end. Boss holds what the phases
// share: the phase start, the timer, the spell bonus and its capture, the
// random moves and the aura.
//
// How a phase is written:
//   constructor (x, y, circleCounter, bobCounter):
//       Boss(x, y, bobCounter); own fields;
//       attacks: startPhase(hp, seconds, bossIndex, continued, aura,
//       circleCounter); HUD: EF_spell_star and EF_life_gauge on layer 4.
//       spell cards: openSpellCard(row of the boss's card table).
//   update: pattern; spawnAura(...); updateCommon() or updateSpellCard();
//       spell cards until they run: stepSpellDeclaration().
//   onBreak: items, sound, endSpellCard() (spell) or cancelAll + dead
//       (attack), then handOver<Next>() (boss_helpers.h).
// The tails call onBreak through breakPhase(), which runs it at most once per
// phase even when the time runs out in the frame the hit points reach 0.
#pragma once

#include <cstdint>
#include <memory>

#include "game/enemy/enemy_base.h"

class Effect;
class SpellBackBase;
struct SpellCard;

class Boss : public EnemyBase {
public:
    Boss(double x, double y, int bobCounter);
    ~Boss() override = default;

    void breakWithoutDrops() override {}

    // Hit points, time, bullet clear and the boss's presence effects.
    void startPhase(int hp, int seconds, int bossIndex, bool continued, float auraR, float auraG, float auraB,
        int circleCounter);
    // Spell constructors only: the capture bonus of stage number base.
    void setSpellBonus(int base);
    void updateTimer();
    void spawnAura(float smokeR, float smokeG, float smokeB, float riseR, float riseG, float riseB);
    // Per-frame tail of a spell card, and of any other phase.
    void updateSpellCard();
    void decreaseSpellBonus();
    void updateCommon();
    void moveRandomTowardPlayer(double distance, double yLimit, int frames);
    void moveRandom(double distance, double yLimit, int frames);
    // Bonus to the score or the failed banner, background off, bullets
    // cancelled, dead.
    void endSpellCard(int spellSlot);

    // The three steps of a spell card's declaration. The first plays
    // "SPELLCARD", shows the background (none when back is empty) and adds
    // the time circle, the lettering, the cut-in (when given), the frame
    // plate and the name plate of row nameRow. The second reads and counts
    // the history of the slot (-1: none) and adds the history panel. The
    // third starts the card: spellActive, and the next update is frame 0.
    void declareSpellCard(std::shared_ptr<SpellBackBase> back, std::shared_ptr<Effect> cutin, int nameRow);
    void showSpellHistory(int spellSlot);
    void activateSpellCard();

    // The opening every spell card shares, from its row of its boss's card
    // table (spell_card.h). In the constructor: the capture bonus, the
    // clock, the phase start, the star row and the life gauge; the card is
    // kept for the declaration and the end.
    void openSpellCard(const SpellCard& card, int circleCounter);
    // Each update until the card runs: the declaration (the boss can be hit
    // from then on), the history and the activation at the card's frames.
    void stepSpellDeclaration();
    // endSpellCard with the history slot of the card opened.
    void endSpellCard();

    // Calls onBreak unless it has already run for this phase.
    void breakPhase();
    bool breakDone() const { return breakDone_; }

    bool spellActive = false;
    double timeLeft = 0.0;
    int secondsShown = 0;
    bool facingLeft = false;
    bool facingRight = false;
    bool landing = false;
    bool attackPose = false;
    // The attack pose winds back (some character animations read it; also
    // called the second pose flag).
    bool attackPoseEnding = false;
    // Step counter of the character animation (idle loops, attack steps).
    int poseCounter = 0;
    int circleCounter = 0;
    int bobCounter = 0;
    double totalTime = 0.0;
    int timerFrames = 0;
    std::int64_t startTicks = 0;
    bool captured = true;
    int spellBonus = 0;
    int bonusFrames = 0;
    int bonusStep = 0;
    int moveCounter = 0;
    int moveAngle = 0;
    double moveStartX = 0.0;
    double moveStartY = 0.0;
    int landingLead = 21;

private:
    enum class MoveClass { Right, Left, Any };
    void moveStep(MoveClass direction, double distance, double yLimit, int frames);

    bool breakDone_ = false;
    const SpellCard* card_ = nullptr;
};

// The spell-card history of the current player character in
// SAVEDATA\spell.svd. A slot outside 0..67 or an unknown character reads 0
// and writes nothing.
int addSpellChallenge(int spellSlot);
int getSpellGetCount(int spellSlot);
void addSpellGet(int spellSlot);
