// Window classes, windows and the message queue. With the "gl" video
// backend a window is an SDL window, and SDL's window events become the
// messages the game handles; with "null" the window exists only here.
// SIGTERM and SIGINT close every window, as the close box does, on every
// backend.
#include "platform/backend.h"
#include "platform/fault.h"
#include "platform/win32.h"
#include "platform/winmm.h"

#include "close_signals.h"

#include <SDL.h>

#include <signal.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace {

// Non-client metrics: the game widens the client area by four frames and a
// caption, so the window keeps two frames on each side and the caption on top.
constexpr int FIXED_FRAME = 3;
// GetSystemMetrics reports this value and FIXED_FRAME, so the game's sum and the client size
// computed here stay in step: an outer height of 515 leaves 515 - 12 - 23 = 480.
constexpr int CAPTION = 23;

struct WindowClass {
    WNDPROC proc = nullptr;
    ATOM atom = 0;
};

// What is known of one window. The rectangle is the outer one, frames and caption included; the
// SDL window, which has only the client area, is placed from it.
struct Window {
    WNDPROC proc = nullptr;
    DWORD style = 0;
    RECT rect{};
    // Null unless the video backend is "gl"; DestroyWindow destroys it.
    SDL_Window* sdl = nullptr;
    bool visible = false;
    // Set while WM_DESTROY is being handled, so that a nested DestroyWindow is refused.
    bool destroying = false;
    // Indexed by the wParam of WM_SETICON.
    HICON icons[2] = {nullptr, nullptr};
};

// The shared state of all windows, guarded by one mutex. The mutex is not recursive and window
// procedures call back into these functions, so a procedure must be called only after the lock is
// released.
struct WindowSystem {
    std::mutex mutex;
    std::map<std::string, WindowClass> classes;
    ATOM nextAtom = 0xC000;
    // Keyed by the numeric value of the HWND. A handle is only looked up, never followed as a
    // pointer.
    std::map<std::uintptr_t, Window> windows;
    // Only ever goes up, so the handle of a destroyed window is not given to a later one.
    std::uintptr_t nextWindow = 0x10000;
    std::deque<MSG> queue;
    // The quit request is kept apart from the queue, so it can be held back until no posted
    // message matches, and it survives the purge when a window is destroyed.
    bool quitPending = false;
    int quitCode = 0;
};

// Never destroyed, like the other tables of the layer.
WindowSystem& sys()
{
    static auto* s = new WindowSystem;
    return *s;
}

std::uintptr_t key(HWND window)
{
    return reinterpret_cast<std::uintptr_t>(window);
}

HWND toHandle(std::uintptr_t value)
{
    return reinterpret_cast<HWND>(value);
}

// Client placement of the SDL window inside the outer rectangle.
int clientLeft(const Window& w)
{
    // With a caption, an outer left edge of 100 puts the client area at 106; without one, the
    // client area is the whole rectangle.
    return w.rect.left + ((w.style & WS_CAPTION) ? 2 * FIXED_FRAME : 0);
}

int clientTop(const Window& w)
{
    // An outer top of 100 gives 100 + 6 + 23 = 129 for a window with a caption.
    return w.rect.top + ((w.style & WS_CAPTION) ? 2 * FIXED_FRAME + CAPTION : 0);
}

int clientWidth(const Window& w)
{
    const int width = w.rect.right - w.rect.left - ((w.style & WS_CAPTION) ? 4 * FIXED_FRAME : 0);
    // SDL never gets an empty or negative size, even when the outer rectangle is smaller than its
    // own frames.
    return width > 0 ? width : 1;
}

int clientHeight(const Window& w)
{
    const int height = w.rect.bottom - w.rect.top - ((w.style & WS_CAPTION) ? 4 * FIXED_FRAME + CAPTION : 0);
    return height > 0 ? height : 1;
}

// Copies the procedure out under the lock, so that callers can run it with the lock released. Null
// means that the window is unknown.
WNDPROC procOf(HWND window)
{
    WindowSystem& s = sys();
    std::lock_guard lock(s.mutex);
    auto it = s.windows.find(key(window));
    return it == s.windows.end() ? nullptr : it->second.proc;
}

