// The process-wide effect manager: thirteen effect layers and three overlay
// layers (the pause pages' menus, fills and decorations). The layer number
// decides where a scene draws an effect and, for effects made during the
// update pass, when it first runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "game/framework/effect.h"

class EffectManager {
public:
    static constexpr int LAYER_COUNT = 13;
    static constexpr int OVERLAY_COUNT = 3;
    static constexpr std::size_t LAYER_RESERVE = 6000;
    static constexpr std::size_t OVERLAY_RESERVE = 20;

    using EffectList = std::vector<std::shared_ptr<Effect>>;
    using PendingQueue = std::deque<std::pair<std::shared_ptr<Effect>, std::int32_t>>;

    EffectManager();
    ~EffectManager();
    EffectManager(const EffectManager&) = delete;
    EffectManager& operator=(const EffectManager&) = delete;

    // Appends to the end of a layer at once. A bulk cancel adds thousands
    // of sparkles in a frame: the common case is kept to a push here.
    void add(std::shared_ptr<Effect> effect, int layer)
    {
        if (layer >= 0 && layer < LAYER_COUNT)
            layers[static_cast<std::size_t>(layer)].push_back(std::move(effect));
        else
            addToNoLayer(layer);
    }
    void addOverlay(std::shared_ptr<Effect> effect, int layer);
    // Queues for the next commit (effects made inside an effect's update).
    void addLater(std::shared_ptr<Effect> effect, int layer);
    void addOverlayLater(std::shared_ptr<Effect> effect, int layer);

    // Moves every queued effect, oldest first, to the end of its layer.
    void commit();
    void commitOverlay();

    // One update pass over the layers, then the dead are removed.
    void update();
    void updateOverlay();
    void removeDead();
    void removeDeadOverlay();

    // Release the effects of the layers; the queues keep their entries.
    void clear();
    void clearOverlay();
    void clearLayer(int layer);

    // Draws every effect of one layer in order, dead or not.
    void drawLayer(int layer);
    void drawOverlayLayer(int layer);

    std::array<EffectList, LAYER_COUNT> layers;
    PendingQueue pending;
    std::array<EffectList, OVERLAY_COUNT> overlays;
    PendingQueue overlayPending;

private:
    // A layer number out of range: a programming error, caught in debug
    // builds and ignored otherwise; the effect is let go.
    static void addToNoLayer(int layer);
};

// Orders a layer by descending depth (greatest first).
bool compareEffectDepth(const std::shared_ptr<Effect>& a, const std::shared_ptr<Effect>& b);
