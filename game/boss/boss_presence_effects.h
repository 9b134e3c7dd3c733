// What makes a boss phase look like a boss on the field: the heat haze, the
// coloured glow and the magic circle under it, the flames and smoke puffs
// around it, its name plate and the marker under its x at the bottom edge.
// Each follows the phase that made it through a link that notices when the
// phase has ended; the flames and puffs then finish in place.
#pragma once

#include "game/boss/boss_effect.h"

// Ripples everything drawn so far around the boss (layer 6).
class EF_distortion : public BossEffect {
public:
    explicit EF_distortion(Boss* owner);
    void update() override;
    void draw() override;

    double centreX = 0.0;
    double centreY = 0.0;
};

// A large glow behind the boss, with a smaller copy subtracted (layer 8).
class EF_boss_back_aura : public BossEffect {
public:
    EF_boss_back_aura(Boss* owner, bool continued, float r, float g, float b);
    void update() override;
    void draw() override;

    double alpha = 0.0;
    double subAlpha = 0.0;
    bool continued = false;
    float colour[3] = {0.0f, 0.0f, 0.0f};
};

// What the two auras share: a tint, a random offset from the boss, and the
// boss's position, followed while it lives and kept once it has ended.
class BossAuraEffect : public BossEffect {
public:
    BossAuraEffect(Boss* owner, double alpha, float r, float g, float b);

    double alpha;
    float colour[3] = {0.0f, 0.0f, 0.0f};
    double offsetX = 0.0;
    double offsetY = 0.0;
    double x = 0.0;
    double y = 0.0;

protected:
    // At construction: the boss's position, or the dead flag for a boss
    // that has already ended (false).
    bool placeOnOwner();
    // The offset: two random draws, x first.
    void drawOffset();
    // Per update: the position followed, the frame advanced, the end at
    // lifeFrames.
    void followAndAge(int lifeFrames);
    // An additive tinted quad at the offset position.
    void drawQuad(double riseY, double width, double height, double scaleX, double scaleY, double angle,
        const char* vertexBuffer, const char* texture) const;
};

// A flame tongue rising from the boss for 30 frames (layer 8).
class EF_boss_rise_aura : public BossAuraEffect {
public:
    EF_boss_rise_aura(Boss* owner, float r, float g, float b);
    void update() override;
    void draw() override;

    double scaleY = 0.0;
};

// A turning smoke puff that shrinks into the boss over 50 frames (layer 8).
class EF_boss_smoke_aura : public BossAuraEffect {
public:
    EF_boss_smoke_aura(Boss* owner, float r, float g, float b);
    void update() override;
    void draw() override;

    double angle = 0.0;
    double scale = 0.0;
    double scaleStep = 0.0;
};

// The magic circle under the boss, turning and tilting in 3D (layer 8). Its
// clock carries over from phase to phase through Boss::circleCounter.
class EF_magic_circle : public BossEffect {
public:
    EF_magic_circle(Boss* owner, bool continued, int counter);
    void update() override;
    void draw() override;

    bool continued = false;
    double scale = 0.0;
    double tiltX = 0.0;
    double tiltY = 0.0;
    double spin = 0.0;
    int counter = 0;
};

// The boss's name plate at the top left of the field (layer 4).
class EF_boss_name : public BossEffect {
public:
    EF_boss_name(Boss* owner, int bossIndex, bool continued);
    void update() override;
    void draw() override;

    int bossIndex = 0;
    double alpha = 0.0;
    bool continued = false;
};

// The marker at the bottom edge under the boss's x (layer 3); blinks once
// the boss is down to a fifth of its hit points.
class EF_enemy_marker : public BossEffect {
public:
    explicit EF_enemy_marker(Boss* owner);
    void update() override;
    void draw() override;

    double markerX = 0.0;
};
