// The GAMEDATA.dat archive: an index of decimal sizes and quoted names,
// ended by '?', followed by the entries' bytes back to back.
#include <kestrix/memory_map_manager.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The archive singleton; only createMemoryMapManager replaces it. Shares
// handed to other threads may keep a replaced archive a while longer.
std::shared_ptr<MemoryMapManager> g_memoryMapManager;

constexpr char END_MARK = '?';
constexpr char QUOTE = '"';
constexpr std::size_t MAX_NAME = 1023;

void showError(const char* text)
{
    MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONEXCLAMATION);
}

// What keeps an archive that is there from being opened, by the file's name.
std::string openFailureMessage(const char* path, DWORD error)
{
    std::string text = std::string("アーカイブ ") + path + " を開けません。";
    if (error == ERROR_SHARING_VIOLATION)
        text += "\nほかのプログラムが使用しています。";
    else if (error == ERROR_ACCESS_DENIED)
        text += "\n読み取りが許可されていないか、通常のファイルではありません。";
    return text;
}

} // namespace

void MemoryMapManager::createMemoryMapManager(const char* path)
{
    std::shared_ptr<MemoryMapManager> fresh = std::make_shared<MemoryMapManager>(path);
    // The old archive goes only after the new one is built.
    g_memoryMapManager.swap(fresh);
}

MemoryMapManager::MemoryMapManager(const char* path)
    : file_(nullptr), mapping_(nullptr), view_(nullptr), isUseDat_(false)
{
    index_.reserve(5000);
    createMemoryMap(path);
}

MemoryMapManager::~MemoryMapManager()
{
    index_.clear();
    if (view_)
        UnmapViewOfFile(view_);
    if (mapping_)
        CloseHandle(mapping_);
    if (file_)
        CloseHandle(file_);
}

void MemoryMapManager::createMemoryMap(const char* path)
{
    // Shared for reading: any number of games may read one archive at once.
    // Without the file the game reads loose files; a file that is there but
    // cannot be opened is said, once.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            showError(openFailureMessage(path, error).c_str());
        return;
    }
    file_ = file;

    // The size before mapping bounds every read of the index; the view
    // covers at least that much.
    DWORD sizeHigh = 0;
    const DWORD sizeLow = GetFileSize(file_, &sizeHigh);
    const std::uint64_t fileSize = (static_cast<std::uint64_t>(sizeHigh) << 32) | sizeLow;

    mapping_ = CreateFileMappingA(file_, nullptr, PAGE_READONLY, 0, 0, path);
    if (!mapping_) {
        showError("メモリマップドファイルの生成に失敗しました。");
        return;
    }
    view_ = static_cast<char*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0));
    if (!view_) {
        showError("メモリマップドファイルの生成に失敗しました。");
        return;
    }
    viewSize_ = static_cast<std::size_t>(fileSize);

    std::size_t skipped = 0;
    if (!parseIndex(view_, viewSize_, index_, &skipped)) {
        // An index that cannot be read is not used at all: the game reads
        // loose files.
        showError("アーカイブの索引が壊れています。");
        return;
    }
    // Damaged entries are left out; every sound one stays readable.
    if (skipped > 0)
        showError("アーカイブの一部のファイルが壊れているため、読み飛ばしました。");
    isUseDat_ = true;
}

bool MemoryMapManager::parseIndex(const char* bytes, std::size_t length, Index& index, std::size_t* skipped)
{
    index.clear();
    if (skipped)
        *skipped = 0;
    if (!bytes || length == 0)
        return false;
    auto refuse = [&index] {
        index.clear();
        return false;
    };

    // First pass: every entry as written, in index order. Sizes past int are
    // kept as INT_MAX + 1, which no entry can have, so that the running sum
    // stays small and such an entry is still seen as damaged.
    struct Written {
        std::string name;
        std::int64_t size;
        bool nameTooLong;
    };
    std::vector<Written> entries;
    std::size_t p = 0;
    if (bytes[0] != END_MARK) {
        for (;;) {
            std::int64_t size = 0;
            while (p < length && bytes[p] >= '0' && bytes[p] <= '9') {
                if (size <= INT_MAX)
                    size = size * 10 + (bytes[p] - '0');
                ++p;
            }
            size = std::min<std::int64_t>(size, std::int64_t{INT_MAX} + 1);
            // The separator byte, skipped unread.
            if (p >= length)
                return refuse();
            ++p;

            const char* nameStart = bytes + p;
            const void* quote = std::memchr(nameStart, QUOTE, length - p);
            if (!quote)
                return refuse();
            const auto nameLength = static_cast<std::size_t>(static_cast<const char*>(quote) - nameStart);
            // The name ends at its first zero byte, as in a zero-filled buffer.
            const bool nameTooLong = nameLength > MAX_NAME;
            entries.push_back({nameTooLong ? std::string() : std::string(nameStart, strnlen(nameStart, nameLength)),
                size, nameTooLong});
            p += nameLength + 1;

            if (p >= length)
                return refuse();
            if (bytes[p] == END_MARK)
                break;
        }
    }

    // The data area starts right after the end mark. An entry whose name is
    // too long, or whose bytes do not lie inside the file at an int offset,
    // is left out; its size still moves the entries after it.
    const auto dataStart = static_cast<std::int64_t>(p) + 1;
    const auto fileLength = static_cast<std::int64_t>(length);
    std::int64_t offset = dataStart;
    std::size_t damaged = 0;
    for (Written& entry : entries) {
        const std::int64_t end = offset + entry.size;
        if (entry.nameTooLong || end > fileLength || end > INT_MAX) {
            ++damaged;
        } else if (!index.count(entry.name)) {
            // The first sound entry of a name wins.
            auto info = std::make_shared<ArchiveFileInfo>(
                ArchiveFileInfo{static_cast<int>(offset), static_cast<int>(entry.size), entry.name});
            index.emplace(std::move(entry.name), std::move(info));
        }
        offset = end;
    }
    if (skipped)
        *skipped = damaged;
    return true;
}

bool MemoryMapManager::isUseDat() const
{
    return isUseDat_;
}

char* MemoryMapManager::getFilePointer(std::string name)
{
    if (!isUseDat_)
        return nullptr;
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : view_ + it->second->offset;
}

int MemoryMapManager::getFileSize(std::string name)
{
    if (!isUseDat_)
        return 0;
    auto it = index_.find(name);
    return it == index_.end() ? 0 : it->second->size;
}

namespace Kestrix {

MemoryMapManager* memoryMap()
{
    return g_memoryMapManager.get();
}

std::shared_ptr<MemoryMapManager> sharedMemoryMap()
{
    return g_memoryMapManager;
}

} // namespace Kestrix
