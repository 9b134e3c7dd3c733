#include "game/framework/effect_manager.h"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace {

// Layer numbers come from the code, never from outside; a wrong one is a
// programming error, caught in debug builds and ignored otherwise.
template <std::size_t N>
EffectManager::EffectList* layerAt(std::array<EffectManager::EffectList, N>& layers, int layer)
{
    assert(layer >= 0 && static_cast<std::size_t>(layer) < N);
    if (layer < 0 || static_cast<std::size_t>(layer) >= N)
        return nullptr;
    return &layers[static_cast<std::size_t>(layer)];
}

// Update and draw walks under way. While there are any, effects that a
// manager lets go (cleared, or removed as dead) wait in the retired list:
// one of them may be the effect whose update or draw is running.
int walking = 0;

EffectManager::EffectList& retired()
{
    static EffectManager::EffectList list;
    return list;
}

// Marks a walk; when the outermost one ends the retired effects are
// destroyed, outside every list.
class WalkGuard {
public:
    WalkGuard() { ++walking; }
    ~WalkGuard()
    {
        if (--walking == 0 && !retired().empty()) {
            EffectManager::EffectList released;
            released.swap(retired());
        }
    }
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;
};

// Updates exactly the effects a layer held when its turn began. Effects the
// walk appends join this layer but wait for the next pass; the list may
// reallocate meanwhile, so it is indexed afresh at every step. The effect
// itself never moves and outlives the walk, so a plain pointer serves.
void updateWalk(EffectManager::EffectList& layer)
{
    const std::size_t count = layer.size();
    for (std::size_t i = 0; i < count && i < layer.size(); ++i) {
        if (Effect* effect = layer[i].get())
            effect->update();
    }
}

void drawWalk(EffectManager::EffectList& layer)
{
    const std::size_t count = layer.size();
    for (std::size_t i = 0; i < count && i < layer.size(); ++i) {
        if (Effect* effect = layer[i].get())
            effect->draw();
    }
}

void removeDeadFrom(EffectManager::EffectList& layer)
{
    const auto isDead = [](const std::shared_ptr<Effect>& e) { return !e || e->dead; };
    if (walking == 0) {
        std::erase_if(layer, isDead);
        return;
    }
    // Inside a walk the dead may still be running: set them aside.
    auto kept = layer.begin();
    for (auto it = layer.begin(); it != layer.end(); ++it) {
        if (isDead(*it))
            retired().push_back(std::move(*it));
        else
            *kept++ = std::move(*it);
    }
    layer.erase(kept, layer.end());
}

// Empties a layer but keeps its reserved room. The effects are moved out
// first and destroyed afterwards, so an effect's destructor that touches the
// manager never sees a half-cleared layer.
void releaseAll(EffectManager::EffectList& layer)
{
    if (walking > 0) {
        std::move(layer.begin(), layer.end(), std::back_inserter(retired()));
        layer.clear();
        return;
    }
    EffectManager::EffectList released(std::make_move_iterator(layer.begin()), std::make_move_iterator(layer.end()));
    layer.clear();
}

template <std::size_t N>
void commitQueue(EffectManager::PendingQueue& queue, std::array<EffectManager::EffectList, N>& layers)
{
    while (!queue.empty()) {
        auto entry = std::move(queue.front());
        queue.pop_front();
        if (auto* list = layerAt(layers, entry.second))
            list->push_back(std::move(entry.first));
    }
}

} // namespace

EffectManager::EffectManager()
{
    for (auto& layer : layers)
        layer.reserve(LAYER_RESERVE);
    for (auto& overlay : overlays)
        overlay.reserve(OVERLAY_RESERVE);
}

EffectManager::~EffectManager()
{
    clear();
    clearOverlay();
    pending.clear();
    overlayPending.clear();
}

void EffectManager::addToNoLayer([[maybe_unused]] int layer)
{
    assert(layer >= 0 && layer < LAYER_COUNT);
}

void EffectManager::addOverlay(std::shared_ptr<Effect> effect, int layer)
{
    if (auto* list = layerAt(overlays, layer))
        list->push_back(std::move(effect));
}

void EffectManager::addLater(std::shared_ptr<Effect> effect, int layer)
{
    pending.emplace_back(std::move(effect), layer);
}

void EffectManager::addOverlayLater(std::shared_ptr<Effect> effect, int layer)
{
    overlayPending.emplace_back(std::move(effect), layer);
}

void EffectManager::commit()
{
    commitQueue(pending, layers);
}

void EffectManager::commitOverlay()
{
    commitQueue(overlayPending, overlays);
}

void EffectManager::update()
{
    {
        WalkGuard walk;
        for (std::size_t i = 0; i < layers.size(); ++i)
            updateWalk(layers[i]);
    }
    removeDead();
}

void EffectManager::updateOverlay()
{
    {
        WalkGuard walk;
        for (std::size_t i = 0; i < overlays.size(); ++i)
            updateWalk(overlays[i]);
    }
    removeDeadOverlay();
}

void EffectManager::removeDead()
{
    for (auto& layer : layers)
        removeDeadFrom(layer);
}

void EffectManager::removeDeadOverlay()
{
    for (auto& overlay : overlays)
        removeDeadFrom(overlay);
}

void EffectManager::clear()
{
    for (auto& layer : layers)
        releaseAll(layer);
}

void EffectManager::clearOverlay()
{
    for (auto& overlay : overlays)
        releaseAll(overlay);
}

void EffectManager::clearLayer(int layer)
{
    if (auto* list = layerAt(layers, layer))
        releaseAll(*list);
}

void EffectManager::drawLayer(int layer)
{
    if (auto* list = layerAt(layers, layer)) {
        WalkGuard walk;
        drawWalk(*list);
    }
}

void EffectManager::drawOverlayLayer(int layer)
{
    if (auto* list = layerAt(overlays, layer)) {
        WalkGuard walk;
        drawWalk(*list);
    }
}

bool compareEffectDepth(const std::shared_ptr<Effect>& a, const std::shared_ptr<Effect>& b)
{
    return a->depth > b->depth;
}
