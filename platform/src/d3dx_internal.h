// Helpers shared by the D3DX sources.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Reads a whole regular file; false for a missing file, a folder or a read
// error.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes);

} // namespace platform
