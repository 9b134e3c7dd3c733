// Blobs: the byte blocks the compiler hands out.
#include "platform/d3dx.h"

#include <vector>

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

} // namespace platform
