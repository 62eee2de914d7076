#pragma once

// The CPU pixel presenter over SDL's window surface (SDL_GetWindowSurface and
// SDL_UpdateWindowSurface), which is what an SDL-made ClockWindow offers; SDL copies the
// buffer to the X11 window itself. The buffer is always 0x00RRGGBB: on a display of another
// depth SDL converts it into the window surface's format.

#include <memory>

#include "clock_window.h"
#include "renderer/pixel_surface.h"
#include "renderer/sdl_xrgb_frame.h"

struct SDL_Window;

namespace vantorell::renderer {

class SdlPixelSurface final : public PixelSurface {
public:
    // The window must be an SdlClockWindow; call on the thread that made it. The surface
    // keeps a reference to the window. Errors are the reason alone.
    static Result<std::unique_ptr<SdlPixelSurface>> create(std::shared_ptr<ClockWindow> window);

    Result<void> resize(std::uint32_t width, std::uint32_t height) override;
    Result<PixelBuffer> buffer() override;
    Result<void> present() override;

    ~SdlPixelSurface() override = default;
    SdlPixelSurface(const SdlPixelSurface&) = delete;
    SdlPixelSurface& operator=(const SdlPixelSurface&) = delete;

private:
    SdlPixelSurface(std::shared_ptr<ClockWindow> window, SDL_Window* sdl_window);

    std::shared_ptr<ClockWindow> window_;
    SDL_Window* sdl_window_;
    SdlXrgbFrame frame_;
};

}  // namespace vantorell::renderer
