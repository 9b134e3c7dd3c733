// Effects of Vossa's spell cards: the information panel, the war areas, the
// war phrases (also shown by the assisting fish), the torches and the circle
// around the player. Each holds a link to its phase and ends when it is gone.
#pragma once

#include <string>

#include "game/boss/boss.h"
#include "game/framework/effect.h"

class Vossa_spell1;
class Vossa_spell2;
class Vossa_spell3;

// The plate at the top left with a message that slides in and then runs
// through a fixed window; layer 10.
class EF_information : public Effect {
public:
    EF_information(Boss* owner, double x, double y, double textOffsetX, double slideDistance, double textWidth,
        double revealWidth, double scrollStep, std::string text);
    void update() override;
    void draw() override;

    double x;
    double y;
    double textX;
    double textY;
    double textStartX;
    double slideDistance;
    double textWidth;
    EnemyLink<Boss> owner;
    double alpha = 0.0;
    std::string text;
    int fadeFrames = 0;
    double left = 0.0;
    double right = 0.0;
    double revealWidth;
    double scrollStep;
};

// The boss's area above the front line of the first spell; layer 6.
class EF_war_back : public Effect {
public:
    explicit EF_war_back(Vossa_spell1* owner);
    void update() override;
    void draw() override;

    EnemyLink<Vossa_spell1> owner;
};

// The five column areas and the player's strip of the final war; layer 6.
class EF_war_back2 : public Effect {
public:
    explicit EF_war_back2(Vossa_spell2* owner);
    void update() override;
    void draw() override;

    EnemyLink<Vossa_spell2> owner;
};

// A framed phrase (1..6) under the phase that speaks it; it follows the
// phase's height and ends with it or after 180 frames; layer 10.
class EF_war_talk : public Effect {
public:
    EF_war_talk(EnemyBase* owner, int phrase, double x, double y);
    void update() override;
    void draw() override;

    EnemyLink<EnemyBase> owner;
    double x;
    double y;
    int phrase;
    // The last height seen of the owner.
    double ownerY;
};

// A numbered torch of the ring spell; layer 8.
class EF_torch : public Effect {
public:
    EF_torch(Vossa_spell3* owner, double x, double y, int number);
    void update() override;
    void draw() override;

    double x;
    double y;
    int number;
    EnemyLink<Vossa_spell3> owner;
};

// The translucent circle that follows the player in the scale spell; it
// shrinks away once the stage script has gone past the boss fight; layer 8.
class EF_pome_circle : public Effect {
public:
    EF_pome_circle() = default;
    void update() override;
    void draw() override;

    double scale = 0.0;
};
