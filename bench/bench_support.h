// Set-up shared by the benchmarks and the OpenGL tests: a video backend
// chosen for the process, a window to draw into, the engine's graphics
// object started in it the way the game starts it, and textures made from
// pixels in memory.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <kestrix/direct3d11_wrapper.h>
#include <platform/win32.h>

namespace bench_support {

// The sprite vertex of the game's 2D shaders: a position and a texture
// coordinate.
std::array<D3D11_INPUT_ELEMENT_DESC, 2> spriteLayout();

// "gl" without a display runs on SDL's offscreen driver (Mesa's software
// rasterizer); an explicit driver choice stays.
void preferOffscreenVideo(const std::string& backend);

// Whether the device records the frame log: off for a benchmark (it is
// for tests; the game does not keep it), or as the backend decides.
enum class FrameRecording { Off, AsBackendDecides };

// The video backend for this process and a 640 x 480 window, both undone
// on destruction, together with the frame log. Graphics objects started
// in the window are to be released before.
class VideoSession {
public:
    explicit VideoSession(const std::string& backend);
    ~VideoSession();
    VideoSession(const VideoSession&) = delete;
    VideoSession& operator=(const VideoSession&) = delete;

    // Makes the window (once) and starts gfx in it as the game does (640 x
    // 480, 60 Hz, windowed, shader model 5.0). False when either fails.
    bool startGraphics(Kestrix::Direct3D11Wrapper& gfx, FrameRecording recording = FrameRecording::Off);
    void destroyWindow();

private:
    HWND window_ = nullptr;
};

// CPU seconds used so far by every thread of the process: the driver's
// rasterizer threads as well as the game's. Steadier than wall time on a
// shared machine.
double processCpuSeconds();
// CPU milliseconds used so far by the calling thread alone.
double threadCpuMs();

// A count the environment variable of that name gives; 0 without it.
int countFromEnvironment(const char* name);
// ORVALE_BENCH_PAUSES=N: the whole games of the benchmarks pause every N
// frames (testing_support::PlayRules::pauseEvery); 0 without it.
int pauseEveryFromEnvironment();

// RGBA8 pixels (rows top first) registered as texture name, with its
// texture-sized quad name + "_VB". False when the device refuses them.
bool addRgbaTexture(
    Kestrix::Direct3D11Wrapper& gfx, const std::string& name, UINT width, UINT height, const std::uint8_t* rgba);

} // namespace bench_support
