// Named mutexes as advisory lock files in the user's runtime folder: the
// lock belongs to the open descriptor, so it goes when the last handle is
// closed or the process ends, however it ends.
#include "platform/fault.h"
#include "platform/win32.h"
#include "win32_handles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace {

// One lock file held by this process, shared by every handle opened on its
// name here.
struct HeldLock {
    int fd = -1;
    int handles = 0;
};

struct HeldLocks {
    std::mutex mutex;
    std::map<std::string, HeldLock> byName;
};

HeldLocks& heldLocks()
{
    static auto* h = new HeldLocks;
    return *h;
}

struct MutexObject : platform::detail::KernelObject {
    std::string name; // empty: unnamed, or a handle that holds no lock
    ~MutexObject() override
    {
        if (name.empty())
            return;
        HeldLocks& held = heldLocks();
        std::lock_guard lock(held.mutex);
        auto it = held.byName.find(name);
        if (it != held.byName.end() && --it->second.handles <= 0) {
            ::close(it->second.fd);
            held.byName.erase(it);
        }
    }
};

std::string lockPath(const std::string& name)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string dir = runtime && *runtime ? runtime : "/tmp";
    std::string file = name;
    for (char& c : file)
        if (c == '/' || c == '\\')
            c = '_';
    return dir + "/" + file + ".lock";
}

} // namespace

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR name)
{
    if (platform::fault::shouldFail("CreateMutexA")) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto object = std::make_unique<MutexObject>();
    if (!name || !*name) {
        SetLastError(ERROR_SUCCESS);
        return platform::detail::addHandle(std::move(object));
    }

    HeldLocks& held = heldLocks();
    std::lock_guard lock(held.mutex);
    auto it = held.byName.find(name);
    if (it != held.byName.end()) {
        // Already ours: another handle to the same mutex.
        ++it->second.handles;
        object->name = name;
        HANDLE handle = platform::detail::addHandle(std::move(object));
        SetLastError(ERROR_ALREADY_EXISTS);
        return handle;
    }

    const std::string path = lockPath(name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Another process holds it: a handle that owns nothing.
        ::close(fd);
        HANDLE handle = platform::detail::addHandle(std::move(object));
        SetLastError(ERROR_ALREADY_EXISTS);
        return handle;
    }
    held.byName[name] = HeldLock{fd, 1};
    object->name = name;
    HANDLE handle = platform::detail::addHandle(std::move(object));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

HMODULE GetModuleHandleA(LPCSTR moduleName)
{
    // Only the program's own module is known.
    if (moduleName)
        return nullptr;
    return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x400000));
}
