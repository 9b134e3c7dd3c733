// Holds the game at 60 frames per second and measures the rate reached.
// Frames are paced in cycles of 60: each frame waits for its own slot of
// 1000/60 ms after the cycle's start, and a cycle lasts at least a second.
#pragma once

#include <kestrix/export.h>
#include <platform/win32.h>

namespace Kestrix {

class KESTRIX_API FPSManager {
public:
    FPSManager();
    ~FPSManager();
    FPSManager(const FPSManager&) = default;
    FPSManager& operator=(const FPSManager&) = default;

    // Called once per frame: sleeps until the frame's slot and returns the
    // measured rate of the last complete cycle (0.0 for an average of 0).
    double calculateFPS();

private:
    static const unsigned short frameRate = 60;

    DWORD cycleStart;
    int frameIndex;
    DWORD lastTime;
    DWORD frameTimes[frameRate];
    double averageFrameTime;
};

} // namespace Kestrix
