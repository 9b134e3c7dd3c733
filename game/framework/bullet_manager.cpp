#include "game/framework/bullet_manager.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <utility>

#include "game/framework/bullet_base.h"

namespace {

// A walk takes no share of each bullet it visits, which would cost two
// atomic counts per bullet and walk. Instead, bullets that leave a layer
// while a walk is under way (a layer emptied or its dead removed from
// inside an update) are kept until the outermost walk ends, so the bullet
// being updated is never destroyed under its own feet. The dead go as they
// would have gone, with removingDead set.
int walksUnderWay = 0;
bool removingDeadInPlay = false;
BulletManager::BulletList releasedDuringWalk;
BulletManager::BulletList deadDuringWalk;

class WalkScope {
public:
    WalkScope() { ++walksUnderWay; }
    ~WalkScope()
    {
        if (--walksUnderWay > 0)
            return;
        if (!deadDuringWalk.empty()) {
            const bool outer = std::exchange(removingDeadInPlay, true);
            BulletManager::BulletList dead;
            dead.swap(deadDuringWalk);
            dead.clear();
            removingDeadInPlay = outer;
        }
        BulletManager::BulletList released;
        released.swap(releasedDuringWalk);
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;
};

// Updates exactly the bullets a layer held when its turn began. Children
// appended meanwhile wait for the next pass (or, on a later layer, run in
// this one); the list may reallocate, so it is indexed afresh each step.
void updateWalk(BulletManager::BulletList& layer)
{
    const WalkScope walk;
    const std::size_t count = layer.size();
    for (std::size_t i = 0; i < count && i < layer.size(); ++i)
        if (BulletBase* bullet = layer[i].get())
            bullet->update();
}

void drawWalk(BulletManager::BulletList& layer)
{
    const WalkScope walk;
    const std::size_t count = layer.size();
    for (std::size_t i = 0; i < count && i < layer.size(); ++i)
        if (BulletBase* bullet = layer[i].get())
            bullet->draw();
}

void removeDeadFrom(BulletManager::BulletList& layer)
{
    const bool outer = std::exchange(removingDeadInPlay, true);
    if (walksUnderWay > 0)
        for (const std::shared_ptr<BulletBase>& b : layer)
            if (b && b->dead)
                deadDuringWalk.push_back(b);
    std::erase_if(layer, [](const std::shared_ptr<BulletBase>& b) { return !b || b->dead; });
    removingDeadInPlay = outer;
}

// A bullet already marked dead (cancelled earlier in the frame, or ended by
// its owner) is not cancelled again, so it never leaves a second item. As in
// an update walk, a bullet that leaves its layer meanwhile is kept until the
// walk ends, so a plain pointer serves.
template <typename Pred>
void cancelWalk(BulletManager::BulletList& layer, bool dropItem, Pred selected)
{
    const WalkScope walk;
    const std::size_t count = layer.size();
    for (std::size_t i = 0; i < count && i < layer.size(); ++i) {
        BulletBase* bullet = layer[i].get();
        if (!bullet || bullet->dead || !selected(*bullet))
            continue;
        bullet->erase(dropItem);
        bullet->dead = true;
    }
}

// Empties a layer but keeps its reserved room; the bullets are destroyed
// only after the layer is already empty.
void releaseAll(BulletManager::BulletList& layer)
{
    BulletManager::BulletList released(std::make_move_iterator(layer.begin()), std::make_move_iterator(layer.end()));
    layer.clear();
    if (walksUnderWay > 0)
        releasedDuringWalk.insert(releasedDuringWalk.end(), std::make_move_iterator(released.begin()),
            std::make_move_iterator(released.end()));
}

} // namespace

BulletManager::BulletManager()
{
    for (auto& list : layers)
        list.reserve(BULLET_RESERVE);
    layer3.reserve(LASER_RESERVE);
    layer4.reserve(LASER_RESERVE);
}

BulletManager::~BulletManager()
{
    clearLayers();
    clearSubLayers();
    pending.clear();
}

bool BulletManager::removingDead()
{
    return removingDeadInPlay;
}

BulletManager::BulletList* BulletManager::layer(int n)
{
    switch (n) {
    case 0:
    case 1:
    case 2:
        return &layers[static_cast<std::size_t>(n)];
    case 3:
        return &layer3;
    case 4:
        return &layer4;
    default:
        // Layer numbers come from the code; a wrong one is a programming
        // error, caught in debug builds and ignored otherwise.
        assert(!"bullet layer out of range");
        return nullptr;
    }
}

void BulletManager::add(std::shared_ptr<BulletBase> bullet, int n)
{
    if (auto* list = layer(n))
        list->push_back(std::move(bullet));
}

void BulletManager::addLater(std::shared_ptr<BulletBase> bullet, int n)
{
    pending.emplace_back(std::move(bullet), n);
}

void BulletManager::addLaser(std::shared_ptr<BulletBase> bullet)
{
    layer3.push_back(std::move(bullet));
}

void BulletManager::addNodeLaser(std::shared_ptr<BulletBase> bullet)
{
    layer4.push_back(std::move(bullet));
}

void BulletManager::commit()
{
    while (!pending.empty()) {
        auto entry = std::move(pending.front());
        pending.pop_front();
        add(std::move(entry.first), entry.second);
    }
}

void BulletManager::update()
{
    updateWalk(layer3);
    updateWalk(layer4);
    removeDeadFrom(layer3);
    removeDeadFrom(layer4);
    for (auto& list : layers)
        updateWalk(list);
    removeDead();
}

void BulletManager::draw()
{
    drawWalk(layer3);
    drawWalk(layer4);
    for (auto& list : layers)
        drawWalk(list);
}

void BulletManager::removeDead()
{
    for (auto& list : layers)
        removeDeadFrom(list);
}

void BulletManager::cancelAll()
{
    for (int n = 0; n < LAYER_COUNT; ++n)
        cancelWalk(*layer(n), true, [](const BulletBase&) { return true; });
}

void BulletManager::cancelFlagged(bool dropItem)
{
    for (int n = 0; n < LAYER_COUNT; ++n)
        cancelWalk(*layer(n), dropItem, [](const BulletBase& b) { return b.erasable; });
}

void BulletManager::clearLayers()
{
    for (auto& list : layers)
        releaseAll(list);
}

void BulletManager::clearSubLayers()
{
    releaseAll(layer3);
    releaseAll(layer4);
}
