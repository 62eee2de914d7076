// Boxes of groups that the SVG library composes through images (opacity, masks, filters), on
// themselves or an ancestor: such a group is drawn through the re-rooted drawing, whose images
// hold the group's whole extent wherever it lies, and measured in pixels. A coarse image of
// all of it (the layout's ink and the regions of its filters) finds the box to a pixel; a thin
// strip along each edge, fine across the edge and coarse along it, then finds the edge at the
// recordings' 1/256 of a unit. A strip holds only part of the group, so a group that may draw
// through a filter (whose pixels depend on their neighbours) keeps the coarse box, measured
// again on a smaller image where its filters' regions are much larger than what it draws.

#include <algorithm>
#include <cmath>
#include <limits>

#include "svg/cairo_pixmap.h"
#include "svg/pixel_box.h"
#include "svg/render_tree_impl.h"

namespace vantorell::svg {
namespace {

// Edges as exact as recorded boxes.
constexpr double FINE_SCALE = 256.0;
// Pixels of the coarse image; the library makes several of that size per level of
// composition, and works on every pixel of each (a mask costs some 50 ns a pixel). The strips
// refine a local group's box; a filtered one keeps what its finer coarse image finds.
constexpr double PIXEL_BUDGET = 1 << 16;
constexpr double FILTERED_PIXEL_BUDGET = 1 << 18;
// Pixels of one strip: a very large group gets coarser edges than 1/256 of a unit.
constexpr double STRIP_PIXEL_BUDGET = 1 << 18;
// The default filter region reaches a tenth of the filtered box beyond each side.
constexpr double FILTER_MARGIN = 0.1;
// Ink found on an image's edge may go on beyond it: the held area grows this many times.
constexpr int GROWTHS = 4;
// Beyond this, 32-bit float boxes lose whole units and cairo its fixed-point range.
constexpr double FARTHEST = 1 << 22;
// The font library refuses a font once its size in the text's own units times the square of
// the transform's scale reaches 65536. A text's size in drawing units is taken to be below 16
// times the side of the group's ink (a full stop's ink is a tenth of its size): a transform
// scale of 64 / sqrt(that side times the viewBox's scale) keeps it below the limit.
constexpr double TEXT_SCALE_FACTOR = 64.0;

struct Scale {
    double x;
    double y;
};

struct Scan {
    Area area;    // the held area, as the image holds it
    Scale scale;  // pixels per drawing unit
    std::uint32_t width;
    std::uint32_t height;
    PixelBox ink;

    double left() const { return area.left + ink.x0 / scale.x; }
    double top() const { return area.top + ink.y0 / scale.y; }
    double right() const { return area.left + ink.x1 / scale.x; }
    double bottom() const { return area.top + ink.y1 / scale.y; }
    bool touches_edge() const {
        return ink.x0 == 0 || ink.y0 == 0 || ink.x1 == width || ink.y1 == height;
    }
};

// The group drawn through the re-rooted drawing with the library's images holding `held`, at
// `scale` pixels per unit, the transform at most `transform_limit` of them (the surface's
// device scale gives the rest), and its pixels of any alpha found. None when it cannot be
// drawn or draws nothing.
std::optional<Scan> scan(const RenderTree::Impl& tree, std::string_view id, const HeldArea& held,
                         Scale scale, double transform_limit) {
    const Area area = held.area();
    const double width = std::ceil(area.width() * scale.x);
    const double height = std::ceil(area.height() * scale.y);
    if (!(width >= 1 && height >= 1 && width <= MAX_CAIRO_SIDE && height <= MAX_CAIRO_SIDE)) {
        return std::nullopt;
    }
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                                    static_cast<int>(height)));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    const Scale transform{std::min(scale.x, transform_limit), std::min(scale.y, transform_limit)};
    cairo_surface_set_device_scale(surface.get(), scale.x / transform.x, scale.y / transform.y);
    {
        CairoContext cr(cairo_create(surface.get()));
        cairo_scale(cr.get(), transform.x, transform.y);
        cairo_translate(cr.get(), -area.left, -area.top);
        if (!tree.draw_layer_held(cr.get(), id, held)) return std::nullopt;
    }
    cairo_surface_flush(surface.get());
    const auto columns = static_cast<std::uint32_t>(width);
    const auto rows = static_cast<std::uint32_t>(height);
    const std::optional<PixelBox> ink = visible_pixels(
        cairo_image_surface_get_data(surface.get()),
        static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get())), columns, rows, 0);
    if (!ink) return std::nullopt;
    return Scan{area, scale, columns, rows, *ink};
}

