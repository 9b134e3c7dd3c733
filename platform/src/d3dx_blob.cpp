// Blobs: the byte blocks the compiler hands out; and the file reading the
// loaders share.
#include "platform/d3dx.h"

#include <cstdio>
#include <vector>

#include "d3dx_internal.h"

namespace platform {
namespace {

class Blob final : public RefCounted<ID3D10Blob> {
public:
    Blob(const void* bytes, std::size_t size)
        : bytes_(static_cast<const std::uint8_t*>(bytes), static_cast<const std::uint8_t*>(bytes) + size)
    {
    }
    void* GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
    SIZE_T GetBufferSize() override { return bytes_.size(); }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace

ID3D10Blob* createBlob(const void* bytes, std::size_t size)
{
    if (!bytes)
        size = 0;
    return new Blob(size ? bytes : "", size);
}

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::uint8_t chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    // A folder opens but cannot be read.
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

} // namespace platform
