/*
 * Wraps one Xlib connection for the tests: screenshots are read pixel by pixel through a window's
 * visual or taken from the xwd and convert tools, and test windows are made and changed with a
 * sync after each request. Every wait goes through wait_until, which asks its condition again
 * after each batch of events that take_events pulls from the connection, until a steady-clock
 * deadline. Waits for windows select structure or property events so that changes wake them, and
 * watch_drawing adds a Damage record of the root whose notifications set drawn_ for
 * wait_for_drawing to consume.
 */
#include "x_display.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

namespace vantorell::end_to_end {
namespace {

// Xlib's default handler ends the whole test process on any protocol error.
int ignore_error(Display*, XErrorEvent*) { return 0; }

// One channel of a pixel as 0 to 255, by the visual's mask for it (5 or 6 bits on a 16-bit
// display, 8 on a 24-bit one).
int channel(unsigned long value, unsigned long mask) {
    // A zero mask would keep the shift loop below from ending.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    // Scales the field to 0 to 255: with the red mask 0xF800 of a 16-bit visual, shift is 11 and
    // most is 31, so a field of 31 gives 255 and one of 16 gives 16*255/31 = 131.
    const unsigned long most = mask >> shift;
    return static_cast<int>(((value & mask) >> shift) * 255 / most);
}

Pixel pixel_of(unsigned long value, const Visual* visual) {
    return Pixel{channel(value, visual->red_mask), channel(value, visual->green_mask),
                 channel(value, visual->blue_mask)};
}

}  // namespace

std::optional<XDisplay> XDisplay::open(const char* name) {
    // Without a name or DISPLAY, XOpenDisplay has nothing to connect to, so it is not tried.
    if (!name && !std::getenv("DISPLAY")) return std::nullopt;
    // A server busy with the connections of a program that just ended may turn one away.
    Display* display = nullptr;
    // Up to 20 tries, 100 ms apart: about two seconds in all.
    for (int attempt = 0; attempt < 20 && !display; ++attempt) {
        display = XOpenDisplay(name);
        if (!display) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!display) return std::nullopt;
    // The handler is process-wide, so it holds for every connection in the tests.
    XSetErrorHandler(ignore_error);  // windows of the program may go at any time
    return XDisplay(display);
}

// The moved-from object keeps a null display, so its destructor does nothing.
XDisplay::XDisplay(XDisplay&& other) noexcept
    : display_(std::exchange(other.display_, nullptr)),
      damage_(std::exchange(other.damage_, 0)),
      damage_event_base_(other.damage_event_base_),
      drawn_(other.drawn_) {}

XDisplay::~XDisplay() {
    if (!display_) return;
    if (damage_) XDamageDestroy(display_, damage_);
    XCloseDisplay(display_);
}

int XDisplay::width() const { return DisplayWidth(display_, DefaultScreen(display_)); }
int XDisplay::height() const { return DisplayHeight(display_, DefaultScreen(display_)); }

Screenshot XDisplay::screenshot() const { return screenshot(DefaultRootWindow(display_)); }

Screenshot XDisplay::screenshot(Window window) const {
    Screenshot shot;
    XWindowAttributes attributes{};
    // An unreadable window gives an empty 0 by 0 screenshot.
    if (!XGetWindowAttributes(display_, window, &attributes)) return shot;
    shot.width_ = attributes.width;
    shot.height_ = attributes.height;
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(shot.width_),
                              static_cast<unsigned>(shot.height_), AllPlanes, ZPixmap);
    // Sized before the image is checked, so a failed XGetImage still gives every pixel, all black.
    shot.pixels_.resize(static_cast<std::size_t>(shot.width_ * shot.height_));
    if (!image) return shot;
    const Visual* visual = attributes.visual;
    for (int y = 0; y < shot.height_; ++y) {
        for (int x = 0; x < shot.width_; ++x) {
            unsigned long value = XGetPixel(image, x, y);
            shot.pixels_[static_cast<std::size_t>(y * shot.width_ + x)] = pixel_of(value, visual);
        }
    }
    XDestroyImage(image);
    return shot;
}

Pixel XDisplay::pixel_at(int x, int y) const {
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return {};
    const Pixel pixel =
        pixel_of(XGetPixel(image, 0, 0), DefaultVisual(display_, DefaultScreen(display_)));
    XDestroyImage(image);
    return pixel;
}

std::optional<Screenshot> XDisplay::xwd_screenshot() const {
    // Raw 8-bit RGB rows of the whole screen.
    const std::string command = std::string("xwd -root -silent -display '") +
                                DisplayString(display_) + "' | convert xwd:- -depth 8 rgb:-";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string rgb;
    char chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        rgb.append(chunk, got);
    Screenshot shot;
    shot.width_ = width();
    shot.height_ = height();
    const auto count = static_cast<std::size_t>(shot.width_ * shot.height_);
    // The output must be exactly three bytes a pixel: 1024 by 768 needs 2359296 bytes; a short
    // read or a failed tool gives nothing.
    if (::pclose(pipe) != 0 || rgb.size() != count * 3) return std::nullopt;
    shot.pixels_.resize(count);
    const auto* bytes = reinterpret_cast<const unsigned char*>(rgb.data());
    for (std::size_t i = 0; i < count; ++i)
        shot.pixels_[i] = Pixel{bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2]};
    return shot;
}

Window XDisplay::create_host(int width, int height) {
    Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0,
                                        static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, 0, 0);
    XMapWindow(display_, window);
    // The sync makes sure the window exists on the server before its id is handed to the program.
    XSync(display_, False);
    return window;
}

void XDisplay::destroy(Window window) {
    XDestroyWindow(display_, window);
    // Each change is synced so the program sees it before the test goes on.
    XSync(display_, False);
}

