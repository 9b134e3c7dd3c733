// Fairies: the most common small enemy. The family holds the sprite, radii
// and glow; the variants of stage 1 and stage 3 give paths, volleys and drops.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "game/enemy/zako_base.h"

class Fairy : public ZakoBase {
public:
    Fairy(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour);

    void drawOwn() override;
    double ownReach() const override;
    void animate() override;
    void breakWithoutDrops() override;

    // "RED" or "BLUE": sprite prefix and colour of the death burst.
    std::string colourName;
    bool movingLeft = false;
    bool movingRight = false;
    std::int32_t leftSteps = 0;
    std::int32_t rightSteps = 0;

protected:
    void spawnDeathEffects() override;
    // Turned to one side from the start, already in the walking cells.
    void faceLeft();
    void faceRight();

    // The two swooping stage-1 fairies. At the start: turned toward toRight,
    // and the first shot interval of the difficulty. Each update: along the
    // curve, then their own shot, then dead out of the field or after 240
    // frames. Shot down: a ring of items of the given kind, more of them in
    // the rain.
    std::int32_t startSwoop(bool toRight);
    void flySwoop(double startX, double startY, bool dipNearStart, const std::function<void()>& shoot);
    template <class Item>
    void breakIntoRing(int outsideRain, int inRain);

private:
    TurningStrips strips_;
};

// Swoops in from a side on a curve and leaves over the far side; from HARD
// up lets water bullets fall. Drops score items.
class Fairy1_1 : public Fairy {
public:
    Fairy1_1(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour, bool toRight,
        bool dipNearStart);
    void update() override;
    void onBreak() override;

    double startX;
    double startY;
    bool dipNearStart;
    std::int32_t shotInterval = 0;

private:
    void shoot();
};

// The same curve with aimed lasers from NORMAL up. Drops rain items.
class Fairy1_2 : public Fairy {
public:
    Fairy1_2(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour, bool toRight,
        bool dipNearStart);
    void update() override;
    void onBreak() override;

    double startX;
    double startY;
    bool dipNearStart;
    std::int32_t shotInterval = 0;

private:
    void shoot();
};

// Sinks while swinging sideways; from HARD up fires aimed bullets that slow
// down. Drops score and rain items alternately.
class Fairy1_3 : public Fairy {
public:
    Fairy1_3(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour,
        bool swingLeftFirst);
    void update() override;
    void onBreak() override;

    bool swingLeftFirst;
    double startX;

private:
    void move();
    void shoot();
};

// Dives from the top edge to one side and leaves after 180 frames, firing
// one volley of aimed fans. Drops score items, or bomb pieces when green.
class Fairy3_1 : public Fairy {
public:
    Fairy3_1(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour, bool exitLeft);
    void update() override;
    void onBreak() override;

    double startX;
    bool exitLeft;

private:
    void move();
    void shoot();
};

// Sinks, hovers dropping big bullets, rises away. Drops rain items, or life
// pieces when magenta.
class Fairy3_2 : public Fairy {
public:
    Fairy3_2(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour);
    void update() override;
    void onBreak() override;

    double startY;

private:
    void move();
    void shoot();
};

// Eases into the player's column, hovers and returns; its bullets slide
// into the player's column and fall. Drops rain or score items by glow.
class Fairy3_3 : public Fairy {
public:
    Fairy3_3(double x, double y, std::int32_t hp, std::string colourName, std::int32_t glowColour);
    void update() override;
    void onBreak() override;

    double startX;
    double startY;
    double targetX;

private:
    void move();
    void shoot();
};
