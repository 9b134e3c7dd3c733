// Paths that the game's data files name (a model's material file, a
// material's image, a music-room track) are opened only inside the game's
// folder.
#pragma once

#include <string_view>

namespace platform {

// True for a relative game path without a ".." part, with either separator:
// "GAMEDATA\model\a.mtl" passes; "/etc/passwd", "\x", "C:\x", "C:x" and
// "GAMEDATA\..\..\x" do not, nor does a path holding a NUL byte. A refused
// path is treated as a missing file.
bool isGameFolderPath(std::string_view path);

} // namespace platform
