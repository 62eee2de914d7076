// The area an element's drawing covers. The SVG library's own box ignores clip paths and is
// loose under rotation, so the drawing itself is measured.

#include <algorithm>
#include <cmath>
#include <string_view>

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
// An image composed of the whole viewport (as a style sheet may have a group composed) says
// nothing about the ink: such a recording is inconclusive. So is, where a style sheet may
// compose anything, one that finds no ink or ink on the viewport's edge: the images the
// library composes through end there.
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
    const bool sheet_composes = tree.effects().compose_in_style_sheet;
    if (!(w > 0.0) || !(h > 0.0)) return {!sheet_composes, std::nullopt};  // draws nothing
    // A composed image covers the viewport from its corner, or from half an image pixel
    // before it where the image is scaled up to the device scale; ink that reaches further
    // beyond the drawing on the left or top is the group's own and is measured as recorded.
    const double half_pixel = 0.5 * scale / transform_scale;
    const double right = std::floor(tree.width * scale);
    const double bottom = std::floor(tree.height * scale);
    const bool whole_viewport = x <= 0.0 && x >= -half_pixel && y <= 0.0 && y >= -half_pixel &&
                                x + w >= right && y + h >= bottom;
    const bool at_edge = x <= 0.0 || y <= 0.0 || x + w >= right || y + h >= bottom;
    if (whole_viewport || (sheet_composes && at_edge)) return {};
    return {true, float_box({x / scale, y / scale, (x + w) / scale, (y + h) / scale})};
}

}  // namespace

LayerBox measure_layer(const RenderTree::Impl& tree, std::string_view id) {
    const xml::NodeId element = tree.find(id);
    if (element == xml::NO_NODE) return {};
    // Groups known to be composed through images are never recorded: an image's extents, cut
    // by the viewport or a clip, would pass for ink.
    if (!may_compose(tree, element)) {
        const Recorded recorded = record(tree, id);
        if (recorded.conclusive) return {recorded.box, std::nullopt};
    }
    const std::optional<ComposedLayer>& composed = tree.composed_layer(id);
    if (!composed) return {};
    return {composed->box, composed->held};
}

}  // namespace vantorell::svg
