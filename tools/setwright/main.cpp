// Setwright: the configuration program of the game. It writes the start-up
// configuration in the working folder; see setwright_command.h.
#include <iostream>
#include <string>
#include <vector>

#include "tools/setwright/setwright_command.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return setwright::run(args, std::filesystem::current_path(), std::cout, std::cerr);
}
