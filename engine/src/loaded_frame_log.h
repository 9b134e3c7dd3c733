#pragma once

#include <platform/frame_log.h>

namespace Kestrix {

// The process's one frame log, looked up once as the library loads: every
// bind asks whether it is on, and the answer is then one load.
inline const platform::FrameLog& loadedFrameLog = platform::frameLog();

inline bool frameLogOn()
{
    return loadedFrameLog.enabled();
}

} // namespace Kestrix
