// The full-field background of every bomb: the field of the render target
// "SECOND" redrawn through the bomb shader with a growing circle around the
// bomb's centre and faded out over its last 60 frames. The character index
// gives each character's bomb its own look.
#pragma once

#include <string>

#include "game/framework/effect.h"

class EF_bomb_back : public Effect {
public:
    EF_bomb_back(double x, double y, int duration, double sizeStep, std::string character);
    void update() override;
    void draw() override;

    // 0 "FERRIN", 1 "HALDE", 2 "POMELIN", -1 for any other name.
    int characterIndex() const;

    double x;
    double y;
    int duration;
    double size = 0.0;
    double sizeStep;
    double alpha = 1.0;
    std::string character;
};

// The effect layer the bomb backgrounds are drawn in.
inline constexpr int BOMB_BACK_LAYER = 6;

// The bomb background of one character, added to effect layer
// BOMB_BACK_LAYER; the step is taken in single precision.
void addBombBack(const std::string& character, double x, double y, int duration, float sizeStep);
