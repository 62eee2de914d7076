#pragma once

// Reads a clock face's metadata (the `vantorell` elements of its SVG) into the clock model.

#include <functional>
#include <string_view>

#include "metadata/clock_metadata.h"
#include "result.h"
#include "settings/settings_map.h"
#include "svg/xml/xml_document.h"

namespace vantorell {

// `settings` are the run's effective settings, which override the face's options. Faulty
// options, overrides, sizes and tags are skipped with a warning; only text that is not
// well-formed XML and unresolvable markers fail.
Result<ClockMetadata> parse_metadata(std::string_view svg, const SettingsMap& settings);

// Runs on the metadata after the tag walk, before the marker phase measures anything of the
// drawing; its error is parse_metadata's.
using MetadataCheck = std::function<Result<void>(const ClockMetadata&)>;

// The same, with `check` run between the tag walk and the marker phase: renderer creation
// passes the face's trial drawing (svg/face_check.h, metadata/face_drawing_plan.h) so that
// nothing of a face that ends the SVG library is ever drawn in the process.
Result<ClockMetadata> parse_metadata(std::string_view svg, const SettingsMap& settings,
                                     const MetadataCheck& check);

// "Failed to parse SVG: {}" with the XML reader's description of the fault.
Result<xml::Document> parse_document(std::string_view svg);

}  // namespace vantorell
