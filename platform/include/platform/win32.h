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

// Every MessageBoxA call since the last clear, in order.
const std::vector<MessageBoxRecord>& recordedMessageBoxes();
void clearRecordedMessageBoxes();

// Turns a game path written with backslashes ("GAMEDATA\img\a.png") into
// the loose-file path under the working folder ("GAMEDATA/img/a.png").
std::string loosePath(std::string_view gamePath);

} // namespace platform
