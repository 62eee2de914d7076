#include "metadata/clock_metadata.h"

#include <algorithm>
#include <cmath>

namespace vantorell {

bool ClockMetadata::style_needs_time() const {
    for (const StyleAction& action : style_actions) {
        if (action.needs_time()) return true;
    }
    return size && !size->evaluate(std::nullopt).ok();
}

std::optional<float> ClockMetadata::size_fraction(const ClockTime& time) const {
    if (!size) return std::nullopt;
    const auto value = size->evaluate(time);
    if (!value.ok()) return std::nullopt;
    const std::optional<double> percent = value->as_number();
    // NaN would pass the clamp and count as a new size on every frame.
    if (!percent || std::isnan(*percent)) return std::nullopt;
    const double clamped = std::clamp(*percent, SIZE_MIN_PERCENT, SIZE_MAX_PERCENT);
    return static_cast<float>(clamped) / 100.0f;
}

}  // namespace vantorell
