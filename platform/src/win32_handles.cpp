#include "win32_handles.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace platform::detail {
namespace {

// Never destroyed: objects may still be closed by other static destructors
// (the engine's archive) while the process exits.
struct HandleTable {
    std::mutex mutex;
    std::map<std::uintptr_t, std::unique_ptr<KernelObject>> objects;
    std::uintptr_t next = 0x100;
};

HandleTable& table()
{
    static auto* t = new HandleTable;
    return *t;
}

} // namespace

HANDLE addHandle(std::unique_ptr<KernelObject> object)
{
    HandleTable& t = table();
    std::lock_guard lock(t.mutex);
    const std::uintptr_t value = t.next;
    t.next += 4;
    t.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

KernelObject* lookupHandle(HANDLE handle)
{
    HandleTable& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == t.objects.end() ? nullptr : it->second.get();
}

bool closeHandle(HANDLE handle)
{
    std::unique_ptr<KernelObject> doomed;
    {
        HandleTable& t = table();
        std::lock_guard lock(t.mutex);
        auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == t.objects.end())
            return false;
        doomed = std::move(it->second);
        t.objects.erase(it);
    }
    // Destroyed outside the lock: a destructor may release other objects.
    return true;
}

} // namespace platform::detail

BOOL CloseHandle(HANDLE object)
{
    if (!platform::detail::closeHandle(object)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
