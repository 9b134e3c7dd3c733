// Lisket, the water boss of stage 2: her sprite and animation, and the
// phases of her fight, opening talk -> attack 1 -> spell 1 -> attack 2 ->
// spell 2 -> spell 3; the stage script makes the defeat talk once the last
// phase is gone.
#pragma once

#include <string>
#include <vector>

#include "game/boss/boss.h"
#include "game/boss/boss_talk.h"

struct SpellCard;

// Lisket's spell cards, one row each of the table in lisket.cpp.
enum class LisketCard { Lasers, Flowers, Aquarium };
const SpellCard& lisketCard(LisketCard card);

class Lisket : public Boss {
public:
    Lisket(double x, double y, int bobCounter);

    void draw() override;
    void animate() override;

    // The name of the vertex buffer the draw shows (cell included).
    std::string spriteBuffer() const;

    // Cell of the idle strip shown while the boss stands.
    int idleFrame = 0;

protected:
    // The attacks in the order of the fight; each row of the start table in
    // lisket.cpp belongs to one.
    enum class Attack { First, Second };
    // The start an attack's constructor makes after its own fields: hit
    // points, time and aura, the star row and the life gauge.
    void startAttack(Attack attack, int circleCounter);
    // The entrance pose of the cards that fly in, after their opening.
    void flyIn();
    // The short charge before a pattern: sound, the charge ring and the
    // gathering particles in the colour of the difficulty.
    void shortCharge(int level);
    // The long charge of the cards: on the boss, or for the final card on
    // the centre of the field (meetX, meetY).
    void longCharge(int level, double meetX = 0.0, double meetY = 0.0);

    // The ends of the attack and the spell phases: items, sound, bullets
    // cancelled and the dead flag (the successor is the caller's).
    void attackBreak();
    void spellBreak();
    // Life pieces and the rain ring of a broken spell card.
    void dropSpellItems();
};

// --- Conversations ----------------------------------------------------------

class Lisket_begintalk : public Lisket, public BossTalk {
public:
    Lisket_begintalk(double x, double y);
    // The balloon sheets the talk loads for the player character met (none
    // for one it does not know), to be decoded ahead.
    static std::vector<std::string> images();
    void update() override;
    void onBreak() override;
    void stepTalk() override;

    // Line at which the boss flies in, last line, stand leave value.
    int entranceLine = 2;
    int lastLine = 9;
    int standLeave = 10;
};

class Lisket_break : public Lisket, public BossTalk {
public:
    Lisket_break(double x, double y);
    void update() override;
    void onBreak() override;
    void stepTalk() override;

    int lastLine = 4;
};

// --- Fighting phases ---------------------------------------------------------

class Lisket_attack1 : public Lisket {
public:
    Lisket_attack1(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    int swayCounter = 0;

private:
    // The dashes of the two highest difficulties, in counter values.
    struct Dash {
        int rightOn, rightOff, rightEnd, leftOn, leftEnd, duration, wrapAt, restartAt;
    };
    void fire();
    void sway(double amplitude);
    void dash(const Dash& d);
};

class Lisket_attack2 : public Lisket {
public:
    Lisket_attack2(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    double sweepAngle = 0.0;

private:
    void volley();
};

class Lisket_spell1 : public Lisket {
public:
    Lisket_spell1(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    bool dropScreenMade = false;
    int laserToggle = 0;
    int spiralStep = 0;
    int spiralReverse = 0;
    double spiralBaseAngle = 0.0;

private:
    void declare();
    void laserVolley(int level);
    void bell();
    void spiralRing();
};

class Lisket_spell2 : public Lisket {
public:
    Lisket_spell2(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    double flowerAngle = 0.0;

private:
    void charge(int colourLevel);
    void flowers(bool yellow, bool both);
    void balloons(bool lowerPair);
};

class Lisket_spell3 : public Lisket {
public:
    Lisket_spell3(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    bool breakStarted = false;
    int breakFrames = 0;
    int balloonCount = 1;

private:
    void declare();
    void active();
    void ending();
};
