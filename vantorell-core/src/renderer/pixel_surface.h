#pragma once

// Where the message screen's CPU-drawn pixels go: a surface on the window with a buffer of
// 32-bit pixels that is presented as a whole.

#include <cstddef>
#include <cstdint>

#include "result.h"

namespace vantorell::renderer {

// The largest side a surface accepts.
inline constexpr std::uint32_t MAX_PIXEL_SURFACE_SIDE = 2147483647;

// The surface's buffer as it is now; valid until the next present or resize.
struct PixelBuffer {
    std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::size_t pitch = 0;  // bytes from one row to the next
    bool xrgb = false;      // each pixel a native 32-bit word 0x00RRGGBB
};

class PixelSurface {
public:
    virtual ~PixelSurface() = default;

    // The size the next buffers are meant to have, each side 1 to MAX_PIXEL_SURFACE_SIDE;
    // a larger side is refused with an error text.
    virtual Result<void> resize(std::uint32_t width, std::uint32_t height) = 0;
    // The buffer to draw the next frame into.
    virtual Result<PixelBuffer> buffer() = 0;
    // Shows the buffer in the window.
    virtual Result<void> present() = 0;
};

}  // namespace vantorell::renderer
