// Files opened for reading, their read-only memory mappings, and files
// written whole through a temporary file.
#include "platform/fault.h"
#include "platform/file_replace.h"
#include "platform/win32.h"
#include "win32_handles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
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

// The folder that holds path, and the file's own name in it.
std::pair<std::string, std::string> splitPath(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Makes the rename itself durable; the new file is in place either way.
void syncFolder(const std::string& path)
{
    const int fd = ::open(splitPath(path).first.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The temporary files this process is writing now, by full name.
struct TemporaryFiles {
    std::mutex mutex;
    std::set<std::string> writing;
};

TemporaryFiles& temporaryFiles()
{
    static auto* t = new TemporaryFiles;
    return *t;
}

// A number as std::to_string writes it: digits, no leading zero.
bool plainDecimal(std::string_view text)
{
    return !text.empty() && (text.size() == 1 || text.front() != '0')
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process id in the name of a temporary file of `name`, made as
// replaceFile makes them: "<name>.tmp<pid>-<n>"; 0 for any other name.
pid_t writerOfTemporary(std::string_view entry, std::string_view name)
{
    const std::string_view mark = ".tmp";
    if (entry.size() <= name.size() + mark.size() || entry.substr(0, name.size()) != name
        || entry.substr(name.size(), mark.size()) != mark)
        return 0;
    const std::string_view rest = entry.substr(name.size() + mark.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || !plainDecimal(rest.substr(0, dash)) || !plainDecimal(rest.substr(dash + 1)))
        return 0;
    long pid = 0;
    const bool parsed = std::from_chars(rest.data(), rest.data() + dash, pid).ec == std::errc();
    return parsed && pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

// Removes the temporary files of path that writers killed before their
// rename left behind. One that a live process may still be writing stays:
// another process's while it runs, and this process's own while it writes.
void removeLeftovers(const std::string& path)
{
    const auto [folder, name] = splitPath(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    TemporaryFiles& temps = temporaryFiles();
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t writer = writerOfTemporary(entry->d_name, name);
        if (writer == 0)
            continue;
        // The name replaceFile gave it: path and the same ending.
        const std::string leftover = path + (entry->d_name + name.size());
        if (writer == ::getpid()) {
            std::lock_guard lock(temps.mutex);
            if (temps.writing.count(leftover) == 0)
                ::unlink(leftover.c_str());
        } else if (::kill(writer, 0) != 0 && errno == ESRCH) {
            ::unlink(leftover.c_str());
        }
    }
    ::closedir(dir);
}

} // namespace

namespace platform {

bool replaceFile(const std::string& path, const void* data, std::size_t size)
{
    removeLeftovers(path);

    // A name of our own beside the file: the process id and a counter keep
    // two writers apart.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    TemporaryFiles& temps = temporaryFiles();
    int openError = 0;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        std::lock_guard lock(temps.mutex);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        openError = errno;
        if (fd >= 0)
            temps.writing.insert(temp);
        else if (openError != EEXIST)
            break;
    }
    if (fd < 0) {
        SetLastError(errorOf(openError));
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
    if (error != ERROR_SUCCESS)
        ::unlink(temp.c_str());
    {
        std::lock_guard lock(temps.mutex);
        temps.writing.erase(temp);
    }
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return false;
    }
    syncFolder(path);
    SetLastError(ERROR_SUCCESS);
    return true;
}

} // namespace platform
