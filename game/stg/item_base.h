// Base of the pick-ups left by enemies, boss phases and cancelled bullets.
// Items live in g_items; each rises a little, falls, homes on the player
// when called in and is collected on contact.
#pragma once

#include <cstdint>

class Player;

class ItemBase {
public:
    ItemBase(double x, double y)
        : x(x)
        , y(y)
    {
    }
    virtual ~ItemBase() = default;
    ItemBase(const ItemBase&) = delete;
    ItemBase& operator=(const ItemBase&) = delete;

    // Attract, move, then collect on contact or die out of bounds.
    virtual void update();
    virtual void draw() = 0;
    // The marker at the top edge while the item is above its drawing limit.
    virtual void drawMarker() = 0;
    virtual void collect() = 0;

    // Starts or ends the homing flight.
    void attract();
    // One step of homing or falling.
    void move();

    bool dead = false;
    double x;
    double y;
    // Pixels per frame; negative while the item still rises.
    double speed = -3.0;
    double accel = static_cast<double>(0.05f);
    // Direction of the fall in degrees.
    double angle = 90.0;
    // 1 falling, 2 homing on the player, 0 falling again.
    std::int32_t state = 1;
    double pickRadius = 10.0;
    // Called in by the player's height or by a bomb.
    bool autoCollected = false;

private:
    // attract and move with the player already looked up: a bulk cancel
    // leaves thousands of items, and each frame's update of each looks the
    // player up once for all three steps.
    void attractTo(const Player& player);
    void moveToward(const Player* player);
    // Whether this homing item's next step must leave it off the field.
    bool homingCannotReturn(const Player& player) const;
};
