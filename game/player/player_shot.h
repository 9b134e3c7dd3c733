// Base of everything the player fires at enemies. The shots live in
// g_playerShots, which the shooting scene updates and draws; a shot ends by
// setting its dead flag.
#pragma once

class PlayerShot {
public:
    PlayerShot(double x, double y)
        : x(x)
        , y(y)
    {
    }
    virtual ~PlayerShot() = default;
    PlayerShot(const PlayerShot&) = delete;
    PlayerShot& operator=(const PlayerShot&) = delete;

    virtual void update() = 0;
    virtual void draw() = 0;

    double x;
    double y;
    bool dead = false;
    int frame = 0;
};
