#pragma once

// SVG text and render trees to pixmaps (8-bit RGBA, premultiplied by alpha), drawn at 96 DPI.

#include <cstdint>
#include <string_view>

#include "result.h"
#include "svg/pixmap.h"
#include "svg/render_tree.h"

namespace vantorell::svg {

// A pixel counts as visible when its alpha is above this.
inline constexpr std::uint8_t GLYPH_ALPHA_THRESHOLD = 15;

// The largest side of a glyph image (the largest texture side of the GPU set-up).
inline constexpr std::uint32_t MAX_GLYPH_SIDE = 8192;

struct Point {
    float x = 0;
    float y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// One group cropped to its box, with the rectangle of its visible pixels (drawing units).
struct GlyphRaster {
    Pixmap pixmap;    // the whole box, pixel (0, 0) at `origin`
    Point origin;     // top-left corner of the group's box
    Point ink_min;    // top-left corner of the visible pixels
    Point ink_max;    // bottom-right corner of the visible pixels (exclusive)
};

// The whole drawing fitted into width x height (see fit.h); uncovered pixels stay transparent.
// Fails with "Failed to parse SVG: {}" for a text that does not parse (callers pass only texts
// that parsed before, so treat it as fatal) and "Failed to create pixmap" for an image the
// machine cannot hold.
Result<Pixmap> rasterize_svg(std::string_view svg, std::uint32_t width, std::uint32_t height);

// The group `id` alone, where it lies in the whole drawing, in an image of the drawing fitted
// into width x height: it lines up pixel for pixel with rasterize_svg's image.
// Errors: "Element '{}' not found in SVG", "Element '{}' must be a group <g>",
// "Element '{}' has no visible area", "Failed to create pixmap".
Result<Pixmap> rasterize_element(const RenderTree& tree, std::string_view id,
                                 std::uint32_t width, std::uint32_t height);

// The group `id` cropped to its box at `scale` pixels per drawing unit, drawn whole wherever it
// lies, also where the SVG library composes it through images (opacity, masks, filters).
// Errors: "Element '{}' not found in SVG", "Element '{}' must be a group <g>",
// "Element '{}' has no visible area" (also for a side of 0 or above MAX_GLYPH_SIDE pixels).
Result<GlyphRaster> rasterize_glyph(const RenderTree& tree, std::string_view id, float scale);

}  // namespace vantorell::svg
