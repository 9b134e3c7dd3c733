// The GAMEDATA.dat archive: an index of decimal sizes and quoted names,
// ended by '?', followed by the entries' bytes back to back.
#include <kestrix/memory_map_manager.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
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

    std::string why;
    if (!parseIndex(view_, viewSize_, index_, &why)) {
        // A damaged index is not used at all, so that no shifted bytes are
        // read as files: the game reads loose files.
        showError(("アーカイブ " + std::string(path) + " の索引が壊れています。\n" + why).c_str());
        return;
    }
    isUseDat_ = true;
}

bool MemoryMapManager::parseIndex(const char* bytes, std::size_t length, Index& index, std::string* why)
{
    index.clear();
    auto refuse = [&index, why](const char* reason) {
        index.clear();
        if (why)
            *why = reason;
        return false;
    };
    constexpr const char* CUT_OFF = "索引が終わりの印の前で切れています。";
    constexpr const char* PAST_THE_END = "ファイルの大きさの合計がアーカイブの終わりを越えています。";
    constexpr const char* BAD_NAME = "ファイル名になりえない名前があります。";
    if (!bytes || length == 0)
        return refuse(CUT_OFF);

    // A place is the sum of the sizes before it. When the sizes run past the
    // end of the file, one of them is wrong and nothing says which, so no
    // place can be trusted; the same holds past what an int offset holds.
    const auto limit = static_cast<std::int64_t>(std::min<std::size_t>(length, INT_MAX));
    struct Written {
        std::string_view name;
        std::int64_t start; // from the start of the data area
        std::int64_t size;
    };
    std::vector<Written> entries;
    std::int64_t sum = 0;
    std::size_t p = 0;
    if (bytes[0] != END_MARK) {
        for (;;) {
            std::int64_t size = 0;
            while (p < length && bytes[p] >= '0' && bytes[p] <= '9') {
                if (size <= limit)
                    size = size * 10 + (bytes[p] - '0');
                ++p;
            }
            if (sum + size > limit)
                return refuse(PAST_THE_END);
            // The separator byte, skipped unread.
            if (p >= length)
                return refuse(CUT_OFF);
            ++p;

            const char* nameStart = bytes + p;
            const void* quote = std::memchr(nameStart, QUOTE, length - p);
            if (!quote)
                return refuse(CUT_OFF);
            const std::string_view name(nameStart, static_cast<std::size_t>(static_cast<const char*>(quote) - nameStart));
            // Names are paths: an index read out of step shows itself in
            // control bytes or in a run far longer than any path.
            const bool pathLike = name.size() <= MAX_NAME && std::none_of(name.begin(), name.end(), [](char c) {
                const auto byte = static_cast<unsigned char>(c);
                return byte < 0x20 || byte == 0x7f;
            });
            if (!pathLike)
                return refuse(BAD_NAME);
            entries.push_back({name, sum, size});
            sum += size;
            p += name.size() + 1;

            if (p >= length)
                return refuse(CUT_OFF);
            if (bytes[p] == END_MARK)
                break;
        }
    }

    // The data area starts right after the end mark.
    const auto dataStart = static_cast<std::int64_t>(p) + 1;
    if (dataStart + sum > limit)
        return refuse(PAST_THE_END);
    for (const Written& entry : entries) {
        // The first entry of a name wins; later ones still take their place.
        auto [it, fresh] = index.try_emplace(std::string(entry.name));
        if (fresh)
            it->second = std::make_shared<ArchiveFileInfo>(
                ArchiveFileInfo{static_cast<int>(dataStart + entry.start), static_cast<int>(entry.size), it->first});
    }
    return true;
}

bool MemoryMapManager::isUseDat() const
{
    return isUseDat_;
}

bool MemoryMapManager::isOpen() const
{
    return file_ != nullptr;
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
