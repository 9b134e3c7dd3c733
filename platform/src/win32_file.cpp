// Files opened for reading, their read-only memory mappings, and files
// written whole through a temporary file.
#include "platform/fault.h"
#include "platform/file_replace.h"
#include "platform/win32.h"
#include "win32_handles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {

using FileId = std::pair<dev_t, ino_t>;

// Which files this process holds open, and whether one of the openers asked
// for exclusive use (share mode 0). The advisory flock tells other
// processes the same.
struct OpenFiles {
    std::mutex mutex;
    struct Use {
        int openers = 0;
        bool exclusive = false;
    };
    std::map<FileId, Use> uses;
};

OpenFiles& openFiles()
{
    static auto* f = new OpenFiles;
    return *f;
}

struct FileObject : platform::detail::KernelObject {
    int fd = -1;
    FileId id{};
    ~FileObject() override
    {
        OpenFiles& files = openFiles();
        {
            std::lock_guard lock(files.mutex);
            auto it = files.uses.find(id);
            if (it != files.uses.end() && --it->second.openers <= 0)
                files.uses.erase(it);
        }
        // Closing the descriptor drops its flock as well.
        if (fd >= 0)
            ::close(fd);
    }
};

struct MappingObject : platform::detail::KernelObject {
    int fd = -1; // own descriptor: the mapping outlives its file handle
    std::uint64_t size = 0;
    ~MappingObject() override
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Mapped views by base address, for UnmapViewOfFile.
struct Views {
    std::mutex mutex;
    std::map<const void*, std::size_t> lengths;
};

Views& views()
{
    static auto* v = new Views;
    return *v;
}

HANDLE failFile(DWORD error)
{
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

} // namespace

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES, DWORD creationDisposition,
                   DWORD, HANDLE)
{
    if (platform::fault::shouldFail("CreateFileA"))
        return failFile(ERROR_ACCESS_DENIED);
    // Only what the game asks for: reading a file that exists.
    if (!fileName || desiredAccess != GENERIC_READ || creationDisposition != OPEN_EXISTING)
        return failFile(ERROR_INVALID_PARAMETER);

    const std::string path = platform::loosePath(fileName);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failFile(errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);

    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return failFile(ERROR_ACCESS_DENIED);
    }

    const bool exclusive = shareMode == 0;
    const FileId id{info.st_dev, info.st_ino};
    OpenFiles& files = openFiles();
    {
        std::lock_guard lock(files.mutex);
        auto& use = files.uses[id];
        const bool refused = use.exclusive || (exclusive && use.openers > 0);
        if (!refused && ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
            ++use.openers;
            use.exclusive = use.exclusive || exclusive;
        } else {
            if (use.openers == 0)
                files.uses.erase(id);
            ::close(fd);
            return failFile(ERROR_SHARING_VIOLATION);
        }
    }

    auto object = std::make_unique<FileObject>();
    object->fd = fd;
    object->id = id;
    SetLastError(ERROR_SUCCESS);
    return platform::detail::addHandle(std::move(object));
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh)
{
    auto* object = platform::detail::findHandle<FileObject>(file);
    struct stat info {};
    if (!object || ::fstat(object->fd, &info) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (sizeHigh)
        *sizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximumSizeHigh, DWORD maximumSizeLow,
                          LPCSTR)
{
    if (platform::fault::shouldFail("CreateFileMappingA")) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* source = platform::detail::findHandle<FileObject>(file);
    if (!source) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (protect != PAGE_READONLY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    struct stat info {};
    if (::fstat(source->fd, &info) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    const std::uint64_t wanted = (static_cast<std::uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
    // A read-only mapping cannot grow the file, and an empty one maps nothing.
    if ((wanted == 0 && fileSize == 0) || wanted > fileSize) {
        SetLastError(ERROR_FILE_INVALID);
        return nullptr;
    }
    const int fd = ::fcntl(source->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto mapping = std::make_unique<MappingObject>();
    mapping->fd = fd;
    mapping->size = wanted == 0 ? fileSize : wanted;
    SetLastError(ERROR_SUCCESS);
    return platform::detail::addHandle(std::move(mapping));
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytesToMap)
{
    if (platform::fault::shouldFail("MapViewOfFile")) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* object = platform::detail::findHandle<MappingObject>(mapping);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const std::uint64_t offset = (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow;
    const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    if (desiredAccess != FILE_MAP_READ || offset % page != 0 || offset >= object->size ||
        bytesToMap > object->size - offset) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::size_t length = bytesToMap == 0 ? static_cast<std::size_t>(object->size - offset) : bytesToMap;
    void* base = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, object->fd, static_cast<off_t>(offset));
    if (base == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    {
        Views& v = views();
        std::lock_guard lock(v.mutex);
        v.lengths[base] = length;
    }
    SetLastError(ERROR_SUCCESS);
    return base;
}

BOOL UnmapViewOfFile(LPCVOID baseAddress)
{
    std::size_t length = 0;
    {
        Views& v = views();
        std::lock_guard lock(v.mutex);
        auto it = v.lengths.find(baseAddress);
        if (it == v.lengths.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        length = it->second;
        v.lengths.erase(it);
    }
    ::munmap(const_cast<void*>(baseAddress), length);
    return TRUE;
}

namespace {

DWORD errorOf(int error)
{
    return error == ENOENT || error == ENOTDIR ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
}

bool writeAll(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Makes the rename itself durable; the new file is in place either way.
void syncFolder(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

namespace platform {

bool replaceFile(const std::string& path, const void* data, std::size_t size)
{
    // A name of our own beside the file: the process id and a counter keep
    // two writers apart.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        SetLastError(errorOf(errno));
        return false;
    }

    // The new file takes the old one's permissions.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);

    DWORD error = ERROR_SUCCESS;
    if (platform::fault::shouldFail("WriteFile") || !writeAll(fd, data, size))
        error = ERROR_ACCESS_DENIED;
    else if (platform::fault::shouldFail("FlushFileBuffers") || ::fsync(fd) != 0)
        error = ERROR_ACCESS_DENIED;
    if (::close(fd) != 0 && error == ERROR_SUCCESS)
        error = ERROR_ACCESS_DENIED;
    if (error == ERROR_SUCCESS) {
        if (platform::fault::shouldFail("MoveFileExA"))
            error = ERROR_ACCESS_DENIED;
        else if (::rename(temp.c_str(), path.c_str()) != 0)
            error = errorOf(errno);
    }
    if (error != ERROR_SUCCESS) {
        ::unlink(temp.c_str());
        SetLastError(error);
        return false;
    }
    syncFolder(path);
    SetLastError(ERROR_SUCCESS);
    return true;
}

} // namespace platform
