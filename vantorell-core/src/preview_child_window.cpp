#include "preview_child_window.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include <X11/Xlib.h>

#include "x11_error_trap.h"

namespace vantorell {

namespace {

unsigned int side(std::uint32_t value) {
    return std::clamp<std::uint32_t>(value, 1, std::numeric_limits<std::int16_t>::max());
}

}  // namespace

Result<std::unique_ptr<PreviewChildWindow>> PreviewChildWindow::create(std::uint64_t parent,
                                                                       WindowSize size) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return make_error("cannot connect to the X server");
    if (parent > std::numeric_limits<std::uint32_t>::max()) {
        XCloseDisplay(display);
        return make_error(fmt::format("{} is not an X window", parent));
    }
    Window child = 0;
    std::optional<std::string> failure;
    {
        X11ErrorTrap trap(display);
        XSetWindowAttributes attributes{};
        attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
        attributes.event_mask = 0;
        child = XCreateWindow(display, static_cast<Window>(parent), 0, 0, side(size.width),
                              side(size.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                              CWBackPixel | CWEventMask, &attributes);
        if (child != 0) {
            XSelectInput(display, static_cast<Window>(parent), StructureNotifyMask);
            XSelectInput(display, child, StructureNotifyMask);
        }
        failure = trap.first_error();
    }
    if (failure) {
        XCloseDisplay(display);
        return make_error(fmt::format("the host window {} cannot be used: {}", parent, *failure));
    }
    return std::unique_ptr<PreviewChildWindow>(new PreviewChildWindow(display, parent, child));
}

void PreviewChildWindow::map() {
    auto* display = static_cast<Display*>(display_);
    XMapWindow(display, window_);
    XSync(display, False);
}

int PreviewChildWindow::fd() const { return ConnectionNumber(static_cast<Display*>(display_)); }

bool PreviewChildWindow::host_destroyed() {
    auto* display = static_cast<Display*>(display_);
    while (XEventsQueued(display, QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == DestroyNotify &&
            (event.xdestroywindow.window == static_cast<Window>(parent_) ||
             event.xdestroywindow.window == window_)) {
            host_destroyed_ = true;
        }
    }
    return host_destroyed_;
}

PreviewChildWindow::~PreviewChildWindow() {
    auto* display = static_cast<Display*>(display_);
    {
        // The host may have destroyed it already, with its own window.
        X11ErrorTrap trap(display);
        XDestroyWindow(display, window_);
        (void)trap.first_error();
    }
    XCloseDisplay(display);
}

}  // namespace vantorell
