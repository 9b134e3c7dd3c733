/*
 * Starts and undoes the video set-up that a benchmark draws in, and reads CPU clocks and counts
 * from the environment. A VideoSession picks the backend first, makes its window on the first
 * startGraphics and keeps it for later calls; its destructor takes the window down before it
 * changes the backend override again.
 */
#include "bench/bench_support.h"

#include <algorithm>

#include <cstdlib>
#include <ctime>

#include <platform/backend.h>
#include <platform/frame_log.h>

#include "tests/support/rgba_texture.h"

namespace bench_support {
namespace {

constexpr char WINDOW_CLASS[] = "orvale bench";

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

std::array<D3D11_INPUT_ELEMENT_DESC, 2> spriteLayout()
{
    // The position takes 12 bytes, so the appended texture coordinate starts at byte 12 and a
    // vertex is 20 bytes long.
    return {{
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
    }};
}

void preferOffscreenVideo(const std::string& backend)
{
    // The final 0 tells setenv not to overwrite, which is what keeps a driver the user has already
    // chosen.
    if (backend == "gl" && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

VideoSession::VideoSession(const std::string& backend)
{
    preferOffscreenVideo(backend);
    platform::setBackendOverride(platform::Family::Video, backend);
}

VideoSession::~VideoSession()
{
    destroyWindow();
    platform::resetFrameLog();
    platform::setBackendOverride(platform::Family::Video, "");
}

bool VideoSession::startGraphics(Kestrix::Direct3D11Wrapper& gfx, FrameRecording recording)
{
    if (!window_) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = windowProc;
        wc.lpszClassName = WINDOW_CLASS;
        RegisterClassExA(&wc); // a second registration fails harmlessly
        window_ = CreateWindowExA(0, WINDOW_CLASS, "bench", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    }
    // Without a window init is not called. A failed window leaves window_ null, so the next call
    // tries to make it again.
    if (!window_ || !gfx.init(640, 480, 60, window_, false, "5_0"))
        return false;
    if (recording == FrameRecording::Off)
        platform::frameLog().setEnabled(false);
    return true;
}

void VideoSession::destroyWindow()
{
    if (window_)
        DestroyWindow(window_);
    // Reset so that the destructor does not destroy the window a second time after an explicit
    // call.
    window_ = nullptr;
}

bool addRgbaTexture(
    Kestrix::Direct3D11Wrapper& gfx, const std::string& name, UINT width, UINT height, const std::uint8_t* rgba)
{
    if (!testing_support::addRgbaTexture(gfx, name, width, height, rgba))
        return false;
    gfx.createVertexBuffer2DHelper(name, name + "_VB");
    return true;
}

int countFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    // Text that is not a number and negative numbers both give 0: "abc" and "-3" yield 0, "12"
    // yields 12.
    return value ? std::max(0, std::atoi(value)) : 0;
}

int pauseEveryFromEnvironment()
{
    return countFromEnvironment("ORVALE_BENCH_PAUSES");
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace bench_support
