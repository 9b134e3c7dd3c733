// Base of everything the player fires at enemies. The shots live in
// g_playerShots, which the shooting scene updates and draws; a shot ends by
// setting its dead flag. Beside it, the one rule by which the damaging
// shots hit enemies, shared by every character.
#pragma once

#include <array>
#include <functional>

class EnemyBase;

// How the wave boss's barrier lasers take a shot. A barrier counts the shot
// only while its character plays: a beam wears the barrier down where it
// crosses it, any other shot is absorbed where it reaches it.
struct BarrierStrike {
    const char* character;
    bool beam;
    // Durability taken from a lane bar (0: the bar lets the shot pass) and
    // from the node line.
    int barDamage;
    int lineDamage;
    // The spark where the shot strikes, given the laser's angle.
    void (*spark)(double x, double y, double laserAngle);
};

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
    // How the barrier lasers take this shot; null: they let it pass.
    virtual const BarrierStrike* barrierStrike() const { return nullptr; }

    double x;
    double y;
    bool dead = false;
    int frame = 0;
};

// How a hit sounds: "DAMAGE_CHANCE" or "DAMAGE_NORMAL" through the
// overwriting call at full volume, or through the plain call at 0.3 (the
// beams and stars, which hit many times a second).
enum class ShotHitSound { Overwrite, Quiet };

// One hit on an enemy: hit points (unless the enemy is immune), the damage
// sound chosen by the remaining hit points, and 10 points of score.
void damageEnemyByShot(EnemyBase& enemy, int damage, ShotHitSound sound);

// The enemy-hit rule of the circle shots: over a snapshot of the enemy
// list, the first enemy that is neither dead nor intangible and whose
// shotRadius circle the shot's circle overlaps is hit once; the spark is
// made at the shot's position, and the shot ends. Returns the enemy hit,
// or null.
EnemyBase* hitFirstEnemy(PlayerShot& shot, int damage, double hitRadius, ShotHitSound sound,
    const std::function<void(double x, double y)>& spark);

// A light fleck of the hits, bombs and the miss burst, added to an effect
// layer: angle in degrees, colour as red, green, blue.
void addBreakLight(double x, double y, float speed, float angle, float scale, float red, float green, float blue,
    float alphaFactor, int lifeFrames, int layer);

// The two light flecks where a beam or star strikes a barrier laser, on
// effect layer 5; each draws its angle before its size.
void addStrikeLights(double x, double y, std::array<float, 3> first, std::array<float, 3> second);

// Shooting-scene score without going through the scene object directly.
void addShotScore(int points);
