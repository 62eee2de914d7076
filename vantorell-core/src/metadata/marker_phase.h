#pragma once

// Resolves the marker elements that moving parts name: where a glyph sprite is drawn (`at`)
// and the point a hand turns about (`pivot`), read from the drawing itself.

#include <string_view>
#include <vector>

#include "metadata/clock_element.h"
#include "result.h"

namespace vantorell {

// Whether some element names a marker, so that the drawing has to be parsed for it.
bool needs_markers(const std::vector<ClockElement>& elements);

// Fills in every glyph position and pivot centre from the bounding-box centres of the
// markers in `svg`; the first marker that cannot be resolved is the error.
Result<void> resolve_markers(std::string_view svg, std::vector<ClockElement>& elements);

}  // namespace vantorell
