// What an element's drawing goes through, read from the document: whether the SVG library may
// compose it through images of the viewport (opacity below 1, a mask, a filter, a blend mode,
// a clip in the units of the clipped box), run a filter over it, or lay text out for it.
// Style sheets are not matched against elements: one that names a filter may apply it
// anywhere.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "svg/render_tree_impl.h"

namespace vantorell::svg {
namespace {

constexpr std::string_view SPACE = " \t\n\r\f";

std::string_view trimmed(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(SPACE), text.size()));
    return text.substr(0, text.find_last_not_of(SPACE) + 1);
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
    return std::equal(text.begin(), text.end(), lower_word.begin(), lower_word.end(),
                      [](char a, char b) { return lower(a) == b; });
}

// Whether the text holds the word as a whole property name (so "fill-opacity" holds no
// "opacity"), in any case.
bool names_property(std::string_view text, std::string_view lower_word) {
    const auto part_of_name = [](char c) {
        return c == '-' || c == '_' || (c >= '0' && c <= '9') ||
               (lower(c) >= 'a' && lower(c) <= 'z');
    };
    for (auto at = text.begin();; ++at) {
        at = std::search(at, text.end(), lower_word.begin(), lower_word.end(),
                         [](char a, char b) { return lower(a) == b; });
        if (at == text.end()) return false;
        const auto after = at + static_cast<std::ptrdiff_t>(lower_word.size());
        if ((at == text.begin() || !part_of_name(*(at - 1))) &&
            (after == text.end() || !part_of_name(*after))) {
            return true;
        }
    }
}

// Calls `found` with each property the element declares (its attributes without a namespace,
// then the declarations of its style attribute), names in lower case where CSS ignores case,
// values trimmed; true as soon as it is.
bool any_property(const xml::Node& node,
                  const std::function<bool(std::string_view, std::string_view)>& found) {
    for (const xml::Attribute& attribute : node.attributes) {
        if (!attribute.namespace_uri.empty()) continue;
        if (attribute.local_name != "style") {
            if (found(attribute.local_name, trimmed(attribute.value))) return true;
            continue;
        }
        std::string_view declarations = attribute.value;
        while (!declarations.empty()) {
            const std::size_t end = std::min(declarations.find(';'), declarations.size());
            const std::string_view declaration = declarations.substr(0, end);
            declarations.remove_prefix(std::min(end + 1, declarations.size()));
            const std::size_t colon = declaration.find(':');
            if (colon == std::string_view::npos) continue;
            std::string name(trimmed(declaration.substr(0, colon)));
            std::transform(name.begin(), name.end(), name.begin(), lower);
            std::string_view value = trimmed(declaration.substr(colon + 1));
            if (const std::size_t bang = value.find('!'); bang != std::string_view::npos) {
                value = trimmed(value.substr(0, bang));
            }
            if (found(name, value)) return true;
        }
    }
    return false;
}

bool is_none(std::string_view value, std::string_view none = "none") {
    return value.empty() || equals_ignoring_case(value, none);
}

// The id that a value's `url(#id)` names, or "".
std::string_view url_target(std::string_view value) {
    const std::size_t open = value.find("url(");
    if (open == std::string_view::npos) return {};
    const std::size_t close = value.find(')', open);
    if (close == std::string_view::npos) return {};
    std::string_view target = value.substr(open + 4, close - open - 4);
    constexpr std::string_view QUOTES = " \t\n\r'\"";
    target.remove_prefix(std::min(target.find_first_not_of(QUOTES), target.size()));
    target = target.substr(0, target.find_last_not_of(QUOTES) + 1);
    return target.starts_with('#') ? target.substr(1) : std::string_view{};
}

bool below_one(std::string_view value) {
    const std::string text(value);
    char* end = nullptr;
    double number = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return false;  // not a number: the library ignores it
    if (*end == '%') number /= 100.0;
    return number < 1.0;
}

bool composes(const RenderTree::Impl& tree, const xml::Node& node) {
    if (node.kind != xml::NodeKind::Element) return false;
    return any_property(node, [&](std::string_view name, std::string_view value) {
        if (name == "opacity") return below_one(value);
        if (name == "mask" || name == "filter") return !is_none(value);
        if (name == "mix-blend-mode") return !is_none(value, "normal");
        if (name == "clip-path") {
            const xml::NodeId clip = tree.find(url_target(value));
            return clip != xml::NO_NODE &&
                   tree.document.attribute_value(clip, "clipPathUnits") == "objectBoundingBox";
        }
        return false;
    });
}

