#include "svg/tree_drawing.h"

#include <cmath>

#include "svg/cairo_pixmap.h"
#include "svg/render_tree_impl.h"

namespace vantorell::svg {

std::optional<BoundingBox> drawing_bounds(const RenderTree& tree) {
    const RenderTree::Impl& impl = tree.impl();
    const RsvgRectangle viewport = impl.viewport();
    RsvgRectangle ink{};
    RsvgRectangle logical{};
    GError* error = nullptr;
    const bool measured = rsvg_handle_get_geometry_for_layer(impl.handle.get(), nullptr,
                                                             &viewport, &ink, &logical, &error);
    if (error != nullptr) g_error_free(error);
    if (!measured) return std::nullopt;
    const BoundingBox box{static_cast<float>(ink.x), static_cast<float>(ink.y),
                          static_cast<float>(ink.x + ink.width),
                          static_cast<float>(ink.y + ink.height)};
    if (!std::isfinite(box.left) || !std::isfinite(box.top) || !std::isfinite(box.right) ||
        !std::isfinite(box.bottom) || !(box.right > box.left) || !(box.bottom > box.top)) {
        return std::nullopt;
    }
    return box;
}

Result<void> draw_tree(Pixmap& target, const RenderTree& tree, const Transform& transform) {
    const bool drawn = draw_on_pixmap(target, [&](cairo_t* cr) {
        set_transform(cr, transform);
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return false;
        return tree.impl().draw_document(cr);
    });
    if (!drawn) return make_error("The drawing could not be drawn");
    return {};
}

}  // namespace vantorell::svg
