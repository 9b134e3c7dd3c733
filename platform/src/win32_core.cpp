// Message boxes, the last-error value and game paths.
#include "platform/win32.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

namespace {

// Keeps a last-error value for each thread and decides what becomes of a raised message box.
// MessageBoxA passes it to MessageRouting::raise, which logs it to standard error, then parks it
// in the thread's open MessageBurst if a LoadingFile is also open, or else records and shows it.
// Bursts and loading files nest as scopes: each saves the outer one, puts itself in a thread-local
// pointer and restores the outer one when destroyed, so they must end in reverse order on the
// thread that made them.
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
    // Being set is what counts: an empty value or "0" turns dialogs off as well.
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

namespace platform {

// Where a raised message box goes: a failed load's into the burst open on
// this thread, anything else to the player.
struct MessageRouting {
    static thread_local MessageBurst* burst;
    static thread_local const LoadingFile* file;

    static void raise(MessageBoxRecord box)
    {
        // A text that already starts with the file's path is logged without repeating it.
        if (file && box.text.rfind(file->path_, 0) != 0)
            std::fprintf(stderr, "%s: %s: %s\n", box.caption.c_str(), file->path_.c_str(), box.text.c_str());
        else
            std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
        // A burst alone is not enough: with no file loading on this thread, the box goes straight
        // to the player.
        if (file && burst)
            burst->waiting_.push_back({std::move(box), 1});
        else
            show(std::move(box));
    }

    static void show(MessageBoxRecord box)
    {
        {
            // The lock covers only the recording, because the dialog below blocks until it is
            // dismissed.
            std::lock_guard lock(recordMutex());
            records().push_back(box);
        }
        if (dialogsWanted()) {
            const Uint32 flags = (box.type & MB_ICONEXCLAMATION) ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
            SDL_ShowSimpleMessageBox(flags, box.caption.c_str(), box.text.c_str(), nullptr);
        }
    }
};

thread_local MessageBurst* MessageRouting::burst = nullptr;
thread_local const LoadingFile* MessageRouting::file = nullptr;

MessageBurst::MessageBurst()
    : outer_(MessageRouting::burst)
{
    MessageRouting::burst = this;
}

MessageBurst::~MessageBurst()
{
    MessageRouting::burst = outer_;
    if (waiting_.empty())
        return;
    // Counts messages, not entries, since one entry handed up by an inner burst may stand for
    // several.
    std::size_t count = 0;
    for (const Waiting& waiting : waiting_)
        count += waiting.count;
    MessageBoxRecord box = std::move(waiting_.front().box);
    // Three single entries make a count of 3, so the first text is shown with a notice of 2 more.
    if (count > 1)
        box.text += "\n\nほかにも " + std::to_string(count - 1) + " 件のエラーがありました。一覧は標準エラー出力にあります。";
    if (outer_)
        outer_->waiting_.push_back({std::move(box), count});
    else
        MessageRouting::show(std::move(box));
}

std::vector<std::string> MessageBurst::take()
{
    std::vector<std::string> texts;
    for (Waiting& waiting : waiting_)
        texts.push_back(std::move(waiting.box.text));
    // With the list empty, the destructor has nothing left to show.
    waiting_.clear();
    return texts;
}

LoadingFile::LoadingFile(std::string_view path)
    : path_(path), outer_(MessageRouting::file)
{
    MessageRouting::file = this;
}

LoadingFile::~LoadingFile()
{
    MessageRouting::file = outer_;
}

} // namespace platform

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type)
{
    platform::MessageRouting::raise({text ? text : "", caption ? caption : "", type});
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
    // ".\.\data\x" becomes "./././data/x" in slashes and ends as "data/x"; a bare "./" is kept, as
    // it has no name after it.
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
