// The process-wide random engine. Every random draw of the game goes
// through it, in a fixed order, so that one seed replays one game.
#pragma once

#include <cstdint>
#include <random>

// Defined with the other process-wide objects (process_objects.cpp):
// seeded from the system's random device before the program starts, and
// again from the clock at each new game.
extern std::mt19937 g_random;

// A uniform integer in the closed range [min, max]; min must not exceed max.
//
// The draw is std::uniform_int_distribution<int>'s over the 32-bit engine,
// written out here so that it folds into its caller: a bulk cancel draws a
// turn for each of thousands of sparkles in one frame. One engine word is
// scaled by the width of the range into 64 bits and its upper half taken;
// the rare words that would favour some values are drawn again. The numbers
// a seed gives are the distribution's, word for word (a test holds the two
// side by side).
inline int getRandomInt(int min, int max)
{
    // A reversed range is a caller error; answer with min rather than
    // drawing from an invalid range.
    if (min > max)
        return min;
    const std::uint64_t range = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    if (range == 0xffffffffu)
        return static_cast<int>(static_cast<std::uint32_t>(g_random()) + static_cast<std::uint32_t>(min));
    const auto width = static_cast<std::uint32_t>(range + 1);
    std::uint64_t product = static_cast<std::uint64_t>(g_random()) * width;
    auto low = static_cast<std::uint32_t>(product);
    if (low < width) {
        const std::uint32_t threshold = (0u - width) % width;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(g_random()) * width;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(static_cast<std::uint32_t>(product >> 32) + static_cast<std::uint32_t>(min));
}

// A fresh engine seeded with one value from the system's random device.
std::mt19937 makeRandomDeviceEngine();
