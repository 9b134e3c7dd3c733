// Base of every boss phase: an opening conversation, an attack, a spell
// card, an escape, a support phase or a defeat conversation. Each phase is
// one enemy of the enemy list; the boss character classes add the sprite,
// the phase classes the pattern and the end. Boss holds what the phases
// share: the phase start, the timer, the spell bonus and its capture, the
// random moves and the aura.
#pragma once

#include <cstdint>

#include "game/enemy/enemy_base.h"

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

    bool spellActive = false;
    double timeLeft = 0.0;
    int secondsShown = 0;
    bool facingLeft = false;
    bool facingRight = false;
    bool landing = false;
    bool attackPose = false;
    bool attackPoseEnding = false;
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
};

// The spell-card history of the current player character.
int addSpellChallenge(int spellSlot);
int getSpellGetCount(int spellSlot);
void addSpellGet(int spellSlot);
