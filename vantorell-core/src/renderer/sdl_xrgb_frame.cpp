#include "renderer/sdl_xrgb_frame.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace vantorell::renderer {
namespace {

PixelBuffer buffer_of(SDL_Surface* surface, bool xrgb) {
    PixelBuffer buffer;
    buffer.pixels = static_cast<std::uint8_t*>(surface->pixels);
    buffer.width = static_cast<std::uint32_t>(std::max(surface->w, 0));
    buffer.height = static_cast<std::uint32_t>(std::max(surface->h, 0));
    buffer.pitch = static_cast<std::size_t>(std::max(surface->pitch, 0));
    buffer.xrgb = xrgb;
    return buffer;
}

SdlSurfacePtr xrgb_surface(int width, int height) {
    return SdlSurfacePtr(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888));
}

}  // namespace

void SdlSurfaceDeleter::operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }

SdlXrgbFrame::~SdlXrgbFrame() { release(); }

void SdlXrgbFrame::release() {
    if (locked_) SDL_UnlockSurface(target_);
    locked_ = false;
    converting_ = false;
    target_ = nullptr;
}

// SDL tells which formats it converts into only when asked to: black and white are converted
// and must stay apart. It refuses formats of fewer than 8 bits and YUV; for some it succeeds
// with one value for every colour (8-bit RGB332 in SDL 2.26), which would show nothing.
bool SdlXrgbFrame::can_convert_into(const SDL_Surface& target) {
    const std::uint32_t format = target.format->format;
    if (probed_ && probed_->first == format) return probed_->second;
    bool convertible = false;
    const SdlSurfacePtr from = xrgb_surface(2, 1);
    const SdlSurfacePtr to(SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 0, format));
    if (from && to &&
        (target.format->palette == nullptr ||
         SDL_SetSurfacePalette(to.get(), target.format->palette) == 0)) {
        auto* in = static_cast<std::uint32_t*>(from->pixels);
        in[0] = 0x000000;
        in[1] = 0xffffff;
        const std::size_t size = to->format->BytesPerPixel;
        const auto* out = static_cast<const std::uint8_t*>(to->pixels);
        convertible = size > 0 && SDL_BlitSurface(from.get(), nullptr, to.get(), nullptr) == 0 &&
                      std::memcmp(out, out + size, size) != 0;
    }
    probed_.emplace(format, convertible);
    return convertible;
}

Result<PixelBuffer> SdlXrgbFrame::begin(SDL_Surface* target) {
    release();
    if (target == nullptr || target->format == nullptr) return make_error("there is no surface");
    const std::uint32_t format = target->format->format;
    if (format == SDL_PIXELFORMAT_XRGB8888) {
        // The common case: the frame is drawn straight into the surface.
        own_.reset();
        if (SDL_MUSTLOCK(target)) {
            if (SDL_LockSurface(target) != 0) return make_error(SDL_GetError());
            locked_ = true;
        }
        target_ = target;
        if (target->pixels == nullptr) {
            release();
            return make_error("the surface has no pixels");
        }
        return buffer_of(target, true);
    }
    if (!can_convert_into(*target)) return buffer_of(target, false);
    if (!own_ || own_->w != target->w || own_->h != target->h) {
        own_ = xrgb_surface(target->w, target->h);
        if (!own_) return make_error(SDL_GetError());
    }
    target_ = target;
    converting_ = true;
    return buffer_of(own_.get(), true);
}

Result<void> SdlXrgbFrame::finish() {
    const bool convert = converting_;
    SDL_Surface* target = target_;
    release();
    // The own buffer has no alpha, so SDL copies (and converts) rather than blends, and a
    // target with alpha gets it opaque.
    if (convert && SDL_BlitSurface(own_.get(), nullptr, target, nullptr) != 0) {
        return make_error(SDL_GetError());
    }
    return {};
}

}  // namespace vantorell::renderer
