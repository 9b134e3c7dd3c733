// The graphics device of the benches: a window and the engine's graphics
// object on the null video backend, with the frame log off, around a body.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>

#include <kestrix/direct3d11_wrapper.h>
#include <kestrix/memory_map_manager.h>
#include <platform/backend.h>
#include <platform/frame_log.h>
#include <platform/win32.h>

#include "game/framework/globals.h"

namespace bench_support {

inline LRESULT CALLBACK benchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

// Runs body with g_graphics up on the null backend, or skips with an error
// when it cannot start; g_graphics is gone again afterwards.
template <class Body>
void onNullGraphics(benchmark::State& state, Body body)
{
    platform::setBackendOverride(platform::Family::Video, "null");
    MemoryMapManager::createMemoryMapManager("no-archive-here.dat");
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = benchWindowProc;
    wc.lpszClassName = "orvale bench";
    RegisterClassExA(&wc);
    HWND window =
        CreateWindowExA(0, "orvale bench", "bench", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    g_graphics = std::make_unique<Kestrix::Direct3D11Wrapper>();
    if (!window || !g_graphics->init(640, 480, 60, window, false, "5_0")) {
        state.SkipWithError("no graphics device on this backend here");
    } else {
        platform::frameLog().setEnabled(false);
        body();
    }
    g_graphics.reset();
    if (window)
        DestroyWindow(window);
    platform::resetFrameLog();
    platform::setBackendOverride(platform::Family::Video, "");
}

} // namespace bench_support
