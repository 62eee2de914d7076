#pragma once

// The CPU pixel presenter over SDL's window surface (SDL_GetWindowSurface and
// SDL_UpdateWindowSurface), which is what an SDL-made ClockWindow offers; SDL copies the
// buffer to the X11 window itself.

#include <memory>

#include "clock_window.h"
#include "renderer/pixel_surface.h"

struct SDL_Window;
struct SDL_Surface;

namespace vantorell::renderer {

class SdlPixelSurface final : public PixelSurface {
public:
    // The window must be an SdlClockWindow; call on the thread that made it. The surface
    // keeps a reference to the window. Errors are the reason alone.
    static Result<std::unique_ptr<SdlPixelSurface>> create(std::shared_ptr<ClockWindow> window);

    Result<void> resize(std::uint32_t width, std::uint32_t height) override;
    Result<PixelBuffer> buffer() override;
    Result<void> present() override;

    ~SdlPixelSurface() override;
    SdlPixelSurface(const SdlPixelSurface&) = delete;
    SdlPixelSurface& operator=(const SdlPixelSurface&) = delete;

private:
    SdlPixelSurface(std::shared_ptr<ClockWindow> window, SDL_Window* sdl_window);
    void unlock();

    std::shared_ptr<ClockWindow> window_;
    SDL_Window* sdl_window_;
    SDL_Surface* locked_ = nullptr;
};

}  // namespace vantorell::renderer
