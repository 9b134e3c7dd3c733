// The difficulty of the game being played, as every object that tunes
// itself by difficulty reads it.
#pragma once

#include "game/framework/difficulty.h"

// The play's difficulty; Unknown before the first game.
Difficulty playDifficulty();

// The play's difficulty index: 0 "EASY" .. 4 "ABYSS", -1 for any other name;
// the rows of the bullet patterns, drop tables and spell cards are picked by it.
int getDifficultyIndex();
