#pragma once

// How a drawing is fitted into a box of pixels. Every image made from a box (background,
// hands, frames, digits) and every content rectangle is sized by this one rule, so that they
// all line up.

#include <cstdint>

namespace vantorell::svg {

struct Fit {
    float scale = 0;          // pixels per drawing unit
    std::uint32_t width = 1;  // pixels, at least 1
    std::uint32_t height = 1; // pixels, at least 1
};

// In 32-bit float: scale = the smaller of box / drawing on each axis (a NaN ratio loses to the
// other), each side = drawing side x scale truncated toward zero and saturated into 32 bits.
// A side that would come out below one pixel (a very elongated drawing) is one pixel.
Fit fit_drawing(float drawing_width, float drawing_height, std::uint32_t box_width,
                std::uint32_t box_height);

// Truncates toward zero into 32 bits: negative values and NaN give 0, values beyond the range
// give the largest value.
std::uint32_t saturate_to_u32(float value);

}  // namespace vantorell::svg
