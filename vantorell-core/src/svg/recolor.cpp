/*
 * Recolours an SVG by rewriting only the bytes of colour literals. Requests become targets, and
 * tints whose two colours are equal are dropped. The text is then parsed once and an id index is
 * built inside Lookup. Each target's elements are walked with their whole subtrees, and fill and
 * stroke values are gathered from attributes and from style declarations. A url(#id) value leads
 * on to the stop colours of that gradient. Each reached literal gets a replacement keyed by its
 * start offset, so the first target to reach it wins. apply_splices then builds the new text,
 * while RecolorWork counts the nodes looked at.
 */
#include "svg/recolor.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "log/log.h"
#include "settings/setting_value.h"
#include "settings/unicode_whitespace.h"
#include "svg/text_surgery.h"
#include "svg/xml/id_index.h"

namespace vantorell::svg {
namespace {

constexpr const char* LOG_TARGET = "vantorell_core::svg::recolor";
// A tint's source colour with chroma below this counts as grey and has no hue to rotate from.
constexpr double GREY_CHROMA = 0.0001;
constexpr double TWO_PI = 6.283185307179586;
constexpr std::string_view PAINT_NAMES[] = {"fill", "stroke"};
constexpr std::string_view STOP_NAMES[] = {"stop-color"};

// Ranges are byte offsets into the original text, with the end exclusive.
std::string_view text_of(std::string_view svg, xml::SourceRange range) {
    return svg.substr(range.start, range.end - range.start);
}

// The range without Unicode white space at both ends; all white space gives an empty range at
// its start.
xml::SourceRange trimmed(std::string_view svg, xml::SourceRange range) {
    const std::string_view text = text_of(svg, range);
    const std::string_view kept = trim_unicode_whitespace(text);
    if (kept.empty()) return {range.start, range.start};
    // Example: a range [20, 29) with the text "  #abc   " keeps 4 bytes that begin 2 bytes in,
    // which gives [22, 26).
    const std::size_t start = range.start + static_cast<std::size_t>(kept.data() - text.data());
    return {start, start + kept.size()};
}

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// A literal known to pass is_hex_color.
Rgb literal_color(std::string_view literal) {
    const auto channel = [&](int index) -> std::uint8_t {
        // In the three-digit form each digit repeats, which is the same as multiplying by 17: 'a'
        // is 10 and gives 170. In the six-digit form a pair is high times 16 plus low, so "1f"
        // gives 31.
        if (literal.size() == 4) return static_cast<std::uint8_t>(hex_value(literal[1 + index]) * 17);
        return static_cast<std::uint8_t>(hex_value(literal[1 + 2 * index]) * 16 +
                                         hex_value(literal[2 + 2 * index]));
    };
    return {channel(0), channel(1), channel(2)};
}

// The id a `url(...)` value refers to inside this document, when it is such a value.
std::optional<std::string_view> local_reference(std::string_view value) {
    if (!value.starts_with("url(")) return std::nullopt;
    // The first ')' after "url(" ends the reference.
    const std::size_t close = value.find(')', 4);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view reference = trim_unicode_whitespace(value.substr(4, close - 4));
    // Strips runs of quote characters of either kind from each end independently.
    while (!reference.empty() && (reference.front() == '"' || reference.front() == '\'')) {
        reference.remove_prefix(1);
    }
    while (!reference.empty() && (reference.back() == '"' || reference.back() == '\'')) {
        reference.remove_suffix(1);
    }
    if (!reference.starts_with('#')) return std::nullopt;  // another file's, or not a reference
    return reference.substr(1);
}

// One call's document with its ids, and the count of its work.
struct Lookup {
    const xml::Document& document;
    std::string_view svg;
    xml::IdIndex ids;
    RecolorWork& work;

