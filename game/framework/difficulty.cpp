/*
 * Converts between difficulty names and values through one table, whose order must match the enum
 * because a name's position is cast straight to its level.
 */
#include "game/framework/difficulty.h"

namespace {

constexpr std::string_view NAMES[] = {"EASY", "NORMAL", "HARD", "LUNATIC", "ABYSS"};

} // namespace

Difficulty difficultyFromName(std::string_view name)
{
    for (int i = 0; i < 5; ++i)
        if (name == NAMES[i])
            return static_cast<Difficulty>(i);
    return Difficulty::Unknown;
}

std::string_view difficultyName(Difficulty difficulty)
{
    const int index = indexOf(difficulty);
    return index < 0 || index >= 5 ? std::string_view() : NAMES[index];
}