// Appends without checking the window; a message for one that no longer exists is ignored at
// dispatch. The time is filled in when PeekMessageA hands the message out.
void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowSystem& s = sys();
    std::lock_guard lock(s.mutex);
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    s.queue.push_back(msg);
}

// Only asks: each window gets a WM_CLOSE in the queue and its own procedure decides what to do.
// With no window open, nothing is queued.
void postCloseToAll()
{
    WindowSystem& s = sys();
    std::lock_guard lock(s.mutex);
    for (const auto& entry : s.windows) {
        MSG msg{};
        msg.hwnd = toHandle(entry.first);
        msg.message = WM_CLOSE;
        s.queue.push_back(msg);
    }
}

// Set by the signal handler, taken by the message pump: a handler may do
// nothing but note the signal. The count lets a wait on another thread see
// that one came even after the pump has taken it.
std::atomic<bool> g_closeRequested{false};
std::atomic<int> g_closeSignals{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler may touch only lock-free atomics");

extern "C" void onCloseSignal(int)
{
    // The count goes up with each signal, while the flag merges them: two signals before the next
    // pump count 2 but queue one WM_CLOSE for each window.
    g_closeSignals.fetch_add(1);
    g_closeRequested = true;
}

// Installed with the first window, so that a program without one keeps the
// default (ending at once).
void installCloseSignals()
{
    // A static initializer runs once, so creating further windows does not install the handlers
    // again.
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = onCloseSignal;
        sigemptyset(&action.sa_mask);
        // Lets the system resume many interrupted calls instead of failing them with EINTR.
        action.sa_flags = SA_RESTART;
        const bool done = sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
        if (!done)
            std::fprintf(stderr, "window: cannot handle SIGTERM and SIGINT\n");
        return done;
    }();
    (void)installed;
}

void takeCloseSignal()
{
    // Reading and clearing are one atomic step, so a signal that comes just afterwards sets the
    // flag again and is seen by the next pump.
    if (g_closeRequested.exchange(false))
        postCloseToAll();
}

// Finds the window that owns an SDL window id; null when none does, for instance when an event
// outlives its window.
HWND windowOfSdlId(Uint32 id)
{
    WindowSystem& s = sys();
    std::lock_guard lock(s.mutex);
    for (const auto& [value, window] : s.windows)
        if (window.sdl && SDL_GetWindowID(window.sdl) == id)
            return toHandle(value);
    return nullptr;
}

// Turns SDL's window events into messages. Input events are dropped here:
// the input backend reads SDL's keyboard and pad state, which pumping keeps
// current, and an undrained queue would overflow and lose the close box.
void pumpSdlEvents()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_PumpEvents();
    SDL_Event events[16];
    int count = 0;
    // The events themselves carry nothing needed here, so a batch of up to 16 quit events leads to
    // a single round of closes.
    while ((count = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_QUIT, SDL_QUIT)) > 0)
        postCloseToAll();
    // Taking the events removes them, so moves, focus changes and the like are dropped along with
    // the close events that are turned into messages.
    while ((count = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT)) > 0)
        for (int i = 0; i < count; ++i)
            if (events[i].window.event == SDL_WINDOWEVENT_CLOSE)
                if (HWND window = windowOfSdlId(events[i].window.windowID))
                    post(window, WM_CLOSE, 0, 0);
    // Device arrivals and removals stay queued for the input backend.
    SDL_FlushEvent(SDL_DISPLAYEVENT);
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    // The joystick and controller ranges stop short of the device events, which SDL numbers just
    // after the button events. That is also why the controller events need two calls: device
    // changes lie between them.
    SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_JOYBUTTONUP);
    SDL_FlushEvents(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERBUTTONUP);
    SDL_FlushEvents(SDL_CONTROLLERTOUCHPADDOWN, SDL_CONTROLLERSENSORUPDATE);
    SDL_FlushEvents(SDL_FINGERDOWN, SDL_MULTIGESTURE);
    SDL_FlushEvent(SDL_SENSORUPDATE);
}

