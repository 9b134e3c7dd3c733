#include "game/framework/random.h"

#include <utility>

int getRandomInt(int min, int max)
{
    // A reversed range is a caller error; answer with min rather than
    // handing the distribution an invalid range.
    if (min > max)
        return min;
    std::uniform_int_distribution<int> distribution(min, max);
    return distribution(g_random);
}

std::mt19937 makeRandomDeviceEngine()
{
    std::random_device device;
    return std::mt19937(static_cast<std::mt19937::result_type>(device()));
}
