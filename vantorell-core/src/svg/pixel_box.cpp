/*
 * Scans every pixel's alpha byte row by row and grows a bounding box around those above the
 * threshold, returning nothing when no pixel qualifies.
 */
#include "svg/pixel_box.h"

#include <algorithm>
#include <bit>

namespace vantorell::svg {

std::optional<PixelBox> visible_pixels(const std::uint8_t* pixels, std::size_t stride,
                                       std::uint32_t width, std::uint32_t height,
                                       std::uint8_t threshold) {
    static_assert(std::endian::native == std::endian::little);
    // Starts inverted, with x0 and y0 at the far edge and x1 and y1 at 0, so the first visible
    // pixel sets all four.
    PixelBox box{width, height, 0, 0};
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + std::size_t{y} * stride;
        for (std::uint32_t x = 0; x < width; ++x) {
            if (row[std::size_t{x} * 4 + 3] > threshold) {
                box.x0 = std::min(box.x0, x);
                box.x1 = std::max(box.x1, x + 1);
                box.y0 = std::min(box.y0, y);
                // Rows are visited in ascending order, so the latest visible row is always the
                // bottom edge.
                box.y1 = y + 1;
            }
        }
    }
    // x1 stays 0 only when no pixel passed the threshold.
    if (box.x1 == 0) return std::nullopt;
    return box;
}

}  // namespace vantorell::svg
