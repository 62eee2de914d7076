/*
 * Fills pixmaps with a flat colour and paints one pixmap onto another through cairo, wrapping a
 * red-blue-swapped copy of the source as a cairo image.
 */
#include "svg/pixmap_drawing.h"

#include "svg/cairo_handles.h"
#include "svg/cairo_pixmap.h"

namespace vantorell::svg {

// Writes the colour's four bytes into each pixel in turn, in RGBA order.
void fill_pixmap(Pixmap& pixmap, PremultipliedColor color) {
    std::uint8_t* p = pixmap.data().data();
    const std::size_t size = pixmap.data().size();
    for (std::size_t i = 0; i < size; i += 4) {
        p[i] = color.red;
        p[i + 1] = color.green;
        p[i + 2] = color.blue;
        p[i + 3] = color.alpha;
    }
}

bool draw_pixmap(Pixmap& target, const Pixmap& source, const Transform& transform) {
    // Any side above cairo's limit returns false before any copy or surface is made.
    if (target.width() > MAX_CAIRO_SIDE || target.height() > MAX_CAIRO_SIDE ||
        source.width() > MAX_CAIRO_SIDE || source.height() > MAX_CAIRO_SIDE) {
        return false;
    }
    // cairo reads the source in its own byte order: a converted copy leaves `source` as it is.
    Pixmap copy = source;
    swap_red_blue(copy);
    // The surface borrows copy's memory, and copy is declared first, so it outlives the surface.
    CairoSurface image(cairo_image_surface_create_for_data(
        copy.data().data(), CAIRO_FORMAT_ARGB32, static_cast<int>(copy.width()),
        static_cast<int>(copy.height()), static_cast<int>(copy.stride())));
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) return false;
    return draw_on_pixmap(target, [&](cairo_t* cr) {
        set_transform(cr, transform);
        // A transform that cannot be inverted leaves the context in an error state, which is
        // caught here before painting.
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return false;
        cairo_set_source_surface(cr, image.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
        cairo_paint(cr);
        return true;
    });
}

}  // namespace vantorell::svg
