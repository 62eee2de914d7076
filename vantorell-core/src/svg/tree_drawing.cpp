/*
 * Measures and draws a whole RenderTree through its implementation's ink layout and its cairo
 * drawing on a pixmap.
 */
#include "svg/tree_drawing.h"

#include "svg/cairo_pixmap.h"
#include "svg/render_tree_impl.h"

namespace vantorell::svg {

std::optional<BoundingBox> drawing_bounds(const RenderTree& tree) {
    const std::optional<Area> ink = tree.impl().layout_ink("");
    if (!ink) return std::nullopt;
    return float_box(*ink);
}

Result<void> draw_tree(Pixmap& target, const RenderTree& tree, const Transform& transform) {
    // The callback stops before drawing when cairo reports an error status once the transform is
    // set.
    const bool drawn = draw_on_pixmap(target, [&](cairo_t* cr) {
        set_transform(cr, transform);
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return false;
        return tree.impl().draw_document(cr);
    });
    // A false result from the callback or from draw_on_pixmap becomes this single error.
    if (!drawn) return make_error("The drawing could not be drawn");
    return {};
}

}  // namespace vantorell::svg
