// What Halde's and Pomelin's shots and bombs share: the choice of the enemy
// that the options and homing shots go for, the hit of a shot on the first
// enemy it touches, the damage of a bomb on every enemy, the call of every
// item to the player, and the makers of the effects they show.
#pragma once

#include <memory>
#include <string>

class Effect;
class EnemyBase;

// The enemy that Halde's options and homing shots (and Pomelin's needles)
// go for: the first one in list order that is tangible, alive and inside
// x 24..424, y -74..472 (bounds included). Not the nearest. Null when none
// qualifies.
std::shared_ptr<EnemyBase> findShotTarget();

// The first tangible, living enemy that a shot at (x, y) with this hit
// radius touches, walking a snapshot of the enemy list in order; null when
// none.
std::shared_ptr<EnemyBase> firstEnemyTouched(double x, double y, double hitRadius);

// Takes the damage from the enemy's hit points unless it is damage-immune
// and names the sound of the hit: "DAMAGE_CHANCE" once the hit points are
// down to a fifth of the maximum, else "DAMAGE_NORMAL".
std::string damageEnemy(EnemyBase& enemy, int damage);

// A bomb's strike on every tangible, living enemy wherever it is: the
// damage, its sound per enemy and 10 points each.
void damageEveryEnemy(int damage);

// Every item flies to the player and pays its full value.
void callItemsIn();

// The bomb background of a bomb of this character (step 0.0004).
std::shared_ptr<Effect> makeBombBack(double x, double y, int duration, const std::string& character);

// A light fleck of a hit: speed in pixels per frame, angle as the fleck
// takes it, colour and lifetime in frames.
std::shared_ptr<Effect> makeHitLight(double x, double y, double speed, double angle, float scale, float red,
    float green, float blue, float alphaFactor, int lifetime);

// The needle sparks: the upright one of the big needles and the turned one
// (angle in degrees) of Pomelin's homing needle.
std::shared_ptr<Effect> makeUprightNeedleSpark(double x, double y);
std::shared_ptr<Effect> makeTurnedNeedleSpark(double x, double y, double angle);
