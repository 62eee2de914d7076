#pragma once

// The `digital-clock` tag: digit sprites for the hours, minutes and seconds, and an am/pm
// sign, whose formulas follow a 12- or 24-hour format.

#include "metadata/clock_metadata.h"
#include "settings/settings_map.h"
#include "svg/xml/xml_document.h"

namespace vantorell {

// Appends one sprite per valid part, and for `ampm` also its show action; a faulty format or
// fade drops the whole tag, a faulty part only that part, each with a warning.
void handle_digital_clock(const xml::Document& doc, xml::NodeId tag, const FormulaOptions& options,
                          ClockMetadata& metadata);

}  // namespace vantorell
