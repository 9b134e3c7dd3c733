// The Win32 names the game and the engine use: basic types, result codes,
// message boxes, and the system calls of the window, file and process
// families. Only what the game calls is here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com.h"

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using UINT8 = std::uint8_t;
using UINT16 = std::uint16_t;
using UINT32 = std::uint32_t;
using UINT64 = std::uint64_t;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = int;
using FLOAT = float;
using SIZE_T = std::size_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Opaque handles. Each family keeps its own objects behind them.
using HANDLE = void*;
struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))

// Last-error values the game tests for.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_DEVICE_NOT_CONNECTED = 1167;
DWORD GetLastError();
void SetLastError(DWORD error);

// Message boxes.
constexpr UINT MB_OK = 0x00000000u;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030u;
constexpr int IDOK = 1;
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace platform {

// One shown message box, as tests see it.
struct MessageBoxRecord {
    std::string text;
    std::string caption;
    UINT type = 0;
};

// Every message box shown since the last clear, in order.
const std::vector<MessageBoxRecord>& recordedMessageBoxes();
void clearRecordedMessageBoxes();

// One cause, one message. While a burst lives, the message boxes raised on
// its thread by a failed load (while a LoadingFile lives) wait in it, each
// still writing its line to standard error at once; when the burst ends it
// shows them as one: a single message as it was, several as the first with
// a note of how many more there were. A run of failed loads within one step
// of the game thus reaches the player once; other messages are shown at
// once. Bursts nest: an inner one hands its one message to the outer.
class MessageBurst {
public:
    MessageBurst();
    ~MessageBurst();
    MessageBurst(const MessageBurst&) = delete;
    MessageBurst& operator=(const MessageBurst&) = delete;

    // Takes the texts waiting so far away: they are not shown.
    std::vector<std::string> take();

private:
    friend struct MessageRouting;
    struct Waiting {
        MessageBoxRecord box;
        // Messages it stands for: more than one for an inner burst's.
        std::size_t count;
    };
    std::vector<Waiting> waiting_;
    MessageBurst* outer_;
};

// A load of one file: while one lives, the message boxes raised on its
// thread are failures of that load, and name the file on standard error
// (unless their text starts with it), so that a run of failed loads lists
// each file. The innermost one counts.
class LoadingFile {
public:
    explicit LoadingFile(std::string_view path);
    ~LoadingFile();
    LoadingFile(const LoadingFile&) = delete;
    LoadingFile& operator=(const LoadingFile&) = delete;

private:
    friend struct MessageRouting;
    std::string path_;
    const LoadingFile* outer_;
};

// Turns a game path written with backslashes ("GAMEDATA\img\a.png") into
// the loose-file path under the working folder ("GAMEDATA/img/a.png").
std::string loosePath(std::string_view gamePath);

} // namespace platform

// ---------------------------------------------------------------------------
// Kernel objects: files, file mappings, named mutexes, processes.
// ---------------------------------------------------------------------------

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using LPDWORD = DWORD*;

constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_FILE_INVALID = 1006;

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD FILE_SHARE_READ = 0x00000001u;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080u;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD FILE_MAP_READ = 0x0004;

// Opens an existing file for reading. Share mode 0 keeps every other opener
// out while the handle is open, in this process and (advisory lock) others.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
// Low 32 bits of the file's size; the high bits go to *sizeHigh when given.
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
// A read-only mapping of an opened file. A file of zero bytes cannot be
// mapped whole (NULL, ERROR_FILE_INVALID).
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name);
// Maps a view of a mapping; bytesToMap 0 means up to its end.
LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytesToMap);
BOOL UnmapViewOfFile(LPCVOID baseAddress);
// Closes a file, mapping, mutex or process handle.
BOOL CloseHandle(HANDLE object);

// A named mutex guards against a second instance: the name is an advisory
// lock file in the user's runtime folder ($XDG_RUNTIME_DIR, else /tmp).
// When the name is already held, by this process or another, the call
// still returns a handle and GetLastError() gives ERROR_ALREADY_EXISTS.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name);

// The running program's module handle (name NULL).
HMODULE GetModuleHandleA(LPCSTR moduleName);

