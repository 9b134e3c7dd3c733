// The library's entry: nothing runs at load time beyond the construction of
// its static objects, and every reason is answered with TRUE.
#include <kestrix/export.h>
#include <platform/win32.h>

extern "C" KESTRIX_API BOOL DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
