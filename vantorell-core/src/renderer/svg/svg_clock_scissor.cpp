/*
 * Maps clock content and its turning parts to window rectangles and then to scissor rectangles in
 * whole pixels. content_rect places the content, turned_box widens a part's ink box by its turn,
 * and scissor_of rounds the result outwards and clips it to the window.
 */
#include "renderer/svg/svg_clock_scissor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vantorell::renderer {

FloatRect content_rect(std::uint32_t content_width, std::uint32_t content_height,
                       std::uint32_t window_width, std::uint32_t window_height) {
    // Half the spare room goes on each side. Content 600 wide in an 800 window gives left 100 and
    // right 700; content wider than the window gives a negative left.
    const float left =
        (static_cast<float>(window_width) - static_cast<float>(content_width)) * 0.5f;
    const float top =
        (static_cast<float>(window_height) - static_cast<float>(content_height)) * 0.5f;
    return FloatRect{left, top, left + static_cast<float>(content_width),
                     top + static_cast<float>(content_height)};
}

FloatRect turned_box(FloatRect ink, float pivot_x, float pivot_y, float degrees) {
    // y grows downwards, so the usual turn is clockwise on screen.
    const double radians = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    // Turning the four corners and taking their extremes bounds the turned rectangle, since a
    // rotation keeps it convex.
    const std::array<std::array<float, 2>, 4> corners = {{
        {ink.left, ink.top},
        {ink.right, ink.top},
        {ink.right, ink.bottom},
        {ink.left, ink.bottom},
    }};
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const auto& corner : corners) {
        const double dx = corner[0] - pivot_x;
        const double dy = corner[1] - pivot_y;
        // Standard rotation about the pivot. Ink 0..10 by 0..2 turned 90° about (0,0) maps (10,0)
        // to about (0,10) and (0,2) to about (-2,0), so the box is left -2, top 0, right 0, bottom
        // 10.
        const double x = pivot_x + dx * c - dy * s;
        const double y = pivot_y + dx * s + dy * c;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    return FloatRect{static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                     static_cast<float>(bottom)};
}

PixelRect scissor_of(FloatRect rect, std::uint32_t window_width, std::uint32_t window_height) {
    // Linear filtering reaches half a texel beyond the ink; one whole pixel covers it.
    const auto clamp_to = [](float value, std::uint32_t limit) {
        // Negative values and NaN become 0, and values past the window become its side, so every
        // edge lies in [0, limit].
        if (!(value > 0.0f)) return 0.0f;  // NaN too
        return std::min(value, static_cast<float>(limit));
    };
    const float left = clamp_to(std::floor(rect.left) - 1.0f, window_width);
    const float top = clamp_to(std::floor(rect.top) - 1.0f, window_height);
    const float right = clamp_to(std::ceil(rect.right) + 1.0f, window_width);
    const float bottom = clamp_to(std::ceil(rect.bottom) + 1.0f, window_height);
    // A rectangle wholly left of or above the window clamps both edges to 0; one wholly right of
    // or below it clamps both to the side. Either way the extent is zero and an all-zero rect is
    // returned.
    if (!(right > left) || !(bottom > top)) return PixelRect{};
    // Rect 10.4..20.6 in a 100-pixel window gives 9..22, so x 9 and width 13.
    return PixelRect{static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
                     static_cast<std::uint32_t>(right - left),
                     static_cast<std::uint32_t>(bottom - top)};
}

}  // namespace vantorell::renderer
