#pragma once

// Readers for the attributes that several metadata tags share. Each gives its value, or the
// reason for which the tag is refused.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "metadata/clock_element.h"
#include "metadata/fade_duration.h"
#include "result.h"
#include "svg/xml/xml_document.h"

namespace vantorell {

// The tag's `id` attribute split at Unicode white space, or "it needs id".
Result<std::vector<std::string>> parse_ids(const xml::Document& doc, xml::NodeId tag);

// None without a `fade` attribute; otherwise a whole number of milliseconds.
Result<std::optional<FadeDuration>> parse_fade(const xml::Document& doc, xml::NodeId tag);

// From `center-x` and `center-y`: both or neither.
Result<std::optional<DrawingPoint>> parse_center(const xml::Document& doc, xml::NodeId tag);

// From `glyphs`, `at` and `fade`.
Result<std::optional<GlyphPlacement>> parse_glyph_placement(const xml::Document& doc, xml::NodeId tag);

// Both texts given: a placement; neither: none; only one: "glyphs and at must be given together".
Result<std::optional<GlyphPlacement>> glyph_placement_from(std::optional<std::string_view> glyphs,
                                                           std::optional<std::string_view> at,
                                                           std::optional<FadeDuration> fade);

// ` id="..."` with the attribute as written, or "" when the tag has no `id`.
std::string tag_id_part(const xml::Document& doc, xml::NodeId tag);

// Splits at Unicode white space; the non-empty pieces in their order.
std::vector<std::string> split_unicode_whitespace(std::string_view text);

}  // namespace vantorell