// The largest scale up to FINE_SCALE at which an image of the area stays within the budget.
double coarse_scale(const Area& area, double budget) {
    const double side = std::max(area.width(), area.height());
    const double scale = std::min({FINE_SCALE, std::sqrt(budget / (area.width() * area.height())),
                                   (MAX_CAIRO_SIDE - 1) / side});
    return std::isfinite(scale) && scale > 0 ? scale : 0;
}

// The scale across a strip `across` units wide and `along` pixels long: FINE_SCALE, or less
// where the strip would outgrow its budget.
double fine_scale(double across, double along) {
    double scale = FINE_SCALE;
    while (scale > 1.0 / 64 && scale * across * along > STRIP_PIXEL_BUDGET) scale /= 2.0;
    return scale;
}

bool within_reach(const Area& area) {
    const auto near = [](double v) { return std::isfinite(v) && std::abs(v) < FARTHEST; };
    return near(area.left) && near(area.top) && near(area.right) && near(area.bottom);
}

// Held at a fixed corner of the group's held area: the area from that corner to (x, y).
HeldArea from_top_left(const Area& held, double x, double y) {
    return {HeldCorner::TopLeft, held.left, held.top, x - held.left, y - held.top};
}
HeldArea from_bottom_right(const Area& held, double x, double y) {
    return {HeldCorner::BottomRight, held.right, held.bottom, held.right - x, held.bottom - y};
}

}  // namespace

