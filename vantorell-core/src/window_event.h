#pragma once

// The events of the application's window, as the application object reads them: the
// window library's events translated, with cursor positions in physical pixels of the
// whole screen.

#include <cstdint>
#include <variant>

namespace vantorell {

struct WindowResized {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
struct WindowCloseRequested {};
// The window, or the host window a preview lives in, was destroyed.
struct WindowDestroyed {};
// What was shown is lost (mapped, uncovered): the next redraw must draw.
struct WindowExposed {};
struct KeyboardInput {
    bool pressed = false;
};
// Global screen position: window-relative positions jump when the window goes full screen.
struct CursorMoved {
    double x = 0.0;
    double y = 0.0;
};
struct MouseWheel {};
struct MouseButtonInput {
    bool pressed = false;
};
struct TouchInput {};
struct RedrawRequested {};
struct OtherWindowEvent {};

using WindowEvent = std::variant<WindowResized, WindowCloseRequested, WindowDestroyed,
                                 WindowExposed, KeyboardInput, CursorMoved, MouseWheel,
                                 MouseButtonInput, TouchInput, RedrawRequested, OtherWindowEvent>;

}  // namespace vantorell
