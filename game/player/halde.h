// Halde, the fastest character: four coloured options that sweep above her
// and fire homing shots, or, focused, circle the first enemy on the field
// and fire stars at it. Bars of light join neighbouring options.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "game/player/halde_shared.h"
#include "game/player/player.h"

class Halde_bomb_bit;
class HaldeBombBar;

// One of the four options. Unfocused it sweeps along a line 30 pixels above
// the player; focused with a target on the field, it circles the target.
class HaldeOption {
public:
    HaldeOption(int index, std::string colour);

    void update();
    void draw() const;

    double x = 0.0;
    double y = 0.0;
    int frame = 0;
    // 0 at the player, 1 at the target: where the orbit centre stands.
    double targetWeight = 0.0;
    std::string colour;
    double baseAngle;
    double radiusX = 75.0;
    double radiusY = 0.0;
};

// Places a bar of light between two points: its centre, its angle in
// degrees and its length as a share of the 85-pixel bar image.
void placeHaldeBar(double ax, double ay, double bx, double by, double& x, double& y, double& angle,
    double& lengthScale);

// A bar of light between two options; only drawn.
class HaldeOptionBar {
public:
    HaldeOptionBar(const HaldeOption* from, const HaldeOption* to);

    void update();
    void draw() const;

    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
    double lengthScale = 1.0;
    const HaldeOption* from;
    const HaldeOption* to;
};

class PlayerHalde : public Player {
public:
    explicit PlayerHalde(STGScene* owner);
    ~PlayerHalde() override;

    void updateHitRadius() override {}
    void loadTextures() override;
    void createVertexBuffers() override;
    void releaseResources() override;
    void updateOptions() override;
    void drawOptions() override;
    void shoot() override;
    bool bomb() override;

    std::array<std::unique_ptr<HaldeOption>, 4> options;
    std::array<std::unique_ptr<HaldeOptionBar>, 4> optionBars;
    std::array<std::shared_ptr<Halde_bomb_bit>, 8> bombBits;
    std::array<std::shared_ptr<HaldeBombBar>, 8> bombBars;
    // The unfocused bomb runs; its lead bit sets bombEnded when it is over.
    bool bombActive = false;
    bool bombEnded = false;

private:
    void releaseBombObjects();
};
