#pragma once

// The test's own connection to the display the program runs on: pictures of the screen,
// windows that play a screensaver host's part, and the pointer's current cursor image.

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vantorell::end_to_end {

struct Pixel {
    int r = 0;
    int g = 0;
    int b = 0;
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
    int width() const;
    int height() const;

    // A mapped top-level window of this size, as a host's preview area.
    Window create_host(int width, int height);
    void destroy(Window window);
    // The first child of window that is mapped, waiting for it until the deadline.
    std::optional<Window> wait_for_mapped_child(Window window, std::chrono::milliseconds timeout);
    std::optional<std::pair<int, int>> size_of(Window window) const;
    // Waits until the root window has this property, set by a client such as a
    // screensaver daemon once it is ready.
    bool wait_for_root_property(const char* name, std::chrono::milliseconds timeout);
    // Whether the cursor that the pointer shows now is fully transparent.
    bool cursor_is_hidden() const;

private:
    explicit XDisplay(Display* display) : display_(display) {}
    // Asks done() again after each event the connection gets, until it holds or the
    // deadline passes.
    bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    Display* display_;
};

}  // namespace vantorell::end_to_end
