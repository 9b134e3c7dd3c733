// The difficulty of a play as one typed value. Names stand only at the
// edges: the menus store one, the save files and the plate read one, and
// getDifficulty() gives the play's name back; everything that tunes itself
// by difficulty compares the value or picks a row with byDifficulty.
#pragma once

#include <cstdint>
#include <string_view>

// The five levels in the order of their index (0..4); Unknown (-1) for any
// other name, and before the first game.
enum class Difficulty : std::int8_t { Unknown = -1, Easy, Normal, Hard, Lunatic, Abyss };

// "EASY", "NORMAL", "HARD", "LUNATIC", "ABYSS" (compared exactly) give their
// level; any other name gives Unknown.
Difficulty difficultyFromName(std::string_view name);

// The name of a level; "" for Unknown.
std::string_view difficultyName(Difficulty difficulty);

// 0..4 for the five levels, -1 for Unknown.
constexpr int indexOf(Difficulty difficulty)
{
    return static_cast<int>(difficulty);
}

// The value of a row for a level, one value per level in their order, and
// `unknown` where the difficulty is none of them.
template <class T>
constexpr T byDifficulty(Difficulty difficulty, T easy, T normal, T hard, T lunatic, T abyss, T unknown)
{
    switch (difficulty) {
    case Difficulty::Easy:
        return easy;
    case Difficulty::Normal:
        return normal;
    case Difficulty::Hard:
        return hard;
    case Difficulty::Lunatic:
        return lunatic;
    case Difficulty::Abyss:
        return abyss;
    case Difficulty::Unknown:
        break;
    }
    return unknown;
}
