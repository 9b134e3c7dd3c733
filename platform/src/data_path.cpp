#include "platform/data_path.h"

namespace platform {

bool isGameFolderPath(std::string_view path)
{
    // A file name ends at its first NUL: what follows would never be checked.
    if (path.find('\0') != std::string_view::npos)
        return false;
    if (!path.empty() && (path.front() == '/' || path.front() == '\\'))
        return false;
    // A drive letter, with or without a separator after it.
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        if (path.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace platform
