// The burst a zako leaves when it is destroyed: coloured burst sprites, small
// flying lights and one turning 3D burst, all on effect layer 5. The light
// also serves the player's miss, barriers, lasers and water bullets.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/framework/effect.h"
#include "game/framework/sprite_drawing.h"

// One of the four coloured 8-cell burst sprites, at a random fixed angle.
class EF_enemy_delete : public Effect {
public:
    EF_enemy_delete(double x, double y, std::string colourName);
    // The same with the strip of its colour already found: a burst makes a
    // dozen of one colour.
    EF_enemy_delete(double x, double y, const std::string& colourName, KeyStrip& cells);
    void update() override;
    void draw() override;

    double x;
    double y;
    double angle;
    std::string colourName;
    std::int32_t cell = 0;

private:
    KeyStrip* cells_; // "ENEMY_DELETE_VB_" + colourName + cell
    SpriteShape2D shape_;
};

// A small additive light that flies along its angle and fades in its last
// ten frames.
class EF_break_light : public Effect {
public:
    EF_break_light(double x, double y, float speed, float angle, float scale, std::array<float, 3> colour,
        float colourAlpha, std::int32_t lifeFrames);
    void update() override;
    void draw() override;

    double x;
    double y;
    double angle;
    double speed;
    double scale;
    float colourAlpha;
    double alpha = 1.0;
    std::int32_t lifeFrames;
    std::array<float, 3> colour;

private:
    SpriteShape2D shape_;
};

// One quad seen through a fixed 3D camera at the enemy's place, turned by a
// fixed rotation, growing and fading over 14 frames.
class EF_zako_break : public Effect {
public:
    EF_zako_break(double x, double y, std::string colourName, std::array<float, 3> rotation);
    void update() override;
    void draw() override;

    double x;
    double y;
    std::string colourName;
    std::array<float, 3> rotation;

private:
    const std::string* sprite_; // "ZAKO_BREAK_VB_" + colourName
};

// A light colour for the burst word ("RED", "BLUE", "GREEN", "YELLOW"):
// three random channels drawn blue, green, red. Any other word gives blue.
std::array<float, 3> drawDeathLightColour(const std::string& word);

// The standard burst at (x, y): 8 sprites, 16 lights, one 3D burst.
void spawnStandardDeathBurst(double x, double y, const std::string& word);
// The sunflower burst: red, blue and green together (36, 72 and 3).
void spawnSunflowerDeathBurst(double x, double y);
