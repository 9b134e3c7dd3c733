// The large umbrella that turns behind the field during the stage-1 boss's
// final spell card; its turn per frame is what the spell's bullets follow.
#pragma once

#include <string>

#include "game/enemy/enemy_base.h"
#include "game/framework/effect.h"

class Tarrow_spell2;

class EF_tarrow_kasa : public Effect {
public:
    // colour "GREEN" or "RED"; spin in degrees per frame.
    EF_tarrow_kasa(Tarrow_spell2* owner, std::string colour, double spin);
    void update() override;
    void draw() override;

    double x = 0.0;
    double y;
    double z = -5.0;
    EnemyLink<Tarrow_spell2> owner;
    double rotation = 0.0;
    std::string colour;
    double spin;
};
