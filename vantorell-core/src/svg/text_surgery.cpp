#include "svg/text_surgery.h"

#include <fmt/format.h>

#include <algorithm>

namespace vantorell::svg {
namespace {

bool has_id(const xml::Document& document, xml::NodeId node, std::span<const std::string> ids) {
    if (document.node(node).kind != xml::NodeKind::Element) return false;
    const auto id = document.attribute_value(node, "id");
    return id && std::find(ids.begin(), ids.end(), *id) != ids.end();
}

}  // namespace

std::string apply_splices(std::string_view text, std::span<const Splice> splices) {
    std::string out;
    out.reserve(text.size());
    std::size_t position = 0;
    for (const Splice& splice : splices) {
        out.append(text.substr(position, splice.range.start - position));
        out.append(splice.text);
        position = splice.range.end;
    }
    out.append(text.substr(position));
    return out;
}

std::string replace_text(std::string_view svg, std::string_view id, std::string_view new_text) {
    const auto document = xml::Document::parse(svg);
    if (!document.ok()) return std::string(svg);
    const xml::NodeId element = document->find_by_id(id);
    if (element == xml::NO_NODE) return std::string(svg);

    xml::NodeId text_element = xml::NO_NODE;
    for (xml::NodeId node = element; node < document->subtree_end(element); ++node) {
        const xml::Node& n = document->node(node);
        if (n.kind == xml::NodeKind::Element && n.local_name == "text") {
            text_element = node;
            break;
        }
    }
    if (text_element == xml::NO_NODE) return std::string(svg);

    for (xml::NodeId child = document->node(text_element).first_child; child != xml::NO_NODE;
         child = document->node(child).next_sibling) {
        if (document->node(child).kind == xml::NodeKind::Text) {
            const Splice splice{document->node(child).range, std::string(new_text)};
            return apply_splices(svg, std::span(&splice, 1));
        }
    }
    return std::string(svg);
}

std::vector<xml::SourceRange> element_ranges(const xml::Document& document,
                                             std::span<const std::string> ids) {
    std::vector<xml::SourceRange> ranges;
    if (ids.empty()) return ranges;
    for (xml::NodeId node = 0; node < document.size(); ++node) {
        if (has_id(document, node, ids)) ranges.push_back(document.node(node).range);
    }
    return ranges;
}

Result<std::string> remove_elements(std::string_view svg, std::span<const std::string> ids) {
    const auto document = xml::Document::parse(svg);
    if (!document.ok()) return make_error(fmt::format("Failed to parse SVG: {}", document.error()));
    return cut_ranges(svg, element_ranges(*document, ids));
}

std::string cut_ranges(std::string_view text, std::vector<xml::SourceRange> ranges) {
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const xml::SourceRange& a, const xml::SourceRange& b) {
                         return a.start < b.start;
                     });
    std::vector<Splice> cuts;
    std::size_t position = 0;
    for (const xml::SourceRange& range : ranges) {
        if (range.start < position) continue;  // inside an element already cut
        cuts.push_back({range, {}});
        position = range.end;
    }
    return apply_splices(text, cuts);
}

std::vector<std::string> glyph_ids(std::string_view base_id) {
    std::vector<std::string> ids;
    ids.reserve(10);
    for (int digit = 0; digit <= 9; ++digit) ids.push_back(fmt::format("{}_{}", base_id, digit));
    return ids;
}

}  // namespace vantorell::svg
