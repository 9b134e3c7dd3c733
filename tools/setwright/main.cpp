// Setwright: the configuration program of the game. It writes the start-up
// configuration in the game's folder, the one it stands in; see
// setwright_command.h.
#include <unistd.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <platform/win32.h>

#include "tools/setwright/setwright_command.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::ostringstream out;
    std::ostringstream err;
    bool handOver = false;
    const int code =
        setwright::run(args, setwright::programFolder(argc > 0 ? argv[0] : ""), out, err, &handOver);
    std::cout << out.str() << std::flush;
    std::cerr << err.str() << std::flush;
    // Started by the game from a desktop, nobody reads its output: what was
    // done and what to do next is shown in a box instead.
    if (handOver && !isatty(STDOUT_FILENO))
        MessageBoxA(nullptr, (out.str() + err.str()).c_str(), "Setwright", code == 0 ? MB_OK : MB_ICONEXCLAMATION);
    return code;
}
