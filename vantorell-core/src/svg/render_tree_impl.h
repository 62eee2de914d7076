#pragma once

// What a RenderTree holds; seen only by this module's rasterisers.

#include <librsvg/rsvg.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "svg/cairo_handles.h"
#include "svg/font_database.h"
#include "svg/render_tree.h"
#include "svg/xml/id_index.h"
#include "svg/xml/xml_document.h"

namespace vantorell::svg {

struct RenderTree::Impl {
    GObjectPtr<RsvgHandle> handle;
    // Of the text as written; elements inside the face's metadata are not part of the drawing.
    xml::Document document;
    std::vector<xml::NodeId> metadata_roots;
    float width = 0;
    float height = 0;
    // Kept alive for the texts laid out with it.
    std::shared_ptr<const FontDatabase> fonts;

    // The first element of the drawing in document order with this id, or NO_NODE.
    xml::NodeId find(std::string_view id) const;

    // What measuring a box needs to know of the whole document, worked out once per tree.
    struct ImageEffects {
        bool in_style_sheet = false;  // a style element's text names a mask or a filter
        bool on_elements = false;     // some element has a mask or a filter
    };
    const ImageEffects& image_effects() const;

    // Nodes of `document` looked at by lookups and measurements so far.
    std::size_t nodes_walked() const { return walked; }
    void count_walked(std::size_t nodes) const { walked += nodes; }

    // Made on first use: a tree is never used from two threads at once.
    mutable std::optional<xml::IdIndex> ids;
    mutable std::optional<ImageEffects> effects;
    mutable std::size_t walked = 0;
    // The viewport that maps the drawing onto drawing units.
    RsvgRectangle viewport() const { return {0, 0, width, height}; }
    // Draws the element with this id, where it lies in the drawing, or the whole drawing;
    // false when the SVG library reports a failure.
    bool draw_layer(cairo_t* cr, std::string_view id) const;
    bool draw_document(cairo_t* cr) const;
};

// The area that the element's drawing covers in drawing units, or none.
std::optional<BoundingBox> measure_layer(const RenderTree::Impl& tree, std::string_view id);

}  // namespace vantorell::svg
