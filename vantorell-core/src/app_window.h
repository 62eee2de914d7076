#pragma once

// The window as the application object drives it, and what it is made from.

#include <cstdint>
#include <optional>
#include <string>

#include "clock_window.h"

namespace vantorell {

struct WindowAttributes {
    std::string title;
    // Either a logical or a physical inner size.
    std::optional<WindowSize> physical_size;
    double logical_width = 800.0;
    double logical_height = 600.0;
    bool visible = false;
    // A native parent window (an X11 window id): the new window becomes its child.
    std::optional<std::uint64_t> parent;
    std::optional<std::pair<std::int32_t, std::int32_t>> position;
    bool decorations = true;
    // Borderless full screen on the current monitor, made at the monitor's size.
    bool fullscreen = false;
};

class AppWindow : public ClockWindow {
public:
    // Makes the window visible; it is never hidden again.
    virtual void show() = 0;
};

}  // namespace vantorell