void XDisplay::resize(Window window, int width, int height) {
    XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
}

std::optional<VisualID> XDisplay::visual_of(Window window) const {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes)) return std::nullopt;
    return XVisualIDFromVisual(attributes.visual);
}

std::optional<int> XDisplay::depth_of(Window window) const {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes)) return std::nullopt;
    return attributes.depth;
}

void XDisplay::watch_drawing() {
    // Calling it again keeps the first record.
    if (damage_) return;
    int error_base = 0;
    // Without the Damage extension damage_ stays 0, and wait_for_drawing then returns false at
    // once.
    if (!XDamageQueryExtension(display_, &damage_event_base_, &error_base)) return;
    // The root's record holds the drawing in every window on the screen.
    damage_ = XDamageCreate(display_, DefaultRootWindow(display_), XDamageReportNonEmpty);
    XSync(display_, False);
}

bool XDisplay::wait_for_drawing(std::chrono::steady_clock::time_point deadline) {
    while (!drawn_) {
        // A drawing already noted is taken without waiting; the flag is cleared so the next call
        // needs new drawing.
        if (!damage_ || !take_events(deadline)) return false;
    }
    drawn_ = false;
    return true;
}

bool XDisplay::take_events(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // A deadline already passed ends the wait even when events are queued.
    if (left.count() <= 0) return false;
    pollfd entry{.fd = ConnectionNumber(display_), .events = POLLIN, .revents = 0};
    // Events already queued by Xlib are taken without polling, since the socket may hold nothing
    // more.
    if (XPending(display_) == 0 && ::poll(&entry, 1, static_cast<int>(left.count())) <= 0)
        return false;
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        // Other events are dropped here: they serve only to wake the waiting condition.
        if (damage_ && event.type == damage_event_base_ + XDamageNotify) {
            // Emptied, so that the next drawing is reported again.
            XDamageSubtract(display_, damage_, None, None);
            drawn_ = true;
        }
    }
    return true;
}

bool XDisplay::wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    // The sync puts event selections made just before into effect and brings in the events they
    // cause.
    XSync(display_, False);
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // A condition that already holds returns true without taking any event.
    while (!done()) {
        if (!take_events(deadline)) return false;
    }
    return true;
}

std::optional<Window> XDisplay::wait_for_child(
    Window parent, const std::function<bool(Window, const XWindowAttributes&)>& test,
    std::chrono::milliseconds timeout, bool viewable) {
    // Looked at again after each structure change below the parent.
    XSelectInput(display_, parent, SubstructureNotifyMask);
    // Set by the condition; the result of wait_until is not needed since found tells it.
    std::optional<Window> found;
    wait_until(
        [&] {
            Window root = 0;
            Window parent_of_parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            // XQueryTree lists children from the bottom of the stack to the top, so the first
            // match is the lowest one.
            if (XQueryTree(display_, parent, &root, &parent_of_parent, &children, &count)) {
                for (unsigned i = 0; i < count && !found; ++i) {
                    XWindowAttributes attributes{};
                    if (XGetWindowAttributes(display_, children[i], &attributes) &&
                        (!viewable || attributes.map_state == IsViewable) &&
                        test(children[i], attributes))
                        found = children[i];
                }
                // A window with no children may leave the list null.
                if (children) XFree(children);
            }
            return found.has_value();
        },
        timeout);
    return found;
}

std::optional<Window> XDisplay::wait_for_mapped_child(Window window,
                                                      std::chrono::milliseconds timeout) {
    return wait_for_child(
        window, [](Window, const XWindowAttributes&) { return true; }, timeout);
}

std::optional<Area> XDisplay::wait_for_window(const std::string& title,
                                              std::chrono::milliseconds timeout) {
    std::optional<Area> area;
    auto titled = [&](Window window, const XWindowAttributes& attributes) {
        const bool same = has_title(window, title);
        // Taken from the same attributes the test saw; since the parent is the root, x and y are
        // screen positions.
        if (same) area = Area{attributes.x, attributes.y, attributes.width, attributes.height};
        return same;
    };
    if (!wait_for_child(DefaultRootWindow(display_), titled, timeout)) return std::nullopt;
    return area;
}

std::optional<Window> XDisplay::wait_for_window_made(const std::string& title,
                                                     std::chrono::milliseconds timeout) {
    return wait_for_child(
        DefaultRootWindow(display_),
        [&](Window window, const XWindowAttributes&) {
            // Untitled windows get PropertyChangeMask, so that a title set later sends a
            // PropertyNotify that wakes the wait.
            if (has_title(window, title)) return true;
            // A window gets its title after it is made: look again when it does.
            XSelectInput(display_, window, PropertyChangeMask);
            return false;
        },
        timeout, false);
}

bool XDisplay::has_title(Window window, const std::string& title) const {
    char* name = nullptr;
    // XFetchName reads WM_NAME; a window without one never matches.
    if (!XFetchName(display_, window, &name) || !name) return false;
    const bool same = title == name;
    XFree(name);
    return same;
}

bool XDisplay::wait_for_root_property(const char* name, std::chrono::milliseconds timeout) {
    Window root = DefaultRootWindow(display_);
    XSelectInput(display_, root, PropertyChangeMask);
    // With only_if_exists False the atom is made when the server has none, so the request below
    // always names a valid one.
    Atom property = XInternAtom(display_, name, False);
    return wait_until(
        [&] {
            Atom type = None;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            // A zero-length read fetches no data, only the type, which is None while the property
            // is absent.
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
    // No image counts as a visible cursor.
    if (!image) return false;
    bool hidden = true;
    for (int i = 0; i < image->width * image->height; ++i)
        if ((image->pixels[i] >> 24) & 0xFF) hidden = false;
    XFree(image);
    return hidden;
}

}  // namespace vantorell::end_to_end
