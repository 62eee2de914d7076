#pragma once

// The smallest rectangle that holds every visible pixel of an image.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vantorell::svg {

struct PixelBox {
    std::uint32_t x0 = 0;
    std::uint32_t y0 = 0;
    std::uint32_t x1 = 0;  // exclusive
    std::uint32_t y1 = 0;  // exclusive
};

// Over rows of four-byte pixels with alpha in the fourth byte (a Pixmap's RGBA, or cairo's
// ARGB32 on this little-endian machine): the pixels whose alpha is above `threshold`, or none.
std::optional<PixelBox> visible_pixels(const std::uint8_t* pixels, std::size_t stride,
                                       std::uint32_t width, std::uint32_t height,
                                       std::uint8_t threshold);

}  // namespace vantorell::svg
