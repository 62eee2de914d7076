#pragma once

// The test's own connection to the display the program runs on: pictures of the screen and
// of what is drawn on it, windows that play a screensaver host's part, the program's own
// windows, and the pointer's current cursor image.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantorell::end_to_end {

struct Pixel {
    int r = 0;
    int g = 0;
    int b = 0;
};

// Where a window stands on the screen.
struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class Screenshot {
public:
    int width() const { return width_; }
    int height() const { return height_; }
    Pixel at(int x, int y) const { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }

private:
    friend class XDisplay;
    int width_ = 0;
    int height_ = 0;
    std::vector<Pixel> pixels_;
};

class XDisplay {
public:
    // The display named (DISPLAY's when none); nothing without one.
    static std::optional<XDisplay> open(const char* name = nullptr);
    XDisplay(XDisplay&& other) noexcept;
    XDisplay& operator=(XDisplay&&) = delete;
    ~XDisplay();

    Screenshot screenshot() const;
    // What the window shows (its children included), read through its own visual.
    Screenshot screenshot(Window window) const;
    // One pixel of the screen: read in far less time than a screenshot, at a known instant.
    Pixel pixel_at(int x, int y) const;
    // The screen as `xwd -root` composes it, window by window through each one's colormap,
    // as screen-capture tools of X do; nothing when the tools fail.
    std::optional<Screenshot> xwd_screenshot() const;
    int width() const;
    int height() const;
    Window root() const { return DefaultRootWindow(display_); }

    // From now on, notes anything drawn anywhere on the screen.
    void watch_drawing();
    // Waits until something was drawn since the last call (or since watch_drawing); false
    // at the deadline.
    bool wait_for_drawing(std::chrono::steady_clock::time_point deadline);

    // A mapped top-level window of this size, as a host's preview area.
    Window create_host(int width, int height);
    void destroy(Window window);
    void resize(Window window, int width, int height);
    // The visual a window was made with, and its depth.
    std::optional<VisualID> visual_of(Window window) const;
    std::optional<int> depth_of(Window window) const;
    // The first child of window that is mapped, waiting for it until the deadline.
    std::optional<Window> wait_for_mapped_child(Window window, std::chrono::milliseconds timeout);
    // Where a viewable top-level window with this title stands, waiting for it until the
    // deadline.
    std::optional<Area> wait_for_window(const std::string& title,
                                        std::chrono::milliseconds timeout);
    // A top-level window with this title as soon as it is made, mapped or not.
    std::optional<Window> wait_for_window_made(const std::string& title,
                                               std::chrono::milliseconds timeout);
    std::optional<std::pair<int, int>> size_of(Window window) const;
    // Waits until the root window has this property, set by a client such as a
    // screensaver daemon once it is ready.
    bool wait_for_root_property(const char* name, std::chrono::milliseconds timeout);
    // Whether the cursor that the pointer shows now is fully transparent.
    bool cursor_is_hidden() const;

private:
    explicit XDisplay(Display* display) : display_(display) {}
    // Takes in every event that comes until the deadline or the first wait with events;
    // false at the deadline.
    bool take_events(std::chrono::steady_clock::time_point deadline);
    // Asks done() again after each batch of events the connection gets, until it holds or
    // the deadline passes.
    bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // The first child of parent (viewable, unless told otherwise) that also passes the
    // test, waiting for one until the deadline.
    std::optional<Window> wait_for_child(
        Window parent, const std::function<bool(Window, const XWindowAttributes&)>& test,
        std::chrono::milliseconds timeout, bool viewable = true);
    bool has_title(Window window, const std::string& title) const;

    Display* display_;
    Damage damage_ = 0;  // the screen's drawing record, once watched
    int damage_event_base_ = 0;
    bool drawn_ = false;  // drawing seen since the last wait for it
};

}  // namespace vantorell::end_to_end