bool matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax)
{
    // A null window accepts messages for every window.
    if (window && msg.hwnd != window)
        return false;
    // Two zeros mean no filter. Otherwise the range includes both ends, so WM_CLOSE for both lets
    // only WM_CLOSE through.
    if (filterMin == 0 && filterMax == 0)
        return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

// Creates the SDL window for the client area of w, or returns null after logging why.
SDL_Window* createSdlWindow(const char* title, const Window& w)
{
    // Video and the OpenGL library are brought up once and stay for the
    // process: unloading the driver with the window loses its memory.
    static const bool videoReady = [] {
        // The result is kept for the life of the process: if video fails to start once, every
        // later window fails too, without another try.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "window: SDL video unavailable: %s\n", SDL_GetError());
            return false;
        }
        // Not fatal at this point: the failure is logged and creating the window below decides.
        if (SDL_GL_LoadLibrary(nullptr) != 0)
            std::fprintf(stderr, "window: no OpenGL library: %s\n", SDL_GetError());
        return true;
    }();
    if (!videoReady)
        return nullptr;
    // SDL reads these attributes when it creates the window and its context, so they must be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // A window without WS_VISIBLE starts hidden and appears on ShowWindow.
    Uint32 flags = SDL_WINDOW_OPENGL | (w.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    SDL_Window* window =
        SDL_CreateWindow(title, clientLeft(w), clientTop(w), clientWidth(w), clientHeight(w), flags);
    if (!window)
        std::fprintf(stderr, "window: cannot create the SDL window: %s\n", SDL_GetError());
    return window;
}

} // namespace

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass)
{
    if (platform::fault::shouldFail("RegisterClassExA"))
        return 0;
    if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowSystem& s = sys();
    std::lock_guard lock(s.mutex);
    // A class is registered once: a second registration under the same name fails and leaves the
    // first procedure in place.
    if (s.classes.count(windowClass->lpszClassName)) {
        SetLastError(1410); // the class already exists
        return 0;
    }
    const ATOM atom = s.nextAtom++;
    s.classes[windowClass->lpszClassName] = WindowClass{windowClass->lpfnWndProc, atom};
    return atom;
}

// Looks up the class, builds the window as a local value, creates its SDL window if the backend
// has one, and enters it in the table last, so a failure on the way leaves no half-made window
// behind. The procedure gets no message during creation.
HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                     HWND, HMENU, HINSTANCE, LPVOID)
{
    if (platform::fault::shouldFail("CreateWindowExA"))
        return nullptr;
    Window window;
    {
        WindowSystem& s = sys();
        std::lock_guard lock(s.mutex);
        // A null class name is treated as an unknown class.
        auto it = className ? s.classes.find(className) : s.classes.end();
        if (it == s.classes.end()) {
            SetLastError(1407); // no such class
            return nullptr;
        }
        window.proc = it->second.proc;
    }
    // A default x also overrides y, and the window goes to the origin; width and height are used
    // as given.
    if (x == CW_USEDEFAULT)
        x = y = 0;
    window.style = style;
    window.rect = RECT{x, y, x + width, y + height};
    window.visible = (style & WS_VISIBLE) != 0;
    if (platform::backendName(platform::Family::Video) == "gl") {
        window.sdl = createSdlWindow(windowName ? windowName : "", window);
        if (!window.sdl)
            return nullptr;
    }
    WindowSystem& s = sys();
    std::lock_guard lock(s.mutex);
    // The first window gets 0x10000, the next 0x10010.
    const std::uintptr_t value = s.nextWindow;
    s.nextWindow += 0x10;
    s.windows.emplace(value, window);
    installCloseSignals();
    return toHandle(value);
}

