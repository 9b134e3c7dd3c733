#include <kestrix/fps_manager.h>

#include <cstdint>

#include <platform/winmm.h>

namespace Kestrix {

FPSManager::FPSManager() : cycleStart(0), frameIndex(0), lastTime(0), frameTimes{}, averageFrameTime(60.0)
{
    // 1 ms timer and Sleep resolution while the governor lives.
    timeBeginPeriod(1);
}

FPSManager::~FPSManager()
{
    timeEndPeriod(1);
}

double FPSManager::calculateFPS()
{
    // One reading serves the whole call, also after a sleep.
    const DWORD now = timeGetTime();

    std::int32_t wait = 0;
    if (frameIndex > 0) {
        // The slot offset is cut to whole ms; cycleStart is whole already, so
        // cutting the offset alone equals cutting the sum, and the sum may
        // wrap with the clock.
        const auto offset = static_cast<DWORD>(frameIndex * (1000.0 / frameRate));
        wait = static_cast<std::int32_t>(cycleStart + offset - now);
    } else if (lastTime != 0) {
        wait = static_cast<std::int32_t>(cycleStart + 1000u - now);
    }
    if (wait > 0)
        Sleep(static_cast<DWORD>(wait));

    if (frameIndex == 0)
        cycleStart = now;
    frameTimes[frameIndex] = now - lastTime;
    lastTime = now;

    if (frameIndex == frameRate - 1) {
        double sum = 0.0;
        for (DWORD t : frameTimes)
            sum += static_cast<double>(t);
        averageFrameTime = sum / 60.0;
    }
    frameIndex = (frameIndex + 1) % frameRate;

    if (averageFrameTime == 0.0)
        return 0.0;
    return 1000.0 / averageFrameTime;
}

} // namespace Kestrix
