// What an element's drawing goes through, read from the document: whether the SVG library may
// compose it through images of the viewport (opacity below 1, a mask, a filter, a blend mode,
// a clip in the units of the clipped box), run a filter over it, or lay text out for it.
// Style sheets are not matched against elements: one that names a filter may apply it
// anywhere, and one that names any of those properties may compose anything.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "svg/declared_properties.h"
#include "svg/render_tree_impl.h"

namespace vantorell::svg {
namespace {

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

// A node to walk with all inside it, and whether it lies where the element is drawn.
struct Pending {
    xml::NodeId node;
    bool in_place;
};

void push_references(const RenderTree::Impl& tree, xml::NodeId element, PaintServers paint,
                     std::vector<Pending>& pending) {
    const auto push = [&](xml::NodeId target) { pending.push_back({target, false}); };
    const auto push_all = [&](std::string_view value) {
        for (std::size_t at = value.find("url("); at != std::string_view::npos;
             at = value.find("url(", at + 4)) {
            const std::string_view id = url_target(value.substr(at));
            if (const xml::NodeId target = tree.find(id); !id.empty() && target != xml::NO_NODE) {
                push(target);
            }
        }
    };
    const xml::Node& node = tree.document.node(element);
    for (const xml::Attribute& attribute : node.attributes) {
        if (attribute.local_name == "href" && attribute.value.starts_with('#')) {
            if (const xml::NodeId target = tree.find(std::string_view(attribute.value).substr(1));
                target != xml::NO_NODE) {
                push(target);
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

// Calls `visit` with the element's ancestors, the element and all inside it, and all inside
// what they draw through; true as soon as `visit` is.
bool walk_drawing(const RenderTree::Impl& tree, xml::NodeId element, PaintServers paint,
                  const DrawingVisit& visit) {
    const xml::Document& document = tree.document;
    std::vector<Pending> pending{{element, true}};
    for (xml::NodeId node = document.node(element).parent; node != xml::NO_NODE;
         node = document.node(node).parent) {
        tree.count_walked(1);
        if (visit(node, true)) return true;
        if (document.node(node).kind == xml::NodeKind::Element) {
            push_references(tree, node, paint, pending);
        }
    }
    std::unordered_set<xml::NodeId> seen;
    while (!pending.empty()) {
        const Pending root = pending.back();
        pending.pop_back();
        for (xml::NodeId node = root.node; node < document.subtree_end(root.node);) {
            if (!seen.insert(node).second) {
                node = document.subtree_end(node);  // walked already, with all inside it
                continue;
            }
            tree.count_walked(1);
            if (visit(node, root.in_place)) return true;
            if (document.node(node).kind == xml::NodeKind::Element) {
                push_references(tree, node, paint, pending);
            }
            ++node;
        }
    }
    return false;
}

// Whether a node that `found` picks is the element or an ancestor, inside it, or inside what
// they draw through.
bool drawing_reaches(const RenderTree::Impl& tree, xml::NodeId element, PaintServers paint,
                     const std::function<bool(const xml::Node&)>& found) {
    return walk_drawing(tree, element, paint,
                        [&](xml::NodeId node, bool) { return found(tree.document.node(node)); });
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
            for (std::string_view property : {"opacity", "mask", "clip-path", "mix-blend-mode"}) {
                found.compose_in_style_sheet =
                    found.compose_in_style_sheet || names_property(n.text, property);
            }
            found.root_masked = found.root_masked || names_property(n.text, "mask");
        }
        found.filter_on_elements = found.filter_on_elements || filters(n);
        found.compose_on_elements = found.compose_on_elements || composes(*this, n);
    }
    found.compose_in_style_sheet = found.compose_in_style_sheet || found.filter_in_style_sheet;
    if (const xml::NodeId root = document.root_element(); root != xml::NO_NODE) {
        found.root_masked =
            found.root_masked ||
            any_property(document.node(root), [](std::string_view name, std::string_view value) {
                return name == "mask" && !is_none(value);
            });
    }
    count_walked(document.size());
    return effect_facts.emplace(found);
}

bool visit_drawing(const RenderTree::Impl& tree, xml::NodeId element, const DrawingVisit& visit) {
    return walk_drawing(tree, element, PaintServers::Skipped, visit);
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
