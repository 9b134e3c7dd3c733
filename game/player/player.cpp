#include "game/player/player.h"

#include "game/framework/game_math.h"

Player::Player(STGScene* owner)
    : owner(owner)
{
    setPlayerPositionSource(&x, &y);
}

Player::~Player()
{
    setPlayerPositionSource(nullptr, nullptr);
}

// The movement, shot, bomb, miss and respawn of the player and the drawing
// of its sprite are written with the characters; until then a character
// stands still and shows nothing but its options.

void Player::updatePlayer()
{
}

void Player::drawPlayer()
{
}
