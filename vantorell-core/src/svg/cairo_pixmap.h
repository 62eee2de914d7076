#pragma once

// Drawing with cairo straight onto a Pixmap's own bytes. cairo's ARGB32 is native-endian
// premultiplied 0xAARRGGBB, bytes B, G, R, A on this machine; a Pixmap holds R, G, B, A.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "svg/pixmap.h"
#include "svg/transform.h"

namespace vantorell::svg {

// cairo refuses image surfaces with a larger side.
inline constexpr std::uint32_t MAX_CAIRO_SIDE = 32767;

// A transparent pixmap that cairo can draw on; nothing when a side is 0 or above
// MAX_CAIRO_SIDE, or the memory cannot be had.
std::optional<Pixmap> create_drawable_pixmap(std::uint32_t width, std::uint32_t height);

// Swaps the red and blue bytes of every pixel: RGBA to BGRA and back.
void swap_red_blue(Pixmap& pixmap);

// Runs `draw` on a cairo context over the pixmap's pixels, keeping what the pixmap already
// shows; false when cairo or `draw` reported a failure.
bool draw_on_pixmap(Pixmap& pixmap, const std::function<bool(cairo_t*)>& draw);

// Sets the context's transform to `transform` (in place of the one it has).
void set_transform(cairo_t* cr, const Transform& transform);

}  // namespace vantorell::svg
