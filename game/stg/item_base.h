// Base of the pick-ups left by enemies, boss phases and cancelled bullets.
// Items live in g_items; each rises a little, falls, homes on the player
// when called in and is collected on contact.
#pragma once

#include <cstdint>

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

    virtual void update() = 0;
    virtual void draw() = 0;
    // The marker above the field's top edge while the item is out of sight.
    virtual void drawMarker() = 0;
    virtual void collect() = 0;

    bool dead = false;
    double x;
    double y;
    // Pixels per frame; negative while the item still rises.
    double speed = -3.0;
    double accel = static_cast<double>(0.05f);
    double angle = 90.0;
    // 1 falling, 2 homing on the player, 0 falling again.
    std::int32_t state = 1;
    double pickRadius = 10.0;
    bool autoCollected = false;
};
