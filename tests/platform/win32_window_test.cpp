/*
 * Drives windows and the message queue without a display, using the null video backend. The window
 * procedure notes each message it receives in g_seen, and tests compare that list with what they
 * posted, sent or raised. Messages are fetched with PeekMessageA and reach the procedure through
 * DispatchMessageA, while SendMessageA calls it directly. Destroying a window posts a quit
 * message, so tests that destroy one by hand fetch that message before they end.
 */
#include <gtest/gtest.h>

#include <platform/backend.h>
#include <platform/fault.h>
#include <platform/win32.h>

#include <SDL.h>

#include <csignal>
#include <vector>

namespace {

// Shared by the procedure and the tests, since a window procedure is a plain function without
// access to the fixture. SetUp empties it.
std::vector<UINT> g_seen;

// Notes the message before handling it, so the order of the list is the order of arrival. WM_CLOSE
// falls through to DefWindowProcA, which destroys the window; the WM_DESTROY that follows then
// posts the quit message.
LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_seen.push_back(message);
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_ERASEBKGND:
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Registers the test class once per process (a class cannot be registered twice).
const char* testClass()
{
    // The static is initialised on the first call and keeps the result. If registration fails,
    // later calls return null as well, and SetUp stops each test there.
    static const bool registered = [] {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = recordingProc;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
        wc.lpszClassName = "window test";
        return RegisterClassExA(&wc) != 0;
    }();
    return registered ? "window test" : nullptr;
}

class WindowlessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before a window is created, so that no real one is opened.
        platform::setBackendOverride(platform::Family::Video, "null");
        platform::fault::reset();
        g_seen.clear();
        ASSERT_NE(testClass(), nullptr);
        // Drain what earlier tests may have left.
        MSG msg;
        // The queue outlives a test, and a leftover quit message would be taken for the next
        // test's own.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void TearDown() override
    {
        platform::setBackendOverride(platform::Family::Video, "");
        platform::fault::reset();
    }
    // The size is that of the whole window, frame and caption included.
    HWND create(int width = 652, int height = 515)
    {
        return CreateWindowExA(0, testClass(), "caption", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, width, height,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
};

} // namespace

TEST_F(WindowlessTest, CloseBoxEndsInTheQuitMessage)
{
    HWND window = create();
    ASSERT_NE(window, nullptr);
    // The null backend has no SDL window behind the handle.
    EXPECT_EQ(platform::sdlWindow(window), nullptr);
    // Returns whether the window was visible before, so FALSE is the expected answer for the first
    // showing and not an error.
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    EXPECT_TRUE(UpdateWindow(window));

    platform::postWindowMessage(window, WM_CLOSE, 0, 0);
    MSG msg{};
    int passes = 0;
    // Limited to 10 passes, so a quit message that never comes fails the test instead of hanging
    // it.
    while (msg.message != WM_QUIT && passes++ < 10) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    ASSERT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 0u);
    // The exact list also shows that creating, showing and updating the window sent nothing to the
    // procedure.
    EXPECT_EQ(g_seen, (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));

    // The window is gone and the queue is empty.
    RECT rect;
    // The destroyed window's handle must be refused from now on, by queries as well as by a second
    // destroy.
    EXPECT_FALSE(GetWindowRect(window, &rect));
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowlessTest, TerminationSignalsCloseTheWindowLikeTheCloseBox)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        g_seen.clear();
        HWND window = create();
        ASSERT_NE(window, nullptr);
        // The handler only notes the signal; the pump turns it into WM_CLOSE.
        ASSERT_EQ(std::raise(signal), 0);
        // raise returns after the handler has run, so an empty list shows that the handler itself
        // did not call the procedure.
        EXPECT_TRUE(g_seen.empty());

        MSG msg{};
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, WM_CLOSE);
        EXPECT_EQ(msg.hwnd, window);
        DispatchMessageA(&msg);
        // Dispatching WM_CLOSE destroyed the window, and the quit message from WM_DESTROY is
        // already waiting.
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, WM_QUIT);
        EXPECT_EQ(g_seen, (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
        // One signal, one close.
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    }
}

