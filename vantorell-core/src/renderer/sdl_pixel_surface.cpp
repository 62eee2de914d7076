#include "renderer/sdl_pixel_surface.h"

#include <SDL.h>

#include <algorithm>

#include <fmt/format.h>

#include "sdl_clock_window.h"

namespace vantorell::renderer {

Result<std::unique_ptr<SdlPixelSurface>> SdlPixelSurface::create(
    std::shared_ptr<ClockWindow> window) {
    const auto* sdl = dynamic_cast<const SdlClockWindow*>(window.get());
    if (sdl == nullptr || sdl->sdl_window() == nullptr) {
        return make_error("the window is not an SDL window");
    }
    // A plain framebuffer: SDL would otherwise draw it through a renderer of its own, on the
    // same GPU that the clock could not use.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(sdl->sdl_window()) == nullptr) {
        return make_error(SDL_GetError());
    }
    SDL_Window* sdl_window = sdl->sdl_window();
    return std::unique_ptr<SdlPixelSurface>(new SdlPixelSurface(std::move(window), sdl_window));
}

SdlPixelSurface::SdlPixelSurface(std::shared_ptr<ClockWindow> window, SDL_Window* sdl_window)
    : window_(std::move(window)), sdl_window_(sdl_window) {}

SdlPixelSurface::~SdlPixelSurface() { unlock(); }

void SdlPixelSurface::unlock() {
    if (locked_ != nullptr) SDL_UnlockSurface(locked_);
    locked_ = nullptr;
}

Result<void> SdlPixelSurface::resize(std::uint32_t width, std::uint32_t height) {
    if (width > MAX_PIXEL_SURFACE_SIDE || height > MAX_PIXEL_SURFACE_SIDE) {
        return make_error(fmt::format("a surface of {}x{} is too large", width, height));
    }
    // SDL's window surface always has the window's size: the next buffer is taken afresh.
    unlock();
    return {};
}

Result<PixelBuffer> SdlPixelSurface::buffer() {
    unlock();
    // After a size change the old surface is invalid; asking again gives the current one.
    SDL_Surface* surface = SDL_GetWindowSurface(sdl_window_);
    if (surface == nullptr) return make_error(SDL_GetError());
    if (SDL_MUSTLOCK(surface)) {
        if (SDL_LockSurface(surface) != 0) return make_error(SDL_GetError());
        locked_ = surface;
    }
    if (surface->pixels == nullptr) {
        unlock();
        return make_error("the window surface has no pixels");
    }
    PixelBuffer buffer;
    buffer.pixels = static_cast<std::uint8_t*>(surface->pixels);
    buffer.width = static_cast<std::uint32_t>(std::max(surface->w, 0));
    buffer.height = static_cast<std::uint32_t>(std::max(surface->h, 0));
    buffer.pitch = static_cast<std::size_t>(std::max(surface->pitch, 0));
    buffer.xrgb = surface->format != nullptr && surface->format->format == SDL_PIXELFORMAT_RGB888;
    return buffer;
}

Result<void> SdlPixelSurface::present() {
    unlock();
    if (SDL_UpdateWindowSurface(sdl_window_) != 0) return make_error(SDL_GetError());
    return {};
}

}  // namespace vantorell::renderer
