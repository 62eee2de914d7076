#include "sdl_clock_window.h"

#include <algorithm>

#include <SDL.h>

#include <X11/Xlib.h>

#include "x11_error_trap.h"
#include "sdl_x11_handles.h"

namespace vantorell {

namespace {

// Whether the X window behind an SDL window is still there: another client may destroy it.
bool still_exists(SDL_Window* window) {
    auto handles = x11_handles(window);
    if (!handles.ok()) return true;
    X11ErrorTrap trap(handles->display);
    XWindowAttributes attributes{};
    const bool answered = XGetWindowAttributes(handles->display, handles->window, &attributes) != 0;
    return !trap.first_error() && answered;
}

}  // namespace

SdlClockWindow::SdlClockWindow(SDL_Window* window, std::unique_ptr<PreviewChildWindow> child)
    : child_(std::move(child)), window_(window), owner_(std::this_thread::get_id()) {}

SdlClockWindow::~SdlClockWindow() {
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    child_.reset();
}

void SdlClockWindow::show() {
    // SDL would also take the keyboard focus from the host; the child is simply mapped.
    // SDL waits without end for the mapping of a window that another client has destroyed;
    // the loop then sees the destruction and ends the run.
    if (child_) {
        child_->map();
    } else if (still_exists(window_)) {
        SDL_ShowWindow(window_);
    }
}

Result<NativeWindowHandle> SdlClockWindow::window_handle() const {
    if (std::this_thread::get_id() != owner_) {
        return make_error(
            "the window handle is only available on the thread that created the window");
    }
    auto handles = x11_handles(window_);
    if (!handles.ok()) return std::move(handles).take_error();
    return NativeWindowHandle{handles->window};
}

Result<NativeDisplayHandle> SdlClockWindow::display_handle() const {
    auto handles = x11_handles(window_);
    if (!handles.ok()) return std::move(handles).take_error();
    return NativeDisplayHandle{handles->display};
}

WindowSize SdlClockWindow::inner_size() const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(window_, &width, &height);
    return WindowSize{static_cast<std::uint32_t>(std::max(width, 0)),
                      static_cast<std::uint32_t>(std::max(height, 0))};
}

double SdlClockWindow::scale_factor() const {
    int logical_width = 0;
    int logical_height = 0;
    SDL_GetWindowSize(window_, &logical_width, &logical_height);
    const WindowSize pixels = inner_size();
    if (logical_width <= 0 || pixels.width == 0) return 1.0;
    return static_cast<double>(pixels.width) / logical_width;
}

}  // namespace vantorell
