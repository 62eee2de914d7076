#include "svg/pixmap_scale.h"

#include "svg/cairo_handles.h"

namespace vantorell::svg {

namespace {

// The RGBA bytes seen as cairo's ARGB32: alpha is byte 3 in both, and red and blue only
// trade places, which filtering and blending treat alike. No conversion is needed.
CairoSurface wrap(std::uint8_t* data, const Pixmap& pixmap) {
    return CairoSurface(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32,
                                                            static_cast<int>(pixmap.width()),
                                                            static_cast<int>(pixmap.height()),
                                                            static_cast<int>(pixmap.stride())));
}

}  // namespace

void draw_scaled(const Pixmap& source, Pixmap& target) {
    // cairo only reads a source surface; the cast lets it wrap the const pixels.
    const CairoSurface from = wrap(const_cast<std::uint8_t*>(source.data().data()), source);
    const CairoSurface to = wrap(target.data().data(), target);
    if (cairo_surface_status(from.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_status(to.get()) != CAIRO_STATUS_SUCCESS) {
        return;
    }
    const CairoContext cr(cairo_create(to.get()));
    cairo_scale(cr.get(), static_cast<double>(target.width()) / source.width(),
                static_cast<double>(target.height()) / source.height());
    cairo_set_source_surface(cr.get(), from.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_BEST);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
    cairo_paint(cr.get());
    cairo_surface_flush(to.get());
}

}  // namespace vantorell::svg
