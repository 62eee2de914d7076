#pragma once

#include <optional>

#include "metadata/formula/formula.h"
#include "settings/settings_map.h"
#include "svg/xml/xml_document.h"

namespace vantorell {

// The `size` attribute of the first metadata element: the clock's size in percent of the
// window. None, with a warning when the attribute is faulty, gives the default size.
std::optional<ValueExpression> parse_size(const xml::Document& doc, const FormulaOptions& options);

// A 64-bit float in its shortest decimal form without a trailing ".0": "5", "150.5", "NaN".
std::string format_percent(double value);

}  // namespace vantorell
