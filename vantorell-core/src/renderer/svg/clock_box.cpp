/*
 * Turns a window size and a size fraction into the clock box, then fits the drawing into that box
 * to get the content size; clock_sizes chains the two.
 */
#include "renderer/svg/clock_box.h"

#include <algorithm>
#include <cmath>

#include "svg/fit.h"

namespace vantorell::renderer {

namespace {

// Example: a 1920-wide window at size 0.8 gives round(1536.0) = 1536; a 0-wide window gives 0,
// raised to 1 so no side is ever zero.
std::uint32_t box_side(std::uint32_t window_side, float size) {
    return std::max<std::uint32_t>(
        1, svg::saturate_to_u32(std::round(static_cast<float>(window_side) * size)));
}

}  // namespace

PixelSize clock_box(std::uint32_t window_width, std::uint32_t window_height, float size) {
    return PixelSize{box_side(window_width, size), box_side(window_height, size)};
}

PixelSize content_size(float drawing_width, float drawing_height, PixelSize box) {
    const svg::Fit fit = svg::fit_drawing(drawing_width, drawing_height, box.width, box.height);
    return PixelSize{fit.width, fit.height};
}

ClockSizes clock_sizes(std::uint32_t window_width, std::uint32_t window_height, float size,
                       float drawing_width, float drawing_height) {
    // The box is computed once and handed to content_size, so both sizes come from the same
    // rounded sides.
    const PixelSize box = clock_box(window_width, window_height, size);
    return ClockSizes{box, content_size(drawing_width, drawing_height, box)};
}

}  // namespace vantorell::renderer
