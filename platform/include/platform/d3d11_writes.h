// Writes to device objects that take one call where Direct3D takes several.
#pragma once

#include <cstddef>

#include "platform/d3d11.h"

namespace platform {

// Writes the first `size` bytes at `data` (no more than the buffer holds)
// into a dynamic buffer with CPU write access, as Map with
// D3D11_MAP_WRITE_DISCARD, a copy and Unmap do, in one call. False, with
// nothing written, where that Map would fail (a null context or buffer, a
// buffer of another kind, one that is mapped).
bool writeDiscardBuffer(ID3D11DeviceContext* context, ID3D11Buffer* buffer, const void* data, std::size_t size);

} // namespace platform
