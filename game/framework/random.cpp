/*
 * Builds a Mersenne Twister from one device word, giving at most 2^32 sequences.
 */
#include "game/framework/random.h"

std::mt19937 makeRandomDeviceEngine()
{
    std::random_device device;
    return std::mt19937(static_cast<std::mt19937::result_type>(device()));
}
