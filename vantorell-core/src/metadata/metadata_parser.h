#pragma once

// Reads a clock face's metadata (the `vantorell` elements of its SVG) into the clock model.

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

// "Failed to parse SVG: {}" with the XML reader's description of the fault.
Result<xml::Document> parse_document(std::string_view svg);

}  // namespace vantorell
