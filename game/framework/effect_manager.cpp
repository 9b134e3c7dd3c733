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

// Updates exactly the effects a layer held when its turn began. Effects the
// walk appends join this layer but wait for the next pass; the list may
// reallocate meanwhile, so it is indexed afresh at every step.
void updateWalk(EffectManager::EffectList& layer)
{
    const std::size_t count = layer.size();
    for (std::size_t i = 0; i < count && i < layer.size(); ++i) {
        std::shared_ptr<Effect> effect = layer[i];
        if (effect)
            effect->update();
    }
}

void removeDeadFrom(EffectManager::EffectList& layer)
{
    std::erase_if(layer, [](const std::shared_ptr<Effect>& e) { return !e || e->dead; });
}

void drawWalk(EffectManager::EffectList& layer)
{
    const std::size_t count = layer.size();
    for (std::size_t i = 0; i < count && i < layer.size(); ++i) {
        std::shared_ptr<Effect> effect = layer[i];
        if (effect)
            effect->draw();
    }
}

// Empties a layer but keeps its reserved room. The effects are moved out
// first and destroyed afterwards, so an effect's destructor that touches the
// manager never sees a half-cleared layer.
void releaseAll(EffectManager::EffectList& layer)
{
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

void EffectManager::add(std::shared_ptr<Effect> effect, int layer)
{
    if (auto* list = layerAt(layers, layer))
        list->push_back(std::move(effect));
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
    for (std::size_t i = 0; i < layers.size(); ++i)
        updateWalk(layers[i]);
    removeDead();
}

void EffectManager::updateOverlay()
{
    for (std::size_t i = 0; i < overlays.size(); ++i)
        updateWalk(overlays[i]);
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
    if (auto* list = layerAt(layers, layer))
        drawWalk(*list);
}

void EffectManager::drawOverlayLayer(int layer)
{
    if (auto* list = layerAt(overlays, layer))
        drawWalk(*list);
}

bool compareEffectDepth(const std::shared_ptr<Effect>& a, const std::shared_ptr<Effect>& b)
{
    return a->depth > b->depth;
}
