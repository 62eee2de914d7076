#pragma once

// A ClockWindow over an SDL2 window on X11.

#include <memory>
#include <thread>

#include "app_window.h"
#include "preview_child_window.h"

struct SDL_Window;

namespace vantorell {

class SdlClockWindow final : public AppWindow {
public:
    // Takes over the window (destroyed with this object); call on the thread that made it.
    // A preview's child window is destroyed after the SDL window that took it over.
    explicit SdlClockWindow(SDL_Window* window,
                            std::unique_ptr<PreviewChildWindow> child = nullptr);
    ~SdlClockWindow() override;
    SdlClockWindow(const SdlClockWindow&) = delete;
    SdlClockWindow& operator=(const SdlClockWindow&) = delete;

    Result<NativeWindowHandle> window_handle() const override;
    Result<NativeDisplayHandle> display_handle() const override;
    WindowSize inner_size() const override;
    double scale_factor() const override;
    void show() override;

    SDL_Window* sdl_window() const { return window_; }

    // The host's window of a preview, if any.
    PreviewChildWindow* preview_child() const { return child_.get(); }

private:
    std::unique_ptr<PreviewChildWindow> child_;
    SDL_Window* window_;
    std::thread::id owner_;
};

}  // namespace vantorell
