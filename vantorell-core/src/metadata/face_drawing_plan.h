#pragma once

// What the program will measure and draw of a face, for its trial drawing (svg/face_check.h).

#include <string_view>

#include "metadata/clock_metadata.h"
#include "metadata/metadata_parser.h"
#include "svg/face_check.h"

namespace vantorell {

// The markers (pivots and glyph positions), the hands, the frame sprites and the glyph sets
// of the metadata; before or after the marker phase alike. Digits are drawn as part of the
// whole drawing and add nothing.
svg::FaceDrawingPlan face_drawing_plan(const ClockMetadata& metadata);

// The check for parse_metadata that draws `svg` by the metadata's plan in a child process,
// then parses it with the SVG library (without fonts) in the process; a failure reads
// "Failed to load SVG: {}" with the check's or the library's text ("SVG has an invalid
// size"). `svg` must outlive it. The built-in face gets no check (an empty function).
//   parse_metadata(svg, settings, face_drawing_check(svg))
MetadataCheck face_drawing_check(std::string_view svg);

}  // namespace vantorell
