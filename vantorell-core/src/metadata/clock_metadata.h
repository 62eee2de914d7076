#pragma once

// The clock model: the parsed metadata of a face, read-only once parsed.

#include <optional>
#include <vector>

#include "clock_time.h"
#include "metadata/clock_element.h"
#include "metadata/formula/formula.h"
#include "metadata/style_action.h"
#include "settings/rgb.h"

namespace vantorell {

inline constexpr double SIZE_MIN_PERCENT = 10.0;
inline constexpr double SIZE_MAX_PERCENT = 100.0;

struct ClockMetadata {
    std::vector<ClockElement> elements;    // in tag order; later ones draw over earlier ones
    std::vector<StyleAction> style_actions;  // in tag order
    std::optional<ValueExpression> size;   // percent of the window
    std::optional<Rgb> background;

    // Whether the style has to be evaluated again on later frames.
    bool style_needs_time() const;
    // The size as a fraction of the window, clamped to [0.1, 1]; none when there is no size
    // formula or it gives no usable number at that time.
    std::optional<float> size_fraction(const ClockTime& time) const;
};

}  // namespace vantorell