// ---------------------------------------------------------------------------
// Windows, their class and the message queue.
// ---------------------------------------------------------------------------

#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef WINAPI
#define WINAPI
#endif
using ATOM = WORD;
using HGDIOBJ = void*;
using HMENU = void*;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

struct WNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SETICON = 0x0080;

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;

constexpr DWORD WS_OVERLAPPED = 0x00000000u;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000u;
constexpr DWORD WS_SYSMENU = 0x00080000u;
constexpr DWORD WS_CAPTION = 0x00C00000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;

constexpr int SM_CXFIXEDFRAME = 7;
constexpr int SM_CYFIXEDFRAME = 8;
constexpr int SM_CYCAPTION = 4;
constexpr UINT SPI_GETWORKAREA = 0x0030;

constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT LR_DEFAULTSIZE = 0x00000040u;
constexpr UINT LR_SHARED = 0x00008000u;
#define IDC_ARROW (reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32512)))
constexpr int LTGRAY_BRUSH = 1;

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
// With the "gl" video backend the window is an SDL window with an OpenGL
// 4.5 core context's attributes, sized to the client area (the outer size
// less the frame and caption metrics); with "null" it has no SDL window but
// handles messages all the same.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Sends WM_DESTROY to the window procedure, then destroys the window.
BOOL DestroyWindow(HWND window);
BOOL ShowWindow(HWND window, int showCommand);
BOOL UpdateWindow(HWND window);
BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// Calls the window procedure at once.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Default processing: WM_CLOSE destroys the window, WM_SETICON keeps the icon.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Takes the next queued message, after turning pending SDL window events
// into messages. hwnd NULL and a 0..0 range take any message.
BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
void PostQuitMessage(int exitCode);

int GetSystemMetrics(int index);
BOOL SystemParametersInfoA(UINT action, UINT param, LPVOID value, UINT winIni);
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT load);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR cursorName);
HGDIOBJ GetStockObject(int object);

// ---------------------------------------------------------------------------
// Starting a program and keeping the display awake.
// ---------------------------------------------------------------------------

constexpr ULONG SEE_MASK_DEFAULT = 0x00000000u;
constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040u;

struct SHELLEXECUTEINFOA {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    LPVOID lpIDList;
    LPCSTR lpClass;
    HANDLE hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
};

// Starts the one program the game names (".\Setwright.exe" is the
// executable "Setwright" in the working folder), directly, without a shell
// or arguments. Success: TRUE and hInstApp greater than 32.
BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info);

using EXECUTION_STATE = DWORD;
constexpr EXECUTION_STATE ES_SYSTEM_REQUIRED = 0x00000001u;
constexpr EXECUTION_STATE ES_DISPLAY_REQUIRED = 0x00000002u;
constexpr EXECUTION_STATE ES_CONTINUOUS = 0x80000000u;
EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE flags);

constexpr DWORD INPUT_MOUSE = 0;
constexpr DWORD MOUSEEVENTF_MOVE = 0x0001;

struct MOUSEINPUT {
    LONG dx;
    LONG dy;
    DWORD mouseData;
    DWORD dwFlags;
    DWORD time;
    std::uintptr_t dwExtraInfo;
};

struct INPUT {
    DWORD type;
    MOUSEINPUT mi;
};
using LPINPUT = INPUT*;

// Accepts synthetic mouse input: counted, with no effect on the pointer.
UINT SendInput(UINT count, LPINPUT inputs, int size);

struct SDL_Window;

namespace platform {

// The SDL window behind a window handle; null in windowless mode or for an
// unknown handle. The graphics and input backends draw and read through it.
SDL_Window* sdlWindow(HWND window);

// Tests: queue a message as if the system had posted it (e.g. WM_CLOSE).
void postWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Tests: wait for a process started with SEE_MASK_NOCLOSEPROCESS and give
// its exit status (-1 when it cannot be waited for).
int waitForProcess(HANDLE process);

// Tests: what the keep-awake calls did since the last clear.
struct KeepAwakeRecord {
    int executionStateCalls = 0;
    EXECUTION_STATE lastExecutionState = 0;
    int mouseInputs = 0;
};
KeepAwakeRecord keepAwakeRecord();
void clearKeepAwakeRecord();

} // namespace platform
