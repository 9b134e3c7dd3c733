// The state of a boss phase shown to the player: the time left at the top
// right of the field, the hit-point bar across the top, the time circle
// around the boss during a spell card and the row of stars for the parts of
// the fight still to come. Each ends with the phase that made it.
#pragma once

#include "game/boss/boss_effect.h"

// Seconds and hundredths left, pulsing and turning red in the last ten
// seconds (layer 4).
class EF_boss_timer : public BossEffect {
public:
    explicit EF_boss_timer(Boss* owner);
    void update() override;
    void draw() override;

    int pulseCounter = 0;
    double scale = 1.1f;
};

// The hit-point bar (layer 4). kind: 0 plain, 1 red, 2 with a red segment
// of 0.2 for the spell card after an attack, 3 split in halves for two
// attacks. attackPart: the first of the two parts; it fills in first.
class EF_life_gauge : public BossEffect {
public:
    EF_life_gauge(Boss* owner, int kind, bool attackPart);
    void update() override;
    void draw() override;

    bool attackPart = false;
    int kind = 0;
    double alpha = 1.0;
    double fill = 0.0;
};

// The circle that opens around the boss at a spell card's declaration and
// then shrinks with the time left (layer 8).
class EF_time_circle : public BossEffect {
public:
    explicit EF_time_circle(Boss* owner);
    void update() override;
    void draw() override;

    double scale = 0.0;
};

// Stars at the top left, one per part of the fight still to come; the last
// may burst (layer 4).
class EF_spell_star : public BossEffect {
public:
    EF_spell_star(Boss* owner, int starCount, bool lastStarBursts, bool fadeIn);
    void update() override;
    void draw() override;

    int starCount = 0;
    bool fadeIn = false;
    bool lastStarBursts = false;
    double alpha = 0.0;
    double burst = 0.0;
};
