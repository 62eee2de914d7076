// The area an element's drawing covers. The SVG library's own box ignores clip paths and is
// loose under rotation, so the drawing itself is measured.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "svg/render_tree_impl.h"

namespace vantorell::svg {
namespace {

// Recorded boxes come in whole device units: record at 1/256 of a drawing unit, coarser for
// drawings so large that the recording would leave cairo's fixed-point range.
constexpr double RECORD_SCALE = 256.0;
constexpr double RECORD_LIMIT = 1 << 20;
// The SVG library sizes the images it composes through (opacity, masks, filters) as the whole
// viewport at the scale of the context's transform, and lays text out at that scale, where
// the font library refuses fonts once their size times the scale reaches 65536. The
// recording's fine scale is therefore the surface's device scale, beneath the transform; the
// transform keeps at most one pixel per unit, and at most this many pixels along the
// drawing's longer side.
constexpr double IMAGE_SIDE = 2048.0;

struct Recorded {
    bool conclusive = false;
    std::optional<BoundingBox> box;
};

// The ink of the drawing's operations, recorded at RECORD_SCALE device units per drawing unit.
// A group with opacity, a mask or a filter (or inside one) is composed through an image of
// the whole viewport, whose extents say nothing about the ink, and a masked one records as
// nothing at all: such a recording is inconclusive, as is one that finds no ink.
Recorded record(const RenderTree::Impl& tree, std::string_view id) {
    const double side = std::max(tree.width, tree.height);
    double scale = RECORD_SCALE;
    while (scale > 1.0 && scale * side > RECORD_LIMIT) scale /= 2.0;
    const double transform_scale = std::min(1.0, IMAGE_SIDE / side);

    CairoSurface recording(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
    cairo_surface_set_device_scale(recording.get(), scale / transform_scale,
                                   scale / transform_scale);
    {
        CairoContext cr(cairo_create(recording.get()));
        cairo_scale(cr.get(), transform_scale, transform_scale);
        if (!tree.draw_layer(cr.get(), id)) return {};
    }
    double x = 0, y = 0, w = 0, h = 0;
    cairo_recording_surface_ink_extents(recording.get(), &x, &y, &w, &h);
    if (!(w > 0.0) || !(h > 0.0)) return {};
    // A composed image covers the viewport from its corner, or from half an image pixel
    // before it where the image is scaled up to the device scale; ink that reaches further
    // beyond the drawing on the left or top is the group's own and is measured as recorded.
    const double half_pixel = 0.5 * scale / transform_scale;
    const bool whole_viewport = x <= 0.0 && x >= -half_pixel && y <= 0.0 && y >= -half_pixel &&
                                x + w >= std::floor(tree.width * scale) &&
                                y + h >= std::floor(tree.height * scale);
    if (whole_viewport) return {};
    return {true, float_box({x / scale, y / scale, (x + w) / scale, (y + h) / scale})};
}

bool contains_ignoring_case(std::string_view text, std::string_view lower_word) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return std::search(text.begin(), text.end(), lower_word.begin(), lower_word.end(),
                       [&](char a, char b) { return lower(a) == b; }) != text.end();
}

bool names_filter(std::string_view text) { return contains_ignoring_case(text, "filter"); }

bool has_filter(const xml::Node& node) {
    if (node.kind != xml::NodeKind::Element) return false;
    for (const xml::Attribute& attribute : node.attributes) {
        if (attribute.local_name == "filter") return true;
        if (attribute.local_name == "style" && names_filter(attribute.value)) return true;
    }
    return false;
}

bool is_text(const xml::Node& node) {
    return node.kind == xml::NodeKind::Element && node.local_name == "text" &&
           (node.namespace_uri == xml::SVG_NAMESPACE || node.namespace_uri.empty());
}

// The elements that an element draws through: its `href` and every `url(#...)` of its
// attributes (paint servers, clip paths, masks, filters, markers, shapes used).
void push_references(const RenderTree::Impl& tree, xml::NodeId element,
                     std::vector<xml::NodeId>& pending) {
    const auto push = [&](std::string_view id) {
        if (const xml::NodeId target = tree.find(id); target != xml::NO_NODE) {
            pending.push_back(target);
        }
    };
    for (const xml::Attribute& attribute : tree.document.node(element).attributes) {
        const std::string_view value = attribute.value;
        if (attribute.local_name == "href" && value.starts_with('#')) push(value.substr(1));
        for (std::size_t at = value.find("url("); at != std::string_view::npos;
             at = value.find("url(", at + 4)) {
            const std::size_t close = value.find(')', at);
            if (close == std::string_view::npos) break;
            std::string_view reference = value.substr(at + 4, close - at - 4);
            constexpr std::string_view SPACE_AND_QUOTES = " \t\n\r'\"";
            reference.remove_prefix(std::min(reference.find_first_not_of(SPACE_AND_QUOTES),
                                             reference.size()));
            reference = reference.substr(0, reference.find_last_not_of(SPACE_AND_QUOTES) + 1);
            if (reference.starts_with('#')) push(reference.substr(1));
        }
    }
}

// Whether a node that `found` picks is on the element or an ancestor, inside it, or inside
// what they draw through.
bool drawing_reaches(const RenderTree::Impl& tree, xml::NodeId element,
                     const std::function<bool(const xml::Node&)>& found) {
    const xml::Document& document = tree.document;
    std::vector<xml::NodeId> pending{element};
    for (xml::NodeId node = document.node(element).parent; node != xml::NO_NODE;
         node = document.node(node).parent) {
        tree.count_walked(1);
        if (found(document.node(node))) return true;
        if (document.node(node).kind == xml::NodeKind::Element) {
            push_references(tree, node, pending);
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
            if (n.kind == xml::NodeKind::Element) push_references(tree, node, pending);
            ++node;
        }
    }
    return false;
}

}  // namespace

const RenderTree::Impl::Filters& RenderTree::Impl::filters() const {
    if (filter_facts) return *filter_facts;
    Filters found;
    for (xml::NodeId node = 0; node < document.size(); ++node) {
        const xml::Node& n = document.node(node);
        if (n.kind == xml::NodeKind::Text && n.parent != xml::NO_NODE &&
            document.node(n.parent).local_name == "style" && names_filter(n.text)) {
            found.in_style_sheet = true;
        }
        found.on_elements = found.on_elements || has_filter(n);
    }
    count_walked(document.size());
    return filter_facts.emplace(found);
}

bool may_filter(const RenderTree::Impl& tree, xml::NodeId element) {
    const RenderTree::Impl::Filters& filters = tree.filters();
    if (filters.in_style_sheet) return true;
    return filters.on_elements && drawing_reaches(tree, element, has_filter);
}

bool may_draw_text(const RenderTree::Impl& tree, xml::NodeId element) {
    return tree.fonts != nullptr && drawing_reaches(tree, element, is_text);
}

LayerBox measure_layer(const RenderTree::Impl& tree, std::string_view id) {
    const Recorded recorded = record(tree, id);
    if (recorded.conclusive) return {recorded.box, std::nullopt};
    const std::optional<ComposedLayer>& composed = tree.composed_layer(id);
    if (!composed) return {};
    return {composed->box, composed->held};
}

}  // namespace vantorell::svg
