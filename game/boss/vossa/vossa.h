// Vossa, the last boss of stage 3, and its phases. It takes turns with the
// fish boss Nerelwyn: the break of a phase of one boss brings in a phase of
// the other. Its last spell card depends on the player character.
#pragma once

#include <string>
#include <vector>

#include "game/boss/boss.h"
#include "game/boss/boss_talk.h"

struct SpellCard;

// Vossa's spell cards, one row each of the table in vossa.cpp: the first
// spell, then the final spell against each player character.
enum class VossaCard { War, Columns, Ring, Scales };
const SpellCard& vossaCard(VossaCard card);

// The sprite and the animation shared by every Vossa phase.
class Vossa : public Boss {
public:
    Vossa(double x, double y, int bobCounter);

    void draw() override;
    void animate() override;

    // Flat black silhouette without the bob (the orbiting shadows).
    bool silhouette = false;

    // Steps the phases share.
    // The tail of attack and escape phases: aura, timer, bob, animation,
    // frame, contact and the break at hp 0.
    void attackTail();
    // The tail of the appearance and talk phases: the same without aura,
    // and a timer that never runs out.
    void quietTail();
    // One step of the eased flight toward (tx, ty), k growing with the frames.
    void easeToward(double tx, double ty, double k);
    // Entrance of the attack phases: fly in, cross-fade the music layers.
    // Returns true while it runs.
    bool attackEntrance(bool& entering);
    // Break of the attack phases without the successor.
    void attackBreak();
    // Items of a spell break: life pieces and the rain-item ring.
    void spellBreakItems();
    // The final spells: the end is decided once (sound, bullets cleared).
    void beginFinalEnding(bool& ending);
    // One update of a final spell's ending: the drops, burst and result
    // after 75 frames.
    void stepFinalEnding(int& endingFrames);
    // 30 burst particles at the boss.
    void burstParticles();
};

class Vossa_begintalk : public Vossa {
public:
    Vossa_begintalk(double x, double y);
    void update() override;
    void onBreak() override;

    int leaveCounter = 0;
};

class Vossa_escape : public Vossa {
public:
    Vossa_escape(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;
};

class Vossa_attack1 : public Vossa {
public:
    Vossa_attack1(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    bool entering = true;
    int side = 0;
    int pattern = 0;
};

class Vossa_attack2 : public Vossa {
public:
    Vossa_attack2(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    bool entering = true;
};

// First spell: a war for ground across one front line.
class Vossa_spell1 : public Vossa {
public:
    Vossa_spell1(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    // Front line y = 16 + 448 * lineRatio; written by the line laser.
    double lineRatio = 0.75;
};

// Final spell against the first character: five columns, five shadows.
class Vossa_spell2 : public Vossa {
public:
    Vossa_spell2(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    // Per column, line y = 16 + 384 * ratio; written by the column lines.
    double columnRatio[5] = {0.75, 0.75, 0.75, 0.75, 0.75};
    bool ending = false;
    int endingFrames = 0;
    int shadowsLeft = 5;
    // The assisting fish has joined; the shadows react to the player after.
    bool supportJoined = false;
    int fadeFrames = 0;
    // Set by a column's shadow to call the fish, cleared by the fish.
    bool supportRequest[5] = {};
    // Set by the fish on ABYSS; the column's shadow hastes, then clears it.
    bool hasteSignal[5] = {};

    // The ending: begins once (time-out or the last shadow's break).
    void beginEnding();
};

// Final spell against the second character: a closing ring of shadows.
class Vossa_spell3 : public Vossa {
public:
    Vossa_spell3(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    bool ending = false;
    int endingFrames = 0;
    double orbitAngle = 270.0;
    // Radius of the shadows' ring around the player.
    double shadowRadius = 224.0;
    bool reopening = false;
    std::vector<int> torchNumbers;

    // A torch number 0..3 not handed out yet.
    int pickUnusedRandom();
};

// Final spell against the third character: falling scales.
class Vossa_spell4 : public Vossa {
public:
    Vossa_spell4(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    bool ending = false;
    int endingFrames = 0;
    int plainSide = 0;
    int hurtSide = 0;
    int bellSide = 1;
    int scaleBase = 100;
    double fallSpeed = 0.25;
    bool secondHalf = false;
};

// A shadow guarding one column of the five-column war.
class Vossa_shadow : public Vossa {
public:
    Vossa_shadow(Vossa_spell2* parent, int column, int fireInterval, int circleCounter, int bobCounter, double x,
        double y);
    void update() override;
    void onBreak() override;

    EnemyLink<Vossa_spell2> parent;
    int column;
    bool entering = true;
    int fireInterval;
    int lingerFrames = 0;
    int awayFrames = 0;
    int hasteFrames = 0;
};

// A black shadow circling the player on the ring of the second final spell.
class Vossa_shadow2 : public Vossa {
public:
    Vossa_shadow2(Vossa_spell3* owner, double angle, double x, double y, int bobCounter);
    void update() override;
    void onBreak() override;

    EnemyLink<Vossa_spell3> owner;
    double angle;
};

// The defeat conversation after the final spell.
class Vossa_break : public Vossa, public BossTalk {
public:
    Vossa_break(double x, double y);
    // The balloon sheets the talk loads for the player character met (none
    // for one it does not know), to be decoded ahead.
    static std::vector<std::string> images();
    void update() override;
    void onBreak() override;
    void stepTalk() override;
};
