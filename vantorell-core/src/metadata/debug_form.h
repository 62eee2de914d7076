#pragma once

// Pieces of the one-line debug texts of the clock model.

#include <optional>
#include <string>

namespace vantorell {

// The shortest decimal form that reads back as the same float, with at least one digit
// after the point: "180.0", "-12.5"; exponent form outside [1e-4, 1e16): "1e20".
std::string debug_float(float value);

// "None", or "Some(" + the value's debug text + ")".
template <class T, class F>
std::string debug_optional(const std::optional<T>& value, F&& debug) {
    return value ? "Some(" + debug(*value) + ")" : std::string("None");
}

}  // namespace vantorell
