#pragma once

// Catches X protocol errors while a window that another client may have destroyed is looked
// at (by the graphics interface, or by the window code): Xlib's default handler ends the
// process on an error such as BadWindow.

#include <optional>
#include <string>

namespace vantorell {

class X11ErrorTrap {
public:
    // `display` is an Xlib Display*; the trap is process-wide while it lives (one at a time).
    explicit X11ErrorTrap(void* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits until the server has answered every request so far; the first error seen, as
    // Xlib words it.
    std::optional<std::string> first_error();

private:
    void* display_;
    void* previous_handler_;
};

}  // namespace vantorell
