// Ferrin, the first playable character: four options that slide between a
// wide and a narrow formation, needles unfocused, beams focused, a barrier
// bomb focused and eight card-throwing orbs unfocused.
#pragma once

#include <array>
#include <memory>

#include "game/player/player.h"

class Ferrin_bomb_onmyo;

// One of the four options; its place is recomputed from the player every
// frame.
class FerrinOption {
public:
    explicit FerrinOption(int index);
    void update();
    void draw();

    double x = 0.0;
    double y = 0.0;
    int frame = 0;
    // 0 wide formation, 1 narrow (focused) formation.
    double focusWeight = 0.0;
    double spreadX;
    double focusX;
    double spreadY;
    double focusY;
};

class PlayerFerrin : public Player {
public:
    explicit PlayerFerrin(STGScene* owner);
    ~PlayerFerrin() override;

    void updateHitRadius() override;
    void loadTextures() override;
    void createVertexBuffers() override;
    void releaseResources() override;
    void updateOptions() override;
    void drawOptions() override;
    void shoot() override;
    bool bomb() override;

    std::array<std::unique_ptr<FerrinOption>, 4> options;
    std::array<std::shared_ptr<Ferrin_bomb_onmyo>, 8> bombOrbs;
    // A focused beam volley may start; cleared when one starts.
    bool laserReady = true;
    // The unfocused bomb runs (its orbs exist).
    bool bombActive = false;
    // Set by an orb when the bomb is over; updateOptions then ends it.
    bool bombEnded = false;
};
