#pragma once

// What renderer creation takes from the parsed metadata before the GPU is set up.

#include "metadata/clock_metadata.h"
#include "renderer/webgpu/webgpu.h"

namespace vantorell::renderer {

// The face's background colour, opaque; black without one.
WGPUColor clear_color_of(const ClockMetadata& metadata);

// Info "Found {} clock elements in metadata" and a Debug line per element with its
// transform, or Info "No clock elements found in metadata - rendering as static SVG".
void log_clock_elements(const ClockMetadata& metadata);

}  // namespace vantorell::renderer