TEST_F(WindowlessTest, QueueOrderFiltersAndQuitLast)
{
    HWND window = create();
    // Posted before the two other messages but expected after them. The 3 comes back as the wParam
    // of WM_QUIT.
    PostQuitMessage(3);
    platform::postWindowMessage(window, WM_NULL, 0, 0);
    platform::postWindowMessage(window, WM_ERASEBKGND, 1, 2);

    MSG msg{};
    // PM_NOREMOVE leaves WM_NULL in the queue; it is fetched again after the filtered message.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_NULL);
    // A range picks a later message first.
    ASSERT_TRUE(PeekMessageA(&msg, window, WM_ERASEBKGND, WM_ERASEBKGND, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_ERASEBKGND);
    EXPECT_EQ(msg.hwnd, window);
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(msg.lParam, 2);
    // The 0 is the procedure's own return value for WM_ERASEBKGND, passed back through the
    // dispatch.
    EXPECT_EQ(DispatchMessageA(&msg), 0);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_NULL);
    // The quit request comes after every posted message.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(window);
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); // the quit posted by WM_DESTROY
}

TEST_F(WindowlessTest, CentringWithTheMetricsAndWorkArea)
{
    const int frameX = GetSystemMetrics(SM_CXFIXEDFRAME);
    const int frameY = GetSystemMetrics(SM_CYFIXEDFRAME);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    EXPECT_GT(frameX, 0);
    EXPECT_GT(frameY, 0);
    EXPECT_GT(caption, frameY);

    // A 640 by 480 picture plus four frame widths each way and the caption. Frames of 3 and a
    // caption of 23, for example, give 652 by 515, the default size in create.
    const int width = 640 + 4 * frameX;
    const int height = 480 + 4 * frameY + caption;
    HWND window = create(width, height);
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    if (!SDL_WasInit(SDL_INIT_VIDEO)) { // no display: a full-HD desktop
        EXPECT_EQ(work.right - work.left, 1920);
        EXPECT_EQ(work.bottom - work.top, 1080);
    }

    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.right - rect.left, width);
    // Half of the space left over, counted from the work area's corner. In a 1920 by 1080 area
    // starting at 0, a window of 652 by 515 goes to 634, 282; the odd half pixel is cut off.
    const int x = work.left + ((work.right - work.left) - (rect.right - rect.left)) / 2;
    const int y = work.top + ((work.bottom - work.top) - (rect.bottom - rect.top)) / 2;
    // SWP_NOSIZE makes the two zeros for width and height meaningless; the checks below confirm
    // that the size is unchanged.
    ASSERT_TRUE(SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER));
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, x);
    EXPECT_EQ(rect.top, y);
    EXPECT_EQ(rect.right - rect.left, width);
    EXPECT_EQ(rect.bottom - rect.top, height);

    // The icon message goes through the procedure and is accepted.
    HICON icon = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), "GAMEICON", IMAGE_ICON, 32, 32, 0));
    EXPECT_NE(icon, nullptr);
    SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    // WM_SETICON returns the icon set before, so clearing it with 0 reveals whether the first
    // message was stored.
    EXPECT_EQ(SendMessageA(window, WM_SETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(icon));
    EXPECT_EQ(g_seen, (std::vector<UINT>{WM_SETICON, WM_SETICON}));
    DestroyWindow(window);
    MSG msg;
    // Fetches the quit message that destroying the window has posted.
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
}

TEST_F(WindowlessTest, CreationFailures)
{
    platform::fault::failNext("CreateWindowExA");
    EXPECT_EQ(create(), nullptr);
    EXPECT_EQ(CreateWindowExA(0, "no such class", "", WS_CAPTION, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);

    // The name is taken by testClass, which SetUp has already called, so a second registration
    // must give 0.
    WNDCLASSEXA again{};
    again.cbSize = sizeof again;
    again.lpfnWndProc = recordingProc;
    again.lpszClassName = "window test";
    EXPECT_EQ(RegisterClassExA(&again), 0); // already registered
    // None of the failed attempts may reach the window procedure.
    EXPECT_TRUE(g_seen.empty());
}
