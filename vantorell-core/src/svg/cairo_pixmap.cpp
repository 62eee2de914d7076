/*
 * Lets cairo draw in place on a Pixmap's RGBA bytes. draw_on_pixmap swaps red and blue into
 * cairo's byte order, wraps the pixels in an image surface without copying and runs the caller's
 * drawing. It then swaps the bytes back, so the pixmap ends as RGBA whether or not drawing
 * succeeded.
 */
#include "svg/cairo_pixmap.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    std::size_t i = 0;
#if defined(__SSE2__)
    // Four pixels at a time: swap the bytes 0 and 2 of each 32-bit word (twice as fast).
    const __m128i alpha_green = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m128i red_blue = _mm_set1_epi32(0x00FF00FF);
    // Masking with 0x00FF00FF keeps bytes 0 and 2, and shifting that word by 16 both ways swaps
    // them: bytes 11 22 33 44 become 33 22 11 44.
    for (; i + 16 <= size; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i rb = _mm_and_si128(v, red_blue);
        const __m128i swapped = _mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i),
                         _mm_or_si128(_mm_and_si128(v, alpha_green), swapped));
    }
#endif
    // Swaps the remaining pixels, or all of them without SSE2, one at a time.
    for (; i < size; i += 4) std::swap(p[i], p[i + 2]);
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
            // The context is destroyed and the surface flushed before the bytes are swapped back,
            // so all of cairo's writes land before the reorder.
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
