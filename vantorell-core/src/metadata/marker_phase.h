#pragma once

// Resolves the marker elements that moving parts name: where a glyph sprite is drawn (`at`)
// and the point a hand turns about (`pivot`), read from the drawing itself.

#include <cstddef>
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

// The work of one marker phase, counted without regard to the machine's speed.
struct MarkerPhaseWork {
    std::size_t markers_measured = 0;  // each marker is measured once, however many name it
    std::size_t nodes_walked = 0;      // nodes of the drawing looked at by lookups and boxes
};

// The same, counting its work into `work`.
Result<void> resolve_markers(std::string_view svg, std::vector<ClockElement>& elements,
                             MarkerPhaseWork& work);

}  // namespace vantorell
