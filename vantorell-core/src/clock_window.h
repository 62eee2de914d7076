#pragma once

// The window as renderers, surfaces and presenters see it, so that nothing but the
// application object depends on the window library. Shared by reference counting
// (std::shared_ptr) between the application and whatever draws into the window.

#include <cstdint>

#include "result.h"

namespace vantorell {

// The native window: an X11 window id.
struct NativeWindowHandle {
    unsigned long x11_window = 0;
};

// The native display: an X11 connection (an Xlib Display*).
struct NativeDisplayHandle {
    void* x11_display = nullptr;
};

struct WindowSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

class ClockWindow {
public:
    virtual ~ClockWindow() = default;

    // Only on the thread that created the window; elsewhere an error says it is unavailable.
    virtual Result<NativeWindowHandle> window_handle() const = 0;
    virtual Result<NativeDisplayHandle> display_handle() const = 0;
    // The client area in physical pixels.
    virtual WindowSize inner_size() const = 0;
    virtual double scale_factor() const = 0;
};

}  // namespace vantorell
