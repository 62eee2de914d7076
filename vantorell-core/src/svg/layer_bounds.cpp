// The area an element's drawing covers. The SVG library's own box ignores clip paths and is
// loose under rotation, so the drawing itself is measured.

#include <algorithm>
#include <cmath>

#include "svg/render_tree_impl.h"

namespace vantorell::svg {
namespace {

// Recorded boxes come in whole device units: record at 1/256 of a drawing unit, coarser for
// drawings so large that the recording would leave cairo's fixed-point range.
constexpr double RECORD_SCALE = 256.0;
constexpr double RECORD_LIMIT = 1 << 20;
// Drawings the library composes through images of the viewport are measured in pixels, with
// the drawing's longer side this many pixels long.
constexpr double PIXEL_SIDE = 1024.0;

std::optional<BoundingBox> box_in_units(double left, double top, double right, double bottom,
                                        double scale) {
    const BoundingBox box{static_cast<float>(left / scale), static_cast<float>(top / scale),
                          static_cast<float>(right / scale), static_cast<float>(bottom / scale)};
    if (!std::isfinite(box.left) || !std::isfinite(box.top) || !std::isfinite(box.right) ||
        !std::isfinite(box.bottom) || !(box.right > box.left) || !(box.bottom > box.top)) {
        return std::nullopt;
    }
    return box;
}

struct Recorded {
    bool conclusive = false;
    std::optional<BoundingBox> box;
};

// The ink of the drawing's operations, exact to 1/256 unit. A group with opacity, a mask or a
// filter (or inside one) is composed through an image of the whole viewport, whose extents
// say nothing about the ink, or that cannot be made at the recording's scale: such a
// recording is inconclusive.
Recorded record(const RenderTree::Impl& tree, std::string_view id) {
    double scale = RECORD_SCALE;
    const double side = std::max(tree.width, tree.height);
    while (scale > 1.0 && scale * side > RECORD_LIMIT) scale /= 2.0;

    CairoSurface recording(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
    {
        CairoContext cr(cairo_create(recording.get()));
        cairo_scale(cr.get(), scale, scale);
        if (!tree.draw_layer(cr.get(), id)) return {};
    }
    double x = 0, y = 0, w = 0, h = 0;
    cairo_recording_surface_ink_extents(recording.get(), &x, &y, &w, &h);
    if (!(w > 0.0) || !(h > 0.0)) return {true, std::nullopt};  // draws nothing
    // A composed image sits exactly at the viewport's corner; ink that reaches beyond the
    // drawing on the left or top is the group's own and is measured as recorded.
    const bool whole_viewport = x == 0.0 && y == 0.0 &&
                                x + w >= std::floor(tree.width * scale) &&
                                y + h >= std::floor(tree.height * scale);
    if (whole_viewport) return {};
    return {true, box_in_units(x, y, x + w, y + h, scale)};
}

// The pixels that the drawing covers inside the viewport.
std::optional<BoundingBox> scan_pixels(const RenderTree::Impl& tree, std::string_view id) {
    const double scale = PIXEL_SIDE / std::max(tree.width, tree.height);
    const int width = std::max(1, static_cast<int>(std::ceil(tree.width * scale)));
    const int height = std::max(1, static_cast<int>(std::ceil(tree.height * scale)));
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    {
        CairoContext cr(cairo_create(surface.get()));
        cairo_scale(cr.get(), scale, scale);
        if (!tree.draw_layer(cr.get(), id)) return std::nullopt;
    }
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    int x0 = width, y0 = height, x1 = 0, y1 = 0;
    for (int y = 0; y < height; ++y) {
        // ARGB32 words: alpha in the top byte.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t{y} * stride);
        for (int x = 0; x < width; ++x) {
            if ((row[x] >> 24) != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y);
                y1 = y + 1;
            }
        }
    }
    if (x1 == 0) return std::nullopt;
    return box_in_units(x0, y0, x1, y1, scale);
}

}  // namespace

std::optional<BoundingBox> measure_layer(const RenderTree::Impl& tree, std::string_view id) {
    const Recorded recorded = record(tree, id);
    if (recorded.conclusive) return recorded.box;
    return scan_pixels(tree, id);
}

}  // namespace vantorell::svg
