/*
 * Creates an Xlib child window inside the screensaver host's window on a connection of its own,
 * keeps it at the host's size, and removes it again. create opens the connection, watches the host
 * for structure events, reads the host's size and visual under an error trap, and makes the child,
 * with a colormap of its own when window_visual picks a visual. The owner maps the child, then
 * calls follow_host whenever fd() is readable. follow_host drains the queued events, records a
 * destroyed host and hands the last size to take_size. The destructor destroys the child under a
 * trap, frees the colormap and closes the connection.
 */
#include "preview_child_window.h"

#include <algorithm>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include <X11/Xlib.h>

#include "window_visual.h"
#include "x11_error_trap.h"

namespace vantorell {

namespace {

// Keeps a side between 1 and 32767, the largest signed 16-bit value: 0 becomes 1, and 40000
// becomes 32767.
unsigned int side(std::uint32_t value) {
    return std::clamp<std::uint32_t>(value, 1, std::numeric_limits<std::int16_t>::max());
}

}  // namespace

Result<std::unique_ptr<PreviewChildWindow>> PreviewChildWindow::create(std::uint64_t parent,
                                                                       WindowSize size) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return make_error("cannot connect to the X server");
    // X window ids fit in 32 bits, so a parent such as 4294967296 is refused before any request is
    // sent, and the connection opened above is closed first.
    if (parent > std::numeric_limits<std::uint32_t>::max()) {
        XCloseDisplay(display);
        return make_error(fmt::format("{} is not an X window", parent));
    }
    const auto host = static_cast<Window>(parent);
    Window child = 0;
    Colormap colormap = 0;
    std::optional<std::string> failure;
    {
        // Errors from the requests in this block go to the trap rather than to Xlib's default
        // handler. The first of them is kept as failure.
        X11ErrorTrap trap(display);
        // Watched before its size is read: no later change goes unseen.
        XSelectInput(display, host, StructureNotifyMask);
        XWindowAttributes host_attributes{};
        std::optional<VisualTraits> chosen;
        // When the host's attributes can be read, its current size replaces `size`, and its visual
        // is offered to window_visual. When they cannot, `size` and the parent's visual stay, and
        // the trap holds the error.
        if (XGetWindowAttributes(display, host, &host_attributes) != 0) {
            size = WindowSize{side(static_cast<std::uint32_t>(host_attributes.width)),
                              side(static_cast<std::uint32_t>(host_attributes.height))};
            chosen = window_visual(display, XVisualIDFromVisual(host_attributes.visual));
        }
        XSetWindowAttributes values{};
        values.background_pixel = BlackPixel(display, DefaultScreen(display));
        values.event_mask = 0;
        unsigned long mask = CWBackPixel | CWEventMask;
        int depth = CopyFromParent;
        Visual* visual = CopyFromParent;
        if (chosen) {
            // Of another depth than its parent: a colormap and a border of its own, and
            // black is 0 in any TrueColor visual.
            visual = static_cast<Visual*>(chosen->visual);
            depth = chosen->depth;
            // The colormap is created against the root window, so it does not depend on the host.
            // CWColormap then gives it to the child.
            colormap = XCreateColormap(display, DefaultRootWindow(display), visual, AllocNone);
            values.colormap = colormap;
            values.border_pixel = 0;
            values.background_pixel = 0;
            mask |= CWColormap | CWBorderPixel;
        }
        child = XCreateWindow(display, host, 0, 0, side(size.width), side(size.height), 0, depth,
                              InputOutput, visual, mask, &values);
        // The child's own structure events are watched too, so its destruction also reaches
        // follow_host.
        if (child != 0) XSelectInput(display, child, StructureNotifyMask);
        // Any error from the requests above, a missing host included, makes create fail.
        failure = trap.first_error();
    }
    if (failure) {
        XCloseDisplay(display);  // frees the colormap, if made
        return make_error(fmt::format("the host window {} cannot be used: {}", parent, *failure));
    }
    // The size is clamped again so that it matches what XCreateWindow was given, even when the
    // host's attributes could not be read.
    return std::unique_ptr<PreviewChildWindow>(new PreviewChildWindow(
        display, parent, child, colormap, WindowSize{side(size.width), side(size.height)}));
}

void PreviewChildWindow::map() {
    auto* display = static_cast<Display*>(display_);
    XMapWindow(display, window_);
    // XSync sends the map request and waits for the server to process it, instead of leaving it in
    // the output buffer.
    XSync(display, False);
}

int PreviewChildWindow::fd() const { return ConnectionNumber(static_cast<Display*>(display_)); }

void PreviewChildWindow::follow_host() {
    auto* display = static_cast<Display*>(display_);
    const auto host = static_cast<Window>(parent_);
    // Of the sizes that come together (a host window being dragged), only the last is taken:
    // each new size prepares the clock again.
    std::optional<WindowSize> latest;
    // QueuedAfterReading also takes in what the socket already holds, so the events that made fd()
    // readable are counted. The loop ends when the queue is empty.
    while (XEventsQueued(display, QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == DestroyNotify &&
            (event.xdestroywindow.window == host || event.xdestroywindow.window == window_)) {
            host_destroyed_ = true;
        } else if (event.type == ConfigureNotify && event.xconfigure.window == host) {
            // A negative side reads as 0, which take_size ignores.
            latest = WindowSize{static_cast<std::uint32_t>(std::max(event.xconfigure.width, 0)),
                                static_cast<std::uint32_t>(std::max(event.xconfigure.height, 0))};
        }
    }
    // Sizes are dropped once either window is gone, since there is nothing left to resize.
    if (latest && !host_destroyed_) take_size(*latest);
}

void PreviewChildWindow::take_size(WindowSize size) {
    if (size.width == 0 || size.height == 0) return;
    const WindowSize taken{side(size.width), side(size.height)};
    // The comparison is made after clamping: a host of 50000×600 reported twice gives 32767×600
    // both times, and the second call sends nothing.
    if (taken == size_) return;
    size_ = taken;
    auto* display = static_cast<Display*>(display_);
    XResizeWindow(display, window_, taken.width, taken.height);
    // XFlush sends the resize without waiting for the server.
    XFlush(display);
}

PreviewChildWindow::~PreviewChildWindow() {
    auto* display = static_cast<Display*>(display_);
    {
        // The host may have destroyed it already, with its own window.
        X11ErrorTrap trap(display);
        XDestroyWindow(display, window_);
        (void)trap.first_error();
    }
    // A colormap of 0 means create made none, so there is nothing to free.
    if (colormap_ != 0) XFreeColormap(display, colormap_);
    XCloseDisplay(display);
}

}  // namespace vantorell
