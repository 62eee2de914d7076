#pragma once

// The sizes every preparation pass works with: the clock box that the face is fitted into
// and the content rectangle that the fitted drawing covers, centred in the window. Images
// made from the clock box (background, hands, frames, digits) all have the content size.

#include <cstdint>

namespace vantorell::renderer {

struct PixelSize {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct ClockSizes {
    PixelSize clock;    // the box the face is fitted into
    PixelSize content;  // the fitted drawing, equal to rasterize_svg's image of the box
    friend bool operator==(const ClockSizes&, const ClockSizes&) = default;
};

// Each side: max(1, round(window side x size)) in 32-bit floats, rounded half away from
// zero, converted with saturation (negative and NaN give 0 before the maximum).
PixelSize clock_box(std::uint32_t window_width, std::uint32_t window_height, float size);

// The drawing (in drawing units) fitted into the box, as the rasterisers size their images.
PixelSize content_size(float drawing_width, float drawing_height, PixelSize box);

ClockSizes clock_sizes(std::uint32_t window_width, std::uint32_t window_height, float size,
                       float drawing_width, float drawing_height);

}  // namespace vantorell::renderer
