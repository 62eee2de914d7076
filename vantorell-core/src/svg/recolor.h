#pragma once

// Recolouring of named parts of a clock face, on its text: only the bytes of colour literals
// ("#rgb" or "#rrggbb") in the parts' fill and stroke values, and in the stops of the gradients
// they paint with, change.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "result.h"
#include "settings/rgb.h"
#include "svg/oklch.h"
#include "svg/xml/xml_document.h"

namespace vantorell::svg {

// One fill or tint of a style action.
struct RecolorRequest {
    std::vector<std::string> ids;
    bool fill = true;
    Rgb color;    // fill: the colour to set; tint: the colour the parts are drawn in
    Rgb tint_to;  // tint: the colour the parts are to take
};

struct TintColors {
    Oklch from;
    Oklch to;
};

// A request that changes something, with its colours ready for use.
struct RecolorTarget {
    std::span<const std::string> ids;  // the request's, which must outlive the target
    std::variant<Rgb, TintColors> change;
};

// The new svg text; fails with "Failed to parse SVG: {}". Without anything to change the text
// comes back as it is, unparsed.
Result<std::string> recolor_svg(std::string_view svg, std::span<const RecolorRequest> requests);

// The work of one recolouring, counted without regard to the machine's speed.
struct RecolorWork {
    std::size_t nodes_walked = 0;  // nodes looked at by id lookups and the walks of targets
};

// The same, counting its work into `work`.
Result<std::string> recolor_svg(std::string_view svg, std::span<const RecolorRequest> requests,
                                RecolorWork& work);

std::vector<RecolorTarget> build_recolor_targets(std::span<const RecolorRequest> requests);

// The raw source ranges of the element's values for these property names (attributes without
// namespace, and declarations of its style attribute), trimmed, in source order.
std::vector<xml::SourceRange> color_value_ranges(const xml::Document& document,
                                                 std::string_view svg, xml::NodeId element,
                                                 std::span<const std::string_view> names);

// Whether the range's text is "#" and 3 or 6 hexadecimal digits.
bool is_hex_color(std::string_view svg, xml::SourceRange range);

// The element's <stop> children (any namespace), in order.
std::vector<xml::NodeId> collect_stops(const xml::Document& document, xml::NodeId element);

// The stop-color ranges of the stops that are colour literals, in order.
std::vector<xml::SourceRange> stop_color_ranges(const xml::Document& document,
                                                std::string_view svg,
                                                std::span<const xml::NodeId> stops);

// The colour that a tint gives a literal of colour `color`.
Rgb tint_color(Rgb color, const TintColors& tint);

}  // namespace vantorell::svg
