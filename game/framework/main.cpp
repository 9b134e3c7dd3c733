// Entry of the game program: the first argument is the command line that
// the game sees.
#include <string>

#include <platform/win32.h>

#include "game/framework/application.h"

int main(int argc, char** argv)
{
    std::string commandLine = argc > 1 ? argv[1] : "";
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWNORMAL);
}
