// The area an element's drawing covers. The SVG library's own box ignores clip paths and is
// loose under rotation, so the drawing itself is measured.

#include <algorithm>
#include <cmath>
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
// Drawings the library composes through images of the viewport are measured in pixels, with
// the drawing's longer side this many pixels long.
constexpr double PIXEL_SIDE = 1024.0;
// The SVG library makes the images of masks and filters at the scale it draws at, as large as
// the whole viewport: drawings that may hold them are recorded with the drawing's longer side
// at most this many pixels long.
constexpr double IMAGE_SIDE = 2048.0;

std::optional<BoundingBox> box_in_units(double left, double top, double right, double bottom,
                                        double scale) {
    const BoundingBox box{static_cast<float>(left / scale), static_cast<float>(top / scale),
                          static_cast<float>(right / scale), static_cast<float>(bottom / scale)};
    if (!std::isfinite(box.left) || !std::isfinite(box.top) || !std::isfinite(box.right) ||
        !std::isfinite(box.bottom) || !(box.right > box.left) || !(box.bottom > box.top)) {
        return std::nullopt;
    }
    return box;
}

struct Recorded {
    bool conclusive = false;
    std::optional<BoundingBox> box;
};

// The ink of the drawing's operations, recorded at `scale` device units per drawing unit.
// A group with opacity, a mask or a filter (or inside one) is composed through an image of
// the whole viewport, whose extents say nothing about the ink, or that cannot be made at the
// recording's scale: such a recording is inconclusive.
Recorded record(const RenderTree::Impl& tree, std::string_view id, double scale) {
    CairoSurface recording(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
    {
        CairoContext cr(cairo_create(recording.get()));
        cairo_scale(cr.get(), scale, scale);
        if (!tree.draw_layer(cr.get(), id)) return {};
    }
    double x = 0, y = 0, w = 0, h = 0;
    cairo_recording_surface_ink_extents(recording.get(), &x, &y, &w, &h);
    if (!(w > 0.0) || !(h > 0.0)) return {true, std::nullopt};  // draws nothing
    // A composed image sits exactly at the viewport's corner; ink that reaches beyond the
    // drawing on the left or top is the group's own and is measured as recorded.
    const bool whole_viewport = x == 0.0 && y == 0.0 &&
                                x + w >= std::floor(tree.width * scale) &&
                                y + h >= std::floor(tree.height * scale);
    if (whole_viewport) return {};
    return {true, box_in_units(x, y, x + w, y + h, scale)};
}

bool contains_ignoring_case(std::string_view text, std::string_view lower_word) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return std::search(text.begin(), text.end(), lower_word.begin(), lower_word.end(),
                       [&](char a, char b) { return lower(a) == b; }) != text.end();
}

bool names_image_effect(std::string_view text) {
    return contains_ignoring_case(text, "mask") || contains_ignoring_case(text, "filter");
}

bool has_image_effect(const xml::Node& node) {
    if (node.kind != xml::NodeKind::Element) return false;
    for (const xml::Attribute& attribute : node.attributes) {
        if (attribute.local_name == "mask" || attribute.local_name == "filter") return true;
        if (attribute.local_name == "style" && names_image_effect(attribute.value)) return true;
    }
    return false;
}

// The elements that an element draws through: its `href` and every `url(#...)` of its
// attributes (paint servers, clip paths, markers, shapes used).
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

// Whether drawing the element may compose a mask or a filter: on it or an ancestor, inside it
// or inside what they draw through, or wherever a style sheet may put one. Such a drawing is
// never recorded at the fine scale: its images would take gigabytes.
bool may_compose_images(const RenderTree::Impl& tree, xml::NodeId element) {
    const RenderTree::Impl::ImageEffects& effects = tree.image_effects();
    if (effects.in_style_sheet) return true;
    if (!effects.on_elements) return false;

    const xml::Document& document = tree.document;
    std::vector<xml::NodeId> pending{element};
    for (xml::NodeId node = document.node(element).parent; node != xml::NO_NODE;
         node = document.node(node).parent) {
        tree.count_walked(1);
        if (has_image_effect(document.node(node))) return true;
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
            if (has_image_effect(n)) return true;
            if (n.kind == xml::NodeKind::Element) push_references(tree, node, pending);
            ++node;
        }
    }
    return false;
}

}  // namespace

const RenderTree::Impl::ImageEffects& RenderTree::Impl::image_effects() const {
    if (effects) return *effects;
    ImageEffects found;
    for (xml::NodeId node = 0; node < document.size(); ++node) {
        const xml::Node& n = document.node(node);
        if (n.kind == xml::NodeKind::Text && n.parent != xml::NO_NODE &&
            document.node(n.parent).local_name == "style" && names_image_effect(n.text)) {
            found.in_style_sheet = true;
        }
        found.on_elements = found.on_elements || has_image_effect(n);
    }
    count_walked(document.size());
    return effects.emplace(found);
}

namespace {

// The pixels that the drawing covers inside the viewport.
std::optional<BoundingBox> scan_pixels(const RenderTree::Impl& tree, std::string_view id) {
    const double scale = PIXEL_SIDE / std::max(tree.width, tree.height);
    const int width = std::max(1, static_cast<int>(std::ceil(tree.width * scale)));
    const int height = std::max(1, static_cast<int>(std::ceil(tree.height * scale)));
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    {
        CairoContext cr(cairo_create(surface.get()));
        cairo_scale(cr.get(), scale, scale);
        if (!tree.draw_layer(cr.get(), id)) return std::nullopt;
    }
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    int x0 = width, y0 = height, x1 = 0, y1 = 0;
    for (int y = 0; y < height; ++y) {
        // ARGB32 words: alpha in the top byte.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t{y} * stride);
        for (int x = 0; x < width; ++x) {
            if ((row[x] >> 24) != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y);
                y1 = y + 1;
            }
        }
    }
    if (x1 == 0) return std::nullopt;
    return box_in_units(x0, y0, x1, y1, scale);
}

}  // namespace

std::optional<BoundingBox> measure_layer(const RenderTree::Impl& tree, std::string_view id) {
    const double side = std::max(tree.width, tree.height);
    const xml::NodeId element = tree.find(id);
    if (element != xml::NO_NODE && may_compose_images(tree, element)) {
        // Recorded coarsely; a mask records as nothing at all, so only a box counts.
        const Recorded recorded = record(tree, id, std::min(RECORD_SCALE, IMAGE_SIDE / side));
        if (recorded.conclusive && recorded.box) return recorded.box;
        return scan_pixels(tree, id);
    }
    double scale = RECORD_SCALE;
    while (scale > 1.0 && scale * side > RECORD_LIMIT) scale /= 2.0;
    const Recorded recorded = record(tree, id, scale);
    if (recorded.conclusive) return recorded.box;
    return scan_pixels(tree, id);
}

}  // namespace vantorell::svg
