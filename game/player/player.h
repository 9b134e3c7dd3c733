// Base of the three playable characters. Exactly one exists while a game
// runs, held by g_player; the shooting scene updates and draws it every
// frame. The base owns movement, focus and its hit-box display, the hit,
// the last-moment bomb, the miss and the respawn; the characters fill in
// their textures, options, shots and bombs.
#pragma once

#include "game/framework/effect.h"

class STGScene;

class Player {
public:
    // The aiming helpers find the player's position through this object
    // while it exists.
    explicit Player(STGScene* owner);
    virtual ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The per-frame update of the current character (movement, shot, bomb,
    // hit and miss) and the player sprite's draw.
    void updatePlayer();
    void drawPlayer();

    // Pomelin's hit radius follows lives and bombs; empty for the others.
    virtual void updateHitRadius() = 0;
    virtual void loadTextures() = 0;
    virtual void createVertexBuffers() = 0;
    virtual void releaseResources() = 0;
    // Options and bomb objects: updated right after updatePlayer, drawn
    // right before drawPlayer.
    virtual void updateOptions() = 0;
    virtual void drawOptions() = 0;
    virtual void shoot() = 0;
    // True when a bomb was started.
    virtual bool bomb() = 0;

    // Steps of updatePlayer.
    void movePlayer();
    void updateMiss();
    void animate();

    // The quads of the dot sheet "PLAYER_DOT" (3 rows of 5 cells: normal,
    // left, right); the character constructor calls createDotBuffers after
    // loading its textures.
    void createDotBuffers();
    void releaseDotBuffers();

    double x = 224.0;
    double y = 404.0;
    double missX = 0.0;
    double missY = 0.0;
    double speed = 0.0;
    // xMin, xMax, yMin, yMax: the centre is clamped into this box.
    double moveBounds[4] = {47.0, 403.0, 41.0, 439.0};
    bool focused = false;
    double hitRadius = 0.0;
    double grazeRadius = 0.0;
    // While focused, items within this distance start homing.
    double collectRadius = 0.0;
    int animCounter = 0;
    int animFrame = 0;
    int leftFrames = 0;
    int rightFrames = 0;
    int grazeCount = 0;
    int deathbombWindow = 8;
    int respawnFrames = 60;
    // 0 alive, 1 hit (last-moment bomb possible), 2 missed and respawning.
    int state = 0;
    int bombTimer = 0;
    int hitFrames = 0;
    int respawnCounter = 0;
    int invincibleTimer = 0;
    int shotCounter = 0;
    STGScene* owner;
    bool canAct = true;
    int grazeTimer = 0;
};

// The two spinning rings of the hit box shown while the player is focused.
class EF_hitbox_circle : public Effect {
public:
    EF_hitbox_circle(Player* player, bool spinForward);
    void update() override;
    void draw() override;

    Player* player;
    int step = 0;
    bool spinForward;
    double baseAngle;
};

// The dot in the middle of the hit box; it shrinks away after the focus.
class EF_hitbox_point : public Effect {
public:
    explicit EF_hitbox_point(Player* player);
    void update() override;
    void draw() override;

    Player* player;
    int step = 0;
};
