// The graphics device of the benches: a window and the engine's graphics
// object on the null video backend, with the frame log off, around a body.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>

#include <kestrix/direct3d11_wrapper.h>
#include <kestrix/memory_map_manager.h>

#include "bench/bench_support.h"
#include "game/framework/globals.h"

namespace bench_support {

// Runs body with g_graphics up on the null backend, or skips with an error
// when it cannot start; g_graphics is gone again afterwards.
template <class Body>
void onNullGraphics(benchmark::State& state, Body body)
{
    VideoSession session("null");
    MemoryMapManager::createMemoryMapManager("no-archive-here.dat");
    g_graphics = std::make_unique<Kestrix::Direct3D11Wrapper>();
    if (!session.startGraphics(*g_graphics))
        state.SkipWithError("no graphics device on this backend here");
    else
        body();
    g_graphics.reset();
}

} // namespace bench_support
