// Message boxes, the last-error value and game paths.
#include "platform/win32.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

std::mutex& recordMutex()
{
    static std::mutex m;
    return m;
}

std::vector<platform::MessageBoxRecord>& records()
{
    static std::vector<platform::MessageBoxRecord> r;
    return r;
}

// A real dialog only when someone can see it and no test runs.
bool dialogsWanted()
{
    if (std::getenv("ORVALE_NO_DIALOGS"))
        return false;
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

} // namespace

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD error)
{
    t_lastError = error;
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type)
{
    const std::string body = text ? text : "";
    const std::string title = caption ? caption : "";
    std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
    {
        std::lock_guard lock(recordMutex());
        records().push_back({body, title, type});
    }
    if (dialogsWanted()) {
        const Uint32 flags = (type & MB_ICONEXCLAMATION) ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
        SDL_ShowSimpleMessageBox(flags, title.c_str(), body.c_str(), nullptr);
    }
    return IDOK;
}

namespace platform {

const std::vector<MessageBoxRecord>& recordedMessageBoxes()
{
    return records();
}

void clearRecordedMessageBoxes()
{
    std::lock_guard lock(recordMutex());
    records().clear();
}

std::string loosePath(std::string_view gamePath)
{
    std::string path(gamePath);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    // ".\Setwright" and "./x" name the same file as "x".
    while (path.size() > 2 && path[0] == '.' && path[1] == '/')
        path.erase(0, 2);
    return path;
}

} // namespace platform
