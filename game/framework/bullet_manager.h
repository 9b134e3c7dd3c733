// The process-wide bullet manager: every enemy bullet and laser, in five
// layers. Layers 0 to 2 hold the ordinary bullets (2 drawn on top), layer 3
// the straight and set lasers, layer 4 the node lasers, which lie under
// everything else.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

class BulletBase;

class BulletManager {
public:
    static constexpr int LAYER_COUNT = 5;
    static constexpr std::size_t BULLET_RESERVE = 5000;
    static constexpr std::size_t LASER_RESERVE = 500;

    using BulletList = std::vector<std::shared_ptr<BulletBase>>;
    using PendingQueue = std::deque<std::pair<std::shared_ptr<BulletBase>, std::int32_t>>;

    BulletManager();
    ~BulletManager();
    BulletManager(const BulletManager&) = delete;
    BulletManager& operator=(const BulletManager&) = delete;

    // Appends to the end of layer 0..4 at once.
    void add(std::shared_ptr<BulletBase> bullet, int layer);
    // Queues for the next commit (bullets made inside a bullet's update).
    void addLater(std::shared_ptr<BulletBase> bullet, int layer);
    // Straight and set lasers: layer 3 at once.
    void addLaser(std::shared_ptr<BulletBase> bullet);
    // Node lasers: layer 4 at once.
    void addNodeLaser(std::shared_ptr<BulletBase> bullet);

    // Moves every queued bullet, oldest first, to the end of its layer.
    void commit();
    // Layers 3 and 4, their dead removed, then layers 0 to 2 and theirs.
    void update();
    // Layers 3, 4, 0, 1, 2 in that order.
    void draw();
    void removeDead();
    // True while update or removeDead drops the bullets that died in play,
    // false while layers are emptied (a new game, shutdown): a bullet's
    // destructor tells the two apart with it.
    static bool removingDead();

    // Cancel every bullet, or only the erasable ones: erase, then dead.
    // They stay in their layers until the next update pass.
    void cancelAll();
    void cancelFlagged(bool dropItem);

    // Release bullets without their cancel effect: layers 0-2, and 3-4.
    void clearLayers();
    void clearSubLayers();

    // Layer n (0..4) by number; null for any other number.
    BulletList* layer(int n);

    std::array<BulletList, 3> layers;
    BulletList layer3;
    BulletList layer4;
    PendingQueue pending;
};