// Works in two locked steps with WM_DESTROY sent between them, unlocked, so that the procedure can
// still query its window. Only afterwards are the entry, its queued messages and the SDL window
// removed.
BOOL DestroyWindow(HWND window)
{
    WNDPROC proc = nullptr;
    {
        WindowSystem& s = sys();
        std::lock_guard lock(s.mutex);
        auto it = s.windows.find(key(window));
        if (it == s.windows.end() || it->second.destroying) {
            SetLastError(1400); // not a window
            return FALSE;
        }
        // While this is set no other call can erase the entry, which is why the second lookup
        // below can rely on finding it.
        it->second.destroying = true;
        proc = it->second.proc;
    }
    // The procedure still sees a live window during WM_DESTROY.
    proc(window, WM_DESTROY, 0, 0);

    SDL_Window* sdlWindow = nullptr;
    {
        WindowSystem& s = sys();
        std::lock_guard lock(s.mutex);
        auto it = s.windows.find(key(window));
        sdlWindow = it->second.sdl;
        s.windows.erase(it);
        // Drops what is still queued for this window, such as a second WM_CLOSE, so it does not
        // outlive its target.
        std::erase_if(s.queue, [window](const MSG& m) { return m.hwnd == window; });
    }
    if (sdlWindow)
        SDL_DestroyWindow(sdlWindow);
    return TRUE;
}

