// The bullets and lasers the zako fire, described by meaning so that each
// pattern names what it sets; the bullet classes take them from here.
#pragma once

#include <string>

// Where a zako bullet or laser starts, where it heads, and how it looks.
struct ZakoPlacement {
    double x = 0.0;
    double y = 0.0;
    double speed = 0.0;
    double angle = 0.0;
    std::string kind;
    std::string colour;
    bool erasable = true;
    float seVolume = 1.0f;
};

// A moving bullet: straight (CommonShot_Normal), accelerating towards a
// limit (CommonShot_AccelSpeed) or sliding into the player's column first
// (Shot_x_homing).
struct ZakoShot : ZakoPlacement {
    double accel = 0.0;
    double speedLimit = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double spin = 0.0;
    int appearFrames = 10;
    int drawStyle = 0;
    // 0 alpha blending, 1 additive.
    int blend = 0;
};

void fireNormalShot(const ZakoShot& shot, int layer);
void fireAccelShot(const ZakoShot& shot, int layer);
void fireXHomingShot(const ZakoShot& shot, double xStep, int layer);

// A zako laser's width and length scales.
struct ZakoLaserLook : ZakoPlacement {
    double widthScale = 1.0;
    double lengthScale = 1.0;
};

// A moving laser (ShootLaser_Normal), its head starting at (x, y).
struct ZakoShootLaser : ZakoLaserLook {
    ZakoShootLaser() { kind = "SHOOT"; }

    double hitWidthFactor = 1.0;
    double grazeWidthFactor = 1.0;
};

void fireShootLaser(const ZakoShootLaser& laser);

// A standing laser (SetLaser_Normal) centred on (x, y).
struct ZakoSetLaser : ZakoLaserLook {
    ZakoSetLaser() { kind = "SET"; }

    int delayFrames = 0;
    int openFrames = 0;
    int holdFrames = 0;
    int closeFrames = -1;
    double hitWidthFactor = 1.0;
    double grazeWidthFactor = 1.0;
};

void fireSetLaser(const ZakoSetLaser& laser);

// A bullet that stands still and vanishes after lifeFrames (Shot_delete).
void fireDeleteShot(const ZakoShot& shot, int lifeFrames, int layer);

// A node laser that turns steadily while sliding down (SetLaser_Node_flick).
struct ZakoFlickLaser : ZakoLaserLook {
    ZakoFlickLaser() { kind = "SET"; }

    int nodeCount = 100;
    bool turnAnticlockwise = false;
    int delayFrames = 0;
    int growFrames = 0;
    int holdFrames = 0;
    int fadeFrames = -1;
    double quadWidthFactor = 1.0;
};

void fireFlickLaser(const ZakoFlickLaser& laser);
