#include "svg/fit.h"

#include <algorithm>
#include <cmath>

namespace vantorell::svg {

std::uint32_t saturate_to_u32(float value) {
    if (!(value > 0.0f)) return 0;  // also NaN
    if (value >= 4294967296.0f) return UINT32_MAX;
    return static_cast<std::uint32_t>(value);
}

Fit fit_drawing(float drawing_width, float drawing_height, std::uint32_t box_width,
                std::uint32_t box_height) {
    const float sx = static_cast<float>(box_width) / drawing_width;
    const float sy = static_cast<float>(box_height) / drawing_height;
    float scale;
    if (std::isnan(sx)) {
        scale = sy;
    } else if (std::isnan(sy)) {
        scale = sx;
    } else {
        scale = std::min(sx, sy);
    }
    Fit fit;
    fit.scale = scale;
    // A sliver of a drawing still gets an image, so that callers never meet an empty one.
    fit.width = std::max<std::uint32_t>(1, saturate_to_u32(drawing_width * scale));
    fit.height = std::max<std::uint32_t>(1, saturate_to_u32(drawing_height * scale));
    return fit;
}

}  // namespace vantorell::svg
