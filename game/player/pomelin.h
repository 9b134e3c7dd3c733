// Pomelin, the character without options: a homing needle unfocused, a pair
// of big needles focused; a thrown rock or a speech balloon with three
// blasts for bombs; and a hit radius that grows with the lives and bombs in
// stock.
#pragma once

#include "game/player/player.h"

class PlayerPomelin : public Player {
public:
    explicit PlayerPomelin(STGScene* owner);
    ~PlayerPomelin() override;

    void updateHitRadius() override;
    void loadTextures() override;
    void createVertexBuffers() override;
    void releaseResources() override;
    void updateOptions() override {}
    void drawOptions() override {}
    void shoot() override;
    // False while the balloon is up: its blasts are fired by the balloon.
    bool bomb() override;

    // A balloon of this player exists; the balloon clears it when it ends.
    bool balloonUp = false;
};

// The ten colours of the melody sheet's rows, index 0..9.
const char* pomelinMelodyColour(int index);
