#include "renderer/sdl_pixel_surface.h"

#include <SDL.h>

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

Result<void> SdlPixelSurface::resize(std::uint32_t width, std::uint32_t height) {
    if (width > MAX_PIXEL_SURFACE_SIDE || height > MAX_PIXEL_SURFACE_SIDE) {
        return make_error(fmt::format("a surface of {}x{} is too large", width, height));
    }
    // SDL's window surface always has the window's size: the next buffer is taken afresh.
    frame_.release();
    return {};
}

Result<PixelBuffer> SdlPixelSurface::buffer() {
    // After a size change, asking again frees the old surface and gives the current one: let
    // go of the old one first.
    frame_.release();
    SDL_Surface* surface = SDL_GetWindowSurface(sdl_window_);
    if (surface == nullptr) return make_error(SDL_GetError());
    return frame_.begin(surface);
}

Result<void> SdlPixelSurface::present() {
    if (auto finished = frame_.finish(); !finished.ok()) return finished;
    if (SDL_UpdateWindowSurface(sdl_window_) != 0) return make_error(SDL_GetError());
    return {};
}

}  // namespace vantorell::renderer
