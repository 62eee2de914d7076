#include "svg/rasterize.h"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <new>
#include <utility>

#include "svg/cairo_pixmap.h"
#include "svg/fit.h"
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
    static_assert(std::endian::native == std::endian::little);
    CairoSurface surface(cairo_image_surface_create_for_data(
        pixmap.data().data(), CAIRO_FORMAT_ARGB32, static_cast<int>(pixmap.width()),
        static_cast<int>(pixmap.height()), static_cast<int>(pixmap.stride())));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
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

bool usable_scale(float scale) { return std::isfinite(scale) && scale > 0.0f; }

}  // namespace

Result<Pixmap> rasterize_svg(std::string_view svg, std::uint32_t width, std::uint32_t height) {
    auto tree = parse_svg(svg);
    if (!tree.ok()) return make_error(fmt::format("Failed to parse SVG: {}", tree.error()));
    const Fit fit = fit_drawing(tree->width(), tree->height(), width, height);
    auto pixmap = create_drawable_pixmap(fit.width, fit.height);
    if (!pixmap) return make_error("Failed to create pixmap");
    if (!usable_scale(fit.scale)) return std::move(*pixmap);
    const RenderTree::Impl& impl = tree->impl();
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
    if (!tree.bounding_box(id) || !usable_scale(fit.scale)) return no_visible_area(id);
    const bool drawn = draw_into(*pixmap, [&](cairo_t* cr) {
        cairo_scale(cr, fit.scale, fit.scale);
        return tree.impl().draw_layer(cr, id);
    });
    if (!drawn) return no_visible_area(id);
    return std::move(*pixmap);
}

Result<GlyphRaster> rasterize_glyph(const RenderTree& tree, std::string_view id, float scale) {
    if (auto checked = check_group(tree, id); !checked.ok()) return std::move(checked).take_error();
    const std::optional<BoundingBox> box = tree.bounding_box(id);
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
        cairo_translate(cr, -box->left, -box->top);
        return tree.impl().draw_layer(cr, id);
    });
    if (!drawn) return no_visible_area(id);

    std::uint32_t x0 = width, y0 = height, x1 = 0, y1 = 0;
    const std::uint8_t* pixels = pixmap->data().data();
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + std::size_t{y} * pixmap->stride();
        for (std::uint32_t x = 0; x < width; ++x) {
            if (row[std::size_t{x} * 4 + 3] > GLYPH_ALPHA_THRESHOLD) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
        }
    }
    if (x1 == 0) return no_visible_area(id);

    const Point origin{box->left, box->top};
    const auto at = [&](std::uint32_t px, float corner) {
        return corner + static_cast<float>(px) / scale;
    };
    return GlyphRaster{std::move(*pixmap), origin, {at(x0, box->left), at(y0, box->top)},
                       {at(x1, box->left), at(y1, box->top)}};
}

}  // namespace vantorell::svg
