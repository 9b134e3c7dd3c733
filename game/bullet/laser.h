// Straight lasers: beams drawn as one stretched sprite and tested against
// the player with four-corner areas. Set lasers stand where they were put;
// shot lasers come out of a point and travel along their direction.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "game/bullet/phase_field.h"
#include "game/framework/bullet_base.h"

// Construction values shared by the straight lasers, filled by name, e.g.
//   SetLaser_Normal({.x = 224, .y = 240, .angle = 90, .kind = "SET",
//                    .colour = "RED", .hitWidth = 0.5, .grazeWidth = 2.25},
//                   {.waitFrames = 60, .growFrames = 20, .holdFrames = 60});
// seVolume is the volume of the laser's own sound effects.
struct LaserArgs {
    double x = 0.0;
    double y = 0.0;
    double speed = 0.0;
    double angle = 0.0;
    std::string kind;
    std::string colour;
    double scaleX = 1.0;
    double scaleY = 1.0;
    // Share of the drawn width that hits.
    double hitWidth = 0.5;
    // Width of the graze area as a multiple of the hit width.
    double grazeWidth = 2.25;
    bool erasable = true;
    float seVolume = 1.0f;
};

// Corners in strip order: back +n, back -n, front +n, front -n.
using LaserQuad = float[4][2];

class Laser : public BulletBase {
public:
    Laser(const LaserArgs& args, double originX, double originY);

    // Four-corner hit test with a graze every third frame.
    void hitTest() override;
    // Grazes (no once-per-laser limit) while the player's hit circle touches
    // the graze area.
    void graze() override;
    virtual void rebuildGeometry() = 0;

    double originX;
    double originY;
    LaserQuad hitQuad = {};
    LaserQuad grazeQuad = {};
    double hitWidth;
    double grazeWidth;

protected:
    // Both quads of a beam from back to front, half-width s.
    void setQuads(double backX, double backY, double frontX, double frontY, double s);
    // Width and length of the kind's sprite.
    std::pair<double, double> spriteSize() { return style().spriteSize(); }
    // The beam's texture and strip.
    BulletStyle::Keys& beamKeys() { return style().keys(BulletSheet::Laser); }
    // The cancel sparkles (layer 4) and items along the beam, within the
    // playfield; keep may reject points.
    void eraseAlong(bool dropItem, const std::function<bool(double, double)>& keep);
};

class SetLaser : public Laser {
public:
    explicit SetLaser(const LaserArgs& args);

    void draw() override;
    void erase(bool dropItem) override;
    void rebuildGeometry() override;

    // Drawn horizontal scale: 0.1 is the warning line, scaleX full width.
    double widthScale = 0.1;
};

// Warning line, then opening, holding and closing; hits from the last
// quarter of the opening to the first three quarters of the closing.
class SetLaser_Normal : public SetLaser {
public:
    struct Params {
        int waitFrames = 0;
        int growFrames = 0;
        int holdFrames = 0;
        // -1 takes growFrames.
        int shrinkFrames = -1;
    };
    SetLaser_Normal(const LaserArgs& args, Params params);
    void update() override;

    int waitFrames;
    int growFrames;
    int holdFrames;
    int shrinkFrames;
};

// A vertical wall between two lanes whose length follows the two lane
// levels of its phase (five doubles); it lasts until cancelled. The scaleY
// of the arguments is ignored.
class SetLaser_Wall : public SetLaser {
public:
    struct Params {
        PhaseField<double> laneLevels;
        int leftLane = 0;
        int rightLane = 1;
    };
    SetLaser_Wall(Params params, const LaserArgs& args);
    void update() override;

    PhaseField<double> owner;
    int leftLane;
    int rightLane;
};

class ShootLaser : public Laser {
public:
    explicit ShootLaser(const LaserArgs& args);

    void draw() override;
    void erase(bool dropItem) override;
    void rebuildGeometry() override;

    // Share of the beam's length that has come out of the origin.
    double extension = 0.0;
};

// Travels straight on until it is more than half its length outside the
// playfield.
class ShootLaser_Normal : public ShootLaser {
public:
    explicit ShootLaser_Normal(const LaserArgs& args);
    void update() override;
};
