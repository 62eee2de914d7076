#include "svg/rerooted_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "svg/text_surgery.h"

namespace vantorell::svg {
namespace {

// A prefix of the wrapper's own: declaring it changes no name of the face's elements.
constexpr std::string_view WRAPPER_OPEN =
    "<vantorell-held:svg xmlns:vantorell-held=\"http://www.w3.org/2000/svg\">";
constexpr std::string_view WRAPPER_CLOSE = "</vantorell-held:svg>";
// Nested <svg> elements clip to their viewport unless told otherwise; style sheets of the face
// that reach them lose against an important inline declaration.
constexpr std::string_view NO_CLIP = "overflow:visible!important";

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

Result<RootTag> find_root_tag(std::string_view text) {
    auto document = xml::Document::parse(text);
    if (!document.ok()) return std::move(document).take_error();
    const xml::NodeId root = document->root_element();
    if (root == xml::NO_NODE) return make_error("The drawing has no document element");
    const xml::Node& node = document->node(root);
    if (node.local_name != "svg" ||
        !(node.namespace_uri == xml::SVG_NAMESPACE || node.namespace_uri.empty())) {
        return make_error("The document element is no <svg>");
    }

    RootTag tag;
    tag.start = node.range.start;
    tag.end = node.range.end;
    std::size_t i = tag.start + 1;
    while (i < tag.end && !is_xml_space(text[i]) && text[i] != '/' && text[i] != '>') ++i;
    tag.name_end = i;
    for (char quote = 0; i < tag.end; ++i) {
        if (quote != 0) {
            if (text[i] == quote) quote = 0;
        } else if (text[i] == '\'' || text[i] == '"') {
            quote = text[i];
        } else if (text[i] == '>') {
            break;
        }
    }
    tag.tag_end = std::min(i + 1, tag.end);

    for (const xml::Attribute& attribute : node.attributes) {
        if (!attribute.namespace_uri.empty()) continue;
        std::optional<xml::SourceRange>* slot = nullptr;
        if (attribute.local_name == "x") slot = &tag.x;
        if (attribute.local_name == "y") slot = &tag.y;
        if (attribute.local_name == "width") slot = &tag.width;
        if (attribute.local_name == "height") slot = &tag.height;
        if (attribute.local_name == "style") slot = &tag.style;
        // An attribute the reader could not place in the start tag cannot be rewritten.
        if (slot != nullptr && attribute.value_range.start >= tag.name_end &&
            attribute.value_range.end < tag.tag_end) {
            *slot = attribute.value_range;
        }
    }
    return tag;
}

std::string rerooted_text(std::string_view text, const RootTag& root, HeldCorner corner,
                          double x, double y, float width, float height) {
    std::string open(WRAPPER_OPEN);
    std::string close(WRAPPER_CLOSE);
    if (corner == HeldCorner::BottomRight) {
        // Placed at the viewport's far corner, so that the drawing ends where the viewport does.
        open += fmt::format("<vantorell-held:svg x=\"100%\" y=\"100%\" style=\"{}\">", NO_CLIP);
        close += WRAPPER_CLOSE;
    }
    std::vector<Splice> splices;
    splices.push_back({{root.start, root.start}, std::move(open)});
    std::string added;  // attributes the start tag does not have yet
    const auto set = [&](const std::optional<xml::SourceRange>& range, std::string_view name,
                         std::string value) {
        if (range) {
            splices.push_back({*range, std::move(value)});
        } else {
            added += fmt::format(" {}=\"{}\"", name, value);
        }
    };
    set(root.x, "x", fmt::format("{}", -x));
    set(root.y, "y", fmt::format("{}", -y));
    set(root.width, "width", fmt::format("{}", width));
    set(root.height, "height", fmt::format("{}", height));
    if (root.style) {
        splices.push_back({{root.style->end, root.style->end}, fmt::format(";{}", NO_CLIP)});
    } else {
        added += fmt::format(" style=\"{}\"", NO_CLIP);
    }
    splices.push_back({{root.name_end, root.name_end}, std::move(added)});
    splices.push_back({{root.end, root.end}, std::move(close)});
    std::stable_sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) {
        return a.range.start < b.range.start;
    });
    return apply_splices(text, splices);
}

}  // namespace vantorell::svg
