// The GAMEDATA.dat archive: the file mapped read-only into memory, and its
// index of entries parsed once. Every loader of the engine asks isUseDat()
// and then reads either the archive entry or the loose file of the same path.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

#include <kestrix/export.h>
#include <platform/win32.h>

class KESTRIX_API MemoryMapManager {
public:
    struct ArchiveFileInfo {
        int offset;
        int size;
        std::string name;
    };
    using Index = std::unordered_map<std::string, std::shared_ptr<ArchiveFileInfo>>;

    // Builds a new archive object for the path and makes it the archive
    // singleton; the previous one is destroyed afterwards.
    static void createMemoryMapManager(const char* path);

    explicit MemoryMapManager(const char* path);
    ~MemoryMapManager();
    MemoryMapManager(const MemoryMapManager&) = delete;
    MemoryMapManager& operator=(const MemoryMapManager&) = delete;

    bool isUseDat() const;
    // Whether the file was opened: false when it is missing or something
    // kept this program from opening it (said at once, by name and why).
    bool isOpen() const;
    // The entry's first byte inside the view, or null for a name the index
    // does not hold.
    char* getFilePointer(std::string name);
    // The entry's size, or 0 for a name the index does not hold.
    int getFileSize(std::string name);

    // Reads the index at the start of an archive's bytes [bytes, bytes +
    // length) into index, with offsets from the start of the archive. An
    // index that cannot be read whole (no end mark, cut off inside an
    // entry) or that shows damage (sizes running past the end of the bytes
    // or past an int offset, a name over 1023 bytes or holding a control
    // byte) leaves index empty and gives false, with *why saying what is
    // wrong in a line of a message. Nothing past length is ever read.
    static bool parseIndex(const char* bytes, std::size_t length, Index& index, std::string* why = nullptr);

private:
    void createMemoryMap(const char* path);

    HANDLE file_;
    HANDLE mapping_;
    char* view_;
    Index index_;
    bool isUseDat_;
    // Length of the mapped view, so that parsing never reads past it.
    std::size_t viewSize_ = 0;
};

namespace Kestrix {

// The archive singleton, through which every loader reaches the archive:
// null before MemoryMapManager::createMemoryMapManager.
KESTRIX_API MemoryMapManager* memoryMap();
// The same archive as a share, for work on other threads that reads its
// entries: the view stays mapped while the share is held, even when the
// archive is replaced meanwhile. An archive's entries never change while it
// is open: it is mapped read-only, and held open for reading, which keeps
// out a writer that asks for the file to itself.
KESTRIX_API std::shared_ptr<MemoryMapManager> sharedMemoryMap();

} // namespace Kestrix
