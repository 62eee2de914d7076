/*
 * Draws parsed SVG into pixmaps in three ways: the whole document fitted to a size, one group in
 * its place within that fitted image, or one group cropped to its own box at a given scale. Sizes
 * come from fit_drawing or from the measured box. Every drawing goes through draw_into, which
 * wraps the pixmap's own bytes in a cairo surface and reorders channels afterwards. Group failures
 * map to the three error texts built at the top.
 */
#include "svg/rasterize.h"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <new>
#include <utility>

#include "svg/cairo_pixmap.h"
#include "svg/fit.h"
#include "svg/pixel_box.h"
#include "svg/render_tree_impl.h"

namespace vantorell::svg {
namespace {

Error not_found(std::string_view id) {
    return make_error(fmt::format("Element '{}' not found in SVG", id));
}
Error not_a_group(std::string_view id) {
    return make_error(fmt::format("Element '{}' must be a group <g>", id));
}
Error no_visible_area(std::string_view id) {
    return make_error(fmt::format("Element '{}' has no visible area", id));
}


// Runs `draw` on a cairo context over the pixmap's own pixels; false when drawing failed.
template <class Draw>
bool draw_into(Pixmap& pixmap, Draw&& draw) {
    // cairo's ARGB32 pixel is a native-endian 32-bit word, so on a little-endian machine its bytes
    // lie B, G, R, A; swap_red_blue at the end depends on that order.
    static_assert(std::endian::native == std::endian::little);
    CairoSurface surface(cairo_image_surface_create_for_data(
        pixmap.data().data(), CAIRO_FORMAT_ARGB32, static_cast<int>(pixmap.width()),
        static_cast<int>(pixmap.height()), static_cast<int>(pixmap.stride())));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
    // The context gets its own scope so it is destroyed before the surface is flushed and
    // released; the channel swap must come after cairo's last write.
    bool drawn;
    {
        CairoContext cr(cairo_create(surface.get()));
        drawn = draw(cr.get());
    }
    cairo_surface_flush(surface.get());
    surface.reset();
    swap_red_blue(pixmap);
    return drawn;
}

// The checks shared by the operations on one group.
Result<void> check_group(const RenderTree& tree, std::string_view id) {
    if (!tree.contains(id)) return not_found(id);
    if (!tree.is_group(id)) return not_a_group(id);
    return {};
}

// Refuses NaN, infinities, zero and negative scales.
bool usable_scale(float scale) { return std::isfinite(scale) && scale > 0.0f; }

}  // namespace

Result<Pixmap> rasterize_svg(std::string_view svg, std::uint32_t width, std::uint32_t height) {
    auto tree = parse_svg(svg);
    if (!tree.ok()) return make_error(fmt::format("Failed to parse SVG: {}", tree.error()));
    const Fit fit = fit_drawing(tree->width(), tree->height(), width, height);
    auto pixmap = create_drawable_pixmap(fit.width, fit.height);
    if (!pixmap) return make_error("Failed to create pixmap");
    // With no usable scale, the freshly created pixmap is returned undrawn instead of failing.
    if (!usable_scale(fit.scale)) return std::move(*pixmap);
    const RenderTree::Impl& impl = tree->impl();
    // The draw result is ignored here, so a failed document draw still returns the pixmap.
    draw_into(*pixmap, [&](cairo_t* cr) {
        cairo_scale(cr, fit.scale, fit.scale);
        return impl.draw_document(cr);
    });
    return std::move(*pixmap);
}

Result<Pixmap> rasterize_element(const RenderTree& tree, std::string_view id,
                                 std::uint32_t width, std::uint32_t height) {
    if (auto checked = check_group(tree, id); !checked.ok()) return std::move(checked).take_error();
    const Fit fit = fit_drawing(tree.width(), tree.height(), width, height);
    auto pixmap = create_drawable_pixmap(fit.width, fit.height);
    if (!pixmap) return make_error("Failed to create pixmap");
    // A group with no measurable box, or a drawing with no usable scale, fails only after the
    // pixmap has been allocated.
    if (!tree.bounding_box(id) || !usable_scale(fit.scale)) return no_visible_area(id);
    const bool drawn = draw_into(*pixmap, [&](cairo_t* cr) {
        cairo_scale(cr, fit.scale, fit.scale);
        return tree.impl().draw_layer_unmasked(cr, id);
    });
    if (!drawn) return no_visible_area(id);
    return std::move(*pixmap);
}

Result<GlyphRaster> rasterize_glyph(const RenderTree& tree, std::string_view id, float scale) {
    if (auto checked = check_group(tree, id); !checked.ok()) return std::move(checked).take_error();
    const LayerBox measured = measure_layer(tree.impl(), id);
    const std::optional<BoundingBox>& box = measured.box;
    if (!box) return no_visible_area(id);

    // The face controls the box: refuse an image larger than a texture can be before
    // allocating it.
    const std::uint32_t width = saturate_to_u32(std::ceil((box->right - box->left) * scale));
    const std::uint32_t height = saturate_to_u32(std::ceil((box->bottom - box->top) * scale));
    if (width == 0 || height == 0 || width > MAX_GLYPH_SIDE || height > MAX_GLYPH_SIDE) {
        return no_visible_area(id);
    }
    auto pixmap = create_drawable_pixmap(width, height);
    if (!pixmap) return no_visible_area(id);
    const bool drawn = draw_into(*pixmap, [&](cairo_t* cr) {
        cairo_scale(cr, scale, scale);
        // Moves the box's top-left corner to pixel (0, 0).
        cairo_translate(cr, -box->left, -box->top);
        if (!measured.held) return tree.impl().draw_layer(cr, id);
        // The library's images then hold all of the group, their pixels on the pixmap's: from
        // a whole number of pixels before the box's corner to the held area's far corner.
        const Area& held = *measured.held;
        const auto before = [&](double corner, double held_side) {
            // The extension is rounded up to whole pixels so the pixel grid stays aligned with the
            // box corner. Example: corner 5, held side 3.3, scale 2: 1.7 units is 3.4 pixels,
            // rounded up to 4, which is 2 units, so the left edge is 3. When the held side is not
            // before the corner, the result is the corner itself.
            return corner - std::ceil(std::max(0.0, corner - held_side) * scale) / scale;
        };
        const double left = before(box->left, held.left);
        const double top = before(box->top, held.top);
        const double right = std::max(held.right, static_cast<double>(box->right));
        const double bottom = std::max(held.bottom, static_cast<double>(box->bottom));
        // Anchored at its bottom-right corner with these width and height, HeldArea::area yields
        // exactly (left, top, right, bottom).
        return tree.impl().draw_layer_held(
            cr, id, {HeldCorner::BottomRight, right, bottom, right - left, bottom - top});
    });
    if (!drawn) return no_visible_area(id);

    const std::optional<PixelBox> ink = visible_pixels(pixmap->data().data(), pixmap->stride(),
                                                       width, height, GLYPH_ALPHA_THRESHOLD);
    if (!ink) return no_visible_area(id);

    const Point origin{box->left, box->top};
    // Turns a pixel index back into drawing units. Example: corner 10, scale 2, pixel 7 gives
    // 13.5.
    const auto at = [&](std::uint32_t px, float corner) {
        return corner + static_cast<float>(px) / scale;
    };
    return GlyphRaster{std::move(*pixmap), origin, {at(ink->x0, box->left), at(ink->y0, box->top)},
                       {at(ink->x1, box->left), at(ink->y1, box->top)}};
}

}  // namespace vantorell::svg
