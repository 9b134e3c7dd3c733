// Nerelwyn, the fish boss of stage 3: the stage's mid-boss, and the first of
// the two bosses of the final fight, who takes turns with the wave boss
// Vossa. Every phase is a Nerelwyn (the sprite and its animation); each
// breaking phase queues the next one, here or on Vossa's side, handing on
// the magic-circle and bob counters.
//
// The chain:
//   NerelM_spell1 -> NerelM_escape                         (mid-boss)
//   Nerel_begintalk -> Nerel_attack1 -> Nerel_spell1 -> Nerel_escape + Vossa_attack1
//   (Vossa_spell1 ->) Nerel_attack2 -> Nerel_spell2 -> Nerel_escape + Vossa_attack2
//   Vossa's final spell cards make Nerel_support, Nerel_support2 or
//   Nerel_support3 beside themselves.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "game/boss/boss.h"
#include "game/boss/boss_talk.h"
#include "game/bullet/shot.h"

class Stage3;
struct SpellCard;

// Nerelwyn's spell cards, one row each of the table in nerelwyn.cpp.
enum class NerelCard { MidSouls, Fish, Heart };
const SpellCard& nerelCard(NerelCard card);

// The stage-3 boss music: three layers that play in step; the phases of
// both bosses hand the music over by setting the layers' volumes.
namespace nerel_music {
inline constexpr const char* MAIN = "MAIN";
inline constexpr const char* NEREL = "NEREL";
inline constexpr const char* VOSSA = "VOSSA";
inline constexpr double LOOP_POINT = 16.554;
// Loads and starts the three layers from their beginning.
void startLayers();
void setLayerVolume(const char* key, float volume);
float masterVolume();
// The volume last set on a layer by the boss phases, -1 before any; the
// voices themselves do not report it.
float lastLayerVolume(const std::string& key);
} // namespace nerel_music

class Nerelwyn : public Boss {
public:
    Nerelwyn(double x, double y, int bobCounter);

    void draw() override;
    void animate() override;

    // Starts the attack pose: the attack cells from 0.
    void startAttackPose();
    // "WATER" and 40 puffs of spray at the boss, on effect layer layer.
    void splash(int layer);
    // The puffs only.
    void splashPuffs(int layer);
};

// The stage-3 object while it is the current stage, else null.
Stage3* currentStage3();

// Items of a break at the boss: the fixed items outside and inside the
// player's rain area, then a ring of rain items (n outside, 2n inside) that
// share one random offset drawn first.
enum class NerelDrop { BombPieces, LifePieces, Bombs };
void dropNerelItems(const Nerelwyn& boss, NerelDrop kind, int ringOutside);

// ---------------------------------------------------------------- mid-boss

class NerelM_spell1 : public Nerelwyn {
public:
    NerelM_spell1(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    bool entering = true;
    // Signed radius of the ring of souls about the field centre.
    double ringRadius = 0.0;

private:
    void setRing(int difficulty);
};

class NerelM_escape : public Nerelwyn {
public:
    NerelM_escape(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override { dead = true; }
};

class Nerel_escape : public Nerelwyn {
public:
    Nerel_escape(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override { dead = true; }
};

// ------------------------------------------------------------ conversation

class Nerel_begintalk : public Nerelwyn, public BossTalk {
public:
    Nerel_begintalk(double x, double y);
    void update() override;
    void stepTalk() override;
    void onBreak() override;

    // The lines of one character's script that do something.
    struct Script {
        const char* name;
        int lastLine;
        int playerLeaves;
        int waitLine;
        int plateLine;
        int musicLine;
        // Boss-side portraits: made at line .first, leaving at .second.
        std::array<std::pair<int, int>, 6> portraits;
    };

private:
    void lineShown(int line);
    void makeBossPortrait(int leaves);

