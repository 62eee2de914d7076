#pragma once

// Scissor rectangles of the clock's draws: a part only touches the pixels it can cover, so
// the software driver shades no more than it must.

#include <cstdint>

namespace vantorell::renderer {

// Whole window pixels, x and y from the window's top-left corner.
struct PixelRect {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A rectangle in float window pixels (left, top, right, bottom).
struct FloatRect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// The content rectangle that quad_vertices centres in the window.
FloatRect content_rect(std::uint32_t content_width, std::uint32_t content_height,
                       std::uint32_t window_width, std::uint32_t window_height);

// The box that `ink` covers when turned clockwise by `degrees` about (pivot_x, pivot_y),
// all in window pixels.
FloatRect turned_box(FloatRect ink, float pivot_x, float pivot_y, float degrees);

// Whole pixels covering `rect` and a pixel of filtering around it, inside the window; an
// empty rectangle when nothing is left.
PixelRect scissor_of(FloatRect rect, std::uint32_t window_width, std::uint32_t window_height);

}  // namespace vantorell::renderer
