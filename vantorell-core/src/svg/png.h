#pragma once

// PNG images into pixmaps.

#include <cstdint>
#include <span>

#include "result.h"
#include "svg/pixmap.h"

namespace vantorell::svg {

// Decodes a PNG held in memory into a pixmap with premultiplied alpha (PNG stores straight
// alpha; images without alpha come out opaque). Fails with the decoder's error text, or
// "Failed to create pixmap" for an image cairo cannot draw on (a side above 32767).
Result<Pixmap> decode_png(std::span<const std::uint8_t> bytes);

}  // namespace vantorell::svg
