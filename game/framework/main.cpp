// Entry of the game program.
#include <platform/win32.h>

int main()
{
    return 0;
}
