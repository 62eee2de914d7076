/*
 * Decodes PNG bytes held in memory through cairo's stream reader, then paints the decoded surface
 * onto a new pixmap so the result has one pixel layout whatever format cairo decoded to.
 * read_bytes is the callback cairo pulls from, and it advances a Reader over the span; any cairo
 * failure comes back as cairo's own status text.
 */
#include "svg/png.h"

#include <cstring>

#include "svg/cairo_handles.h"
#include "svg/cairo_pixmap.h"

namespace vantorell::svg {
namespace {

// The unread tail of the input; each callback shrinks it from the front, so cairo receives the
// bytes in order.
struct Reader {
    std::span<const std::uint8_t> rest;
};

cairo_status_t read_bytes(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<Reader*>(closure);
    // A request past the end fails the read instead of returning fewer bytes, and the failure
    // shows up in the surface status checked below.
    if (length > reader->rest.size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->rest.data(), length);
    reader->rest = reader->rest.subspan(length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Result<Pixmap> decode_png(std::span<const std::uint8_t> bytes) {
    Reader reader{bytes};
    // cairo's reader premultiplies while it decodes.
    CairoSurface image(cairo_image_surface_create_from_png_stream(read_bytes, &reader));
    if (const cairo_status_t status = cairo_surface_status(image.get());
        status != CAIRO_STATUS_SUCCESS) {
        return make_error(cairo_status_to_string(status));
    }
    const int width = cairo_image_surface_get_width(image.get());
    const int height = cairo_image_surface_get_height(image.get());
    if (width <= 0 || height <= 0) return make_error("Failed to create pixmap");
    auto pixmap = create_drawable_pixmap(static_cast<std::uint32_t>(width),
                                         static_cast<std::uint32_t>(height));
    if (!pixmap) return make_error("Failed to create pixmap");
    // The decoded image may be ARGB32, RGB24 or A8: copying it onto the transparent pixmap
    // brings every format to premultiplied RGBA.
    const bool copied = draw_on_pixmap(*pixmap, [&](cairo_t* cr) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, image.get(), 0, 0);
        cairo_paint(cr);
        return true;
    });
    if (!copied) return make_error("Failed to create pixmap");
    return std::move(*pixmap);
}

}  // namespace vantorell::svg
