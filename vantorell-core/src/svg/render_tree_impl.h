#pragma once

// What a RenderTree holds; seen only by this module's rasterisers.

#include <librsvg/rsvg.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "svg/cairo_handles.h"
#include "svg/font_database.h"
#include "svg/render_tree.h"
#include "svg/rerooted_text.h"
#include "svg/xml/id_index.h"
#include "svg/xml/xml_document.h"

namespace vantorell::svg {

// A rectangle in drawing units, in double precision.
struct Area {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

// The area in 32-bit floats; none when it is empty or not finite in them.
std::optional<BoundingBox> float_box(const Area& area);

// The smallest area that holds both.
Area joined(const Area& a, const Area& b);

// The area a viewport of the re-rooted drawing holds: `corner` of it at (x, y), and its size.
struct HeldArea {
    HeldCorner corner = HeldCorner::TopLeft;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    Area area() const;
};

// A group that the SVG library composes through images, measured on images that hold all of
// it: its box, and an area that holds everything it draws.
struct ComposedLayer {
    BoundingBox box;
    Area held;
};

struct RenderTree::Impl {
    GObjectPtr<RsvgHandle> handle;
    // Of the text as written; elements inside the face's metadata are not part of the drawing.
    xml::Document document;
    std::vector<xml::NodeId> metadata_roots;
    float width = 0;
    float height = 0;
    // The text the SVG library parsed: the face's text with its metadata cut out.
    std::string drawn;
    // Drawing units per unit of the document element's own coordinates (its viewBox's scale).
    double view_box_scale = 1;
    // Kept alive for the texts laid out with it.
    std::shared_ptr<const FontDatabase> fonts;

    // The first element of the drawing in document order with this id, or NO_NODE.
    xml::NodeId find(std::string_view id) const;

    // What measuring a box needs to know of the whole document, worked out once per tree.
    struct Effects {
        bool compose_on_elements = false;    // some element is composed through images
        bool filter_in_style_sheet = false;  // a style element's text names a filter
        // A style element's text names a property that composes (a filter too).
        bool compose_in_style_sheet = false;
        bool filter_on_elements = false;
        // The document element has a mask, or a style sheet may give it one.
        bool root_masked = false;
    };
    const Effects& effects() const;

    // Nodes of `document` looked at by lookups and measurements so far.
    std::size_t nodes_walked() const { return walked; }
    void count_walked(std::size_t nodes) const { walked += nodes; }

    // Made on first use: a tree is never used from two threads at once.
    mutable std::optional<xml::IdIndex> ids;
    mutable std::optional<Effects> effect_facts;
    mutable std::size_t walked = 0;
    // The viewport that maps the drawing onto drawing units.
    RsvgRectangle viewport() const { return {0, 0, width, height}; }
    // Draws the element with this id, where it lies in the drawing, or the whole drawing;
    // false when the SVG library reports a failure.
    bool draw_layer(cairo_t* cr, std::string_view id) const;
    bool draw_document(cairo_t* cr) const;

    // The same element drawn through the re-rooted drawing, the library's images holding
    // `held`: drawing units are the context's user units as above. False when the library
    // reports a failure or the drawing cannot be re-rooted.
    bool draw_layer_held(cairo_t* cr, std::string_view id, const HeldArea& held) const;
    // draw_layer, but under a document element that may be masked (the library then draws no
    // layer at all) through the re-rooted drawing, which has no such mask.
    bool draw_layer_unmasked(cairo_t* cr, std::string_view id) const;

    // The library's own ink rectangle of the element's drawing ("" for the whole drawing),
    // strokes included, filter regions and clips not: none when it draws nothing.
    std::optional<Area> layout_ink(std::string_view id) const;

    // The measurement of a composed group, made on first use.
    const std::optional<ComposedLayer>& composed_layer(std::string_view id) const;

    // Made on first use; the re-rooted drawings last used, since each holds a whole parse, and
    // the one of the whole drawing that draw_layer_unmasked draws through.
    mutable std::optional<Result<RootTag>> root_tag;
    struct Rerooted {
        HeldCorner corner;
        double x;
        double y;
        GObjectPtr<RsvgHandle> handle;
    };
    mutable std::vector<Rerooted> rerooted;
    mutable std::optional<Rerooted> rerooted_whole;
    mutable std::size_t rerooted_parses = 0;
    mutable std::unordered_map<std::string, std::optional<ComposedLayer>> composed;

private:
    // The re-rooted drawing for a viewport with its `corner` at (x, y), parsed on first use;
    // null when the drawing cannot be re-rooted.
    RsvgHandle* rerooted_handle(HeldCorner corner, double x, double y) const;
};

// The area that the element's drawing covers in drawing units, or none; with the area that
// holds all of it when the SVG library composes it through images, which it must then be drawn
// through (draw_layer_held) to be drawn whole.
struct LayerBox {
    std::optional<BoundingBox> box;
    std::optional<Area> held;
};
LayerBox measure_layer(const RenderTree::Impl& tree, std::string_view id);

// A group that the SVG library composes through images (or whose recording cannot tell its
// ink), measured in pixels on images that hold it.
std::optional<ComposedLayer> measure_composed(const RenderTree::Impl& tree, std::string_view id);

// Whether drawing the element composes images of the viewport as the document's attributes
// say, may use a filter, or lays out text: on it or an ancestor, inside it or inside what they
// draw through (and, for filters, wherever a style sheet may put one).
bool may_compose(const RenderTree::Impl& tree, xml::NodeId element);
bool may_filter(const RenderTree::Impl& tree, xml::NodeId element);
bool may_draw_text(const RenderTree::Impl& tree, xml::NodeId element);

// Calls `visit` with each node the element's drawing reaches: its ancestors, the element and
// all inside it (these in place), and all inside what they draw through (clip paths, masks,
// filters, markers, shapes used; not in place), paint servers' content left out. True as
// soon as `visit` is.
using DrawingVisit = std::function<bool(xml::NodeId node, bool in_place)>;
bool visit_drawing(const RenderTree::Impl& tree, xml::NodeId element, const DrawingVisit& visit);

// Where the filters that the element's drawing goes through may draw, in drawing units: the
// union of their regions (none without any), and whether that holds all of them. A filter
// that a style sheet may give, or one met where its user space is not worked out (through a
// reference, in a nested viewport), is not in it.
struct FilterRegions {
    std::optional<Area> area;
    bool complete = true;
};
FilterRegions filter_regions(const RenderTree::Impl& tree, xml::NodeId element,
                             const std::optional<Area>& ink);

}  // namespace vantorell::svg