    Lookup(const xml::Document& d, std::string_view s, RecolorWork& w)
        : document(d), svg(s), ids(d), work(w) {
        work.nodes_walked += ids.nodes_walked();
    }
    xml::NodeId find(std::string_view id) const {
        ++work.nodes_walked;
        return ids.find(id);
    }
};

// The stop-color literals of gradient `id`, following href chains to the gradient that holds
// the stops.
std::vector<xml::SourceRange> gradient_stop_ranges(const Lookup& lookup, std::string_view id) {
    const xml::Document& document = lookup.document;
    const std::string_view svg = lookup.svg;
    const auto missing = [&] {
        log::warn(LOG_TARGET, "Gradient {} not found or has no stops", id);
        return std::vector<xml::SourceRange>{};
    };
    xml::NodeId current = lookup.find(id);
    if (current == xml::NO_NODE) return missing();
    std::vector<xml::NodeId> visited;
    while (true) {
        const std::vector<xml::NodeId> stops = collect_stops(document, current);
        if (!stops.empty()) return stop_color_ranges(document, svg, stops);
        // Stops are checked before the cycle test. A chain that loops back without reaching any
        // stops, such as a to b to a, returns empty with no warning once a node repeats.
        if (std::find(visited.begin(), visited.end(), current) != visited.end()) return {};
        visited.push_back(current);

        // The plain href is tried first, then xlink:href. Only a local "#id" is followed.
        const xml::Attribute* href = document.attribute(current, {}, "href");
        if (href == nullptr) href = document.attribute(current, xml::XLINK_NAMESPACE, "href");
        if (href == nullptr || !std::string_view(href->value).starts_with('#')) return missing();
        current = lookup.find(std::string_view(href->value).substr(1));
        if (current == xml::NO_NODE) return missing();
    }
}

// The literal ranges that one target reaches, in order.
std::vector<xml::SourceRange> target_ranges(const Lookup& lookup, const RecolorTarget& target) {
    const xml::Document& document = lookup.document;
    const std::string_view svg = lookup.svg;
    std::vector<xml::SourceRange> ranges;
    for (const std::string& id : target.ids) {
        const xml::NodeId element = lookup.find(id);
        if (element == xml::NO_NODE) {
            log::warn(LOG_TARGET, "Recolor target {} not found in the drawing", id);
            continue;
        }
        // Nodes of a subtree are contiguous from the element up to subtree_end, so this difference
        // is the number of nodes the loop below visits.
        lookup.work.nodes_walked += document.subtree_end(element) - element;
        for (xml::NodeId node = element; node < document.subtree_end(element); ++node) {
            for (const xml::SourceRange& range :
                 color_value_ranges(document, svg, node, PAINT_NAMES)) {
                // A url value is followed rather than tested as a literal. A gradient reached
                // twice adds its ranges twice, and recolor_svg skips the repeats by start offset.
                if (const auto gradient = local_reference(text_of(svg, range))) {
                    const auto stops = gradient_stop_ranges(lookup, *gradient);
                    ranges.insert(ranges.end(), stops.begin(), stops.end());
                } else if (is_hex_color(svg, range)) {
                    ranges.push_back(range);
                }
            }
        }
    }
    return ranges;
}

}  // namespace

bool is_hex_color(std::string_view svg, xml::SourceRange range) {
    const std::string_view text = text_of(svg, range);
    // The length is tested before front(), so empty text is never indexed. Forms with 4 or 8
    // digits fail the length test.
    if ((text.size() != 4 && text.size() != 7) || text.front() != '#') return false;
    return std::all_of(text.begin() + 1, text.end(), is_hex_digit);
}

std::vector<xml::SourceRange> color_value_ranges(const xml::Document& document,
                                                 std::string_view svg, xml::NodeId element,
                                                 std::span<const std::string_view> names) {
    std::vector<xml::SourceRange> ranges;
    const xml::Node& node = document.node(element);
    if (node.kind != xml::NodeKind::Element) return ranges;
    const auto wanted = [&](std::string_view name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    for (const xml::Attribute& attribute : node.attributes) {
        // Plain attributes must have no namespace, whereas style is recognised by its local name
        // alone.
        if (attribute.namespace_uri.empty() && wanted(attribute.local_name)) {
            ranges.push_back(trimmed(svg, attribute.value_range));
        } else if (attribute.local_name == "style") {
            // Declarations of the raw text, split at every ";" (searched within the value
            // only: a search through the rest of the face would make many styles quadratic).
            const std::string_view value = text_of(svg, attribute.value_range);
            std::size_t start = attribute.value_range.start;
            const std::size_t end = attribute.value_range.end;
            // Example: the value "fill:#fff;stroke:#000" at [100, 121) first splits at 109, giving
            // the value range [105, 109), and then runs to the end, giving [117, 121). Start then
            // becomes 122 and the loop ends. A trailing ';' or an empty value yields a final empty
            // piece, which has no colon.
            while (start <= end) {
                std::size_t stop = value.find(';', start - attribute.value_range.start);
                stop = stop == std::string_view::npos ? end : attribute.value_range.start + stop;
                const std::string_view piece = svg.substr(start, stop - start);
                const std::size_t colon = piece.find(':');
                if (colon != std::string_view::npos &&
                    wanted(trim_unicode_whitespace(piece.substr(0, colon)))) {
                    // The value is the piece after its first colon, trimmed.
                    ranges.push_back(trimmed(svg, {start + colon + 1, stop}));
                }
                start = stop + 1;
            }
        }
    }
    return ranges;
}

std::vector<xml::NodeId> collect_stops(const xml::Document& document, xml::NodeId element) {
    std::vector<xml::NodeId> stops;
    // Only direct children are looked at, not deeper descendants.
    for (xml::NodeId child = document.node(element).first_child; child != xml::NO_NODE;
         child = document.node(child).next_sibling) {
        const xml::Node& node = document.node(child);
        if (node.kind == xml::NodeKind::Element && node.local_name == "stop") stops.push_back(child);
    }
    return stops;
}

std::vector<xml::SourceRange> stop_color_ranges(const xml::Document& document,
                                                std::string_view svg,
                                                std::span<const xml::NodeId> stops) {
    std::vector<xml::SourceRange> ranges;
    for (xml::NodeId stop : stops) {
        for (const xml::SourceRange& range : color_value_ranges(document, svg, stop, STOP_NAMES)) {
            // Stop colours that are not hex literals are skipped.
            if (is_hex_color(svg, range)) ranges.push_back(range);
        }
    }
    return ranges;
}

std::vector<RecolorTarget> build_recolor_targets(std::span<const RecolorRequest> requests) {
    std::vector<RecolorTarget> targets;
    for (const RecolorRequest& request : requests) {
        // Fill requests always become targets. A target's ids view the request's own vector, so
        // the requests must outlive the returned targets.
        if (request.fill) {
            targets.push_back({request.ids, request.color});
        } else if (request.color != request.tint_to) {
            targets.push_back(
                {request.ids, TintColors{rgb_to_oklch(request.color), rgb_to_oklch(request.tint_to)}});
        }
    }
    return targets;
}

Rgb tint_color(Rgb color, const TintColors& tint) {
    const Oklch c = rgb_to_oklch(color);
    // The lightness factor is capped at 1, so a tint never lightens. Example: from.l 0.8 and to.l
    // 0.4 give k = 0.5, and a literal with l 0.6 becomes 0.3. A black source colour with l 0 keeps
    // the factor at 1.
    const double k = tint.from.l > 0.0 ? std::min(tint.to.l / tint.from.l, 1.0) : 1.0;
    Oklch result{c.l * k, 0.0, 0.0};
    // A grey source colour gives no hue to measure from, so every literal takes the target's
    // chroma and hue outright.
    if (tint.from.c < GREY_CHROMA) {
        result.c = tint.to.c;
        result.h = tint.to.h;
    } else {
        // Chroma scales in proportion, and hue shifts by the difference, wrapped into [0, 2π).
        // Example: c.h 6.0, to.h 1.0 and from.h 0.5 give 6.5, which wraps to about 0.217.
        result.c = c.c * tint.to.c / tint.from.c;
        result.h = std::fmod((c.h + tint.to.h) - tint.from.h, TWO_PI);
        if (result.h < 0.0) result.h += TWO_PI;
    }
    return oklch_to_rgb(result);
}

Result<std::string> recolor_svg(std::string_view svg, std::span<const RecolorRequest> requests) {
    RecolorWork work;
    return recolor_svg(svg, requests, work);
}

Result<std::string> recolor_svg(std::string_view svg, std::span<const RecolorRequest> requests,
                                RecolorWork& work) {
    const std::vector<RecolorTarget> targets = build_recolor_targets(requests);
    // With nothing to change, the text is copied back without parsing, so this path cannot fail.
    if (targets.empty()) return std::string(svg);
    const auto document = xml::Document::parse(svg);
    if (!document.ok()) return make_error(fmt::format("Failed to parse SVG: {}", document.error()));

    const Lookup lookup(*document, svg, work);
    // By start offset; the first request to reach a literal decides its colour.
    std::map<std::size_t, Splice> replacements;
    for (const RecolorTarget& target : targets) {
        for (const xml::SourceRange& range : target_ranges(lookup, target)) {
            if (replacements.contains(range.start)) continue;
            // Every range here has passed is_hex_color, either in target_ranges or in
            // stop_color_ranges, so literal_color can read its digits directly.
            const Rgb source = literal_color(text_of(svg, range));
            const Rgb color = std::holds_alternative<Rgb>(target.change)
                                  ? std::get<Rgb>(target.change)
                                  : tint_color(source, std::get<TintColors>(target.change));
            replacements.emplace(range.start, Splice{range, format_color(color)});
        }
    }
    std::vector<Splice> splices;
    splices.reserve(replacements.size());
    // Iterating the map yields the splices in ascending start order.
    for (auto& [start, splice] : replacements) splices.push_back(std::move(splice));
    return apply_splices(svg, splices);
}

}  // namespace vantorell::svg
