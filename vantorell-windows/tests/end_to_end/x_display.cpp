#include "x_display.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

namespace vantorell::end_to_end {
namespace {

int ignore_error(Display*, XErrorEvent*) { return 0; }

// One channel of a pixel as 0 to 255, by the visual's mask for it (5 or 6 bits on a 16-bit
// display, 8 on a 24-bit one).
int channel(unsigned long value, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long most = mask >> shift;
    return static_cast<int>(((value & mask) >> shift) * 255 / most);
}

}  // namespace

std::optional<XDisplay> XDisplay::open(const char* name) {
    if (!name && !std::getenv("DISPLAY")) return std::nullopt;
    // A server busy with the connections of a program that just ended may turn one away.
    Display* display = nullptr;
    for (int attempt = 0; attempt < 20 && !display; ++attempt) {
        display = XOpenDisplay(name);
        if (!display) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!display) return std::nullopt;
    XSetErrorHandler(ignore_error);  // windows of the program may go at any time
    return XDisplay(display);
}

XDisplay::XDisplay(XDisplay&& other) noexcept
    : display_(std::exchange(other.display_, nullptr)) {}

XDisplay::~XDisplay() {
    if (display_) XCloseDisplay(display_);
}

int XDisplay::width() const { return DisplayWidth(display_, DefaultScreen(display_)); }
int XDisplay::height() const { return DisplayHeight(display_, DefaultScreen(display_)); }

Screenshot XDisplay::screenshot() const {
    Screenshot shot;
    shot.width_ = width();
    shot.height_ = height();
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), 0, 0,
                              static_cast<unsigned>(shot.width_),
                              static_cast<unsigned>(shot.height_), AllPlanes, ZPixmap);
    shot.pixels_.resize(static_cast<std::size_t>(shot.width_ * shot.height_));
    if (!image) return shot;
    const Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
    for (int y = 0; y < shot.height_; ++y) {
        for (int x = 0; x < shot.width_; ++x) {
            unsigned long value = XGetPixel(image, x, y);
            shot.pixels_[static_cast<std::size_t>(y * shot.width_ + x)] =
                Pixel{channel(value, visual->red_mask), channel(value, visual->green_mask),
                      channel(value, visual->blue_mask)};
        }
    }
    XDestroyImage(image);
    return shot;
}

Window XDisplay::create_host(int width, int height) {
    Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0,
                                        static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, 0, 0);
    XMapWindow(display_, window);
    XSync(display_, False);
    return window;
}

void XDisplay::destroy(Window window) {
    XDestroyWindow(display_, window);
    XSync(display_, False);
}

bool XDisplay::wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    XSync(display_, False);
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // Sleep until the connection gets the next event.
        pollfd entry{.fd = ConnectionNumber(display_), .events = POLLIN, .revents = 0};
        if (XPending(display_) == 0) ::poll(&entry, 1, static_cast<int>(left.count()));
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
        }
    }
    return true;
}

std::optional<Window> XDisplay::wait_for_mapped_child(Window window,
                                                      std::chrono::milliseconds timeout) {
    XSelectInput(display_, window, SubstructureNotifyMask);
    std::optional<Window> mapped;
    wait_until(
        [&] {
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (XQueryTree(display_, window, &root, &parent, &children, &count)) {
                for (unsigned i = 0; i < count && !mapped; ++i) {
                    XWindowAttributes attributes{};
                    if (XGetWindowAttributes(display_, children[i], &attributes) &&
                        attributes.map_state == IsViewable)
                        mapped = children[i];
                }
                if (children) XFree(children);
            }
            return mapped.has_value();
        },
        timeout);
    return mapped;
}

bool XDisplay::wait_for_root_property(const char* name, std::chrono::milliseconds timeout) {
    Window root = DefaultRootWindow(display_);
    XSelectInput(display_, root, PropertyChangeMask);
    Atom property = XInternAtom(display_, name, False);
    return wait_until(
        [&] {
            Atom type = None;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            bool present = XGetWindowProperty(display_, root, property, 0, 0, False,
                                              AnyPropertyType, &type, &format, &items, &after,
                                              &data) == Success &&
                           type != None;
            if (data) XFree(data);
            return present;
        },
        timeout);
}

std::optional<std::pair<int, int>> XDisplay::size_of(Window window) const {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes)) return std::nullopt;
    return std::pair{attributes.width, attributes.height};
}

bool XDisplay::cursor_is_hidden() const {
    XFixesCursorImage* image = XFixesGetCursorImage(display_);
    if (!image) return false;
    bool hidden = true;
    for (int i = 0; i < image->width * image->height; ++i)
        if ((image->pixels[i] >> 24) & 0xFF) hidden = false;
    XFree(image);
    return hidden;
}

}  // namespace vantorell::end_to_end
