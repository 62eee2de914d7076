#pragma once

// A frame of 0x00RRGGBB pixels for an SDL surface of any pixel format. A 0x00RRGGBB surface
// is drawn into directly, so a frame costs nothing more; any other format gets a buffer of
// the frame's own that SDL converts into the surface when the frame is done.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "renderer/pixel_surface.h"
#include "result.h"

struct SDL_Surface;

namespace vantorell::renderer {

struct SdlSurfaceDeleter {
    void operator()(SDL_Surface* surface) const;
};
using SdlSurfacePtr = std::unique_ptr<SDL_Surface, SdlSurfaceDeleter>;

class SdlXrgbFrame {
public:
    SdlXrgbFrame() = default;
    ~SdlXrgbFrame();
    SdlXrgbFrame(const SdlXrgbFrame&) = delete;
    SdlXrgbFrame& operator=(const SdlXrgbFrame&) = delete;

    // The buffer to draw the next frame into, of the target's size; valid until finish,
    // release or the next begin, and the target must live as long. Its xrgb is false when
    // SDL cannot convert into the target's format: then nothing may be written into it.
    Result<PixelBuffer> begin(SDL_Surface* target);
    // Puts what was drawn into the target.
    Result<void> finish();
    // Lets go of the target without putting anything into it.
    void release();

private:
    bool can_convert_into(const SDL_Surface& target);

    SDL_Surface* target_ = nullptr;
    bool locked_ = false;
    SdlSurfacePtr own_;     // the frame's own 0x00RRGGBB pixels, for a target of another format
    bool converting_ = false;
    // The last target format asked about, and whether SDL converts into it.
    std::optional<std::pair<std::uint32_t, bool>> probed_;
};

}  // namespace vantorell::renderer
