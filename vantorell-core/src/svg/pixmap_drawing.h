#pragma once

// Painting on pixmaps: a flat colour, and one pixmap onto another.

#include <cstdint>

#include "svg/pixmap.h"
#include "svg/transform.h"

namespace vantorell::svg {

// A premultiplied RGBA colour, as a Pixmap stores it.
struct PremultipliedColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
};

// Sets every pixel to `color`.
void fill_pixmap(Pixmap& pixmap, PremultipliedColor color);

// Draws `source` onto `target` with opacity 1 and source-over blending; `transform` maps the
// source's pixel positions onto the target's. Resampled with cairo's best filter (cairo has no
// filter named bicubic; its best one is the highest-quality it offers). False when cairo cannot
// draw with the transform (one that cannot be inverted, or a target above 32767 pixels).
bool draw_pixmap(Pixmap& target, const Pixmap& source, const Transform& transform);

}  // namespace vantorell::svg
