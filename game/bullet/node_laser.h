// Node lasers: a chain of short segments, each with its own place, angle,
// scales, opacity, colour and areas, so that the beam can bend or show a
// sweeping window. They live in bullet layer 4 and draw each node with its
// own strip of the kind's texture (createNodeLaserVertexBuffer).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <kestrix/direct3d11_wrapper.h>

#include "game/bullet/laser.h"
#include "game/framework/bullet_base.h"

// Construction values shared by the node lasers, filled by name.
struct NodeLaserArgs {
    double x = 0.0;
    double y = 0.0;
    double speed = 0.0;
    double angle = 0.0;
    std::string kind;
    std::string colour;
    double scaleX = 1.0;
    double scaleY = 1.0;
    int nodeCount = 100;
    double hitWidth = 0.5;
    double grazeWidth = 2.25;
    bool erasable = true;
    float seVolume = 1.0f;
};

// The 100 strip vertex buffers "NODE_" + kind + "_VB_" + colour + 0..99 of
// a laser kind's texture, for one colour (a strip already made is kept as
// it is); and their release.
void createNodeLaserVertexBuffer(const std::string& kind, const std::string& colour);
void deleteNodeLaserVertexBuffer(const std::string& kind, const std::string& colour);

class Laser_Node : public BulletBase {
public:
    struct Node {
        double x = 0.0;
        double y = 0.0;
        double angle = 0.0;
        double alpha = 1.0;
        double widthScale = 0.0;
        double lengthScale = 0.0;
        bool canHit = true;
        D3DXVECTOR4 colour{};
        LaserQuad hitQuad = {};
        LaserQuad grazeQuad = {};
    };

    explicit Laser_Node(const NodeLaserArgs& args);

    virtual void rebuildGeometry() = 0;

    std::vector<std::shared_ptr<Node>> nodes;
    double hitWidth;
    double grazeWidth;
};

class SetLaser_Node : public Laser_Node {
public:
    explicit SetLaser_Node(const NodeLaserArgs& args);

    void draw() override;
    // The first hitting node hits; grazes at most once every third frame.
    void hitTest() override;
    void graze() override;
    // A sparkle (layer 4) and, with dropItem, an item at every node.
    void erase(bool dropItem) override;
    void rebuildGeometry() override;
    // The same for the nodes that can hit alone: those the hit and graze
    // tests look at. The areas of the others are left as they were.
    void rebuildHittingGeometry();
    // Places the nodes; each subclass constructor calls its own.
    virtual void layoutNodes() = 0;

private:
    void placeAreas(bool hittingOnly);

    SpriteShape2D nodeShape_;
};

// A turning laser of a stage-3 enemy: it drifts down, turns by the
// difficulty's rate, and after its warning only a window of 24 nodes that
// runs from base to tip every 100 frames is bright and hits.
class SetLaser_Node_flick : public SetLaser_Node {
public:
    struct Params {
        bool turnBack = false;
        int waitFrames = 0;
        int growFrames = 0;
        int holdFrames = 0;
        // -1 takes growFrames.
        int shrinkFrames = -1;
    };
    // The graze width of the arguments is ignored: always 2.25.
    SetLaser_Node_flick(const NodeLaserArgs& args, Params params);
    void update() override;
    void layoutNodes() override;

    int waitFrames;
    int growFrames;
    int holdFrames;
    int shrinkFrames;
    bool turnBack;
};