std::optional<ComposedLayer> measure_composed(const RenderTree::Impl& tree, std::string_view id) {
    const xml::NodeId element = tree.find(id);
    if (element == xml::NO_NODE) return std::nullopt;
    const std::optional<Area> ink = tree.layout_ink(id);
    if (ink && !within_reach(*ink)) return std::nullopt;
    const bool filtered = may_filter(tree, element);
    // What the group draws lies within the layout's ink and the regions of its filters.
    std::optional<Area> drawn = ink;
    bool regions_known = true;
    if (filtered) {
        const FilterRegions regions = filter_regions(tree, element, ink);
        regions_known = regions.complete;
        if (regions.area && within_reach(*regions.area)) {
            drawn = drawn ? joined(*drawn, *regions.area) : *regions.area;
        } else if (regions.area) {
            regions_known = false;
        }
    }
    if (!drawn) return std::nullopt;
    double transform_limit = std::numeric_limits<double>::infinity();
    if (may_draw_text(tree, element)) {
        const Area& text = ink ? *ink : *drawn;
        const double side = std::max(text.width(), text.height()) * tree.view_box_scale;
        transform_limit = std::max(1.0, TEXT_SCALE_FACTOR / std::sqrt(side));
    }

    // The layout's ink leaves out antialiasing, and filters whose region is not known.
    const double budget = filtered ? FILTERED_PIXEL_BUDGET : PIXEL_BUDGET;
    const double first_scale = coarse_scale(*drawn, budget);
    if (!(first_scale > 0)) return std::nullopt;
    const Area& filtered_box = ink ? *ink : *drawn;
    const bool unknown_region = filtered && !regions_known;
    const double margin_x =
        2.0 / first_scale + (unknown_region ? FILTER_MARGIN * filtered_box.width() : 0.0);
    const double margin_y =
        2.0 / first_scale + (unknown_region ? FILTER_MARGIN * filtered_box.height() : 0.0);
    Area held{drawn->left - margin_x, drawn->top - margin_y, drawn->right + margin_x,
              drawn->bottom + margin_y};
    // Each corner a viewport is held at is a parse of the whole drawing. The strips along the
    // left and top edges share the coarse image's corner; a filtered group, which has no
    // strips, shares its far corner with the images it is drawn through.
    const auto whole_of = [&](const Area& area) {
        return filtered ? from_bottom_right(area, area.left, area.top)
                        : from_top_left(area, area.right, area.bottom);
    };

    std::optional<Scan> whole;
    for (int growth = 0;; ++growth) {
        const double scale = coarse_scale(held, budget);
        if (!within_reach(held) || !(scale > 0)) return std::nullopt;
        whole = scan(tree, id, whole_of(held), {scale, scale}, transform_limit);
        if (!whole) return std::nullopt;
        if (!whole->touches_edge() || growth == GROWTHS) break;
        const double step = std::max(held.width(), held.height());
        if (whole->ink.x0 == 0) held.left -= step;
        if (whole->ink.y0 == 0) held.top -= step;
        if (whole->ink.x1 == whole->width) held.right += step;
        if (whole->ink.y1 == whole->height) held.bottom += step;
    }

    Area box{whole->left(), whole->top(), whole->right(), whole->bottom()};
    const double coarse = whole->scale.x;
    const double pad = 1.0 / coarse;
    if (!filtered && coarse < FINE_SCALE) {
        // Each true edge lies within the outermost pixel found; a strip reaches a pixel in and
        // out of it, fine across the edge and coarse along it. Ink depends only on what is
        // drawn where it lies, so the strips' held area shrinks to the box found: on the far
        // side, which needs a corner of its own anyway, always; on the near side only where
        // that leaves much out.
        const auto closer = [&](double side, double towards, double direction) {
            return (side - towards) * direction > 4 * pad ? towards : side;
        };
        held = {closer(held.left, box.left - pad, -1), closer(held.top, box.top - pad, -1),
                box.right + pad, box.bottom + pad};
        const Area found = box;
        // cairo samples coverage at 256 points across a pixel but only 15 down it: strips
        // across x are four times finer along their edge, so that the tip of a shape
        // pointing sideways is not lost between the rows it is sampled at.
        const double along_x = std::min(FINE_SCALE, 4 * coarse);
        const auto across_x = [&](const HeldArea& strip) {
            return Scale{fine_scale(strip.width, strip.height * along_x), along_x};
        };
        const auto across_y = [&](const HeldArea& strip) {
            return Scale{coarse, fine_scale(strip.height, strip.width * coarse)};
        };
        const HeldArea left = from_top_left(held, found.left + pad, found.bottom + pad);
        if (auto s = scan(tree, id, left, across_x(left), transform_limit)) box.left = s->left();
        const HeldArea top = from_top_left(held, found.right + pad, found.top + pad);
        if (auto s = scan(tree, id, top, across_y(top), transform_limit)) box.top = s->top();
        const HeldArea right = from_bottom_right(held, found.right - pad, found.top - pad);
        if (auto s = scan(tree, id, right, across_x(right), transform_limit)) {
            box.right = s->right();
        }
        const HeldArea bottom = from_bottom_right(held, found.left - pad, found.bottom - pad);
        if (auto s = scan(tree, id, bottom, across_y(bottom), transform_limit)) {
            box.bottom = s->bottom();
        }
    }
    if (filtered) {
        // What the filter's pixels depend on lies within the box and the layout's ink: drawn
        // later, the images need to hold no more than both.
        const Area source = ink ? joined(box, *ink) : box;
        const Area shrunk{std::max(held.left, source.left - pad),
                          std::max(held.top, source.top - pad),
                          std::min(held.right, source.right + pad),
                          std::min(held.bottom, source.bottom + pad)};
        // Much less than a large region: measured again on images of only that, which the
        // group is drawn through later anyway, for a finer box.
        constexpr double MUCH_LESS = 4;
        if (shrunk.width() * shrunk.height() * MUCH_LESS < held.width() * held.height()) {
            const double scale = coarse_scale(shrunk, budget);
            if (scale > coarse) {
                if (auto s = scan(tree, id, whole_of(shrunk), {scale, scale}, transform_limit)) {
                    box = {s->left(), s->top(), s->right(), s->bottom()};
                }
            }
        }
        held = shrunk;
    }
    const std::optional<BoundingBox> measured = float_box(box);
    if (!measured) return std::nullopt;
    return ComposedLayer{*measured, held};
}

}  // namespace vantorell::svg
