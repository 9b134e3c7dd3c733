// The spell-card backgrounds of the bosses that have one; each draws the
// images the current stage registered as "SPELLBACK1" to "SPELLBACK3".
#pragma once

#include "game/boss/spell_back_base.h"

// A field-sized picture with a grid of tiles drifting left and down over it.
class SpellBack_Tarrow : public SpellBackBase {
public:
    SpellBack_Tarrow() = default;
    void update() override;
    void draw() override;
};

// One picture through a slowly pulsing cyan tint.
class SpellBack_Lisket : public SpellBackBase {
public:
    SpellBack_Lisket() = default;
    void update() override;
    void draw() override;
};

// A picture under two swaying, scrolling grids, one multiplied, one added.
class SpellBack_Nerel : public SpellBackBase {
public:
    SpellBack_Nerel() = default;
    void update() override;
    void draw() override;

    int scroll = 0;
};
