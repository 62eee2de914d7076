/*
 * Removes or replaces parts of an SVG text by editing ranges of its source instead of writing the
 * document out anew. Each edit is a Splice: a range of the text and the text that takes its place.
 * apply_splices writes all of them in one pass and needs them sorted by start and not overlapping.
 * cut_elements drops the elements a filter picks, but first writes out entity references whose
 * expansion holds more than the picked element, parsing again after each pass, so that a cut never
 * takes neighbours written by the same reference. remove_elements and replace_text find elements
 * by id and then use these edits; glyph_ids makes ten numbered ids from a base id.
 */
#include "svg/text_surgery.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_set>

namespace vantorell::svg {
namespace {

using IdSet = std::unordered_set<std::string_view>;

// Only elements count: any other node, or an element without an id attribute, is never picked.
bool has_id(const xml::Document& document, xml::NodeId node, const IdSet& ids) {
    if (document.node(node).kind != xml::NodeKind::Element) return false;
    const auto id = document.attribute_value(node, "id");
    return id && ids.contains(*id);
}

// The reference "&name;" that starts at `start`, with its replacement text.
std::optional<Splice> reference_at(const xml::Document& document, std::string_view text,
                                   std::size_t start) {
    // None when no '&' starts here, no ';' follows, or the document knows no entity of that name.
    // Otherwise the splice covers "&name;" through its semicolon and puts the entity's text in its
    // place.
    if (start >= text.size() || text[start] != '&') return std::nullopt;
    const std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string* replacement = document.entity_text(text.substr(start + 1, end - start - 1));
    if (replacement == nullptr) return std::nullopt;
    return Splice{{start, end + 1}, *replacement};
}

// Whether the expansion that wrote the element holds more: every node of one expansion
// shares the outermost reference's start, and the expansion is contiguous in document order.
bool shares_its_reference(const xml::Document& document, xml::NodeId element) {
    // Compares the range start with the node just before the element and with the first node after
    // its subtree. If either matches, the same reference also wrote nodes beyond this element.
    const std::size_t start = document.node(element).range.start;
    const xml::NodeId after = document.subtree_end(element);
    return (element > 1 && document.node(element - 1).range.start == start) ||
           (after < document.size() && document.node(after).range.start == start);
}

// The references to write out so that the picked elements can be cut alone, by start.
std::vector<Splice> shared_references(const xml::Document& document, std::string_view text,
                                      const ElementFilter& picks) {
    // Keyed by the reference's start, so two picked elements of one expansion add just one splice,
    // and the map hands the splices out sorted by start, as apply_splices needs.
    std::map<std::size_t, Splice> references;
    for (xml::NodeId node = 0; node < document.size(); ++node) {
        const xml::Node& n = document.node(node);
        if (n.kind != xml::NodeKind::Element || !n.from_reference) continue;
        if (references.contains(n.range.start) || !picks(document, node)) continue;
        if (!shares_its_reference(document, node)) continue;
        if (auto reference = reference_at(document, text, n.range.start)) {
            references.emplace(n.range.start, std::move(*reference));
        }
    }
    std::vector<Splice> splices;
    splices.reserve(references.size());
    for (auto& [start, splice] : references) splices.push_back(std::move(splice));
    return splices;
}

std::vector<xml::SourceRange> picked_ranges(const xml::Document& document,
                                            const ElementFilter& picks) {
    // Picked elements nested inside other picked ones are listed here too; cut_ranges skips them.
    std::vector<xml::SourceRange> ranges;
    for (xml::NodeId node = 0; node < document.size(); ++node) {
        if (document.node(node).kind == xml::NodeKind::Element && picks(document, node)) {
            ranges.push_back(document.node(node).range);
        }
    }
    return ranges;
}

}  // namespace

Result<std::string> cut_elements(std::string_view text, const xml::Document& document,
                                 const ElementFilter& picks) {
    std::vector<Splice> references = shared_references(document, text, picks);
    if (references.empty()) return cut_ranges(text, picked_ranges(document, picks));
    // Each pass writes out one level of references; the nesting of entities is bounded by
    // the XML reader, so the passes end.
    std::string written = apply_splices(text, references);
    while (true) {
        // Offsets of the previous parse no longer hold once references are written out, so each
        // pass parses the written text afresh. A failed parse fails the whole cut.
        auto reparsed = xml::Document::parse(written);
        if (!reparsed.ok()) return std::move(reparsed).take_error();
        references = shared_references(*reparsed, written, picks);
        if (references.empty()) return cut_ranges(written, picked_ranges(*reparsed, picks));
        written = apply_splices(written, references);
    }
}

// The splices must be sorted by start and must not overlap. Example: "abcdef" with {1,3}→"X"
// copies "a", writes "X", resumes at 3 and appends "def", giving "aXdef".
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

// Any failure (text that does not parse, unknown id, no <text> in the element's subtree, no text
// child) gives the text back unchanged.
std::string replace_text(std::string_view svg, std::string_view id, std::string_view new_text) {
    const auto document = xml::Document::parse(svg);
    if (!document.ok()) return std::string(svg);
    const xml::NodeId element = document->find_by_id(id);
    if (element == xml::NO_NODE) return std::string(svg);

    xml::NodeId text_element = xml::NO_NODE;
    // The search starts at the element itself, so an id on a <text> finds that element. Otherwise
    // it finds the first <text> inside it in document order.
    for (xml::NodeId node = element; node < document->subtree_end(element); ++node) {
        const xml::Node& n = document->node(node);
        if (n.kind == xml::NodeKind::Element && n.local_name == "text") {
            text_element = node;
            break;
        }
    }
    if (text_element == xml::NO_NODE) return std::string(svg);

    // Only the first direct text child is replaced; later text children and the text of nested
    // elements stay as they were.
    for (xml::NodeId child = document->node(text_element).first_child; child != xml::NO_NODE;
         child = document->node(child).next_sibling) {
        if (document->node(child).kind == xml::NodeKind::Text) {
            const Splice splice{document->node(child).range, std::string(new_text)};
            return apply_splices(svg, std::span(&splice, 1));
        }
    }
    return std::string(svg);
}

Result<std::string> remove_elements(std::string_view svg, std::span<const std::string> ids) {
    const auto document = xml::Document::parse(svg);
    if (!document.ok()) return make_error(fmt::format("Failed to parse SVG: {}", document.error()));
    // An empty list gives the text back untouched, but only after the parse has checked it.
    if (ids.empty()) return std::string(svg);
    const IdSet wanted(ids.begin(), ids.end());
    // A listed document element keeps its own tags and loses everything inside it: the
    // drawing is then empty but still an SVG of its size, which the workers can draw.
    const xml::NodeId root = document->root_element();
    const bool root_cut = has_id(*document, root, wanted);
    auto cut = cut_elements(svg, *document, [&](const xml::Document& doc, xml::NodeId node) {
        // The document element itself is never cut. When it is listed, only its direct children
        // are cut, and each takes its whole subtree with it.
        if (node == doc.root_element()) return false;
        return has_id(doc, node, wanted) || (root_cut && doc.node(node).parent == root);
    });
    if (!cut.ok()) return make_error(fmt::format("Failed to parse SVG: {}", cut.error()));
    return cut;
}

std::string cut_ranges(std::string_view text, std::vector<xml::SourceRange> ranges) {
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const xml::SourceRange& a, const xml::SourceRange& b) {
                         return a.start < b.start;
                     });
    std::vector<Splice> cuts;
    std::size_t position = 0;
    for (const xml::SourceRange& range : ranges) {
        // Example: sorted ranges [10,50) and [20,30). Since 20 < 50, the inner range is skipped;
        // the outer cut already removes it. A splice with empty text deletes its range.
        if (range.start < position) continue;  // inside an element already cut
        cuts.push_back({range, {}});
        position = range.end;
    }
    return apply_splices(text, cuts);
}

// Example: base id "n" gives "n_0" through "n_9", always ten ids in digit order.
std::vector<std::string> glyph_ids(std::string_view base_id) {
    std::vector<std::string> ids;
    ids.reserve(10);
    for (int digit = 0; digit <= 9; ++digit) ids.push_back(fmt::format("{}_{}", base_id, digit));
    return ids;
}

}  // namespace vantorell::svg
