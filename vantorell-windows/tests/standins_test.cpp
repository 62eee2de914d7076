#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>

#include "win32_standins/client_rect.h"
#include "win32_standins/console.h"
#include "win32_standins/cursor.h"
#include "win32_standins/dpi.h"

namespace vantorell::win32 {
namespace {

// Each show_cursor call returns the counter after its change, and the counter carries over between
// calls, so order matters: two hides from 0 give -1 then -2, and two shows bring it back to 0.
TEST(SmallStandins, ConsoleCursorCounterAndDpi) {
    EXPECT_EQ(attach_console(ATTACH_PARENT_PROCESS), 1);
    EXPECT_EQ(attach_console(1234), 0);
    EXPECT_EQ(show_cursor(false), -1);
    EXPECT_EQ(show_cursor(false), -2);
    EXPECT_EQ(show_cursor(true), -1);
    EXPECT_EQ(show_cursor(true), 0);
    EXPECT_EQ(set_process_dpi_aware(), 1);
}

TEST(ClientRect, SizeOfAWindowAndFailureForIdsThatNameNone) {
    RECT rect;
    // Window id 0 and a null output pointer both return 0, and both are checked before any display
    // is opened here.
    EXPECT_EQ(get_client_rect(0, &rect), 0);
    EXPECT_EQ(get_client_rect(0x1234, nullptr), 0);
    // Skips when DISPLAY is unset or the server cannot be opened, so the test still passes without
    // an X display.
    Display* display = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
    if (!display) GTEST_SKIP() << "no X display";
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 123, 45, 0,
                                        0, 0);
    // XSync waits until the server has created the window before get_client_rect asks for it.
    XSync(display, False);
    ASSERT_EQ(get_client_rect(window, &rect), 1);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 123);
    EXPECT_EQ(rect.bottom, 45);
    // An id of no window fails and the process goes on.
    EXPECT_EQ(get_client_rect(0x1FFFFFFE, &rect), 0);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

}  // namespace
}  // namespace vantorell::win32