bool filters(const xml::Node& node) {
    return node.kind == xml::NodeKind::Element &&
           any_property(node, [](std::string_view name, std::string_view value) {
               return name == "filter" && !is_none(value);
           });
}

bool is_text(const xml::Node& node) {
    return node.kind == xml::NodeKind::Element && node.local_name == "text" &&
           (node.namespace_uri == xml::SVG_NAMESPACE || node.namespace_uri.empty());
}

// What an element draws through: what its `href` and the `url(#...)` of its properties name
// (clip paths, masks, filters, markers, shapes used), and paint servers where they count.
// The SVG library draws a paint server's content on images of its own, whose extents never
// pass for the element's ink.
enum class PaintServers { Skipped, Followed };

void push_references(const RenderTree::Impl& tree, xml::NodeId element, PaintServers paint,
                     std::vector<xml::NodeId>& pending) {
    const auto push_all = [&](std::string_view value) {
        for (std::size_t at = value.find("url("); at != std::string_view::npos;
             at = value.find("url(", at + 4)) {
            const std::string_view id = url_target(value.substr(at));
            if (const xml::NodeId target = tree.find(id); !id.empty() && target != xml::NO_NODE) {
                pending.push_back(target);
            }
        }
    };
    const xml::Node& node = tree.document.node(element);
    for (const xml::Attribute& attribute : node.attributes) {
        if (attribute.local_name == "href" && attribute.value.starts_with('#')) {
            if (const xml::NodeId target = tree.find(std::string_view(attribute.value).substr(1));
                target != xml::NO_NODE) {
                pending.push_back(target);
            }
        }
    }
    any_property(node, [&](std::string_view name, std::string_view value) {
        if (paint == PaintServers::Followed || (name != "fill" && name != "stroke")) {
            push_all(value);
        }
        return false;
    });
}

// Whether a node that `found` picks is the element or an ancestor, inside it, or inside what
// they draw through.
bool drawing_reaches(const RenderTree::Impl& tree, xml::NodeId element, PaintServers paint,
                     const std::function<bool(const xml::Node&)>& found) {
    const xml::Document& document = tree.document;
    std::vector<xml::NodeId> pending{element};
    for (xml::NodeId node = document.node(element).parent; node != xml::NO_NODE;
         node = document.node(node).parent) {
        tree.count_walked(1);
        if (found(document.node(node))) return true;
        if (document.node(node).kind == xml::NodeKind::Element) {
            push_references(tree, node, paint, pending);
        }
    }
    std::unordered_set<xml::NodeId> seen;
    while (!pending.empty()) {
        const xml::NodeId root = pending.back();
        pending.pop_back();
        for (xml::NodeId node = root; node < document.subtree_end(root);) {
            if (!seen.insert(node).second) {
                node = document.subtree_end(node);  // walked already, with all inside it
                continue;
            }
            tree.count_walked(1);
            const xml::Node& n = document.node(node);
            if (found(n)) return true;
            if (n.kind == xml::NodeKind::Element) push_references(tree, node, paint, pending);
            ++node;
        }
    }
    return false;
}

}  // namespace

const RenderTree::Impl::Effects& RenderTree::Impl::effects() const {
    if (effect_facts) return *effect_facts;
    Effects found;
    for (xml::NodeId node = 0; node < document.size(); ++node) {
        const xml::Node& n = document.node(node);
        if (n.kind == xml::NodeKind::Text && n.parent != xml::NO_NODE &&
            document.node(n.parent).local_name == "style") {
            found.filter_in_style_sheet =
                found.filter_in_style_sheet || names_property(n.text, "filter");
        }
        found.filter_on_elements = found.filter_on_elements || filters(n);
        found.compose_on_elements = found.compose_on_elements || composes(*this, n);
    }
    count_walked(document.size());
    return effect_facts.emplace(found);
}

bool may_compose(const RenderTree::Impl& tree, xml::NodeId element) {
    return tree.effects().compose_on_elements &&
           drawing_reaches(tree, element, PaintServers::Skipped,
                           [&](const xml::Node& node) { return composes(tree, node); });
}

bool may_filter(const RenderTree::Impl& tree, xml::NodeId element) {
    const RenderTree::Impl::Effects& effects = tree.effects();
    if (effects.filter_in_style_sheet) return true;
    return effects.filter_on_elements &&
           drawing_reaches(tree, element, PaintServers::Skipped, filters);
}

bool may_draw_text(const RenderTree::Impl& tree, xml::NodeId element) {
    return tree.fonts != nullptr &&
           drawing_reaches(tree, element, PaintServers::Followed, is_text);
}

}  // namespace vantorell::svg
