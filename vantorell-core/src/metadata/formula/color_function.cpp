#include <algorithm>
#include <cmath>

#include "metadata/formula/formula.h"

namespace vantorell {

namespace {

std::uint8_t to_channel(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0));
}

// (target - c) * t + c, from c toward the target.
std::uint8_t blend(std::uint8_t c, double target, double t) {
    const double from = c;
    return to_channel((target - from) * t + from);
}

}  // namespace

Rgb apply_color_function(ColorFunction function, std::span<const Rgb> colours, double share) {
    // A NaN share stays NaN and then gives black through to_channel.
    const double t = std::clamp(share, 0.0, 1.0);
    const Rgb c = colours.empty() ? Rgb{} : colours[0];
    switch (function) {
        case ColorFunction::Mix: {
            const Rgb d = colours.size() > 1 ? colours[1] : c;
            return Rgb{blend(c.r, d.r, t), blend(c.g, d.g, t), blend(c.b, d.b, t)};
        }
        case ColorFunction::Darken:
            return Rgb{blend(c.r, 0, t), blend(c.g, 0, t), blend(c.b, 0, t)};
        case ColorFunction::Lighten:
            return Rgb{blend(c.r, 255, t), blend(c.g, 255, t), blend(c.b, 255, t)};
    }
    return c;
}

}  // namespace vantorell
