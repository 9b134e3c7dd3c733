// Entry of the game program: one instance at a time, then the archive.
#include <kestrix/memory_map_manager.h>
#include <platform/win32.h>

#include "game/framework/identity.h"

int main()
{
    HANDLE instanceMutex = CreateMutexA(nullptr, TRUE, orvale::INSTANCE_MUTEX_NAME);
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        MessageBoxA(nullptr, "Orvaleの多重起動はできません。", "Error", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    MemoryMapManager::createMemoryMapManager("GAMEDATA.dat");
    if (instanceMutex)
        CloseHandle(instanceMutex);
    return 0;
}
