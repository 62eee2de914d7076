#pragma once

// A ClockWindow over an SDL2 window on X11.

#include <memory>
#include <thread>

#include "clock_window.h"

struct SDL_Window;

namespace vantorell {

class SdlClockWindow final : public ClockWindow {
public:
    // Takes over the window (destroyed with this object); call on the thread that made it.
    explicit SdlClockWindow(SDL_Window* window);
    ~SdlClockWindow() override;
    SdlClockWindow(const SdlClockWindow&) = delete;
    SdlClockWindow& operator=(const SdlClockWindow&) = delete;

    Result<NativeWindowHandle> window_handle() const override;
    Result<NativeDisplayHandle> display_handle() const override;
    WindowSize inner_size() const override;
    double scale_factor() const override;

    SDL_Window* sdl_window() const { return window_; }

private:
    SDL_Window* window_;
    std::thread::id owner_;
};

}  // namespace vantorell
