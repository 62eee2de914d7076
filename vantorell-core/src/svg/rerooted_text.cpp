#include "svg/rerooted_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "svg/declared_properties.h"
#include "svg/text_surgery.h"

namespace vantorell::svg {
namespace {

// A prefix of the wrappers' own: declaring it changes no name of the face's elements.
constexpr std::string_view WRAPPER = "vantorell-held:svg";
constexpr std::string_view WRAPPER_NAMESPACE =
    " xmlns:vantorell-held=\"http://www.w3.org/2000/svg\"";
// Nested <svg> elements clip to their viewport unless told otherwise; style sheets of the face
// that reach them lose against an important inline declaration. The wrappers are <svg>
// elements too, which the face's rules for those would otherwise compose.
constexpr std::string_view WRAPPER_STYLE =
    "overflow:visible!important;opacity:1!important;filter:none!important;"
    "mask:none!important;clip-path:none!important;mix-blend-mode:normal!important;"
    "isolation:auto!important;transform:none!important";
constexpr std::string_view ROOT_STYLE = "overflow:visible!important;mask:none!important";

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether CSS text ends outside any comment, string, url, block and escape, as the style
// attribute's declarations are read: what follows it is then read on its own.
bool ends_closed(std::string_view css) {
    enum class In { Declarations, Comment, String, Url };
    In in = In::Declarations;
    char quote = 0;
    std::vector<char> closers;
    for (std::size_t i = 0; i < css.size(); ++i) {
        const char c = css[i];
        const bool last = i + 1 == css.size();
        switch (in) {
            case In::Comment:
                if (c == '*' && !last && css[i + 1] == '/') {
                    in = In::Declarations;
                    ++i;
                }
                break;
            case In::String:
            case In::Url:
                if (c == '\\') {
                    if (last) return false;
                    ++i;
                } else if ((in == In::String && (c == quote || c == '\n' || c == '\r' ||
                                                 c == '\f')) ||
                           (in == In::Url && c == ')')) {
                    in = In::Declarations;  // a line break ends a string, as a broken one
                }
                break;
            case In::Declarations:
                if (c == '\\') {
                    if (last) return false;
                    ++i;
                } else if (c == '/' && !last && css[i + 1] == '*') {
                    in = In::Comment;
                    ++i;
                } else if (c == '"' || c == '\'') {
                    in = In::String;
                    quote = c;
                } else if (c == '(') {
                    const bool url = i >= 3 && names_property(css.substr(i - 3, 3), "url") &&
                                     (i == 3 || !is_css_name_char(css[i - 4]));
                    const std::size_t next = css.find_first_not_of(" \t\n\r\f", i + 1);
                    if (url && (next == std::string_view::npos ||
                                (css[next] != '"' && css[next] != '\''))) {
                        in = In::Url;
                    } else {
                        closers.push_back(')');
                    }
                } else if (c == '[') {
                    closers.push_back(']');
                } else if (c == '{') {
                    closers.push_back('}');
                } else if (!closers.empty() && c == closers.back()) {
                    closers.pop_back();
                }
                break;
        }
    }
    return in == In::Declarations && closers.empty();
}

std::string wrapper_open(std::string_view attributes) {
    return fmt::format("<{}{} style=\"{}\">", WRAPPER, attributes, WRAPPER_STYLE);
}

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
            if (slot == &tag.style) tag.style_closed = ends_closed(attribute.value);
        }
    }
    return tag;
}

std::string rerooted_text(std::string_view text, const RootTag& root, HeldCorner corner,
                          double x, double y, float width, float height) {
    std::string open = wrapper_open(WRAPPER_NAMESPACE);
    int wrappers = 1;
    if (corner == HeldCorner::BottomRight) {
        // Placed at the viewport's far corner, so that the drawing ends where the viewport does.
        open += wrapper_open(" x=\"100%\" y=\"100%\"");
        ++wrappers;
    }
    // The document element's own coordinates, its clip's and its filter's, move with it.
    open += wrapper_open(fmt::format(" x=\"{}\" y=\"{}\"", -x, -y));
    ++wrappers;
    std::string close;
    for (int i = 0; i < wrappers; ++i) close += fmt::format("</{}>", WRAPPER);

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
    set(root.x, "x", "0");
    set(root.y, "y", "0");
    set(root.width, "width", fmt::format("{}", width));
    set(root.height, "height", fmt::format("{}", height));
    if (!root.style) {
        added += fmt::format(" style=\"{}\"", ROOT_STYLE);
    } else if (root.style_closed) {
        // Last, so that they win over the style's own important declarations.
        splices.push_back({{root.style->end, root.style->end}, fmt::format(";{}", ROOT_STYLE)});
    } else {
        // A style that ends inside a comment, a string or a block would take them in.
        splices.push_back({{root.style->start, root.style->start}, fmt::format("{};", ROOT_STYLE)});
    }
    splices.push_back({{root.name_end, root.name_end}, std::move(added)});
    splices.push_back({{root.end, root.end}, std::move(close)});
    std::stable_sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) {
        return a.range.start < b.range.start;
    });
    return apply_splices(text, splices);
}

}  // namespace vantorell::svg