    const Script* script_ = nullptr;
};

// ----------------------------------------------------------------- attacks

class Nerel_attack1 : public Nerelwyn {
public:
    Nerel_attack1(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    bool entering = true;
    int ringPeriod = 0;
    int ringCounter = 0;

private:
    void pattern(int difficulty);
};

class Nerel_attack2 : public Nerelwyn {
public:
    Nerel_attack2(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    bool entering = true;
    // "ABYSS": which bullet of a ring pair is made first.
    int pairOrder = 0;

private:
    void enter();
    void pattern(int difficulty);
};

// ------------------------------------------------------------- spell cards

class Nerel_spell1 : public Nerelwyn {
public:
    Nerel_spell1(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    bool entering = true;
    // Turning direction of the next carrier salvo.
    int turnToggle = 0;

private:
    void pattern(int difficulty);
};

class Nerel_spell2 : public Nerelwyn {
public:
    Nerel_spell2(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    bool entering = true;
    // Frames in which outline or crack bullets were made this cycle.
    int shotCounter = 0;
    // The pen that draws the crack.
    double penX = 0.0;
    double penY = 0.0;

private:
    void pattern(int difficulty);
};

// ---------------------------------------------------------- support phases

class Vossa_spell2;

// What the three support phases beside Vossa's final spell cards share:
// untouchable, no timer and no gauge; they surface after 60 frames and
// break once the spell card that made them is gone or dead.
class NerelSupport : public Nerelwyn {
public:
    NerelSupport(Boss* parent, int circleCounter, int bobCounter, double x, double y);
    void onBreak() override;

    EnemyLink<Boss> parent;
    bool entering = true;
    int shotCounter = 0;

protected:
    // The entrance; true once it is over and the pattern may run.
    bool runEntrance();
    // Breaks when the parent is gone; the update goes on in any case.
    void checkParent();
    void tail();
};

class Nerel_support : public NerelSupport {
public:
    Nerel_support(Vossa_spell2* parent, int circleCounter, int bobCounter, double x, double y);
    void update() override;

    EnemyLink<Vossa_spell2> war;
    bool answering = false;
    int answerFrames = 0;
    bool powerActive = false;
    int powerFrames = 0;
    int powerLane = -1;
    int powerTimer = 0;

private:
    void pattern(int difficulty);
    // Looks for a talk request (and on "ABYSS" the power lane); true when
    // one was taken.
    void lookThroughLanes(Vossa_spell2& spell, bool choosePowerLane);
    void firePowerWater(Vossa_spell2& spell);
};

class Nerel_support2 : public NerelSupport {
public:
    using NerelSupport::NerelSupport;
    void update() override;
};

class Nerel_support3 : public NerelSupport {
public:
    using NerelSupport::NerelSupport;
    void update() override;
};

// ------------------------------------------------------ the boss's bullets

// A drop of power water: glides toward its target by a growing part of the
// rest of the way, then fades.
class Shot_power_water : public Shot {
public:
    struct Params {
        int travelFrames = 60;
        double targetX = 0.0;
        double targetY = 0.0;
    };
    Shot_power_water(const ShotArgs& args, Params params);
    void update() override;

    int fadeFrames = 0;
    int travelFrames;
    double targetX;
    double targetY;
};

// A scale that flies straight and leaves a fading copy of itself every
// second frame.
class Shot_afterimage : public Shot {
public:
    explicit Shot_afterimage(const ShotArgs& args);
    void update() override;
};

// A scale that moves out from where it was fired in pulses: it accelerates
// from rest and stops dead every period of its own frames, turning as it
// goes.
class Shot_nerel2 : public Shot {
public:
    struct Params {
        double accel = 0.0;
        double omega = 0.0;
        // Must not be 0; 0 is taken as 1.
        int period = 60;
    };
    Shot_nerel2(const ShotArgs& args, Params params);
    void update() override;

    double centreX;
    double centreY;
    double radius = 0.0;
    double accel;
    double omega;
    int period;
};

// ----------------------------------------------------- hand-overs to Vossa

// Each queues the Vossa phase that follows the breaking Nerelwyn phase,
// with its counters.
void handOverToVossaAttack1(const Boss& from);
void handOverToVossaAttack2(const Boss& from);
// The wave boss gliding in during the opening conversation.
void bringInVossaForTalk();