BOOL ShowWindow(HWND window, int showCommand)
{
    SDL_Window* sdlWindow = nullptr;
    bool wasVisible = false;
    const bool show = showCommand != SW_HIDE;
    {
        WindowSystem& s = sys();
        std::lock_guard lock(s.mutex);
        auto it = s.windows.find(key(window));
        if (it == s.windows.end())
            return FALSE;
        // The return value is the earlier visibility, not success: showing a hidden window returns
        // FALSE, as does an unknown handle.
        wasVisible = it->second.visible;
        it->second.visible = show;
        sdlWindow = it->second.sdl;
    }
    if (sdlWindow) {
        if (show)
            SDL_ShowWindow(sdlWindow);
        else
            SDL_HideWindow(sdlWindow);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window)
{
    // There is nothing to repaint, so this only tells whether the window exists.
    return procOf(window) ? TRUE : FALSE;
}

// Gives the outer rectangle as stored by CreateWindowExA or SetWindowPos; SDL is not asked.
BOOL GetWindowRect(HWND window, LPRECT rect)
{
    WindowSystem& s = sys();
    std::lock_guard lock(s.mutex);
    auto it = s.windows.find(key(window));
    if (it == s.windows.end() || !rect) {
        SetLastError(1400);
        return FALSE;
    }
    *rect = it->second.rect;
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, UINT flags)
{
    Window copy;
    {
        WindowSystem& s = sys();
        std::lock_guard lock(s.mutex);
        auto it = s.windows.find(key(window));
        if (it == s.windows.end()) {
            SetLastError(1400);
            return FALSE;
        }
        RECT& r = it->second.rect;
        // The size is taken before the move overwrites the rectangle: moving (100, 50, 752, 565)
        // to the origin gives (0, 0, 652, 515).
        const LONG width = r.right - r.left;
        const LONG height = r.bottom - r.top;
        if (!(flags & SWP_NOMOVE))
            r = RECT{x, y, x + width, y + height};
        // Applied after the move, so the new size is measured from the new corner.
        if (!(flags & SWP_NOSIZE)) {
            r.right = r.left + cx;
            r.bottom = r.top + cy;
        }
        // A copy lets the SDL calls below run without the lock.
        copy = it->second;
    }
    if (copy.sdl) {
        SDL_SetWindowPosition(copy.sdl, clientLeft(copy), clientTop(copy));
        if (!(flags & SWP_NOSIZE))
            SDL_SetWindowSize(copy.sdl, clientWidth(copy), clientHeight(copy));
    }
    return TRUE;
}

// Calls the procedure at once on the caller's thread, bypassing the queue; an unknown window gives
// 0.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = procOf(window);
    return proc ? proc(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        // A procedure that passes WM_CLOSE on to here loses its window; to keep the window open it
        // must handle the message itself.
        DestroyWindow(window);
        return 0;
    case WM_SETICON: {
        // Keeps the index within the two icon slots.
        if (wParam > ICON_BIG)
            return 0;
        WindowSystem& s = sys();
        std::lock_guard lock(s.mutex);
        auto it = s.windows.find(key(window));
        if (it == s.windows.end())
            return 0;
        // The caller gets the replaced icon back, null the first time.
        HICON previous = it->second.icons[wParam];
        it->second.icons[wParam] = reinterpret_cast<HICON>(lParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    default:
        return 0;
    }
}

// Gathers new close requests and SDL events, then hands out the oldest queued message that
// matches. It never waits, and returns FALSE when there is none.
BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage)
{
    if (!msg)
        return FALSE;
    // Both calls take the lock themselves to post, so they must run before it is taken here.
    // Coming first, they also let a new close request be returned by this same call.
    takeCloseSignal();
    pumpSdlEvents();
    WindowSystem& s = sys();
    std::lock_guard lock(s.mutex);
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        if (!matches(*it, window, filterMin, filterMax))
            continue;
        *msg = *it;
        msg->time = timeGetTime();
        // Without PM_REMOVE the message stays and the next matching peek returns it again. Erasing
        // invalidates the iterator, which is harmless because the function returns right after.
        if (removeMessage & PM_REMOVE)
            s.queue.erase(it);
        return TRUE;
    }
    // The quit request comes after every posted message, as a thread message.
    if (s.quitPending && !window && (filterMin == 0 && filterMax == 0 ? true : filterMin <= WM_QUIT && WM_QUIT <= filterMax)) {
        *msg = MSG{};
        // The call returns TRUE for this message too, so a loop must look for WM_QUIT itself.
        msg->message = WM_QUIT;
        msg->wParam = static_cast<WPARAM>(s.quitCode);
        msg->time = timeGetTime();
        // Once removed, the request is gone and is not reported again until the next
        // PostQuitMessage.
        if (removeMessage & PM_REMOVE)
            s.quitPending = false;
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG*)
{
    // No keyboard messages reach the queue, so nothing is ever translated.
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    // WM_QUIT has no window and ends here, without reaching a procedure.
    if (!msg || !msg->hwnd)
        return 0;
    WNDPROC proc = procOf(msg->hwnd);
    return proc ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

void PostQuitMessage(int exitCode)
{
    WindowSystem& s = sys();
    std::lock_guard lock(s.mutex);
    // Only notes the request, which PeekMessageA delivers later; a second call before that
    // replaces the exit code.
    s.quitPending = true;
    s.quitCode = exitCode;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME:
        return FIXED_FRAME;
    case SM_CYCAPTION:
        return CAPTION;
    default:
        return 0;
    }
}

BOOL SystemParametersInfoA(UINT action, UINT, LPVOID value, UINT)
{
    if (action != SPI_GETWORKAREA || !value)
        return FALSE;
    // The fallback when SDL video is not running, as with the "null" backend, or when the first
    // display reports no usable area.
    RECT work{0, 0, 1920, 1080};
    SDL_Rect bounds;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0)
        work = RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    *static_cast<RECT*>(value) = work;
    return TRUE;
}

// Icons, cursors and brushes are never drawn by the system here: distinct,
// harmless handles.
HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int, int, UINT)
{
    // Every named icon gets the same handle; nothing is loaded, and the name is not looked up.
    if (!name || type != IMAGE_ICON)
        return nullptr;
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x7100));
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR)
{
    return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(0x7200));
}

HGDIOBJ GetStockObject(int object)
{
    // The index is part of the value, so object 4 gives 0x7304.
    return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(0x7300 + object));
}

namespace platform {

// Null for an unknown window and for one without an SDL window. The pointer is good only until
// DestroyWindow, so it should not be kept beyond that.
SDL_Window* sdlWindow(HWND window)
{
    WindowSystem& s = sys();
    std::lock_guard lock(s.mutex);
    auto it = s.windows.find(key(window));
    return it == s.windows.end() ? nullptr : it->second.sdl;
}

void postWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    post(window, message, wParam, lParam);
}

// The count never goes back, so a waiter can note it at the start and compare later.
int closeSignalsReceived()
{
    return g_closeSignals.load();
}

// Looks without clearing, so the message pump still finds the request.
bool closeSignalWaiting()
{
    return g_closeRequested.load();
}

} // namespace platform
