#include "metadata/marker_phase.h"

#include <fmt/format.h>

#include "svg/render_tree.h"

namespace vantorell {

namespace {

std::optional<DrawingPoint> marker_centre(const svg::RenderTree& tree, std::string_view id) {
    const auto box = tree.bounding_box(id);
    if (!box) return std::nullopt;
    return DrawingPoint{box->left + 0.5f * (box->right - box->left),
                        box->top + 0.5f * (box->bottom - box->top)};
}

}  // namespace

bool needs_markers(const std::vector<ClockElement>& elements) {
    for (const ClockElement& element : elements) {
        if (const auto* rotate = element.transform.rotate(); rotate && rotate->pivot) return true;
        if (const auto* sprite = element.transform.sprite(); sprite && sprite->glyphs) return true;
    }
    return false;
}

Result<void> resolve_markers(std::string_view svg, std::vector<ClockElement>& elements) {
    auto tree = svg::parse_svg_without_fonts(svg);
    if (!tree.ok()) return make_error(fmt::format("Failed to parse SVG for markers: {}", tree.error()));
    for (ClockElement& element : elements) {
        if (auto* sprite = element.transform.sprite(); sprite && sprite->glyphs) {
            GlyphPlacement& glyphs = *sprite->glyphs;
            glyphs.position = marker_centre(*tree, glyphs.marker);
            if (!glyphs.position) {
                return make_error(
                    fmt::format("Marker '{}' of element '{}' not found", glyphs.marker, element.id));
            }
        } else if (auto* rotate = element.transform.rotate(); rotate && rotate->pivot) {
            if (rotate->center) {
                return make_error(fmt::format(
                    "Element '{}' has both pivot and center-x/center-y, use one of them", element.id));
            }
            rotate->center = marker_centre(*tree, *rotate->pivot);
            if (!rotate->center) {
                return make_error(fmt::format("Pivot marker '{}' of element '{}' not found",
                                              *rotate->pivot, element.id));
            }
        }
    }
    return {};
}

}  // namespace vantorell
