// The process-wide random engine. Every random draw of the game goes
// through it, in a fixed order, so that one seed replays one game.
#pragma once

#include <random>

// Defined with the other process-wide objects (globals.cpp): seeded from the
// system's random device before the program starts, and again from the
// clock at each new game.
extern std::mt19937 g_random;

// A uniform integer in the closed range [min, max]; min must not exceed max.
int getRandomInt(int min, int max);

// A fresh engine seeded with one value from the system's random device.
std::mt19937 makeRandomDeviceEngine();
