#pragma once

// The transform that an SVG `transform` attribute writes.

#include <optional>
#include <string_view>

#include "svg/transform.h"

namespace vantorell::svg {

// A list of matrix, translate, scale, rotate, skewX and skewY, separated by white space or
// commas, the first applied last, as the SVG library reads it; none when it is not well
// formed. An empty list is the identity.
std::optional<Transform> parse_transform_list(std::string_view text);

// The inverse, when there is one.
std::optional<Transform> inverse(const Transform& transform);

}  // namespace vantorell::svg
