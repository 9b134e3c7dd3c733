// The umbrella boss: its character class (sprite and animation) and the
// thirteen phases of its three fights.
//   stage-1 mid-boss: TarrowM_attack1 -> TarrowM_attack2 (EASY, NORMAL) or
//                     TarrowM_spell1 -> TarrowM_escape
//   stage-2 mid-boss: TarrowM2_begintalk -> TarrowM2_attack1 -> TarrowM2_spell1
//   stage-1 boss:     Tarrow_begintalk -> Tarrow_attack1 -> Tarrow_spell1 ->
//                     Tarrow_attack2 -> Tarrow_spell2; then Tarrow_break
// Fighting phases are built from (x, y, circleCounter, bobCounter), talks
// from (x, y).
#pragma once

#include "game/boss/boss.h"
#include "game/boss/boss_talk.h"

#include <memory>

class BulletBase;
struct SpellCard;

// Tarrow's spell cards, one row each of the table in tarrow.cpp.
enum class TarrowCard { MidRain, MidRainbowGun, Rainbow, Umbrella };
const SpellCard& tarrowCard(TarrowCard card);

class Tarrow : public Boss {
public:
    using Boss::Boss;
    void draw() override;
    void animate() override;

protected:
    // The aura every phase of this boss spawns, then the attack tail.
    void auraAndTail();
    void auraAndSpellTail();
    // Clears the moves and shows the attack row from cell 0.
    void openAttackPose();
    // Back to the standing row from cell 0.
    void closeAttackPose();
    // The talk tail: the timer is held at 99.
    void talkTail();
    // Talk phases: hp 1, timer 99, intangible.
    void setTalkState();
};

// --- Stage-1 mid-boss ---

class TarrowM_attack1 : public Tarrow {
public:
    TarrowM_attack1(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    bool entering = true;
};

class TarrowM_attack2 : public Tarrow {
public:
    TarrowM_attack2(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    int turnSide = 0;
    double aimAngle = 0.0;
};

class TarrowM_spell1 : public Tarrow {
public:
    TarrowM_spell1(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    // Read by the rain drops every frame.
    bool converging = false;
    double convergeX = 0.0;
};

class TarrowM_escape : public Tarrow {
public:
    TarrowM_escape(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;
};

// --- Stage-2 mid-boss ---

class TarrowM2_begintalk : public Tarrow, public BossTalk {
public:
    TarrowM2_begintalk(double x, double y);
    void update() override;
    void onBreak() override;
    void stepTalk() override;
};

class TarrowM2_attack1 : public Tarrow {
public:
    TarrowM2_attack1(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    double spiralAngle = 0.0;
    double laserAngle = 0.0;
};

class TarrowM2_spell1 : public Tarrow {
public:
    TarrowM2_spell1(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;
};

// --- Stage-1 boss ---

class Tarrow_begintalk : public Tarrow, public BossTalk {
public:
    Tarrow_begintalk(double x, double y);
    void update() override;
    void onBreak() override;
    void stepTalk() override;
};

class Tarrow_attack1 : public Tarrow {
public:
    Tarrow_attack1(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    int turnSide = 1;
    double aimAngle = 0.0;
};

class Tarrow_spell1 : public Tarrow {
public:
    Tarrow_spell1(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    double spiralAngle = 0.0;
};

class Tarrow_attack2 : public Tarrow {
public:
    Tarrow_attack2(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    int turnSide = 0;
    double mainAngle = 0.0;
    int mainVolleys = 0;
    int fastVolleys = 0;
    double fastAngle = 0.0;
};

class Tarrow_spell2 : public Tarrow {
public:
    Tarrow_spell2(double x, double y, int circleCounter, int bobCounter);
    void update() override;
    void onBreak() override;

    // Turn rate read by the spiral bullets (degrees per frame).
    int turnSide = 0;
    double mainAngle = 0.0;
    int mainVolleys = 0;
    // Turn of the umbrella in degrees per frame, written by it every frame
    // and followed by the spiral and lightning bullets.
    double kasaSpin = 0.0;
    double lightningAngle = 0.0;
    bool defeated = false;
    int defeatFrames = 0;
};

class Tarrow_break : public Tarrow, public BossTalk {
public:
    Tarrow_break(double x, double y);
    void update() override;
    void onBreak() override;
    void stepTalk() override;

private:
    int lastLine() const;
};

// Shared by the phases' breaks (tarrow.cpp).
namespace tarrow {

// The rain special runs and x lies within its band, bounds included.
bool inRainArea(double x);
// count ItemRain on a circle of 60 around (x, y) from a random start angle
// already drawn by the caller.
void dropRainRing(double x, double y, int count, int startAngle);
// Three bomb pieces, or six in the rain; returns the ring count (10 or 20).
int dropBombPieces(double x, double y);
// Two life pieces, or four in the rain; returns the ring count (20 or 40).
int dropLifePieces(double x, double y);
// 30 release particles, (the screen inversion,) the black fill and the
// shake of a defeat.
void defeatBurst(double x, double y, bool inverse = false);
void addShot(std::shared_ptr<BulletBase> bullet, int layer = 0);

} // namespace tarrow
