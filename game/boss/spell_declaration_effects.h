// A spell card's declaration on screen: the frame plate and the name plate
// that fly in, settle and rise to the top of the field until the card ends,
// the lettering that circles and scrolls for 150 frames, and the panel with
// the running bonus and this card's capture history. All on layer 9.
#pragma once

#include "game/boss/boss.h"
#include "game/framework/effect.h"

class EF_spellframe : public Effect {
public:
    explicit EF_spellframe(Boss* owner);
    void update() override;
    void draw() override;

    EnemyLink<Boss> owner;
    double x = 34.0;
    double y = 433.0;
    double scale = 3.0;
    double alpha = 0.0;
    int riseCounter = 0;
    bool leaving = false;
};

// row: the row of the current stage's spell-name sheet ("SPELL_NAME_VB_" +
// row); a row the sheet lacks shows no name.
class EF_spellname : public Effect {
public:
    EF_spellname(Boss* owner, int row);
    void update() override;
    void draw() override;

    EnemyLink<Boss> owner;
    double x = 34.0;
    double y = 392.5;
    double scale = 3.0;
    double alpha = 0.0;
    int riseCounter = 0;
    int row = 0;
    bool leaving = false;
};

class EF_spell_string : public Effect {
public:
    EF_spell_string() = default;
    void update() override;
    void draw() override;

    double alpha = 0.0;
};

// The bonus (or FAILED once the capture is lost) and the captures and
// attempts of this card by the current player character.
class EF_history_bonus : public Effect {
public:
    EF_history_bonus(Boss* owner, int attempts, int captures);
    void update() override;
    void draw() override;

    EnemyLink<Boss> owner;
    double alpha = 0.0;
    double slideX = 0.0;
    int bonus = 0;
    bool captured = true;
    int attempts = 0;
    int captures = 0;
    bool leaving = false;
};
