/*
 * Reads an X window's width and height into a RECT whose origin is 0,0. Each call opens its own
 * display connection, which unique_ptr closes. A no-op error handler is installed around the
 * attribute request, so that an id naming no window gives a zero result instead of reaching the
 * process's handler.
 */
#include "win32_standins/client_rect.h"

#include <X11/Xlib.h>

#include <memory>

namespace vantorell::win32 {
namespace {

struct CloseDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

int ignore_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

BOOL get_client_rect(HWND window, RECT* rect) {
    // X window ids are 32-bit, so a larger handle cannot name a window.
    if (rect == nullptr || window == 0 || window > 0xFFFFFFFFu) return 0;
    std::unique_ptr<Display, CloseDisplay> display(XOpenDisplay(nullptr));
    if (!display) return 0;
    // The trap hands back to whatever handler the process had, once the reply is in.
    XSync(display.get(), False);
    // XSetErrorHandler is process-wide, so the previous handler is kept and put back.
    XErrorHandler previous = XSetErrorHandler(ignore_error);
    XWindowAttributes attributes{};
    Status found = XGetWindowAttributes(display.get(), static_cast<Window>(window), &attributes);
    // Waits until the request's error, if any, has been handled by ignore_error before the old
    // handler returns.
    XSync(display.get(), False);
    XSetErrorHandler(previous);
    // Zero when the id named no window, or the request failed.
    if (!found) return 0;
    *rect = RECT{0, 0, attributes.width, attributes.height};
    return 1;
}

}  // namespace vantorell::win32
