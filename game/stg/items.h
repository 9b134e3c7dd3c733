// The seven kinds of item: score, cancel score, rain drop, life and bomb
// pieces, and whole lives and bombs. Each is made with std::make_shared at
// its start position and appended to g_items by whoever leaves it behind.
#pragma once

#include <cstdint>
#include <string>

#include "game/stg/item_base.h"

// Worth of the point pool: the full pool, or above the item-collection line
// without being called in, a share that shrinks with the depth below it.
class ItemScore : public ItemBase {
public:
    ItemScore(double x, double y);
    void update() override;
    void draw() override;
    void drawMarker() override;
    void collect() override;

    // The value this item would pay if collected now.
    std::uint64_t value() const;

    // Three turns in the first 45 frames.
    double spin = 0.0;
    double spinStep = 24.0;
    double spinLimit = 1080.0;
};

// Left by a cancelled bullet: 1 % of the pool, homing from the start.
class ItemTamakeshi final : public ItemBase {
public:
    // Defined here, so that a bulk cancel making thousands folds it in.
    ItemTamakeshi(double x, double y)
        : ItemBase(x, y)
    {
        state = 2;
    }
    void draw() override;
    void drawMarker() override;
    void collect() override;
};

// A rain drop for the gauge or, while it rains or the gauge is full, the pool.
class ItemRain : public ItemBase {
public:
    ItemRain(double x, double y);
    void update() override;
    void draw() override;
    void drawMarker() override;
    void collect() override;
};

// Twenty pieces make a life.
class ItemLifePiece : public ItemBase {
public:
    ItemLifePiece(double x, double y);
    void draw() override;
    void drawMarker() override;
    void collect() override;
};

// Twenty pieces make a bomb.
class ItemBombPiece : public ItemBase {
public:
    ItemBombPiece(double x, double y);
    void draw() override;
    void drawMarker() override;
    void collect() override;
};

class ItemLife : public ItemBase {
public:
    ItemLife(double x, double y);
    void draw() override;
    void drawMarker() override;
    void collect() override;
};

class ItemBomb : public ItemBase {
public:
    ItemBomb(double x, double y);
    void draw() override;
    void drawMarker() override;
    void collect() override;
};

// The height above which items fly to the player by themselves.
double itemCollectionLine();
