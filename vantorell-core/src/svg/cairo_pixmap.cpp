#include "svg/cairo_pixmap.h"

#include <bit>
#include <new>
#include <utility>

#include "svg/cairo_handles.h"

namespace vantorell::svg {

std::optional<Pixmap> create_drawable_pixmap(std::uint32_t width, std::uint32_t height) {
    if (width > MAX_CAIRO_SIDE || height > MAX_CAIRO_SIDE) return std::nullopt;
    try {
        return Pixmap::create(width, height);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

void swap_red_blue(Pixmap& pixmap) {
    std::uint8_t* p = pixmap.data().data();
    const std::size_t size = pixmap.data().size();
    for (std::size_t i = 0; i < size; i += 4) std::swap(p[i], p[i + 2]);
}

bool draw_on_pixmap(Pixmap& pixmap, const std::function<bool(cairo_t*)>& draw) {
    static_assert(std::endian::native == std::endian::little);
    swap_red_blue(pixmap);
    bool drawn = false;
    {
        CairoSurface surface(cairo_image_surface_create_for_data(
            pixmap.data().data(), CAIRO_FORMAT_ARGB32, static_cast<int>(pixmap.width()),
            static_cast<int>(pixmap.height()), static_cast<int>(pixmap.stride())));
        if (cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS) {
            {
                CairoContext cr(cairo_create(surface.get()));
                drawn = draw(cr.get()) && cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
            }
            cairo_surface_flush(surface.get());
        }
    }
    swap_red_blue(pixmap);
    return drawn;
}

void set_transform(cairo_t* cr, const Transform& t) {
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, t.sx, t.ky, t.kx, t.sy, t.tx, t.ty);
    cairo_set_matrix(cr, &matrix);
}

}  // namespace vantorell::svg
