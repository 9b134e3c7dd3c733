// Fish drawn with bullets: an invisible parent carries the fish and its
// visible children place themselves around it every frame. The big fish
// swims at the player, scatters to a ring, collapses on the player and
// gathers again; the small fish spirals out from the field centre.
// Parents must be made with std::make_shared: their children keep a weak
// link to them and end in their next update once the parent is gone.
#pragma once

#include <memory>

#include "game/bullet/shot.h"

// Starts at the field centre (position, speed and angle of the arguments
// are ignored); its first update makes its 33 children (layer 0, the eye
// layer 1). Never hits or grazes; a cycle spans 796 updates.
class Shot_fish_parent : public Shot, public std::enable_shared_from_this<Shot_fish_parent> {
public:
    explicit Shot_fish_parent(const ShotArgs& args);
    void update() override;

    double targetX = 0.0;
    double targetY = 0.0;
    bool spawned = false;
    bool regroup = false;
    bool scatter = false;
};

class Shot_fish_child : public Shot {
public:
    struct Params {
        std::weak_ptr<Shot_fish_parent> parent;
        double angleOffset = 0.0;
        double radius = 0.0;
        // Drawn darkened (the eye).
        bool dark = false;
    };
    // Starts at the field centre; position, speed and angle are ignored.
    Shot_fish_child(const ShotArgs& args, Params params);
    void update() override;

    std::weak_ptr<Shot_fish_parent> parent;
    double angleOffset;
    double radius;
    double savedPlayerX = 0.0;
    double savedPlayerY = 0.0;
    int regroupCounter = 0;
    int scatterCounter = 0;
};

// Spirals out from the field centre: angle of the arguments is its start
// angle, turned by angularSpeed per frame while orbitRadius grows by
// radialSpeed; ends past 355. Its first update makes 18 children on layer 0.
class Shot_fish_parent2 : public Shot, public std::enable_shared_from_this<Shot_fish_parent2> {
public:
    struct Params {
        double childAngle = 0.0;
        double angularSpeed = 0.0;
        double radialSpeed = 0.0;
    };
    Shot_fish_parent2(const ShotArgs& args, Params params);
    void update() override;

    double orbitRadius = 0.0;
    double angularSpeed;
    double radialSpeed;
    double childAngle;
};

class Shot_fish_child2 : public Shot {
public:
    struct Params {
        std::weak_ptr<Shot_fish_parent2> parent;
        double childAngle = 0.0;
        double angleOffset = 0.0;
        double radius = 0.0;
    };
    Shot_fish_child2(const ShotArgs& args, Params params);
    void update() override;

    std::weak_ptr<Shot_fish_parent2> parent;
    double angleOffset;
    double radius;
    double childAngle;
};
