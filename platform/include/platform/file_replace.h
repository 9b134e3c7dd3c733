// Files written whole: a crash or a kill at any moment leaves either the old
// file or the new one, never a mix or an empty file.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The bytes go to a temporary file in the same folder, are flushed to the
// disk and renamed over `path` (a file-system path: game paths go through
// loosePath first). The file keeps its permissions. False on any failure,
// with the last error set (ERROR_FILE_NOT_FOUND when the folder is
// missing); the old file is then untouched and no temporary file is left.
// Temporary files of `path` that killed writes left ("<name>.tmp<pid>-<n>",
// of a process that has ended or of this one) are removed first.
// Tests can make the write, the flush or the rename fail ("WriteFile",
// "FlushFileBuffers", "MoveFileExA").
bool replaceFile(const std::string& path, const void* data, std::size_t size);

} // namespace platform
