/*
 * Creates one real window through the Win32 calls on the OpenGL backend and checks it from both
 * sides, as an HWND and as the SDL window behind it. The checks follow the window's life: client
 * size, context attributes, a real context, the work area and keep-awake, then closing. The close
 * comes last because it destroys the window and is judged by the messages recordingProc has
 * gathered since creation.
 */
#include <gtest/gtest.h>

#include <platform/backend.h>
#include <platform/win32.h>

#include <SDL.h>

#include <vector>

namespace {

// Every message the window procedure gets, in order of arrival.
std::vector<UINT> g_seen;

LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_seen.push_back(message);
    // Without the quit message the loop at the end of the test would never see WM_QUIT.
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

TEST(SdlWindow, ClientSizedOpenGLWindowAndItsCloseBox)
{
    platform::setBackendOverride(platform::Family::Video, "gl");
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = recordingProc;
    wc.lpszClassName = "gl window test";
    ASSERT_NE(RegisterClassExA(&wc), 0);

    // The outer size adds two fixed-frame widths on each side, and the caption in height, so that
    // exactly 960 x 720 is left for the client area, which is what SDL must report.
    const int width = 960 + 4 * GetSystemMetrics(SM_CXFIXEDFRAME);
    const int height = 720 + 4 * GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION);
    HWND window = CreateWindowExA(0, "gl window test", "caption", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0,
                                  width, height, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SDL_Window* sdl = platform::sdlWindow(window);
    ASSERT_NE(sdl, nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 720);
    ShowWindow(window, SW_SHOW);

    // The window asks for a 4.5 core context (what SDL reads back without
    // a context).
    const struct {
        SDL_GLattr attribute;
        int value;
    } wanted[] = {
        {SDL_GL_CONTEXT_MAJOR_VERSION, 4}, {SDL_GL_CONTEXT_MINOR_VERSION, 5},
        {SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE},
    };
    for (const auto& a : wanted) {
        int value = -1;
        SDL_GL_GetAttribute(a.attribute, &value);
        EXPECT_EQ(value, a.value) << a.attribute;
    }

    // ... and gets one.
    SDL_GLContext context = SDL_GL_CreateContext(sdl);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    int major = 0;
    int minor = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
    // Version 4.5 gives 45; a newer context such as 4.6 passes too.
    EXPECT_GE(major * 10 + minor, 45);
    SDL_GL_DeleteContext(context);

    RECT work{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_GT(work.right - work.left, 0);

    // Keep-awake reaches SDL while video is up.
    SDL_EnableScreenSaver();
    // The screen saver was switched on just before, so only this call can have switched it off.
    SetThreadExecutionState(ES_DISPLAY_REQUIRED);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());

    // The close box: SDL's close event becomes WM_CLOSE, then WM_DESTROY
    // and the quit message.
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(sdl);
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    MSG msg{};
    // Peeking does not block and the passes are limited, so a lost quit message fails the test
    // instead of hanging it.
    for (int pass = 0; pass < 10 && msg.message != WM_QUIT; ++pass)
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    EXPECT_EQ(msg.message, WM_QUIT);
    // The whole list is compared: a message delivered during creation or showing would fail here
    // too.
    EXPECT_EQ(g_seen, (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(platform::sdlWindow(window), nullptr);
    platform::setBackendOverride(platform::Family::Video, "");
}
