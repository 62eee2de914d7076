#pragma once

// Changes to a clock face's SVG text made as splices at the XML reader's byte ranges, so that
// every byte they do not touch stays as the face's author wrote it.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"
#include "svg/xml/xml_document.h"

namespace vantorell::svg {

// Puts new_text in place of the first text child of the first <text> element in the subtree
// of the element with this id. Returns the svg unchanged whenever that place does not exist
// (also when the svg does not parse). new_text is inserted as it is: pass digits only.
std::string replace_text(std::string_view svg, std::string_view id, std::string_view new_text);

// The svg without the elements that carry any of the ids (with all their content); a
// listed document element keeps its tags and loses its content. Fails with
// "Failed to parse SVG: {}".
Result<std::string> remove_elements(std::string_view svg, std::span<const std::string> ids);

// Picks the elements to cut.
using ElementFilter = std::function<bool(const xml::Document&, xml::NodeId)>;

// The text (parsed as `document`) without the elements that `picks` chooses, with all their
// content. An element written by an entity reference whose expansion holds more than that
// element is cut from the reference's replacement text, written in the reference's place, so
// that its neighbours stay; everything else stays byte for byte. Fails with the XML reader's
// message only if a text with references written out does not parse.
Result<std::string> cut_elements(std::string_view text, const xml::Document& document,
                                 const ElementFilter& picks);

// The ids of a part's ten digit sprites: "{base}_0" to "{base}_9".
std::vector<std::string> glyph_ids(std::string_view base_id);

// The text with each range (sorted by start, not overlapping) replaced by its text.
struct Splice {
    xml::SourceRange range;
    std::string text;
};
std::string apply_splices(std::string_view text, std::span<const Splice> splices);

// The text without the ranges; a range that starts inside an earlier one is part of that cut.
std::string cut_ranges(std::string_view text, std::vector<xml::SourceRange> ranges);

}  // namespace vantorell::svg
