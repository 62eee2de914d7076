#pragma once

// The tags inside the metadata elements: style actions and moving parts.

#include "metadata/clock_metadata.h"
#include "settings/settings_map.h"
#include "svg/xml/xml_document.h"

namespace vantorell {

// Handles one metadata child by its local name: appends what the tag makes to `metadata`,
// or logs why the tag is ignored.
void handle_tag(const xml::Document& doc, xml::NodeId tag, const FormulaOptions& options,
                ClockMetadata& metadata);

// Compiles a tag's formula and checks that it runs at midnight.
Result<std::pair<ValueExpression, FormulaValue>> compile_at_midnight(
    std::string_view text, const FormulaOptions& options);

}  // namespace vantorell
