// What Halde's and Pomelin's shots and bombs share: the choice of the enemy
// that the options and homing shots go for, the damage of a bomb on every
// enemy and the call of every item to the player.
#pragma once

#include <memory>
#include <string>

class EnemyBase;

// The enemy that Halde's options and homing shots (and Pomelin's needles)
// go for: the first one in list order that is tangible, alive and inside
// x 24..424, y -74..472 (bounds included). Not the nearest. Null when none
// qualifies.
std::shared_ptr<EnemyBase> findShotTarget();

// A bomb's strike on every tangible, living enemy wherever it is: the
// damage, its sound per enemy and 10 points each.
void damageEveryEnemy(int damage);

// Every item flies to the player and pays its full value.
void callItemsIn();
