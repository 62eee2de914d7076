#pragma once

// Finds the attribute values of one start tag in its raw bytes, since expat reports
// attribute values but not where they stand in the source.

#include <string_view>
#include <vector>

#include "svg/xml/xml_document.h"

namespace vantorell::xml {

// `tag` is the start tag's bytes from "<" to ">" (or "/>"), found at `offset` in the source.
// Gives the value range between the quotes of each specified attribute in source order,
// namespace declarations left out, which is the order in which expat reports them. The tag
// has already been checked by expat, so the scan only has to follow its grammar.
std::vector<SourceRange> scan_attribute_value_ranges(std::string_view tag, std::size_t offset);

}  // namespace vantorell::xml
